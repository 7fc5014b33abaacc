// Writing an object file the way tessaloom-cli does (the input loaded whole,
// then the object saved through SaveOutputs: a temporary file beside the
// target, renamed over it) against `cp FILE COPY` of the same file, in turn
// (cp, object, cp, object, ...), with the ratio taken pair by pair. Both
// read the input from the page cache and replace an output of the same size
// in the same folder: a warm-up pair comes first.
//
//   build/bench/object_bench [FILE]   # default: 64 MiB of random bytes in $TMPDIR
//   PAIRS=15 OBJECT_MIB=64 TARGET=pe-x86-64 build/bench/object_bench
//
// Prints the medians with their spread (min-max) and exits 1 when the median
// object write takes more than twice as long as cp.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchTiming.h"
#include "save/OutputFile.h"
#include "object/ObjectWriter.h"
#include "io/kelStreams.h"

extern char** environ;

namespace {

using namespace BenchTiming;

constexpr double RatioTarget = 2.0; // the object may take at most this many times cp's time

// A folder of our own in $TMPDIR, removed with what is in it when the
// benchmark ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/tessaloom-object-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder in " + pattern);
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteRandomFile(const std::string& path, long mib)
{
    TkelFileStream out(path);
    std::mt19937_64 random(42);
    std::vector<uint64_t> block((size_t{1} << 20) / sizeof(uint64_t));
    for (long m = 0; m < mib; ++m) {
        for (auto& word : block)
            word = random();
        out.WriteBuffer(block.data(), block.size() * sizeof(uint64_t));
    }
    out.Close();
}

// Runs `cp from to` and returns its wall time, or -1 if it failed.
double TimeCopy(const std::string& from, const std::string& to)
{
    std::string cp = "cp", source = from, target = to;
    char* argv[] = {cp.data(), source.data(), target.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ);
    int status = 0;
    const bool ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    const double seconds = Seconds(start);
    return ok ? seconds : -1;
}

// What tessaloom-cli does for an object: load, then save through a
// temporary file.
double TimeObject(const std::string& from, const std::string& to, const TObjectTarget& target)
{
    const auto start = Clock::now();
    TkelMemoryStream source;
    source.LoadFromFile(from);
    SaveOptions options;
    options.ConstQualifier = true;
    options.Align = true;
    options.ArrayName = "blob";
    const std::span<const uint8_t> bytes(source.Memory(), static_cast<size_t>(source.Size()));
    SaveOutputs({{to, [&](TkelFileStream& out) { WriteObject(bytes, out, options, target); }}}, {});
    return Seconds(start);
}

int Run(int argc, char** argv)
{
    const long pairs = EnvNumber("PAIRS", 15);
    const long mib = EnvNumber("OBJECT_MIB", 64);
    const char* targetName = std::getenv("TARGET");
    const TObjectTarget* target = FindObjectTarget(targetName ? targetName : "elf64-x86-64");
    if (pairs < 5 || mib < 1 || !target) {
        std::fprintf(stderr, "object_bench: PAIRS must be at least 5, OBJECT_MIB at least 1, TARGET one of %s\n",
                     ObjectTargetNames().c_str());
        return 2;
    }

    ScratchFolder folder;
    std::string input;
    if (argc > 1) {
        input = argv[1];
    } else {
        std::printf("Making %ld MiB of random bytes...\n", mib);
        std::fflush(stdout);
        input = folder.File("input.bin");
        WriteRandomFile(input, mib);
    }
    const std::string copy = folder.File("copy.bin"), object = folder.File("object.o");

    if (TimeCopy(input, copy) < 0) { // warm-up: the input into the page cache, both outputs made
        std::fprintf(stderr, "object_bench: cp %s failed\n", input.c_str());
        return 2;
    }
    TimeObject(input, object, *target);
    const double sizeMib = static_cast<double>(std::filesystem::file_size(input)) / (1 << 20);

    std::vector<double> cp, written, ratio;
    for (long k = 0; k < pairs; ++k) {
        const double c = TimeCopy(input, copy);
        const double o = TimeObject(input, object, *target);
        if (c <= 0) {
            std::fprintf(stderr, "object_bench: cp %s failed\n", input.c_str());
            return 2;
        }
        cp.push_back(c);
        written.push_back(o);
        ratio.push_back(o / c);
    }

    const Spread c = SpreadOf(cp), o = SpreadOf(written), r = SpreadOf(ratio);
    std::printf("Input: %s (%.0f MiB), object %s, %ld pairs after one warm-up pair, in turn: cp, object\n",
                input.c_str(), sizeMib, std::string(target->Name).c_str(), pairs);
    std::printf("%-30s %10s %21s %10s\n", "", "median (s)", "min-max (s)", "MiB/s");
    std::printf("%-30s %10.3f %10.3f-%-10.3f %10.0f\n", "cp FILE COPY", c.median, c.min, c.max,
                sizeMib / c.median);
    std::printf("%-30s %10.3f %10.3f-%-10.3f %10.0f\n", "load + WriteObject + rename", o.median, o.min,
                o.max, sizeMib / o.median);
    const bool pass = r.median <= RatioTarget;
    std::printf("\nobject / cp, pair by pair: median %.2f (min %.2f, max %.2f); target <= %.1f  %s\n", r.median,
                r.min, r.max, RatioTarget, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "object_bench: %s\n", e.what());
        return 2;
    }
}
