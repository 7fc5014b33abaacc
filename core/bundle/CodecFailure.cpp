/*
 * Turns a codec's failure into an exception; zstd packs errors into its size_t results.
 */
#include "bundle/CodecFailure.h"

#include <zstd.h>

#include "io/StreamErrors.h"

void CodecFailed(const char* reason)
{
    throw EMemoryStreamError(reason);
}

size_t ZstdChecked(size_t result)
{
    if (ZSTD_isError(result))
        CodecFailed(ZSTD_getErrorName(result));
    return result;
}
