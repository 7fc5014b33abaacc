/* The functions of a bundle read from the disk (tessaloom-cli --from-disk),
   for a program being developed: BundleReader.h includes this file in
   place of the functions that read a bundle's bytes in place, under
   TSL_WITH_DISK. They are the embedded bundle's, with the same paths,
   order and choice of files, but they find, list and read the files in
   their folders as the program runs, walking them as tessaloom-cli would
   whenever the program lists them, so a file edited, added or removed
   shows at the next TSLNAME_count, TSLNAME_find or TSLNAME_read. They are
   declared here and defined once, in the C file written with the header
   (BundleDiskUnit.c), which defines TSLNAME_DISK_CODE and so compiles the
   code of the files below; the files that include the header see no
   system header. */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* A file as a listing found it: its path, size and time stay as they were
   for as long as the program runs, even when the file changes or goes
   (another listing then gives another TSLNAME_file for it); its bytes are
   read from the disk when they are asked for. */
typedef struct TSLNAME_file TSLNAME_file;

/* The files, listed afresh: each of these walks the folders. */
size_t TSLNAME_count(void);
const TSLNAME_file *TSLNAME_find_n(const char *path_, size_t length_);
const TSLNAME_file *TSLNAME_find(const char *path_);
size_t TSLNAME_list(const char *folder_, size_t *first_, size_t *count_);

/* The file at `index_` of the last listing (made now when there is none),
   in path order; NULL past its end. */
const TSLNAME_file *TSLNAME_at(size_t index_);

const char *TSLNAME_path(const TSLNAME_file *f_);
size_t TSLNAME_size(const TSLNAME_file *f_);
int64_t TSLNAME_mtime(const TSLNAME_file *f_);
const char *TSLNAME_mime(const TSLNAME_file *f_);

/* NULL: no file's bytes are in place. */
const unsigned char *TSLNAME_data(const TSLNAME_file *f_);

/* Reads the file from the disk: its size when it holds exactly
   TSLNAME_size bytes now; 0 when the buffer is smaller, or the file
   cannot be read or holds another number of bytes (list it again). */
size_t TSLNAME_read(const TSLNAME_file *f_, void *buffer_, size_t capacity_);

/* The SHA-256 of the file's bytes, read and hashed when first asked for;
   NULL while the file cannot be read or holds another number of bytes. */
const unsigned char *TSLNAME_sha256(const TSLNAME_file *f_);

/* No coding is stored: NULL (and 0) for every coding, and for "identity"
   as TSLNAME_data gives it. */
const unsigned char *TSLNAME_encoded(const TSLNAME_file *f_, const char *coding_, size_t *size_);

/* The tag of the file's SHA-256 for "identity", the embedded bundle's for
   the same bytes; NULL for a coding, or when TSLNAME_sha256 is NULL. */
const char *TSLNAME_etag(const TSLNAME_file *f_, const char *coding_);

/* The file read from the disk a piece at a time, as the embedded stream
   is: a file that cannot be opened gives a stream whose first read fails;
   one that ends before TSLNAME_size bytes, or holds more, is an error. */
typedef struct TSLNAME_stream TSLNAME_stream;
TSLNAME_stream *TSLNAME_open(const TSLNAME_file *f_);
size_t TSLNAME_stream_read(TSLNAME_stream *s_, void *buffer_, size_t capacity_);
int TSLNAME_stream_error(const TSLNAME_stream *s_);
void TSLNAME_close(TSLNAME_stream *s_);

#ifdef TSLNAME_DISK_CODE
#include "BundleDiskSystem.h"
#include "BundleDiskWalk.h"
#include "BundleDiskFiles.h"
#endif
