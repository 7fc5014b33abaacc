/* The run-time reader of a bundle: the code of the header a program
   includes to use one. It is C99 that also compiles as C++98, and it
   compiles as it stands: TSLNAME stands for the bundle's name and
   TSLGUARD for the include guard, and the parts for a compressed bundle
   are the sections under TSL_WITH_ZSTD and TSL_WITH_ZLIB. The header
   written for a bundle is this file with the files of this folder that it
   includes put in their place, the section of the bundle's compression
   kept and the others left out, and the placeholders replaced
   (bundle/BundleHeader.cpp); the comment that opens each file, like this
   one, speaks of the file as the tree holds it and is left out. The
   reader reaches a bundle's bytes only through the names of
   BundleFormat.h and the hash of BundleHash.h. */
#ifndef TSLGUARD
#define TSLGUARD

/* A bundle of files written by tessaloom-cli --bundle: link the object or
   C file written with this header. Paths use '/', are sorted byte by byte,
   and are found exactly as stored. */

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#ifdef TSL_WITH_ZSTD
#include <zstd.h>
/* MSVC's atomic swap is declared by <intrin.h>; clang-cl, which also
   defines _MSC_VER, takes the GCC builtin and needs no header for it. */
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#endif
#ifdef TSL_WITH_ZLIB
#include <zlib.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#include "BundleHash.h"

/* The bundle's bytes; reached only through the functions below. */
struct TSLNAME_bundle_s;
extern const struct TSLNAME_bundle_s TSLNAME_bundle;

/* One stored file: its entry in the file table. */
typedef struct TSLNAME_file {
    unsigned char TSLNAME_entry_[TSLNAME_ENTRY_BYTES];
} TSLNAME_file;

static inline const unsigned char *TSLNAME_base_(void)
{
    return (const unsigned char *)&TSLNAME_bundle;
}

/* Where the part whose offset the head holds at `field` starts. */
static inline const unsigned char *TSLNAME_part_(size_t field)
{
    const unsigned char *base = TSLNAME_base_();
    return base + (size_t)TSLNAME_u64_(base + field);
}

/* The number of files. */
static inline size_t TSLNAME_count(void)
{
    return TSLNAME_u32_(TSLNAME_base_() + TSLNAME_HEAD_FILES);
}

/* The file at `index`, in path order; NULL past the end. */
static inline const TSLNAME_file *TSLNAME_at(size_t index)
{
    if (index >= TSLNAME_count())
        return NULL;
    return (const TSLNAME_file *)(TSLNAME_part_(TSLNAME_HEAD_FILE_TABLE) + TSLNAME_ENTRY_BYTES * index);
}

/* The file stored under exactly `path`; NULL when there is none (or `path`
   is NULL). Any string may be asked for: its hash names one slot, and the
   path stored there must be the string. */
static inline const TSLNAME_file *TSLNAME_find(const char *path)
{
    const unsigned char *base = TSLNAME_base_();
    const TSLNAME_file *file;
    size_t n;
    uint64_t h;
    uint32_t bucket, pilot, slot, index;
    if (path == NULL)
        return NULL;
    n = strlen(path);
    h = TSLNAME_hash_((const unsigned char *)path, n, TSLNAME_u64_(base + TSLNAME_HEAD_SEED));
    bucket = TSLNAME_bucket_(h, TSLNAME_u32_(base + TSLNAME_HEAD_BUCKETS));
    pilot = TSLNAME_u32_(TSLNAME_part_(TSLNAME_HEAD_PILOTS) + TSLNAME_PILOT_BYTES * (size_t)bucket);
    slot = TSLNAME_slot_(h, pilot, TSLNAME_u32_(base + TSLNAME_HEAD_SLOTS));
    index = TSLNAME_u32_(TSLNAME_part_(TSLNAME_HEAD_SLOT_TABLE) + TSLNAME_SLOT_BYTES * (size_t)slot);
    file = TSLNAME_at(index); /* NULL for an empty slot */
    if (file == NULL || (size_t)TSLNAME_u32_(file->TSLNAME_entry_ + TSLNAME_FILE_PATH_LENGTH) != n ||
        memcmp(base + TSLNAME_u32_(file->TSLNAME_entry_ + TSLNAME_FILE_PATH), path, n) != 0)
        return NULL;
    return file;
}

/* The file's path, as stored. */
static inline const char *TSLNAME_path(const TSLNAME_file *f)
{
    return f ? (const char *)(TSLNAME_base_() + TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_PATH)) : NULL;
}

/* The file's size: the original's, compressed or not. */
static inline size_t TSLNAME_size(const TSLNAME_file *f)
{
    return f ? (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_SIZE) : 0;
}

/* The file's bytes in place, aligned to 16; NULL when it is stored
   compressed (read it with TSLNAME_read). */
static inline const unsigned char *TSLNAME_data(const TSLNAME_file *f)
{
    if (f == NULL || TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_METHOD) != TSLNAME_METHOD_STORED)
        return NULL;
    return TSLNAME_base_() + (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_DATA);
}

/* The file's modification time in seconds since 1970, when the bundle was
   written with --mtime; else 0. */
static inline int64_t TSLNAME_mtime(const TSLNAME_file *f)
{
    return f ? (int64_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_MTIME) : 0;
}

#ifdef TSL_WITH_ZSTD
/* A decompression context is worth keeping: making one for each file
   costs a third of the time of reading a file of 50 KiB. One is kept for
   each file that includes this header, swapped in and out atomically, so
   threads never share one and none is lost; where the compiler has no
   atomic swap, every read makes its own. */

/* Gives `put` to be kept for the next read and returns the context that
   was kept, or NULL. */
static inline ZSTD_DCtx *TSLNAME_keep_(ZSTD_DCtx *put)
{
    static ZSTD_DCtx *kept;
#if defined(__GNUC__) || defined(__clang__)
    return __atomic_exchange_n(&kept, put, __ATOMIC_ACQ_REL);
#elif defined(_MSC_VER)
    return (ZSTD_DCtx *)_InterlockedExchangePointer((void *volatile *)&kept, put);
#else
    (void)kept;
    return put;
#endif
}
#endif

/* Puts the file's original bytes into `buffer` and returns their number;
   returns 0 when `capacity` is smaller than the file or its data is
   damaged. */
static inline size_t TSLNAME_read(const TSLNAME_file *f, void *buffer, size_t capacity)
{
    const unsigned char *stored;
    size_t size, storedSize;
    if (f == NULL)
        return 0;
    size = (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_SIZE);
    storedSize = (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_STORED_SIZE);
    stored = TSLNAME_base_() + (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_DATA);
    if (size > capacity || buffer == NULL)
        return 0;
    switch (TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_METHOD)) {
    case TSLNAME_METHOD_STORED:
        if (storedSize != size)
            return 0;
        if (size > 0)
            memcpy(buffer, stored, size);
        return size;
#ifdef TSL_WITH_ZSTD
    case TSLNAME_METHOD_ZSTD: {
        ZSTD_DCtx *context = TSLNAME_keep_(NULL);
        size_t n;
        if (context == NULL && (context = ZSTD_createDCtx()) == NULL)
            return 0;
        n = ZSTD_decompressDCtx(context, buffer, size, stored, storedSize);
        ZSTD_freeDCtx(TSLNAME_keep_(context));
        return !ZSTD_isError(n) && n == size ? size : 0;
    }
#endif
#ifdef TSL_WITH_ZLIB
    case TSLNAME_METHOD_ZLIB: {
        uLongf n = (uLongf)size;
        if ((size_t)n != size || (size_t)(uLong)storedSize != storedSize ||
            uncompress((Bytef *)buffer, &n, stored, (uLong)storedSize) != Z_OK)
            return 0;
        return n == size ? size : 0;
    }
#endif
    default:
        return 0;
    }
}

#include "BundleStream.h"

/* -1, 0 or 1 as `path` comes before, inside or after the run of the paths
   that start with the folder `folder` (of `length` bytes, '/' added). */
static inline int TSLNAME_under_(const char *path, const char *folder, size_t length)
{
    size_t i;
    for (i = 0; i < length; ++i) {
        unsigned char a = (unsigned char)path[i], b = (unsigned char)folder[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (length > 0 && folder[length - 1] != '/' && path[length] != '/')
        return (unsigned char)path[length] < '/' ? -1 : 1;
    return 0;
}

/* The files under `folder` ("img" or "img/"; "" for all) are one run in
   path order: sets *first to the index of its first file and *count to
   their number (either pointer may be NULL), and returns that number. */
static inline size_t TSLNAME_list(const char *folder, size_t *first, size_t *count)
{
    size_t length, low = 0, high = TSLNAME_count(), start;
    if (folder == NULL)
        folder = "";
    length = strlen(folder);
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (TSLNAME_under_(TSLNAME_path(TSLNAME_at(middle)), folder, length) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    start = low;
    high = TSLNAME_count();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (TSLNAME_under_(TSLNAME_path(TSLNAME_at(middle)), folder, length) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (first)
        *first = start;
    if (count)
        *count = low - start;
    return low - start;
}

#ifdef __cplusplus
}
#endif

#endif
