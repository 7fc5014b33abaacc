/* The run-time reader of a bundle: the code of the header a program
   includes to use one. It is C99 that also compiles as C++98, without a
   warning under a strict project's flags (BundleSpelling.h says which and
   how), and it compiles as it stands: TSLNAME stands for the bundle's
   name, in the include guard too, so that each bundle's header has its
   own, and the parts for a compressed bundle are the sections under
   TSL_WITH_ZSTD and TSL_WITH_ZLIB. A bundle read from the disk
   (TSL_WITH_DISK) has the functions of BundleDisk.h in place of those
   under #ifndef TSL_WITH_DISK, which read the bytes in place; the others
   serve both. The header written for a bundle is this file with the files
   of this folder that it includes put in their place, the section of the
   bundle's compression kept and the others left out, and TSLNAME replaced
   (bundle/BundleHeader.cpp); the comment that opens each file, like this
   one, speaks of the file as the tree holds it and is left out. The reader
   reaches a bundle's bytes only through the names of BundleFormat.h and
   the hash of BundleHash.h. */
#ifndef TESSALOOM_BUNDLE_TSLNAME_H
#define TESSALOOM_BUNDLE_TSLNAME_H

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

#ifndef TSL_WITH_DISK
/* One stored file: its entry in the file table. */
typedef struct TSLNAME_file {
    unsigned char TSLNAME_entry_[TSLNAME_ENTRY_BYTES];
} TSLNAME_file;

static inline const unsigned char *TSLNAME_base_(void)
{
    return TSLNAME_PTR_CAST_(const unsigned char *, &TSLNAME_bundle);
}

/* Where the part whose offset the head holds at `field_` starts. */
static inline const unsigned char *TSLNAME_part_(size_t field_)
{
    const unsigned char *base_ = TSLNAME_base_();
    return base_ + TSLNAME_u64_size_(base_ + field_);
}

/* The number of files. */
static inline size_t TSLNAME_count(void)
{
    return TSLNAME_u32_(TSLNAME_base_() + TSLNAME_HEAD_FILES);
}

/* The file at `index_`, in path order; NULL past the end. */
static inline const TSLNAME_file *TSLNAME_at(size_t index_)
{
    if (index_ >= TSLNAME_count())
        return TSLNAME_NULL_;
    return TSLNAME_PTR_CAST_(const TSLNAME_file *,
                             TSLNAME_part_(TSLNAME_HEAD_FILE_TABLE) + TSLNAME_ENTRY_BYTES * index_);
}

/* The file stored under exactly the `length_` bytes at `path_`, which may
   hold any bytes, a NUL among them (a percent-decoded URL may); NULL when
   there is none (or `path_` is NULL). Its hash names one slot, and the path
   stored there must be those bytes. */
static inline const TSLNAME_file *TSLNAME_find_n(const char *path_, size_t length_)
{
    const unsigned char *base_ = TSLNAME_base_();
    const TSLNAME_file *file_;
    uint64_t h_;
    size_t bucket_, slot_;
    uint32_t pilot_, index_;
    if (path_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    h_ = TSLNAME_hash_(TSLNAME_PTR_CAST_(const unsigned char *, path_), length_,
                       TSLNAME_u64_(base_ + TSLNAME_HEAD_SEED));
    bucket_ = TSLNAME_bucket_(h_, TSLNAME_u32_(base_ + TSLNAME_HEAD_BUCKETS));
    pilot_ = TSLNAME_u32_(TSLNAME_part_(TSLNAME_HEAD_PILOTS) + TSLNAME_PILOT_BYTES * bucket_);
    slot_ = TSLNAME_slot_(h_, pilot_, TSLNAME_u32_(base_ + TSLNAME_HEAD_SLOTS));
    index_ = TSLNAME_u32_(TSLNAME_part_(TSLNAME_HEAD_SLOT_TABLE) + TSLNAME_SLOT_BYTES * slot_);
    file_ = TSLNAME_at(index_); /* NULL for an empty slot */
    if (file_ == TSLNAME_NULL_ || TSLNAME_u32_(file_->TSLNAME_entry_ + TSLNAME_FILE_PATH_LENGTH) != length_ ||
        memcmp(base_ + TSLNAME_u32_(file_->TSLNAME_entry_ + TSLNAME_FILE_PATH), path_, length_) != 0)
        return TSLNAME_NULL_;
    return file_;
}

/* The file stored under exactly `path_`, a C string; NULL when there is
   none (or `path_` is NULL). Any string may be asked for. */
static inline const TSLNAME_file *TSLNAME_find(const char *path_)
{
    return path_ ? TSLNAME_find_n(path_, strlen(path_)) : TSLNAME_NULL_;
}

/* The file's path, as stored. */
static inline const char *TSLNAME_path(const TSLNAME_file *f_)
{
    return f_ ? TSLNAME_PTR_CAST_(const char *,
                                  TSLNAME_base_() + TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_PATH))
              : TSLNAME_NULL_;
}

/* The file's size: the original's, compressed or not. */
static inline size_t TSLNAME_size(const TSLNAME_file *f_)
{
    return f_ ? TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_SIZE) : 0;
}

/* The file's bytes in place, aligned to 16; NULL when it is stored
   compressed (read it with TSLNAME_read). */
static inline const unsigned char *TSLNAME_data(const TSLNAME_file *f_)
{
    if (f_ == TSLNAME_NULL_ || TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_METHOD) != TSLNAME_METHOD_STORED)
        return TSLNAME_NULL_;
    return TSLNAME_base_() + TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_DATA);
}

/* The file's modification time in seconds since 1970, when the bundle was
   written with --mtime; else 0. */
static inline int64_t TSLNAME_mtime(const TSLNAME_file *f_)
{
    return f_ ? TSLNAME_CAST_(int64_t, TSLNAME_u64_(f_->TSLNAME_entry_ + TSLNAME_FILE_MTIME)) : 0;
}

/* The SHA-256 of the file's original bytes: TSLNAME_SHA256_BYTES (32)
   bytes in place. */
static inline const unsigned char *TSLNAME_sha256(const TSLNAME_file *f_)
{
    return f_ ? f_->TSLNAME_entry_ + TSLNAME_FILE_SHA256 : TSLNAME_NULL_;
}

/* The file's media type for a Content-Type header, by its name's
   extension ("text/html"; "application/octet-stream" when unknown). */
static inline const char *TSLNAME_mime(const TSLNAME_file *f_)
{
    return f_ ? TSLNAME_PTR_CAST_(const char *,
                                  TSLNAME_base_() + TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_TYPE))
              : TSLNAME_NULL_;
}
#endif

/* Whether `word_` is `name_` (lower case) in any case of its letters. */
static inline int TSLNAME_is_word_(const char *word_, const char *name_)
{
    for (; *name_ != '\0'; ++word_, ++name_) {
        char c_ = *word_;
        if (c_ >= 'A' && c_ <= 'Z')
            c_ = TSLNAME_CAST_(char, c_ - 'A' + 'a');
        if (c_ != *name_)
            return 0;
    }
    return *word_ == '\0';
}

#ifndef TSL_WITH_DISK
/* The coding named `coding_` ("br", "gzip", "zstd", "deflate", in any case
   of letters) as its TSLNAME_CODING_ bit; 0 for any other name. */
static inline uint32_t TSLNAME_coding_bit_(const char *coding_)
{
    static const char *const names_[TSLNAME_CODING_COUNT] = {"br", "gzip", "zstd", "deflate"};
    unsigned i_;
    for (i_ = 0; i_ < TSLNAME_CODING_COUNT; ++i_)
        if (TSLNAME_is_word_(coding_, names_[i_]))
            return 1u << i_;
    return 0;
}

/* How many of the file's codings come before the coding of the bit `bit_`,
   which it has. */
static inline size_t TSLNAME_coding_rank_(const TSLNAME_file *f_, uint32_t bit_)
{
    uint32_t before_ = TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_CODING_SET) & (bit_ - 1);
    size_t rank_ = 0;
    for (; before_ != 0; before_ &= before_ - 1)
        ++rank_;
    return rank_;
}

/* The file's bytes in the content-coding `coding_` ("br", "gzip", "zstd",
   "deflate", "identity", in any case of letters), in place, ready to be
   sent with Content-Encoding: `coding_`, their number in *size_ (when
   size_ is not NULL); NULL (and 0) when the file is not stored in it. For
   "identity", the bytes as TSLNAME_data gives them: NULL for a file stored
   compressed, which TSLNAME_read gives whole. */
static inline const unsigned char *TSLNAME_encoded(const TSLNAME_file *f_, const char *coding_, size_t *size_)
{
    const unsigned char *record_;
    uint32_t bit_;
    if (size_)
        *size_ = 0;
    if (f_ == TSLNAME_NULL_ || coding_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    if (TSLNAME_is_word_(coding_, "identity")) {
        const unsigned char *data_ = TSLNAME_data(f_);
        if (data_ && size_)
            *size_ = TSLNAME_size(f_);
        return data_;
    }
    bit_ = TSLNAME_coding_bit_(coding_);
    if ((TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_CODING_SET) & bit_) == 0)
        return TSLNAME_NULL_;
    record_ = TSLNAME_part_(TSLNAME_HEAD_CODING_TABLE) +
              TSLNAME_CODING_BYTES * (TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_CODINGS) +
                                      TSLNAME_coding_rank_(f_, bit_));
    if (size_)
        *size_ = TSLNAME_u64_size_(record_ + TSLNAME_CODING_SIZE);
    return TSLNAME_base_() + TSLNAME_u64_size_(record_ + TSLNAME_CODING_OFFSET);
}

/* The file's strong entity tag for an ETag header, quoted, as it is sent
   in `coding_`: "identity" (its bytes as they are) or a coding it has (as
   TSLNAME_encoded names them); NULL for any other. Equal bytes have equal
   tags in every bundle, and each coding a tag of its own. */
static inline const char *TSLNAME_etag(const TSLNAME_file *f_, const char *coding_)
{
    const char *tag_;
    size_t skip_;
    uint32_t bit_;
    if (f_ == TSLNAME_NULL_ || coding_ == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    tag_ = TSLNAME_PTR_CAST_(const char *, TSLNAME_base_() + TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_TAGS));
    if (TSLNAME_is_word_(coding_, "identity"))
        return tag_;
    bit_ = TSLNAME_coding_bit_(coding_);
    if ((TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_CODING_SET) & bit_) == 0)
        return TSLNAME_NULL_;
    for (skip_ = TSLNAME_coding_rank_(f_, bit_) + 1; skip_ > 0; --skip_)
        tag_ += strlen(tag_) + 1;
    return tag_;
}

#ifdef TSL_WITH_ZSTD
/* A decompression context is worth keeping: making one for each file
   costs a third of the time of reading a file of 50 KiB. One is kept for
   each file that includes this header, swapped in and out atomically, so
   threads never share one and none is lost; where the compiler has no
   atomic swap, every read makes its own. */

/* Gives `put_` to be kept for the next read and returns the context that
   was kept, or NULL. */
static inline ZSTD_DCtx *TSLNAME_keep_(ZSTD_DCtx *put_)
{
    static ZSTD_DCtx *kept_;
#if defined(__GNUC__) || defined(__clang__)
    return __atomic_exchange_n(&kept_, put_, __ATOMIC_ACQ_REL);
#elif defined(_MSC_VER)
    return TSLNAME_CAST_(ZSTD_DCtx *,
                         _InterlockedExchangePointer(TSLNAME_PTR_CAST_(void *volatile *, &kept_), put_));
#else
    (void)kept_;
    return put_;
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
static inline int TSLNAME_use_dictionary_(ZSTD_DCtx *context_)
{
    const unsigned char *base_ = TSLNAME_base_();
    const void *bytes_ = base_ + TSLNAME_u64_size_(base_ + TSLNAME_HEAD_DICTIONARY);
    size_t size_ = TSLNAME_u64_size_(base_ + TSLNAME_HEAD_DICTIONARY_SIZE);
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
    static ZSTD_DDict *kept_;
    ZSTD_DDict *made_;
#if defined(__GNUC__) || defined(__clang__)
    ZSTD_DDict *before_ = __atomic_load_n(&kept_, __ATOMIC_ACQUIRE);
#else
    ZSTD_DDict *before_ = (ZSTD_DDict *)_InterlockedCompareExchangePointer((void *volatile *)&kept_, TSLNAME_NULL_, TSLNAME_NULL_);
#endif
    ZSTD_DCtx_reset(context_, ZSTD_reset_session_only);
    if (before_ == TSLNAME_NULL_) {
        if ((made_ = ZSTD_createDDict(bytes_, size_)) == TSLNAME_NULL_)
            return 0;
        /* Of two threads that made one at once, the first keeps its own. */
#if defined(__GNUC__) || defined(__clang__)
        if (__atomic_compare_exchange_n(&kept_, &before_, made_, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            before_ = made_;
#else
        if ((before_ = (ZSTD_DDict *)_InterlockedCompareExchangePointer((void *volatile *)&kept_, made_, TSLNAME_NULL_)) == TSLNAME_NULL_)
            before_ = made_;
#endif
        else
            ZSTD_freeDDict(made_);
    }
    return !ZSTD_isError(ZSTD_DCtx_refDDict(context_, before_));
#else
    ZSTD_DCtx_reset(context_, ZSTD_reset_session_only);
    return !ZSTD_isError(ZSTD_DCtx_loadDictionary(context_, bytes_, size_));
#endif
}
#endif

#ifdef TSL_WITH_ZLIB
/* Sets *length_ to `size_` as zlib's uLong, and says whether it holds it:
   always but on 64-bit Windows, where a uLong has 32 bits. */
static inline int TSLNAME_zlib_length_(size_t size_, uLong *length_)
{
#if TSLNAME_ULONG_HOLDS_SIZE_
    *length_ = size_;
    return 1;
#else
    *length_ = TSLNAME_CAST_(uLong, size_);
    return *length_ == size_;
#endif
}
#endif

/* Puts the file's original bytes into `buffer_` and returns their number;
   returns 0 when `capacity_` is smaller than the file or its data is
   damaged. */
static inline size_t TSLNAME_read(const TSLNAME_file *f_, void *buffer_, size_t capacity_)
{
    const unsigned char *stored_;
    size_t size_, storedSize_;
    if (f_ == TSLNAME_NULL_)
        return 0;
    size_ = TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_SIZE);
    storedSize_ = TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_STORED_SIZE);
    stored_ = TSLNAME_base_() + TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_DATA);
    if (size_ > capacity_ || buffer_ == TSLNAME_NULL_)
        return 0;
    switch (TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_METHOD)) {
    case TSLNAME_METHOD_STORED:
        if (storedSize_ != size_)
            return 0;
        if (size_ > 0)
            memcpy(buffer_, stored_, size_);
        return size_;
#ifdef TSL_WITH_ZSTD
    case TSLNAME_METHOD_ZSTD: {
        ZSTD_DCtx *context_ = TSLNAME_keep_(TSLNAME_NULL_);
        size_t n_;
        if (context_ == TSLNAME_NULL_ && (context_ = ZSTD_createDCtx()) == TSLNAME_NULL_)
            return 0;
        n_ = ZSTD_decompressDCtx(context_, buffer_, size_, stored_, storedSize_);
        ZSTD_freeDCtx(TSLNAME_keep_(context_));
        return !ZSTD_isError(n_) && n_ == size_ ? size_ : 0;
    }
    case TSLNAME_METHOD_ZSTD_DICTIONARY: {
        ZSTD_DCtx *context_ = TSLNAME_keep_(TSLNAME_NULL_);
        size_t n_ = 0;
        int sound_;
        if (context_ == TSLNAME_NULL_ && (context_ = ZSTD_createDCtx()) == TSLNAME_NULL_)
            return 0;
        sound_ = TSLNAME_use_dictionary_(context_);
        if (sound_)
            n_ = ZSTD_decompressDCtx(context_, buffer_, size_, stored_, storedSize_);
        /* Kept without the dictionary, for frames made without one. */
        ZSTD_DCtx_reset(context_, ZSTD_reset_session_and_parameters);
        ZSTD_freeDCtx(TSLNAME_keep_(context_));
        return sound_ && !ZSTD_isError(n_) && n_ == size_ ? size_ : 0;
    }
#endif
#ifdef TSL_WITH_ZLIB
    case TSLNAME_METHOD_ZLIB: {
        uLongf n_;
        uLong storedLength_;
        if (!TSLNAME_zlib_length_(size_, &n_) || !TSLNAME_zlib_length_(storedSize_, &storedLength_) ||
            uncompress(TSLNAME_CAST_(Bytef *, buffer_), &n_, stored_, storedLength_) != Z_OK)
            return 0;
        return n_ == size_ ? size_ : 0;
    }
#endif
    default:
        return 0;
    }
}

#include "BundleStream.h"
#endif

/* -1, 0 or 1 as `path_` comes before, inside or after the run of the
   paths that start with the folder `folder_` (of `length_` bytes, '/'
   added). */
static inline int TSLNAME_under_(const char *path_, const char *folder_, size_t length_)
{
    size_t i_;
    for (i_ = 0; i_ < length_; ++i_) {
        unsigned char a_ = TSLNAME_CAST_(unsigned char, path_[i_]), b_ = TSLNAME_CAST_(unsigned char, folder_[i_]);
        if (a_ != b_)
            return a_ < b_ ? -1 : 1;
    }
    if (length_ > 0 && folder_[length_ - 1] != '/' && path_[length_] != '/')
        return TSLNAME_CAST_(unsigned char, path_[length_]) < '/' ? -1 : 1;
    return 0;
}

#ifndef TSL_WITH_DISK
/* The files under `folder_` ("img" or "img/"; "" for all) are one run in
   path order: sets *first_ to the index of its first file and *count_ to
   their number (either pointer may be NULL), and returns that number. */
static inline size_t TSLNAME_list(const char *folder_, size_t *first_, size_t *count_)
{
    size_t length_, low_ = 0, high_ = TSLNAME_count(), start_;
    if (folder_ == TSLNAME_NULL_)
        folder_ = "";
    length_ = strlen(folder_);
    while (low_ < high_) {
        size_t middle_ = low_ + (high_ - low_) / 2;
        if (TSLNAME_under_(TSLNAME_path(TSLNAME_at(middle_)), folder_, length_) < 0)
            low_ = middle_ + 1;
        else
            high_ = middle_;
    }
    start_ = low_;
    high_ = TSLNAME_count();
    while (low_ < high_) {
        size_t middle_ = low_ + (high_ - low_) / 2;
        if (TSLNAME_under_(TSLNAME_path(TSLNAME_at(middle_)), folder_, length_) <= 0)
            low_ = middle_ + 1;
        else
            high_ = middle_;
    }
    if (first_)
        *first_ = start_;
    if (count_)
        *count_ = low_ - start_;
    return low_ - start_;
}
#endif
#ifdef TSL_WITH_DISK
#include "BundleDisk.h"
#endif

#include "BundleNegotiate.h"

#ifdef __cplusplus
}
#endif

#endif
