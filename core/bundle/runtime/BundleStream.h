/* The streaming read of a bundle's file: BundleReader.h includes this file
   after its accessors and TSLNAME_read, whose names it uses (the zstd
   context TSLNAME_read keeps too), and the header written for a bundle
   carries it in that place. It is the one part of the reader that
   allocates: a stream holds the decoder's state, never the whole file. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#ifdef TSL_WITH_ZSTD
#include <zstd.h>
#endif
#ifdef TSL_WITH_ZLIB
#include <zlib.h>
#endif

#include "BundleFormat.h"

/* A file read a piece at a time, for files too big to hold whole (or too
   many read at once): TSLNAME_open, TSLNAME_stream_read until it returns 0,
   TSLNAME_stream_error to tell the end from a fault, TSLNAME_close. A
   stored file is copied from its place; a compressed one is decoded as it
   is read, holding the decoder's window (at most the file's size) and a
   few hundred KiB, whatever the size of the pieces asked for. */
typedef struct TSLNAME_stream {
    const unsigned char *TSLNAME_stored_; /* the stored bytes, in place */
    size_t TSLNAME_stored_size_;
    size_t TSLNAME_size_;  /* the original's bytes */
    size_t TSLNAME_given_; /* of them, those handed out so far */
    uint32_t TSLNAME_method_;
    int TSLNAME_state_;    /* TSLNAME_STREAM_READING, _END or _FAULT */
    int TSLNAME_decoded_;  /* the decoder has met the end of its data */
#ifdef TSL_WITH_ZSTD
    ZSTD_DStream *TSLNAME_zstd_;
    ZSTD_inBuffer TSLNAME_zstd_in_;
#endif
#ifdef TSL_WITH_ZLIB
    z_stream TSLNAME_zlib_;
    int TSLNAME_zlib_open_;
#endif
} TSLNAME_stream;

#define TSLNAME_STREAM_READING 0
#define TSLNAME_STREAM_END 1
#define TSLNAME_STREAM_FAULT 2
#ifdef TSL_WITH_ZSTD
/* The most a zstd context may hold to be kept after a stream. */
#define TSLNAME_STREAM_KEPT_BYTES (TSLNAME_CAST_(size_t, 1) << 20)
#endif

/* A stream of the file's original bytes; NULL when `f_` is NULL or memory
   runs out. A file whose data cannot be read (a way of storing this
   header does not know) gives a stream whose first read fails. */
static inline TSLNAME_stream *TSLNAME_open(const TSLNAME_file *f_)
{
    TSLNAME_stream *s_;
    if (f_ == TSLNAME_NULL_ || (s_ = TSLNAME_CAST_(TSLNAME_stream *, malloc(sizeof *s_))) == TSLNAME_NULL_)
        return TSLNAME_NULL_;
    s_->TSLNAME_stored_ = TSLNAME_base_() + TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_DATA);
    s_->TSLNAME_stored_size_ = TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_STORED_SIZE);
    s_->TSLNAME_size_ = TSLNAME_u64_size_(f_->TSLNAME_entry_ + TSLNAME_FILE_SIZE);
    s_->TSLNAME_given_ = 0;
    s_->TSLNAME_method_ = TSLNAME_u32_(f_->TSLNAME_entry_ + TSLNAME_FILE_METHOD);
    s_->TSLNAME_state_ = TSLNAME_STREAM_READING;
    s_->TSLNAME_decoded_ = 0;
#ifdef TSL_WITH_ZSTD
    s_->TSLNAME_zstd_ = TSLNAME_NULL_;
    s_->TSLNAME_zstd_in_.src = s_->TSLNAME_stored_;
    s_->TSLNAME_zstd_in_.size = s_->TSLNAME_stored_size_;
    s_->TSLNAME_zstd_in_.pos = 0;
    /* The context TSLNAME_read keeps, when there is one, saves making one
       for each stream; its buffers come with the first read, once the
       frame has told their size. */
    if (s_->TSLNAME_method_ == TSLNAME_METHOD_ZSTD || s_->TSLNAME_method_ == TSLNAME_METHOD_ZSTD_DICTIONARY) {
        if ((s_->TSLNAME_zstd_ = TSLNAME_keep_(TSLNAME_NULL_)) != TSLNAME_NULL_)
            ZSTD_initDStream(s_->TSLNAME_zstd_);
        else if ((s_->TSLNAME_zstd_ = ZSTD_createDStream()) == TSLNAME_NULL_) {
            free(s_);
            return TSLNAME_NULL_;
        }
        if (s_->TSLNAME_method_ == TSLNAME_METHOD_ZSTD_DICTIONARY && !TSLNAME_use_dictionary_(s_->TSLNAME_zstd_)) {
            ZSTD_freeDStream(s_->TSLNAME_zstd_);
            free(s_);
            return TSLNAME_NULL_;
        }
    }
#endif
#ifdef TSL_WITH_ZLIB
    s_->TSLNAME_zlib_open_ = 0;
    if (s_->TSLNAME_method_ == TSLNAME_METHOD_ZLIB) {
        /* Not zlib's Z_NULL: a 0, which clang's C++ warns of as a null
           pointer. */
        s_->TSLNAME_zlib_.zalloc = TSLNAME_NULL_;
        s_->TSLNAME_zlib_.zfree = TSLNAME_NULL_;
        s_->TSLNAME_zlib_.opaque = TSLNAME_NULL_;
        s_->TSLNAME_zlib_.next_in = TSLNAME_CONST_CAST_(Bytef *, s_->TSLNAME_stored_);
        s_->TSLNAME_zlib_.avail_in = 0;
        if (inflateInit(&s_->TSLNAME_zlib_) != Z_OK) {
            free(s_);
            return TSLNAME_NULL_;
        }
        s_->TSLNAME_zlib_open_ = 1;
    }
#endif
    return s_;
}

#ifdef TSL_WITH_ZSTD
/* Decodes into `out_` until it is full or the frame is over; 0 on damaged
   data, exhausted memory or a frame cut short. */
static inline int TSLNAME_stream_zstd_(TSLNAME_stream *s_, ZSTD_outBuffer *out_)
{
    while (out_->pos < out_->size && !s_->TSLNAME_decoded_) {
        const size_t in_ = s_->TSLNAME_zstd_in_.pos, made_ = out_->pos;
        const size_t left_ = ZSTD_decompressStream(s_->TSLNAME_zstd_, out_, &s_->TSLNAME_zstd_in_);
        if (ZSTD_isError(left_))
            return 0;
        if (left_ == 0)
            s_->TSLNAME_decoded_ = 1; /* whole, and all of it handed out */
        else if (s_->TSLNAME_zstd_in_.pos == in_ && out_->pos == made_)
            return 0; /* neither read nor wrote: the frame stops short */
    }
    return 1;
}
#endif

#ifdef TSL_WITH_ZLIB
/* `size_` as zlib's uInt, in which it counts, or the most a uInt holds
   when it is more; a cast only where size_t is the wider. */
static inline uInt TSLNAME_zlib_part_(size_t size_)
{
#if TSLNAME_UINT_HOLDS_SIZE_
    return size_;
#else
    const uInt most_ = ~TSLNAME_CAST_(uInt, 0);
    return size_ < most_ ? TSLNAME_CAST_(uInt, size_) : most_;
#endif
}

/* Inflates into the `size_` bytes at `out_` until they are full or the
   stream is over, setting *made_ to the bytes it wrote; 0 on damaged data,
   exhausted memory or a stream cut short. zlib counts in uInt, so both
   sides go to it in parts of at most that. */
static inline int TSLNAME_stream_zlib_(TSLNAME_stream *s_, unsigned char *out_, size_t size_, size_t *made_)
{
    z_stream *z_ = &s_->TSLNAME_zlib_;
    *made_ = 0;
    while (*made_ < size_ && !s_->TSLNAME_decoded_) {
        const size_t given_ = TSLNAME_CAST_(size_t, z_->next_in - s_->TSLNAME_stored_) + z_->avail_in;
        const uInt more_ = TSLNAME_zlib_part_(s_->TSLNAME_stored_size_ - given_);
        const uInt room_ = ~TSLNAME_CAST_(uInt, 0) - z_->avail_in;
        int result_;
        z_->avail_in += more_ < room_ ? more_ : room_;
        z_->next_out = out_ + *made_;
        z_->avail_out = TSLNAME_zlib_part_(size_ - *made_);
        result_ = inflate(z_, Z_NO_FLUSH);
        *made_ = TSLNAME_CAST_(size_t, z_->next_out - out_);
        if (result_ == Z_STREAM_END)
            s_->TSLNAME_decoded_ = 1;
        else if (result_ != Z_OK)
            return 0; /* Z_BUF_ERROR too: no progress, the stream stops short */
    }
    return 1;
}
#endif

/* Puts the next `size_` original bytes at `out_`; 0 when they are not all
   there or not sound. */
static inline int TSLNAME_stream_next_(TSLNAME_stream *s_, unsigned char *out_, size_t size_)
{
    switch (s_->TSLNAME_method_) {
    case TSLNAME_METHOD_STORED:
        if (s_->TSLNAME_stored_size_ != s_->TSLNAME_size_)
            return 0;
        if (size_ > 0)
            memcpy(out_, s_->TSLNAME_stored_ + s_->TSLNAME_given_, size_);
        return 1;
#ifdef TSL_WITH_ZSTD
    case TSLNAME_METHOD_ZSTD:
    case TSLNAME_METHOD_ZSTD_DICTIONARY: {
        ZSTD_outBuffer buffer_;
        buffer_.dst = out_;
        buffer_.size = size_;
        buffer_.pos = 0;
        return TSLNAME_stream_zstd_(s_, &buffer_) && buffer_.pos == size_;
    }
#endif
#ifdef TSL_WITH_ZLIB
    case TSLNAME_METHOD_ZLIB: {
        size_t made_;
        return TSLNAME_stream_zlib_(s_, out_, size_, &made_) && made_ == size_;
    }
#endif
    default:
        return 0;
    }
}

/* Whether the data ends exactly where the file does, once every byte of
   the file's size has been handed out: the decoder reaches the end of its
   frame (and its checksum) with no byte more, every stored byte used. */
static inline int TSLNAME_stream_ends_(TSLNAME_stream *s_)
{
    switch (s_->TSLNAME_method_) {
    case TSLNAME_METHOD_STORED:
        return 1;
#ifdef TSL_WITH_ZSTD
    case TSLNAME_METHOD_ZSTD:
    case TSLNAME_METHOD_ZSTD_DICTIONARY: {
        unsigned char more_;
        ZSTD_outBuffer buffer_;
        buffer_.dst = &more_;
        buffer_.size = 1;
        buffer_.pos = 0;
        return TSLNAME_stream_zstd_(s_, &buffer_) && buffer_.pos == 0 && s_->TSLNAME_decoded_ &&
               s_->TSLNAME_zstd_in_.pos == s_->TSLNAME_zstd_in_.size;
    }
#endif
#ifdef TSL_WITH_ZLIB
    case TSLNAME_METHOD_ZLIB: {
        unsigned char more_;
        size_t made_;
        return TSLNAME_stream_zlib_(s_, &more_, 1, &made_) && made_ == 0 && s_->TSLNAME_decoded_ &&
               TSLNAME_CAST_(size_t, s_->TSLNAME_zlib_.next_in - s_->TSLNAME_stored_) == s_->TSLNAME_stored_size_;
    }
#endif
    default:
        return 0;
    }
}

/* Puts the next bytes of the file into `buffer_`: `capacity_` of them,
   fewer only at the end of the file, and returns their number; 0 at the
   end, on an error (see TSLNAME_stream_error), or for a NULL buffer or a
   capacity of 0. The bytes handed out are the file's: data that is
   damaged, ends early or holds more than the file's size is an error as
   soon as the decoder sees it, and the last piece is handed out only once
   the data is seen to end there (with its checksum, where it has one). */
static inline size_t TSLNAME_stream_read(TSLNAME_stream *s_, void *buffer_, size_t capacity_)
{
    size_t size_;
    if (s_ == TSLNAME_NULL_ || s_->TSLNAME_state_ != TSLNAME_STREAM_READING || buffer_ == TSLNAME_NULL_ ||
        (capacity_ == 0 && s_->TSLNAME_given_ < s_->TSLNAME_size_))
        return 0;
    size_ = s_->TSLNAME_size_ - s_->TSLNAME_given_;
    if (size_ > capacity_)
        size_ = capacity_;
    if (!TSLNAME_stream_next_(s_, TSLNAME_CAST_(unsigned char *, buffer_), size_) ||
        (s_->TSLNAME_given_ + size_ == s_->TSLNAME_size_ && !TSLNAME_stream_ends_(s_))) {
        s_->TSLNAME_state_ = TSLNAME_STREAM_FAULT;
        return 0;
    }
    s_->TSLNAME_given_ += size_;
    if (s_->TSLNAME_given_ == s_->TSLNAME_size_)
        s_->TSLNAME_state_ = TSLNAME_STREAM_END;
    return size_;
}

/* Non-zero once the stream met damaged data or memory ran out (its reads
   then return 0), and for a NULL stream, which gives no bytes. */
static inline int TSLNAME_stream_error(const TSLNAME_stream *s_)
{
    return s_ == TSLNAME_NULL_ || s_->TSLNAME_state_ == TSLNAME_STREAM_FAULT;
}

/* Frees the stream (NULL is allowed). */
static inline void TSLNAME_close(TSLNAME_stream *s_)
{
    if (s_ == TSLNAME_NULL_)
        return;
#ifdef TSL_WITH_ZSTD
    /* Kept for the next read while its buffers are those of a small file;
       a big file's window goes back to the system. It is kept without the
       dictionary, for frames made without one. */
    if (s_->TSLNAME_zstd_ != TSLNAME_NULL_ && s_->TSLNAME_method_ == TSLNAME_METHOD_ZSTD_DICTIONARY)
        ZSTD_DCtx_reset(s_->TSLNAME_zstd_, ZSTD_reset_session_and_parameters);
    if (s_->TSLNAME_zstd_ != TSLNAME_NULL_ && ZSTD_sizeof_DStream(s_->TSLNAME_zstd_) <= TSLNAME_STREAM_KEPT_BYTES)
        s_->TSLNAME_zstd_ = TSLNAME_keep_(s_->TSLNAME_zstd_);
    ZSTD_freeDStream(s_->TSLNAME_zstd_);
#endif
#ifdef TSL_WITH_ZLIB
    if (s_->TSLNAME_zlib_open_)
        inflateEnd(&s_->TSLNAME_zlib_);
#endif
    free(s_);
}
