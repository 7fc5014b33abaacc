#include "ParallelRead.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/Platform.h"

// Reads the `size` bytes of a regular file from its start into `buffer` with
// two threads that take chunks of ReadChunk bytes in turn. Filling memory the
// process has not touched yet costs a page fault per page, and on a virtual
// machine that has handed idle memory back to its host each fault is slow;
// two threads take those faults on two cores, which nearly halves the time
// of a large load. The calling thread tells `progress` (if any) the bytes in
// so far as chunks complete; a stop request there stops both. Returns the
// bytes read (fewer when the file shrank meanwhile), or -1 on an error.
int64_t ReadFileInParallel(int fd, uint8_t* buffer, int64_t size, TProgress* progress)
{
    std::atomic<int64_t> next{0}; // the start of the next chunk to read
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> end{size}; // lowered where the file turned out to end
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    std::atomic<int> helperEvents{0}; // a chunk done, or the helper finished
    std::atomic<bool> helperFinished{false};

    // Reads chunks until none is left; `afterChunk` runs after each.
    const auto readChunks = [&](const auto& afterChunk) {
        while (!stop.load()) {
            const int64_t from = next.fetch_add(ReadChunk);
            if (from >= size)
                return;
            const int64_t count = std::min(ReadChunk, size - from);
            int64_t got = 0;
            while (got < count) {
                const int64_t n = Platform::ReadAt(fd, buffer + from + got, static_cast<size_t>(count - got), from + got);
                if (n < 0) {
                    failed = true;
                    stop = true;
                    return;
                }
                if (n == 0)
                    break;
                got += n;
            }
            done += got;
            if (got < count) {
                int64_t known = end.load();
                while (from + got < known && !end.compare_exchange_weak(known, from + got)) {
                }
                return;
            }
            afterChunk();
        }
    };

    int64_t reported = 0;
    const auto report = [&] {
        const int64_t now = done.load();
        if (progress && now > reported) {
            reported = now;
            ReportProgress(progress, now, size);
        }
    };
    {
        std::jthread helper([&] {
            const auto signal = [&] {
                ++helperEvents;
                helperEvents.notify_one();
            };
            readChunks(signal);
            helperFinished = true;
            signal();
        });
        // However the calling thread leaves (a stop request throws), the
        // helper is told to stop, and is joined before what it uses goes
        // away.
        struct StopOnExit {
            std::atomic<bool>& stop;
            ~StopOnExit() { stop = true; }
        } stopOnExit{stop};
        readChunks(report);
        // Tell the helper's chunks as they come in, until it is done.
        for (;;) {
            const int seen = helperEvents.load();
            report();
            if (helperFinished.load())
                break;
            helperEvents.wait(seen);
        }
    }
    if (failed)
        return -1;
    report();
    return std::min(end.load(), done.load());
}
