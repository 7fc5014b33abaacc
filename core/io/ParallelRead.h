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
    bool Failed = false; // a read failed; Got then counts for nothing
    std::string Error;   // why, in the system's words, told by the thread that failed
};

// Reads up to `count` bytes at `offset` into `buffer`: the number read, 0
// at the end of the source, or -1 on a failure whose reason
// Platform::LastErrorText gives on the same thread. Called from two
// threads at once.
using TReadAt = std::function<int64_t(uint8_t* buffer, size_t count, int64_t offset)>;

// Reads `size` bytes from the start of a source into `buffer` with two
// threads that take chunks of `chunk` bytes in turn (see ParallelRead.cpp
// for why). The calling thread tells `progress` (if any) the bytes in so far
// as chunks complete, and at least every WaitStep while it waits for the
// other thread; a stop request there stops both and throws EAbort. The
// first failure stops both as well.
TParallelRead ReadInParallel(const TReadAt& readAt, uint8_t* buffer, int64_t size, TProgress* progress,
                             int64_t chunk = ReadChunk);

// ReadInParallel over the regular file `fd`, in chunks of ReadChunk.
TParallelRead ReadFileInParallel(int fd, uint8_t* buffer, int64_t size, TProgress* progress);
