/* The bundle's bytes, stated once: the core lays a bundle out by these
   names (bundle/BundleLayout.cpp, bundle/BundleWriter.cpp) and the reader
   of BundleReader.h finds its way through it by the same names; the
   header written for a bundle carries this file, with TSLNAME replaced by
   the bundle's name, so that several bundles live side by side in one
   program. A part of a later format, a table or a field, is one more name
   here, read by one more function beside the others. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BundleSpelling.h"

/* A bundle is one read-only block, every offset counted from its start, so
   nothing in it needs relocating. Its numbers are little-endian and read
   byte by byte, so the block means the same on every machine. Its parts,
   in order: the head, the file table, the pilots, the slots, the coding
   table, the paths, the strings (media types and entity tags), the
   dictionary, and the data: each file's stored bytes, then its
   content-codings' bytes where they are not the stored ones. */

/* The head, at the start of the block. */
#define TSLNAME_MAGIC "TSLBNDL2"        /* its first TSLNAME_MAGIC_BYTES bytes */
#define TSLNAME_MAGIC_BYTES 8
#define TSLNAME_HEAD_FILES 8            /* u32: the number of files */
#define TSLNAME_HEAD_BUCKETS 12         /* u32: the number of buckets, one pilot each */
#define TSLNAME_HEAD_SLOTS 16           /* u32: the number of slots; a u32 0 follows */
#define TSLNAME_HEAD_SEED 24            /* u64: the seed of the paths' hash */
#define TSLNAME_HEAD_FILE_TABLE 32      /* u64: where the file table starts */
#define TSLNAME_HEAD_PILOTS 40          /* u64: where the pilots start */
#define TSLNAME_HEAD_SLOT_TABLE 48      /* u64: where the slots start */
#define TSLNAME_HEAD_PATHS 56           /* u64: where the paths start */
#define TSLNAME_HEAD_CODING_TABLE 64    /* u64: where the coding table starts */
#define TSLNAME_HEAD_DICTIONARY 72      /* u64: where the zstd dictionary starts, or 0 for none */
#define TSLNAME_HEAD_DICTIONARY_SIZE 80 /* u64: its bytes; a u64 0 follows */
#define TSLNAME_HEAD_BYTES 96

/* The file table: an entry for each file, in the byte order of the paths. */
#define TSLNAME_FILE_DATA 0         /* u64: where the stored bytes start */
#define TSLNAME_FILE_STORED_SIZE 8  /* u64: the number of stored bytes */
#define TSLNAME_FILE_SIZE 16        /* u64: the number of the original's bytes */
#define TSLNAME_FILE_MTIME 24       /* i64: modified, in seconds since 1970, or 0 */
#define TSLNAME_FILE_PATH 32        /* u32: where the path starts */
#define TSLNAME_FILE_PATH_LENGTH 36 /* u32: its bytes, the NUL after it left out */
#define TSLNAME_FILE_METHOD 40      /* u32: how the bytes are stored */
#define TSLNAME_FILE_TYPE 44        /* u32: where its media type starts, a C string */
#define TSLNAME_FILE_SHA256 48      /* TSLNAME_SHA256_BYTES: the SHA-256 of the original's bytes */
#define TSLNAME_FILE_TAGS 80        /* u32: where its entity tags start (below) */
#define TSLNAME_FILE_CODINGS 84     /* u32: the index of its first record in the coding table */
#define TSLNAME_FILE_CODING_SET 88  /* u32: a TSLNAME_CODING_ bit for each coding it has; a u32 0 follows */
#define TSLNAME_ENTRY_BYTES 96
#define TSLNAME_SHA256_BYTES 32

/* How a file's bytes are stored. */
#define TSLNAME_METHOD_STORED 0          /* as they are, readable in place */
#define TSLNAME_METHOD_ZSTD 1            /* one zstd frame */
#define TSLNAME_METHOD_ZLIB 2            /* one zlib stream */
#define TSLNAME_METHOD_ZSTD_DICTIONARY 3 /* one zstd frame made with the bundle's dictionary, naming none */

/* The content-codings of HTTP a file may also be stored in, ready to be
   sent as they are, each a bit of the coding set; their order is the
   order of the bits. */
#define TSLNAME_CODING_BR 1u      /* "br", brotli (RFC 7932) */
#define TSLNAME_CODING_GZIP 2u    /* "gzip" (RFC 1952) */
#define TSLNAME_CODING_ZSTD 4u    /* "zstd", a frame of at most 8 MiB window (RFC 9659) */
#define TSLNAME_CODING_DEFLATE 8u /* "deflate", a zlib stream (RFC 1950) */
#define TSLNAME_CODING_COUNT 4

/* The coding table: a record for each coding of each file, a file's
   records one after another in the codings' order. A coding may be the
   file's stored bytes themselves (a zstd frame or a zlib stream that HTTP
   takes); then its record names them. */
#define TSLNAME_CODING_OFFSET 0 /* u64: where its bytes start */
#define TSLNAME_CODING_SIZE 8   /* u64: their number */
#define TSLNAME_CODING_BYTES 16

/* The pilots: a u32 for each bucket of the hash. The slots: a u32 for
   each, the index of the file whose path the slot holds, or
   TSLNAME_EMPTY_SLOT, which as an index lies past every file. */
#define TSLNAME_PILOT_BYTES 4
#define TSLNAME_SLOT_BYTES 4
#define TSLNAME_EMPTY_SLOT 0xFFFFFFFFu

/* The paths follow one another, each with a NUL after it, so that a path
   is a C string in place. The strings after them are C strings too: each
   media type once, then each file's entity tags one after another, its
   identity's first and then one for each coding it has, in the codings'
   order. Each file's bytes, and each coding's, start at an offset aligned
   to TSLNAME_DATA_ALIGNMENT, as does the block itself, with zeros
   between. */
#define TSLNAME_DATA_ALIGNMENT 16

static inline uint32_t TSLNAME_u32_(const unsigned char *p_)
{
    return TSLNAME_CAST_(uint32_t, p_[0]) | TSLNAME_CAST_(uint32_t, p_[1]) << 8 |
           TSLNAME_CAST_(uint32_t, p_[2]) << 16 | TSLNAME_CAST_(uint32_t, p_[3]) << 24;
}

static inline uint64_t TSLNAME_u64_(const unsigned char *p_)
{
    return TSLNAME_CAST_(uint64_t, TSLNAME_u32_(p_)) | TSLNAME_CAST_(uint64_t, TSLNAME_u32_(p_ + 4)) << 32;
}

/* A u64 that is an offset or a size in the block, as a size_t. */
static inline size_t TSLNAME_u64_size_(const unsigned char *p_)
{
    return TSLNAME_TO_SIZE_(TSLNAME_u64_(p_));
}
