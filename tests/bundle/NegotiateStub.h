/* What BundleNegotiate.h takes from the reader, made up for its tests and
   its fuzzer: a file is its size and the sizes of the codings it has, and
   TSLNAME_encoded answers as the reader's does, with the bytes of a coding
   the file has (here one byte that stands for them) and their size, or
   NULL. C99 that compiles as C++98, as the reader's files do; include it
   before BundleNegotiate.h. */
#pragma once

#include <stddef.h>
#include <string.h>

typedef struct TSLNAME_file {
    size_t TSLNAME_size_;
    size_t TSLNAME_coded_[4]; /* br, gzip, zstd, deflate; 0 for a coding it does not have */
} TSLNAME_file;

static inline size_t TSLNAME_size(const TSLNAME_file *f)
{
    return f ? f->TSLNAME_size_ : 0;
}

static inline const unsigned char *TSLNAME_encoded(const TSLNAME_file *f, const char *coding, size_t *size)
{
    static const unsigned char stands_for = 0;
    static const char *const names[4] = {"br", "gzip", "zstd", "deflate"};
    size_t i;
    for (i = 0; i < 4; ++i)
        if (f != NULL && coding != NULL && strcmp(coding, names[i]) == 0 && f->TSLNAME_coded_[i] > 0) {
            if (size != NULL)
                *size = f->TSLNAME_coded_[i];
            return &stands_for;
        }
    return NULL;
}
