// How soon a conversion ends once it is asked to stop, as the window's Cancel
// asks: a save of random bytes (SaveOutputs with WriteCArray, the window's
// path, without the wait for the disk) is told to stop by another thread at
// a random moment while it writes, and the time from that request until the
// save has returned (its threads joined, its temporary file removed) is
// measured.
//
//   build/bench/cancel_bench                 # 512 MiB, 15 rounds, output in $TMPDIR
//   ROUNDS=31 CANCEL_MIB=64 build/bench/cancel_bench
//
// Prints the median with its spread (min-max) and exits 1 when a round took
// more than 100 ms.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchTiming.h"
#include "format/CArrayWriter.h"
#include "save/OutputFile.h"

namespace {

using namespace BenchTiming;

constexpr double TargetSeconds = 0.100;

// Answers false once Stop has been called; Stop waits for the first report,
// so the request comes while the text is being written.
class TCancel : public TProgress {
public:
    bool Step(int64_t, int64_t) override
    {
        std::lock_guard held(lock_);
        if (!started_) {
            started_ = true;
            changed_.notify_all();
        }
        return !stop_;
    }

    // Asks to stop `after` the first report; returns when it asked.
    Clock::time_point StopAfter(std::chrono::microseconds after)
    {
        std::unique_lock held(lock_);
        changed_.wait(held, [this] { return started_; });
        held.unlock();
        std::this_thread::sleep_for(after);
        held.lock();
        stop_ = true;
        return Clock::now();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false;
    bool stop_ = false;
};

} // namespace

int main()
{
    const long rounds = EnvNumber("ROUNDS", 15);
    const auto size = static_cast<size_t>(EnvNumber("CANCEL_MIB", 512)) << 20;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/tessaloom-cancel-bench-" + std::to_string(getpid()) + ".c";

    std::vector<uint8_t> bytes(size);
    std::mt19937_64 random(42);
    for (size_t k = 0; k + 8 <= bytes.size(); k += 8) {
        const uint64_t r = random();
        std::memcpy(&bytes[k], &r, 8);
    }
    std::uniform_int_distribution<int> pause(5'000, 150'000); // µs after the first report

    std::vector<double> took;
    std::printf("Cancel of a %zu MiB conversion at a random moment, %ld rounds (%u cores)\n", size >> 20, rounds,
                std::thread::hardware_concurrency());
    for (long round = 0; round < rounds; ++round) {
        TCancel cancel;
        Clock::time_point asked;
        std::thread canceller([&] { asked = cancel.StopAfter(std::chrono::microseconds(pause(random))); });
        bool stopped = false;
        try {
            SaveOutputs({{path, [&](TkelFileStream& out) { WriteDeclaration(bytes, out, SaveOptions{}, &cancel); }}},
                        {});
        } catch (const EAbort&) {
            stopped = true;
        }
        const Clock::time_point ended = Clock::now();
        canceller.join();
        if (!stopped) {
            std::printf("round %ld: the conversion ended before the request; not counted\n", round + 1);
            continue;
        }
        took.push_back(std::chrono::duration<double>(ended - asked).count());
    }
    std::filesystem::remove(path);
    if (took.empty())
        return 1;
    const Spread s = SpreadOf(took);
    const bool met = s.max <= TargetSeconds;
    std::printf("From the request to the end: median %.1f ms (%.1f-%.1f), %zu rounds; target: every one <= %.0f ms %s\n",
                s.median * 1e3, s.min * 1e3, s.max * 1e3, took.size(), TargetSeconds * 1e3, met ? "PASS" : "FAIL");
    return met ? 0 : 1;
}
