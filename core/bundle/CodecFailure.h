// The failures of zstd, zlib and brotli while a bundle is made. A failure
// is thrown, never taken for bytes that do not shrink: a file stored as it
// is for want of memory would make the bundle's bytes depend on the memory
// and the threads of the run.
#pragma once

#include <cstddef>

// Throws EMemoryStreamError with `reason`, the library's words.
[[noreturn]] void CodecFailed(const char* reason);

// zstd's `result`, or its failure thrown as CodecFailed does.
size_t ZstdChecked(size_t result);
