// Reading a large regular file with two threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "io/Progress.h"
#include "io/StreamSteps.h"

// Files at least this large are read by two threads (ReadFileInParallel).
inline constexpr int64_t ParallelReadMin = 2 * ReadChunk;

// What a read by two threads gave.
struct TParallelRead {
    int64_t Got = 0;     // the bytes read: fewer than asked when the source ended early
    bool Failed = false; // a read failed, or the second thread did not start; Got then counts for nothing
    std::string Error;   // why, in the system's words, told by the thread that failed
};

// Reads up to `count` bytes at `offset` into `buffer`: the number read, 0
// at the end of the source, or -1 on a failure whose reason
// Platform::LastErrorText gives on the same thread.
using TReadAt = std::function<int64_t(uint8_t* buffer, size_t count, int64_t offset)>;

// The steps of a read by two threads: the chunks they take in turn, and how
// long the calling thread waits for the other before it tells the progress
// again (milliseconds).
struct TParallelSteps {
    int64_t Chunk = ReadChunk;
    int Wait = WaitStep;
};

// Reads `size` bytes from the start of a source into `buffer` with two
// threads that take chunks in turn (see ParallelRead.cpp for why): the
// calling thread reads through `readAt`, the second through `helperReadAt`
// (the same function where one source serves both). The calling thread
// tells `progress` (if any) the bytes in so far as chunks complete, and at
// least every wait step while it waits for the other thread; a stop request
// there stops both and throws EAbort. The first failure stops both as well.
TParallelRead ReadInParallel(const TReadAt& readAt, const TReadAt& helperReadAt, uint8_t* buffer, int64_t size,
                             TProgress* progress, TParallelSteps steps = {});

// ReadInParallel over the regular file `fd`, the second thread reading it
// through a descriptor of its own where the system needs one for the two
// reads to run at once.
TParallelRead ReadFileInParallel(int fd, uint8_t* buffer, int64_t size, TProgress* progress);
