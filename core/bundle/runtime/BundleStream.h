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
#define TSLNAME_STREAM_KEPT_BYTES ((size_t)1 << 20)
#endif

/* A stream of the file's original bytes; NULL when `f` is NULL or memory
   runs out. A file whose data cannot be read (a way of storing this
   header does not know) gives a stream whose first read fails. */
static inline TSLNAME_stream *TSLNAME_open(const TSLNAME_file *f)
{
    TSLNAME_stream *s;
    if (f == NULL || (s = (TSLNAME_stream *)malloc(sizeof *s)) == NULL)
        return NULL;
    s->TSLNAME_stored_ = TSLNAME_base_() + (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_DATA);
    s->TSLNAME_stored_size_ = (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_STORED_SIZE);
    s->TSLNAME_size_ = (size_t)TSLNAME_u64_(f->TSLNAME_entry_ + TSLNAME_FILE_SIZE);
    s->TSLNAME_given_ = 0;
    s->TSLNAME_method_ = TSLNAME_u32_(f->TSLNAME_entry_ + TSLNAME_FILE_METHOD);
    s->TSLNAME_state_ = TSLNAME_STREAM_READING;
    s->TSLNAME_decoded_ = 0;
#ifdef TSL_WITH_ZSTD
    s->TSLNAME_zstd_ = NULL;
    s->TSLNAME_zstd_in_.src = s->TSLNAME_stored_;
    s->TSLNAME_zstd_in_.size = s->TSLNAME_stored_size_;
    s->TSLNAME_zstd_in_.pos = 0;
    /* The context TSLNAME_read keeps, when there is one, saves making one
       for each stream; its buffers come with the first read, once the
       frame has told their size. */
    if (s->TSLNAME_method_ == TSLNAME_METHOD_ZSTD || s->TSLNAME_method_ == TSLNAME_METHOD_ZSTD_DICTIONARY) {
        if ((s->TSLNAME_zstd_ = TSLNAME_keep_(NULL)) != NULL)
            ZSTD_initDStream(s->TSLNAME_zstd_);
        else if ((s->TSLNAME_zstd_ = ZSTD_createDStream()) == NULL) {
            free(s);
            return NULL;
        }
        if (s->TSLNAME_method_ == TSLNAME_METHOD_ZSTD_DICTIONARY && !TSLNAME_use_dictionary_(s->TSLNAME_zstd_)) {
            ZSTD_freeDStream(s->TSLNAME_zstd_);
            free(s);
            return NULL;
        }
    }
#endif
#ifdef TSL_WITH_ZLIB
    s->TSLNAME_zlib_open_ = 0;
    if (s->TSLNAME_method_ == TSLNAME_METHOD_ZLIB) {
        s->TSLNAME_zlib_.zalloc = Z_NULL;
        s->TSLNAME_zlib_.zfree = Z_NULL;
        s->TSLNAME_zlib_.opaque = Z_NULL;
        s->TSLNAME_zlib_.next_in = (Bytef *)s->TSLNAME_stored_;
        s->TSLNAME_zlib_.avail_in = 0;
        if (inflateInit(&s->TSLNAME_zlib_) != Z_OK) {
            free(s);
            return NULL;
        }
        s->TSLNAME_zlib_open_ = 1;
    }
#endif
    return s;
}

#ifdef TSL_WITH_ZSTD
/* Decodes into `out` until it is full or the frame is over; 0 on damaged
   data, exhausted memory or a frame cut short. */
static inline int TSLNAME_stream_zstd_(TSLNAME_stream *s, ZSTD_outBuffer *out)
{
    while (out->pos < out->size && !s->TSLNAME_decoded_) {
        const size_t in = s->TSLNAME_zstd_in_.pos, made = out->pos;
        const size_t left = ZSTD_decompressStream(s->TSLNAME_zstd_, out, &s->TSLNAME_zstd_in_);
        if (ZSTD_isError(left))
            return 0;
        if (left == 0)
            s->TSLNAME_decoded_ = 1; /* whole, and all of it handed out */
        else if (s->TSLNAME_zstd_in_.pos == in && out->pos == made)
            return 0; /* neither read nor wrote: the frame stops short */
    }
    return 1;
}
#endif

#ifdef TSL_WITH_ZLIB
/* Inflates into the `size` bytes at `out` until they are full or the
   stream is over, setting *made to the bytes it wrote; 0 on damaged data,
   exhausted memory or a stream cut short. zlib counts in uInt, so both
   sides go to it in parts of at most that. */
static inline int TSLNAME_stream_zlib_(TSLNAME_stream *s, unsigned char *out, size_t size, size_t *made)
{
    const size_t most = (size_t)(uInt)~(uInt)0;
    z_stream *z = &s->TSLNAME_zlib_;
    *made = 0;
    while (*made < size && !s->TSLNAME_decoded_) {
        const size_t given = (size_t)(z->next_in - s->TSLNAME_stored_) + z->avail_in;
        const size_t inLeft = s->TSLNAME_stored_size_ - given, outLeft = size - *made;
        int result;
        z->avail_in += (uInt)(inLeft < most - z->avail_in ? inLeft : most - z->avail_in);
        z->next_out = out + *made;
        z->avail_out = (uInt)(outLeft < most ? outLeft : most);
        result = inflate(z, Z_NO_FLUSH);
        *made = (size_t)(z->next_out - out);
        if (result == Z_STREAM_END)
            s->TSLNAME_decoded_ = 1;
        else if (result != Z_OK)
            return 0; /* Z_BUF_ERROR too: no progress, the stream stops short */
    }
    return 1;
}
#endif

/* Puts the next `size` original bytes at `out`; 0 when they are not all
   there or not sound. */
static inline int TSLNAME_stream_next_(TSLNAME_stream *s, unsigned char *out, size_t size)
{
    switch (s->TSLNAME_method_) {
    case TSLNAME_METHOD_STORED:
        if (s->TSLNAME_stored_size_ != s->TSLNAME_size_)
            return 0;
        if (size > 0)
            memcpy(out, s->TSLNAME_stored_ + s->TSLNAME_given_, size);
        return 1;
#ifdef TSL_WITH_ZSTD
    case TSLNAME_METHOD_ZSTD:
    case TSLNAME_METHOD_ZSTD_DICTIONARY: {
        ZSTD_outBuffer buffer;
        buffer.dst = out;
        buffer.size = size;
        buffer.pos = 0;
        return TSLNAME_stream_zstd_(s, &buffer) && buffer.pos == size;
    }
#endif
#ifdef TSL_WITH_ZLIB
    case TSLNAME_METHOD_ZLIB: {
        size_t made;
        return TSLNAME_stream_zlib_(s, out, size, &made) && made == size;
    }
#endif
    default:
        return 0;
    }
}

/* Whether the data ends exactly where the file does, once every byte of
   the file's size has been handed out: the decoder reaches the end of its
   frame (and its checksum) with no byte more, every stored byte used. */
static inline int TSLNAME_stream_ends_(TSLNAME_stream *s)
{
    switch (s->TSLNAME_method_) {
    case TSLNAME_METHOD_STORED:
        return 1;
#ifdef TSL_WITH_ZSTD
    case TSLNAME_METHOD_ZSTD:
    case TSLNAME_METHOD_ZSTD_DICTIONARY: {
        unsigned char more;
        ZSTD_outBuffer buffer;
        buffer.dst = &more;
        buffer.size = 1;
        buffer.pos = 0;
        return TSLNAME_stream_zstd_(s, &buffer) && buffer.pos == 0 && s->TSLNAME_decoded_ &&
               s->TSLNAME_zstd_in_.pos == s->TSLNAME_zstd_in_.size;
    }
#endif
#ifdef TSL_WITH_ZLIB
    case TSLNAME_METHOD_ZLIB: {
        unsigned char more;
        size_t made;
        return TSLNAME_stream_zlib_(s, &more, 1, &made) && made == 0 && s->TSLNAME_decoded_ &&
               (size_t)(s->TSLNAME_zlib_.next_in - s->TSLNAME_stored_) == s->TSLNAME_stored_size_;
    }
#endif
    default:
        return 0;
    }
}

/* Puts the next bytes of the file into `buffer`: `capacity` of them, fewer
   only at the end of the file, and returns their number; 0 at the end, on
   an error (see TSLNAME_stream_error), or for a NULL buffer or a capacity
   of 0. The bytes handed out are the file's: data that is damaged, ends
   early or holds more than the file's size is an error as soon as the
   decoder sees it, and the last piece is handed out only once the data is
   seen to end there (with its checksum, where it has one). */
static inline size_t TSLNAME_stream_read(TSLNAME_stream *s, void *buffer, size_t capacity)
{
    size_t size;
    if (s == NULL || s->TSLNAME_state_ != TSLNAME_STREAM_READING || buffer == NULL ||
        (capacity == 0 && s->TSLNAME_given_ < s->TSLNAME_size_))
        return 0;
    size = s->TSLNAME_size_ - s->TSLNAME_given_;
    if (size > capacity)
        size = capacity;
    if (!TSLNAME_stream_next_(s, (unsigned char *)buffer, size) ||
        (s->TSLNAME_given_ + size == s->TSLNAME_size_ && !TSLNAME_stream_ends_(s))) {
        s->TSLNAME_state_ = TSLNAME_STREAM_FAULT;
        return 0;
    }
    s->TSLNAME_given_ += size;
    if (s->TSLNAME_given_ == s->TSLNAME_size_)
        s->TSLNAME_state_ = TSLNAME_STREAM_END;
    return size;
}

/* Non-zero once the stream met damaged data or memory ran out (its reads
   then return 0), and for a NULL stream, which gives no bytes. */
static inline int TSLNAME_stream_error(const TSLNAME_stream *s)
{
    return s == NULL || s->TSLNAME_state_ == TSLNAME_STREAM_FAULT;
}

/* Frees the stream (NULL is allowed). */
static inline void TSLNAME_close(TSLNAME_stream *s)
{
    if (s == NULL)
        return;
#ifdef TSL_WITH_ZSTD
    /* Kept for the next read while its buffers are those of a small file;
       a big file's window goes back to the system. It is kept without the
       dictionary, for frames made without one. */
    if (s->TSLNAME_zstd_ != NULL && s->TSLNAME_method_ == TSLNAME_METHOD_ZSTD_DICTIONARY)
        ZSTD_DCtx_reset(s->TSLNAME_zstd_, ZSTD_reset_session_and_parameters);
    if (s->TSLNAME_zstd_ != NULL && ZSTD_sizeof_DStream(s->TSLNAME_zstd_) <= TSLNAME_STREAM_KEPT_BYTES)
        s->TSLNAME_zstd_ = TSLNAME_keep_(s->TSLNAME_zstd_);
    ZSTD_freeDStream(s->TSLNAME_zstd_);
#endif
#ifdef TSL_WITH_ZLIB
    if (s->TSLNAME_zlib_open_)
        inflateEnd(&s->TSLNAME_zlib_);
#endif
    free(s);
}
