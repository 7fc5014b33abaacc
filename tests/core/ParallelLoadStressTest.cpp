// Many loads read by two threads, ending every way a load ends: whole, a
// read error, the file changing, a stop request. A wake-up lost between
// the two readers of a load leaves the waiting one asleep until its wait
// step runs out: the rounds below wait in steps far longer than a round may
// take, so a lost wake-up fails the round that lost it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "ReadSources.h"
#include "tests/support/ScratchDir.h"
#include "io/kelStreams.h"

namespace {

// The two readers of one source finish their chunks at the same moment, as
// they do when both read equal chunks of a file, round after round: the
// moment at which a waiting thread most easily misses the other's last
// word. Each round ends one of the ways a read ends: whole, a read error,
// the source ending early (a file that shrank), a stop request. The caller
// waits in steps of 30 s, which only a lost wake-up runs out: a round does
// well under a millisecond of work, and may take 3 s on a machine busy
// with other work before it counts as lost.
TEST(ParallelLoadStress, ReadersFinishingTogetherAlwaysEnd)
{
    constexpr int Rounds = 2000;
    constexpr int64_t Chunk = 64 * 1024;
    constexpr TParallelSteps Steps{Chunk, 30'000};
    constexpr auto RoundLimit = std::chrono::seconds(3);
    TScratchDir dir;
    const TWriteOnly writeOnly(dir.File("write-only.bin"));
    ASSERT_GE(writeOnly.Fd, 0);
    const std::string failReason = writeOnly.Reason();

    const std::string source = Pattern(2 * Chunk, 5);
    std::vector<uint8_t> into(source.size());
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        // Both readers are busy for the same time, from none to 400 us.
        const auto busy = std::chrono::microseconds((round * 7919) % 400);
        enum { Whole, Fails, EndsEarly, Stopped } const ending = static_cast<decltype(Whole)>(round % 4);
        const TReadAt read = [&](uint8_t* to, size_t count, int64_t offset) -> int64_t {
            const auto until = std::chrono::steady_clock::now() + busy;
            while (std::chrono::steady_clock::now() < until) {
            }
            if (offset >= Chunk && ending == Fails)
                return writeOnly.FailedRead(to, count, offset);
            if (offset >= Chunk && ending == EndsEarly)
                return 0;
            return ReaderOf(source)(to, count, offset);
        };
        TStopAt stop(ending == Stopped ? 1 : 1 << 30);
        const auto start = std::chrono::steady_clock::now();
        const auto inTime = [&] {
            const auto took = std::chrono::steady_clock::now() - start;
            ASSERT_LT(took, RoundLimit) << "a wake-up was lost: the round took "
                                        << std::chrono::duration<double>(took).count() << " s";
        };
        try {
            const TParallelRead result = ReadInParallel(read, read, into.data(), 2 * Chunk, &stop, Steps);
            inTime();
            switch (ending) {
            case Whole: ASSERT_EQ(result.Got, 2 * Chunk); break;
            case Fails: ASSERT_TRUE(result.Failed && result.Error == failReason) << result.Error; break;
            case EndsEarly: ASSERT_EQ(result.Got, Chunk); break;
            case Stopped: FAIL() << "a stopped read went on to its end";
            }
            ASSERT_FALSE(ending != Fails && result.Failed) << result.Error;
        } catch (const EAbort&) {
            inTime();
            ASSERT_EQ(ending, Stopped);
        }
        if (HasFatalFailure())
            return;
    }
}

// Several threads load at once, round after round; each load is read by two
// threads. Whole files must load whole, a file that changes meanwhile must
// fail with its clear error, a stop request must stop the load and keep the
// old content, and a read that fails part-way must fail the read with its
// reason.
TEST(ParallelLoadStress, ManyLargeLoadsAtOnceEndAsTheyShould)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 12;
    constexpr size_t Large = ParallelReadMin + 5;

    TScratchDir dir;
    const std::string shared = Pattern(Large, 7);
    WriteBytes(dir.File("shared.bin"), shared);
    const TWriteOnly writeOnly(dir.File("write-only.bin"));
    ASSERT_GE(writeOnly.Fd, 0);
    const std::string failReason = writeOnly.Reason();
    const std::string memory = Pattern(4 << 20, 9);

    std::mutex lock;
    std::vector<std::string> faults; // what went wrong, on any thread
    const auto fault = [&](const std::string& what) {
        std::lock_guard held(lock);
        faults.push_back(what);
    };

    const auto work = [&](int thread) {
        const std::string own = dir.File("own" + std::to_string(thread) + ".bin");
        std::vector<uint8_t> into(memory.size());
        for (int round = 0; round < Rounds; ++round) {
            const std::string where = "thread " + std::to_string(thread) + ", round " + std::to_string(round) + ": ";
            TkelMemoryStream s;
            s.Assign("old", 3);
            switch ((thread + round) % 4) {
            case 0: { // a whole file
                s.LoadFromFile(dir.File("shared.bin"));
                if (s.Size() != static_cast<int64_t>(Large) || std::memcmp(s.Memory(), shared.data(), Large) != 0)
                    fault(where + "the file did not load whole");
                break;
            }
            case 1: { // a file that shrinks or grows while it is read
                WriteBytes(own, shared);
                class TChange : public TProgress {
                public:
                    TChange(std::string path, uintmax_t size) : path_(std::move(path)), size_(size) {}
                    bool Step(int64_t, int64_t) override
                    {
                        if (!changed_)
                            std::filesystem::resize_file(path_, size_);
                        changed_ = true;
                        return true;
                    }

                private:
                    std::string path_;
                    uintmax_t size_;
                    bool changed_ = false;
                } change(own, round % 2 ? Large / 3 : Large * 2);
                try {
                    s.LoadFromFile(own, &change);
                    fault(where + "a changed file loaded");
                } catch (const EFOpenError& e) {
                    if (e.what() != "Cannot open file " + own || e.Detail() != "the file changed while it was read")
                        fault(where + "a changed file gave " + e.what() + ": " + e.Detail());
                }
                if (s.Size() != 3)
                    fault(where + "a failed load changed the content");
                break;
            }
            case 2: { // stopped at its first report
                TStopAt stop(1);
                try {
                    s.LoadFromFile(dir.File("shared.bin"), &stop);
                    fault(where + "a stopped load went on to its end");
                } catch (const EAbort&) {
                }
                if (s.Size() != 3)
                    fault(where + "a stopped load changed the content");
                break;
            }
            case 3: { // a read that fails part-way
                const int64_t failAt = static_cast<int64_t>(memory.size()) / (2 + round % 5);
                const TReadAt read = [&](uint8_t* to, size_t count, int64_t offset) -> int64_t {
                    if (offset >= failAt)
                        return writeOnly.FailedRead(to, count, offset);
                    return ReaderOf(memory)(to, count, offset);
                };
                const TParallelRead result =
                    ReadInParallel(read, read, into.data(), static_cast<int64_t>(memory.size()), nullptr, {64 * 1024});
                if (!result.Failed || result.Error != failReason)
                    fault(where + "a failing read gave '" + result.Error + "'");
                break;
            }
            }
        }
    };

    std::vector<std::thread> threads;
    for (int thread = 0; thread < Threads; ++thread)
        threads.emplace_back(work, thread);
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

} // namespace
