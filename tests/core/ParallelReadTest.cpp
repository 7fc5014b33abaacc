// The read of a large file by two threads: a failure keeps its reason from
// the thread it happened on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ReadSources.h"
#include "tests/support/ScratchDir.h"

namespace {

// The helper thread's read fails while the calling thread last met another
// failure: the result gives the helper's reason.
TEST(ParallelRead, FailureKeepsTheReasonOfTheThreadItHappenedOn)
{
    TScratchDir dir;
    const TWriteOnly writeOnly(dir.File("write-only.bin"));
    ASSERT_GE(writeOnly.Fd, 0);
    const std::string reason = writeOnly.Reason();
    ASSERT_LT(Platform::OpenForReading(dir.File("missing.bin"), false), 0);
    ASSERT_NE(Platform::LastErrorText(), reason);

    // The calling thread waits in its first read until the helper has
    // failed, so the failure is the helper's whichever chunk it took.
    const std::string source = Pattern(64 * 1024, 3);
    const auto caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable helperFailed;
    bool failed = false;
    const TReadAt read = [&](uint8_t* to, size_t count, int64_t offset) -> int64_t {
        if (std::this_thread::get_id() != caller) {
            const int64_t n = writeOnly.FailedRead(to, count, offset);
            {
                std::lock_guard held(lock);
                failed = true;
            }
            helperFailed.notify_all();
            return n;
        }
        std::unique_lock held(lock);
        helperFailed.wait_for(held, std::chrono::seconds(30), [&] { return failed; });
        return ReaderOf(source)(to, count, offset);
    };
    std::vector<uint8_t> into(source.size());
    const TParallelRead result =
        ReadInParallel(read, into.data(), static_cast<int64_t>(source.size()), nullptr, 4096);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Error, reason);
}

} // namespace
