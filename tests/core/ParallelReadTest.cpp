// The read of a large file by two threads: a failure keeps its reason from
// the thread it happened on, and a second thread that cannot start fails
// the load with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <pthread.h>
#endif

#include "ReadSources.h"
#include "tests/support/ScratchDir.h"
#include "io/kelStreams.h"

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
        ReadInParallel(read, read, into.data(), static_cast<int64_t>(source.size()), nullptr, {4096});
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Error, reason);
}

// No second thread can start: each asks for a stack larger than the
// address space. The load fails like any other, with the system's reason,
// instead of letting the thread library's exception escape, and keeps
// the old content.
TEST(ParallelRead, ASecondThreadThatCannotStartFailsTheLoadWithItsReason)
{
#ifdef __GLIBC__
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "large files are read by one thread on one core";
    TScratchDir dir;
    const std::string path = dir.Write("large.bin", Pattern(ParallelReadMin, 4));
    TkelMemoryStream s;
    s.Assign("old", 3);

    pthread_attr_t usual, huge;
    ASSERT_EQ(pthread_getattr_default_np(&usual), 0);
    pthread_attr_init(&huge);
    // Fifteen sixteenths of every address, on 32-bit systems too.
    pthread_attr_setstacksize(&huge, std::numeric_limits<size_t>::max() / 16 * 15);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    std::string message, detail;
    try {
        s.LoadFromFile(path);
    } catch (const EFOpenError& e) {
        message = e.what();
        detail = e.Detail();
    }
    pthread_setattr_default_np(&usual);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&usual);

    EXPECT_EQ(message, "Cannot open file " + path);
    EXPECT_EQ(detail.rfind("no second thread could be started to read it: ", 0), 0u) << detail;
    EXPECT_GT(detail.size(), std::string("no second thread could be started to read it: ").size());
    EXPECT_EQ(s.Size(), 3);
#else
    GTEST_SKIP() << "makes threads fail to start through glibc's default thread attributes";
#endif
}

// Windows takes the reads on one handle in turn, so the second thread gets
// a handle of its own on the same file, read without moving the first
// handle's offset. Elsewhere one descriptor serves both.
TEST(ParallelRead, TheSecondReaderReadsTheSameFileOnItsOwn)
{
    TScratchDir dir;
    const std::string bytes = Pattern(64 * 1024, 6);
    const int fd = Platform::OpenForReading(dir.Write("first.bin", bytes), false);
    ASSERT_GE(fd, 0);
    const int second = Platform::SecondReader(fd);
#ifdef _WIN32
    ASSERT_GE(second, 0) << Platform::LastErrorText();
    std::string got(4096, '\0');
    ASSERT_EQ(Platform::ReadAt(second, reinterpret_cast<uint8_t*>(got.data()), got.size(), 8192), 4096);
    EXPECT_EQ(got, bytes.substr(8192, 4096));
    EXPECT_EQ(Platform::Offset(fd), 0);
    Platform::Close(second);
#else
    EXPECT_EQ(second, -1);
#endif
    Platform::Close(fd);
}

} // namespace
