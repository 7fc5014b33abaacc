// LoadFromFile against `cat FILE > /dev/null` on the same file, in turn
// (cat, load, cat, load, ...), with the ratio taken pair by pair. Both read
// the file from the page cache: a warm-up pair comes first.
//
//   build/bench/load_bench [FILE]   # default: a 1 GiB random file in $TMPDIR
//   PAIRS=9 LOAD_MIB=1024 build/bench/load_bench
//   PAUSE_S=5 build/bench/load_bench   # idle 5 s before each pair
//
// Each load gives its memory back before the next pair, so the next load
// usually gets memory the system has just used. PAUSE_S shows a load into
// memory that has lain idle, as the first load after a quiet spell gets;
// on some virtual machines that costs far more.
//
// Prints the medians with their spread (min-max) and exits 1 when the median
// load takes more than twice as long as cat.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchTiming.h"
#include "io/kelStreams.h"

extern char** environ;

namespace {

using namespace BenchTiming;

constexpr double RatioTarget = 2.0; // the load may take at most this many times cat's time

// A file of random bytes, removed when the benchmark ends.
class RandomFile {
public:
    explicit RandomFile(long mib)
    {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp ? tmp : "/tmp") + "/tessaloom-load-bench-" + std::to_string(getpid()) +
                ".bin";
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

// Runs `cat path > /dev/null` and returns its wall time, or -1 if it failed.
double TimeCat(const std::string& path)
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
    return ok ? seconds : -1;
}

double TimeLoad(const std::string& path, int64_t& size)
{
    TkelMemoryStream stream;
    const auto start = Clock::now();
    stream.LoadFromFile(path);
    const double seconds = Seconds(start);
    size = stream.Size();
    return seconds;
}

int Run(int argc, char** argv)
{
    const long pairs = EnvNumber("PAIRS", 7);
    const long mib = EnvNumber("LOAD_MIB", 1024);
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

    int64_t size = 0;
    if (TimeCat(path) < 0) { // warm-up: the file into the page cache
        std::fprintf(stderr, "load_bench: cat %s failed\n", path.c_str());
        return 2;
    }
    TimeLoad(path, size);
    const double sizeMib = static_cast<double>(size) / (1 << 20);

    std::vector<double> cat, load, ratio;
    for (long k = 0; k < pairs; ++k) {
        if (pause > 0)
            sleep(static_cast<unsigned>(pause));
        const double c = TimeCat(path);
        const double l = TimeLoad(path, size);
        if (c <= 0) {
            std::fprintf(stderr, "load_bench: cat %s failed\n", path.c_str());
            return 2;
        }
        cat.push_back(c);
        load.push_back(l);
        ratio.push_back(l / c);
    }

    const Spread c = SpreadOf(cat), l = SpreadOf(load), r = SpreadOf(ratio);
    std::printf("File: %s (%.0f MiB), %ld pairs after one warm-up pair, in turn: cat, load", path.c_str(),
                sizeMib, pairs);
    if (pause > 0)
        std::printf("; %ld s idle before each pair", pause);
    std::printf("\n");
    std::printf("%-26s %10s %21s %10s\n", "", "median (s)", "min-max (s)", "MiB/s");
    std::printf("%-26s %10.3f %10.3f-%-10.3f %10.0f\n", "cat FILE > /dev/null", c.median, c.min, c.max,
                sizeMib / c.median);
    std::printf("%-26s %10.3f %10.3f-%-10.3f %10.0f\n", "TMemoryStream::LoadFromFile", l.median, l.min,
                l.max, sizeMib / l.median);
    const bool pass = r.median <= RatioTarget;
    std::printf("\nload / cat, pair by pair: median %.2f (min %.2f, max %.2f); target <= %.1f  %s\n",
                r.median, r.min, r.max, RatioTarget, pass ? "PASS" : "FAIL");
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
