/* The bundle's bytes, stated once: the core lays a bundle out by these
   names (bundle/BundleLayout.cpp, bundle/BundleWriter.cpp) and the reader
   of BundleReader.h finds its way through it by the same names; the
   header written for a bundle carries this file, with TSLNAME replaced by
   the bundle's name, so that several bundles live side by side in one
   program. A part of a later format, a table or a field, is one more name
   here, read by one more function beside the others. */
#pragma once

#include <stdint.h>

/* A bundle is one read-only block, every offset counted from its start, so
   nothing in it needs relocating. Its numbers are little-endian and read
   byte by byte, so the block means the same on every machine. Its parts,
   in order: the head, the file table, the pilots, the slots, the paths,
   and the files' bytes. */

/* The head, at the start of the block. */
#define TSLNAME_MAGIC "TSLBNDL1"   /* its first TSLNAME_MAGIC_BYTES bytes */
#define TSLNAME_MAGIC_BYTES 8
#define TSLNAME_HEAD_FILES 8       /* u32: the number of files */
#define TSLNAME_HEAD_BUCKETS 12    /* u32: the number of buckets, one pilot each */
#define TSLNAME_HEAD_SLOTS 16      /* u32: the number of slots; a u32 0 follows */
#define TSLNAME_HEAD_SEED 24       /* u64: the seed of the paths' hash */
#define TSLNAME_HEAD_FILE_TABLE 32 /* u64: where the file table starts */
#define TSLNAME_HEAD_PILOTS 40     /* u64: where the pilots start */
#define TSLNAME_HEAD_SLOT_TABLE 48 /* u64: where the slots start */
#define TSLNAME_HEAD_PATHS 56      /* u64: where the paths start */
#define TSLNAME_HEAD_BYTES 64

/* The file table: an entry for each file, in the byte order of the paths. */
#define TSLNAME_FILE_DATA 0         /* u64: where the stored bytes start */
#define TSLNAME_FILE_STORED_SIZE 8  /* u64: the number of stored bytes */
#define TSLNAME_FILE_SIZE 16        /* u64: the number of the original's bytes */
#define TSLNAME_FILE_MTIME 24       /* i64: modified, in seconds since 1970, or 0 */
#define TSLNAME_FILE_PATH 32        /* u32: where the path starts */
#define TSLNAME_FILE_PATH_LENGTH 36 /* u32: its bytes, the NUL after it left out */
#define TSLNAME_FILE_METHOD 40      /* u32: how the bytes are stored; a u32 0 follows */
#define TSLNAME_ENTRY_BYTES 48

/* How a file's bytes are stored. */
#define TSLNAME_METHOD_STORED 0 /* as they are, readable in place */
#define TSLNAME_METHOD_ZSTD 1   /* one zstd frame */
#define TSLNAME_METHOD_ZLIB 2   /* one zlib stream */

/* The pilots: a u32 for each bucket of the hash. The slots: a u32 for
   each, the index of the file whose path the slot holds, or
   TSLNAME_EMPTY_SLOT, which as an index lies past every file. */
#define TSLNAME_PILOT_BYTES 4
#define TSLNAME_SLOT_BYTES 4
#define TSLNAME_EMPTY_SLOT 0xFFFFFFFFu

/* The paths follow one another, each with a NUL after it, so that a path
   is a C string in place. Each file's bytes start at an offset aligned to
   TSLNAME_DATA_ALIGNMENT, as does the block itself, with zeros between. */
#define TSLNAME_DATA_ALIGNMENT 16

static inline uint32_t TSLNAME_u32_(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline uint64_t TSLNAME_u64_(const unsigned char *p)
{
    return (uint64_t)TSLNAME_u32_(p) | (uint64_t)TSLNAME_u32_(p + 4) << 32;
}
