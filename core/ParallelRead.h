// Reading a large regular file with two threads.
#pragma once

#include <cstdint>

#include "Progress.h"
#include "StreamSteps.h"

// Files at least this large are read by two threads (ReadFileInParallel).
inline constexpr int64_t ParallelReadMin = 2 * ReadChunk;

// Reads the `size` bytes of the regular file `fd` from its start into
// `buffer` with two threads that take chunks of ReadChunk bytes in turn (see
// ParallelRead.cpp for why). The calling thread tells `progress` (if any)
// the bytes in so far as chunks complete; a stop request there stops both.
// Returns the bytes read (fewer when the file shrank meanwhile), or -1 on an
// error.
int64_t ReadFileInParallel(int fd, uint8_t* buffer, int64_t size, TProgress* progress);
