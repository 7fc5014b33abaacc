#include "io/ParallelRead.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Platform.h"

// Filling memory the process has not touched yet costs a page fault per
// page, and on a virtual machine that has handed idle memory back to its
// host each fault is slow; two threads take those faults on two cores,
// which nearly halves the time of a large load. On Windows the second
// thread reads through a handle of its own (Platform::SecondReader): the
// system takes synchronous reads on one handle in turn.
//
// The two threads share their state under one mutex, and every change the
// calling thread may wait for is made under it and announced on a condition
// variable, so no wake-up can be lost between checking and waiting. (The
// C++ library's atomic waits, latches and semaphores do lose them where
// there is no futex underneath, as with mingw-w64: there the waiter checks
// the value before it takes the lock that the notifier never takes.)

namespace {

// What the two readers share. Every member is used under `lock`.
struct TShared {
    std::mutex lock;
    std::condition_variable changed; // a chunk done, a failure, the helper finished

    int64_t next = 0; // the start of the next chunk to read
    int64_t done = 0; // the bytes read by both
    int64_t end;      // lowered where the source turned out to end
    bool stop = false; // no more chunks: a failure, the source's end, or a stop request
    bool helperFinished = false;
    TParallelRead result;

    explicit TShared(int64_t size) : end(size) {}
};

// Reads chunks for one thread until none is left or the read stops;
// `afterChunk` runs after each chunk, outside the lock.
template <typename AfterChunk>
void ReadChunks(TShared& shared, const TReadAt& readAt, uint8_t* buffer, int64_t size, int64_t chunk,
                const AfterChunk& afterChunk)
{
    for (;;) {
        int64_t from;
        {
            std::lock_guard held(shared.lock);
            if (shared.stop || shared.next >= size)
                return;
            from = shared.next;
            shared.next += chunk;
        }
        const int64_t count = std::min(chunk, size - from);
        int64_t got = 0;
        bool failed = false;
        std::string error;
        while (got < count) {
            const int64_t n = readAt(buffer + from + got, static_cast<size_t>(count - got), from + got);
            if (n < 0) {
                failed = true;
                error = Platform::LastErrorText(); // the reason is kept per thread
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        {
            std::lock_guard held(shared.lock);
            shared.done += got;
            if (failed && !shared.result.Failed) {
                shared.result.Failed = true;
                shared.result.Error = std::move(error);
            }
            if (failed || got < count) {
                shared.stop = true;
                shared.end = std::min(shared.end, from + got);
            }
        }
        shared.changed.notify_all();
        if (failed || got < count)
            return;
        afterChunk();
    }
}

} // namespace

TParallelRead ReadInParallel(const TReadAt& readAt, const TReadAt& helperReadAt, uint8_t* buffer, int64_t size,
                             TProgress* progress, TParallelSteps steps)
{
    TShared shared(size);
    int64_t reported = 0;
    // Tells `progress` the bytes in so far; with `always`, also when none
    // came in since the last time, so that a stop request is heard while
    // the other thread is slow.
    const auto report = [&](bool always) {
        if (!progress)
            return;
        int64_t now;
        {
            std::lock_guard held(shared.lock);
            now = shared.done;
        }
        if (now > reported || always) {
            reported = std::max(reported, now);
            ReportProgress(progress, reported, size);
        }
    };
    {
        std::jthread helper;
        try {
            helper = std::jthread([&] {
                ReadChunks(shared, helperReadAt, buffer, size, steps.Chunk, [] {});
                {
                    std::lock_guard held(shared.lock);
                    shared.helperFinished = true;
                }
                shared.changed.notify_all();
            });
        } catch (const std::system_error& e) {
            // Out of threads or of memory for one: the load fails and says so.
            shared.result.Failed = true;
            shared.result.Error = "no second thread could be started to read it: " + e.code().message();
            return shared.result;
        }
        // However the calling thread leaves (a stop request throws), the
        // helper is told to stop, and is joined before what it uses goes
        // away.
        struct StopOnExit {
            TShared& shared;
            ~StopOnExit()
            {
                std::lock_guard held(shared.lock);
                shared.stop = true;
            }
        } stopOnExit{shared};

        ReadChunks(shared, readAt, buffer, size, steps.Chunk, [&] { report(false); });
        // Tell the helper's chunks as they come in, until it is done.
        std::unique_lock held(shared.lock);
        while (!shared.helperFinished) {
            const int64_t seen = shared.done;
            const bool moved = shared.changed.wait_for(held, std::chrono::milliseconds(steps.Wait), [&] {
                return shared.done != seen || shared.helperFinished;
            });
            held.unlock();
            report(!moved);
            held.lock();
        }
    }
    if (!shared.result.Failed) {
        report(false);
        shared.result.Got = std::min(shared.end, shared.done);
    }
    return shared.result;
}

TParallelRead ReadFileInParallel(int fd, uint8_t* buffer, int64_t size, TProgress* progress)
{
    const auto readerOf = [](int from) {
        return [from](uint8_t* to, size_t count, int64_t offset) { return Platform::ReadAt(from, to, count, offset); };
    };
    const int second = Platform::SecondReader(fd);
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                Platform::Close(fd);
        }
    } closer{second};
    return ReadInParallel(readerOf(fd), readerOf(second >= 0 ? second : fd), buffer, size, progress);
}
