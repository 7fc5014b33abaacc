// LoadFromFile against `cat FILE > /dev/null` on the same file, and the
// ways of reading it that explain the difference, in turn round after round
// (cat, load, ...), with each ratio taken round by round. All read the file
// from the page cache: a warm-up round comes first.
//
//   build/bench/load_bench [FILE]   # default: 512 MiB of random bytes in the temporary folder
//   PAIRS=9 LOAD_MIB=1024 build/bench/load_bench
//   PAUSE_S=5 build/bench/load_bench   # idle 5 s before each round
//
// The ways, each a row of the table it prints:
//   cat              `cat FILE > /dev/null`, a process (not on Windows)
//   cat's loop       what cat does, in this process: 128 KiB reads into one buffer
//   load             TMemoryStream::LoadFromFile (two threads for 16 MiB and more)
//   one thread       the same block read by one thread in ReadChunk pieces
//   one handle       (Windows) two threads reading through one handle
//
// The reference is cat, or cat's loop where there is no cat (under wine).
// Each load gives its memory back before the next one, so the next load
// usually gets memory the system has just used. PAUSE_S shows a load into
// memory that has lain idle, as the first load after a quiet spell gets;
// on some virtual machines that costs far more.
//
// Prints the medians with their spread (min-max) and exits 1 when the median
// load takes longer than the reference.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "BenchTiming.h"
#include "io/MemoryBlock.h"
#include "io/ParallelRead.h"
#include "io/kelStreams.h"
#include "platform/Platform.h"

namespace {

using namespace BenchTiming;

constexpr double RatioTarget = 1.0; // the load may take at most the reference's time

// A file of random bytes, removed when the benchmark ends.
class RandomFile {
public:
    explicit RandomFile(long mib)
    {
        path_ = (std::filesystem::temp_directory_path() /
                 ("tessaloom-load-bench-" + std::to_string(std::random_device{}()) + ".bin"))
                    .string();
        TkelFileStream out(path_);
        std::mt19937_64 random(42);
        std::vector<uint64_t> block((size_t{1} << 20) / sizeof(uint64_t));
        for (long m = 0; m < mib; ++m) {
            for (auto& word : block)
                word = random();
            out.WriteBuffer(block.data(), block.size() * sizeof(uint64_t));
        }
        out.Close();
    }
    ~RandomFile() { std::remove(path_.c_str()); }
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// What one way of reading the file costs: its wall time, and (where the
// system tells) the page faults and the processor time of this process.
struct TCost {
    double Seconds = 0;
    double Faults = 0;
    double CpuSeconds = 0;
};

#ifndef _WIN32
// Runs `cat path > /dev/null`; a negative time if it failed.
TCost TimeCat(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string cat = "cat";
    std::string file = path;
    char* argv[] = {cat.data(), file.data(), nullptr};

    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
    int status = 0;
    const bool ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    const double seconds = Seconds(start);
    posix_spawn_file_actions_destroy(&actions);
    return {ok ? seconds : -1};
}

struct TUsage {
    double faults, cpu;
};
TUsage Usage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {static_cast<double>(usage.ru_minflt + usage.ru_majflt), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}
#else
struct TUsage {
    double faults, cpu; // not counted here
};
TUsage Usage()
{
    return {0, 0};
}
#endif

// What a way of reading gives: the memory it read into, held until the
// clock has stopped, as a program holds what it loaded.
using TLoaded = std::shared_ptr<void>;

// Times `read` in this process; the memory is given back afterwards.
TCost TimeInProcess(const std::function<TLoaded()>& read)
{
    const TUsage before = Usage();
    const auto start = Clock::now();
    TLoaded loaded = read();
    const double seconds = Seconds(start);
    const TUsage after = Usage();
    return {seconds, after.faults - before.faults, after.cpu - before.cpu};
}

// Opens `path` for reading or throws.
int Open(const std::string& path)
{
    const int fd = Platform::OpenForReading(path, false);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + Platform::LastErrorText());
    return fd;
}

TLoaded CatsLoop(const std::string& path)
{
    const int fd = Open(path);
    auto buffer = std::make_shared<std::vector<uint8_t>>(128 * 1024);
    while (Platform::Read(fd, buffer->data(), buffer->size()) > 0) {
    }
    Platform::Close(fd);
    return buffer;
}

TLoaded Load(const std::string& path)
{
    auto stream = std::make_shared<TkelMemoryStream>();
    stream->LoadFromFile(path);
    return stream;
}

int64_t SizeOf(int fd)
{
    Platform::TFileInfo info;
    Platform::InfoOfHandle(fd, info);
    return info.Size;
}

TLoaded OneThread(const std::string& path)
{
    const int fd = Open(path);
    const int64_t size = SizeOf(fd);
    auto block = std::make_shared<TMemoryBlock>(TMemoryBlock::Allocate(static_cast<size_t>(size)));
    for (int64_t done = 0; done < size;) {
        const int64_t n =
            Platform::Read(fd, block->Data() + done, static_cast<size_t>(std::min(size - done, ReadChunk)));
        if (n <= 0)
            break;
        done += n;
    }
    Platform::Close(fd);
    return block;
}

#ifdef _WIN32
TLoaded OneHandle(const std::string& path)
{
    const int fd = Open(path);
    const int64_t size = SizeOf(fd);
    auto block = std::make_shared<TMemoryBlock>(TMemoryBlock::Allocate(static_cast<size_t>(size)));
    const TReadAt read = [fd](uint8_t* to, size_t count, int64_t offset) {
        return Platform::ReadAt(fd, to, count, offset);
    };
    ReadInParallel(read, read, block->Data(), size, nullptr);
    Platform::Close(fd);
    return block;
}
#endif

struct TWay {
    const char* Name;
    std::function<TCost(const std::string&)> Time;
    std::vector<TCost> Costs{};
};

std::function<TCost(const std::string&)> InProcess(TLoaded (*read)(const std::string&))
{
    return [read](const std::string& path) { return TimeInProcess([&] { return read(path); }); };
}

int Run(int argc, char** argv)
{
    const long pairs = EnvNumber("PAIRS", 7);
    const long mib = EnvNumber("LOAD_MIB", 512);
    const long pause = EnvNumber("PAUSE_S", 0);
    if (pairs < 5 || mib < 1) {
        std::fprintf(stderr, "load_bench: PAIRS must be at least 5 and LOAD_MIB at least 1\n");
        return 2;
    }

    std::unique_ptr<RandomFile> made;
    std::string path;
    if (argc > 1) {
        path = argv[1];
    } else {
        std::printf("Making %ld MiB of random bytes...\n", mib);
        std::fflush(stdout);
        made = std::make_unique<RandomFile>(mib);
        path = made->Path();
    }

    std::vector<TWay> ways;
#ifndef _WIN32
    ways.push_back({"cat FILE > /dev/null", TimeCat});
#endif
    ways.push_back({"cat's loop, in process", InProcess(CatsLoop)});
    ways.push_back({"LoadFromFile", InProcess(Load)});
    ways.push_back({"one thread", InProcess(OneThread)});
#ifdef _WIN32
    ways.push_back({"two threads, one handle", InProcess(OneHandle)});
#endif
    const TWay& reference = ways.front();

    const int fd = Open(path);
    const double sizeMib = static_cast<double>(SizeOf(fd)) / (1 << 20);
    Platform::Close(fd);

    for (long round = -1; round < pairs; ++round) { // round -1: the warm-up
        if (pause > 0 && round >= 0)
            std::this_thread::sleep_for(std::chrono::seconds(pause));
        for (TWay& way : ways) {
            const TCost cost = way.Time(path);
            if (cost.Seconds <= 0) {
                std::fprintf(stderr, "load_bench: %s on %s failed\n", way.Name, path.c_str());
                return 2;
            }
            if (round >= 0)
                way.Costs.push_back(cost);
        }
    }

    std::printf("File: %s (%.0f MiB), %ld rounds after one warm-up round, each in turn:", path.c_str(), sizeMib,
                pairs);
    for (const TWay& way : ways)
        std::printf(" %s%s", way.Name, &way == &ways.back() ? "" : ",");
    if (pause > 0)
        std::printf("; %ld s idle before each round", pause);
    std::printf("\n%-26s %10s %17s %7s %12s %10s %17s\n", "", "median (s)", "min-max (s)", "MiB/s", "page faults",
                "cpu (s)", "/ reference");
    // The ratio of two ways, round by round.
    const auto ratioOf = [](const TWay& a, const TWay& b) {
        std::vector<double> ratio;
        for (size_t k = 0; k < a.Costs.size(); ++k)
            ratio.push_back(a.Costs[k].Seconds / b.Costs[k].Seconds);
        return SpreadOf(ratio);
    };
    const TWay* load = nullptr;
    const TWay* oneThread = nullptr;
    for (const TWay& way : ways) {
        std::vector<double> seconds, faults, cpu;
        for (const TCost& cost : way.Costs) {
            seconds.push_back(cost.Seconds);
            faults.push_back(cost.Faults);
            cpu.push_back(cost.CpuSeconds);
        }
        const Spread s = SpreadOf(seconds), r = ratioOf(way, reference);
        std::printf("%-26s %10.3f %8.3f-%-8.3f %7.0f", way.Name, s.median, s.min, s.max, sizeMib / s.median);
        if (way.Costs.front().CpuSeconds > 0)
            std::printf(" %12.0f %10.3f", SpreadOf(faults).median, SpreadOf(cpu).median);
        else // not counted: a process of its own, or a system that does not tell
            std::printf(" %12s %10s", "-", "-");
        std::printf(" %5.2f (%.2f-%.2f)\n", r.median, r.min, r.max);
        if (std::string(way.Name) == "LoadFromFile")
            load = &way;
        if (std::string(way.Name) == "one thread")
            oneThread = &way;
    }
    const Spread byThread = ratioOf(*load, *oneThread);
    std::printf("\nLoadFromFile / one thread, round by round: median %.2f (%.2f-%.2f)\n", byThread.median,
                byThread.min, byThread.max);
    const double loadRatio = ratioOf(*load, reference).median;
    const bool pass = loadRatio <= RatioTarget;
    std::printf("LoadFromFile / %s, round by round: median %.2f; target <= %.1f  %s\n", reference.Name, loadRatio,
                RatioTarget, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "load_bench: %s\n", e.what());
        return 2;
    }
}
