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

/* The file stored under exactly the `length` bytes at `path`, which may
   hold any bytes, a NUL among them (a percent-decoded URL may); NULL when
   there is none (or `path` is NULL). Its hash names one slot, and the path
   stored there must be those bytes. */
static inline const TSLNAME_file *TSLNAME_find_n(const char *path, size_t length)
{
    const unsigned char *base = TSLNAME_base_();
    const TSLNAME_file *file;
    uint64_t h;
    uint32_t bucket, pilot, slot, index;
    if (path == NULL)
        return NULL;
    h = TSLNAME_hash_((const unsigned char *)path, length, TSLNAME_u64_(base + TSLNAME_HEAD_SEED));
    bucket = TSLNAME_bucket_(h, TSLNAME_u32_(base + TSLNAME_HEAD_BUCKETS));
    pilot = TSLNAME_u32_(TSLNAME_part_(TSLNAME_HEAD_PILOTS) + TSLNAME_PILOT_BYTES * (size_t)bucket);
    slot = TSLNAME_slot_(h, pilot, TSLNAME_u32_(base + TSLNAME_HEAD_SLOTS));
    index = TSLNAME_u32_(TSLNAME_part_(TSLNAME_HEAD_SLOT_TABLE) + TSLNAME_SLOT_BYTES * (size_t)slot);
    file = TSLNAME_at(index); /* NULL for an empty slot */
    if (file == NULL || (size_t)TSLNAME_u32_(file->TSLNAME_entry_ + TSLNAME_FILE_PATH_LENGTH) != length ||
        memcmp(base + TSLNAME_u32_(file->TSLNAME_entry_ + TSLNAME_FILE_PATH), path, length) != 0)
        return NULL;
    return file;
}

/* The file stored under exactly `path`, a C string; NULL when there is
   none (or `path` is NULL). Any string may be asked for. */
static inline const TSLNAME_file *TSLNAME_find(const char *path)
{
    return path ? TSLNAME_find_n(path, strlen(path)) : NULL;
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

/* The SHA-256 of the file's original bytes: TSLNAME_SHA256_BYTES (32)
   bytes in place. */
static inline const unsigned char *TSLNAME_sha256(const TSLNAME_file *f)
{
    return f ? f->TSLNAME_entry_ + TSLNAME_FILE_SHA256 : NULL;
}

/* The file's media type for a Content-Type header, by its name's
   extension ("text/html"; "application/octet-stream" when unknown). */
static inline const char *TSLNAME_mime(const TSLNAME_file *f)
{
    return f ? (const char *)(TSLNAME_base_() + TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_TYPE)) : NULL;
}

/* Whether `word` is `name` (lower case) in any case of its letters. */
static inline int TSLNAME_is_word_(const char *word, const char *name)
{
    for (; *name != '\0'; ++word, ++name) {
        char c = *word;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != *name)
            return 0;
    }
    return *word == '\0';
}

/* The coding named `coding` ("br", "gzip", "zstd", "deflate", in any case
   of letters) as its TSLNAME_CODING_ bit; 0 for any other name. */
static inline uint32_t TSLNAME_coding_bit_(const char *coding)
{
    static const char *const names[TSLNAME_CODING_COUNT] = {"br", "gzip", "zstd", "deflate"};
    unsigned i;
    for (i = 0; i < TSLNAME_CODING_COUNT; ++i)
        if (TSLNAME_is_word_(coding, names[i]))
            return 1u << i;
    return 0;
}

/* How many of the file's codings come before the coding of the bit `bit`,
   which it has. */
static inline size_t TSLNAME_coding_rank_(const TSLNAME_file *f, uint32_t bit)
{
    uint32_t before = TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_CODING_SET) & (bit - 1);
    size_t rank = 0;
    for (; before != 0; before &= before - 1)
        ++rank;
    return rank;
}

/* The file's bytes in the content-coding `coding` ("br", "gzip", "zstd",
   "deflate", "identity", in any case of letters), in place, ready to be
   sent with Content-Encoding: `coding`, their number in *size (when size
   is not NULL); NULL (and 0) when the file is not stored in it. For
   "identity", the bytes as TSLNAME_data gives them: NULL for a file stored
   compressed, which TSLNAME_read gives whole. */
static inline const unsigned char *TSLNAME_encoded(const TSLNAME_file *f, const char *coding, size_t *size)
{
    const unsigned char *record;
    uint32_t bit;
    if (size)
        *size = 0;
    if (f == NULL || coding == NULL)
        return NULL;
    if (TSLNAME_is_word_(coding, "identity")) {
        const unsigned char *data = TSLNAME_data(f);
        if (data && size)
            *size = TSLNAME_size(f);
        return data;
    }
    bit = TSLNAME_coding_bit_(coding);
    if ((TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_CODING_SET) & bit) == 0)
        return NULL;
    record = TSLNAME_part_(TSLNAME_HEAD_CODING_TABLE) +
             TSLNAME_CODING_BYTES * ((size_t)TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_CODINGS) +
                                     TSLNAME_coding_rank_(f, bit));
    if (size)
        *size = (size_t)TSLNAME_u64_(record + TSLNAME_CODING_SIZE);
    return TSLNAME_base_() + (size_t)TSLNAME_u64_(record + TSLNAME_CODING_OFFSET);
}

/* The file's strong entity tag for an ETag header, quoted, as it is sent
   in `coding`: "identity" (its bytes as they are) or a coding it has (as
   TSLNAME_encoded names them); NULL for any other. Equal bytes have equal
   tags in every bundle, and each coding a tag of its own. */
static inline const char *TSLNAME_etag(const TSLNAME_file *f, const char *coding)
{
    const char *tag;
    size_t skip;
    uint32_t bit;
    if (f == NULL || coding == NULL)
        return NULL;
    tag = (const char *)(TSLNAME_base_() + TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_TAGS));
    if (TSLNAME_is_word_(coding, "identity"))
        return tag;
    bit = TSLNAME_coding_bit_(coding);
    if ((TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_CODING_SET) & bit) == 0)
        return NULL;
    for (skip = TSLNAME_coding_rank_(f, bit) + 1; skip > 0; --skip)
        tag += strlen(tag) + 1;
    return tag;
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

/* Makes `context` decode with the bundle's dictionary, for the frames of
   TSLNAME_METHOD_ZSTD_DICTIONARY: the one prepared dictionary kept for
   every read, made from the bundle's bytes at the first read that needs
   it (zstd only reads it while it decodes, so threads share it); where the
   compiler has no atomic exchange, one the context makes for itself. 0
   when memory runs out. The context holds it until it is reset; a stream
   that stopped in the middle of its frame left the context there, and
   zstd takes a dictionary only between frames. */
static inline int TSLNAME_use_dictionary_(ZSTD_DCtx *context)
{
    const unsigned char *base = TSLNAME_base_();
    const void *bytes = base + (size_t)TSLNAME_u64_(base + TSLNAME_HEAD_DICTIONARY);
    size_t size = (size_t)TSLNAME_u64_(base + TSLNAME_HEAD_DICTIONARY_SIZE);
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
    static ZSTD_DDict *kept;
    ZSTD_DDict *made;
#if defined(__GNUC__) || defined(__clang__)
    ZSTD_DDict *before = __atomic_load_n(&kept, __ATOMIC_ACQUIRE);
#else
    ZSTD_DDict *before = (ZSTD_DDict *)_InterlockedCompareExchangePointer((void *volatile *)&kept, NULL, NULL);
#endif
    ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
    if (before == NULL) {
        if ((made = ZSTD_createDDict(bytes, size)) == NULL)
            return 0;
        /* Of two threads that made one at once, the first keeps its own. */
#if defined(__GNUC__) || defined(__clang__)
        if (__atomic_compare_exchange_n(&kept, &before, made, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            before = made;
#else
        if ((before = (ZSTD_DDict *)_InterlockedCompareExchangePointer((void *volatile *)&kept, made, NULL)) == NULL)
            before = made;
#endif
        else
            ZSTD_freeDDict(made);
    }
    return !ZSTD_isError(ZSTD_DCtx_refDDict(context, before));
#else
    ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
    return !ZSTD_isError(ZSTD_DCtx_loadDictionary(context, bytes, size));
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
    case TSLNAME_METHOD_ZSTD_DICTIONARY: {
        ZSTD_DCtx *context = TSLNAME_keep_(NULL);
        size_t n = 0;
        int sound;
        if (context == NULL && (context = ZSTD_createDCtx()) == NULL)
            return 0;
        sound = TSLNAME_use_dictionary_(context);
        if (sound)
            n = ZSTD_decompressDCtx(context, buffer, size, stored, storedSize);
        /* Kept without the dictionary, for frames made without one. */
        ZSTD_DCtx_reset(context, ZSTD_reset_session_and_parameters);
        ZSTD_freeDCtx(TSLNAME_keep_(context));
        return sound && !ZSTD_isError(n) && n == size ? size : 0;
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

#include "BundleNegotiate.h"

#ifdef __cplusplus
}
#endif

#endif
