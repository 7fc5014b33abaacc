/* The block of a bundle read from the disk at run time, stated once:
   tessaloom-cli --from-disk lays it out by these names
   (bundle/DiskBlock.cpp) and the reader of BundleDiskWalk.h finds its way
   through it by the same names. Only the header of a bundle read from the
   disk carries this file. */
#pragma once

#include "BundleFormat.h"

/* A block in place of the files, for a bundle read from the disk at run
   time (tessaloom-cli --from-disk; BundleDisk.h reads it): it names the
   inputs to walk, how the paths are made and chosen, the outputs a walk
   leaves out, and the media types. Its head is format 2's, of a bundle of
   no files (one bucket, whose pilot is 0, and one empty slot), so that a
   reader of the embedded form reads it as a bundle of no files; its magic
   tells the reader of the disk. At TSLNAME_DISK_START, a table of u32
   fields follows, each a number or an offset in the block; its strings
   are C strings, UTF-8. */
#define TSLNAME_DISK_MAGIC "TSLDISK2"
#define TSLNAME_DISK_START 112          /* after the head, the pilot and the slot, aligned */
#define TSLNAME_DISK_FLAGS 0            /* u32: TSLNAME_DISK_ bits */
#define TSLNAME_DISK_PREFIX 4           /* u32: where the prefix starts: "", or its parts each with a '/' */
#define TSLNAME_DISK_INPUTS 8           /* u32: the number of inputs, in the order given */
#define TSLNAME_DISK_INPUT_TABLE 12     /* u32: where their records start */
#define TSLNAME_DISK_INCLUDES 16        /* u32: the number of --include patterns */
#define TSLNAME_DISK_EXCLUDES 20        /* u32: the number of --exclude patterns */
#define TSLNAME_DISK_PATTERN_TABLE 24   /* u32: where the patterns' offsets start, a u32 each, includes first */
#define TSLNAME_DISK_OWN 28             /* u32: the number of outputs a folder's walk leaves out */
#define TSLNAME_DISK_OWN_TABLE 32       /* u32: where their records start */
#define TSLNAME_DISK_TYPES 36           /* u32: the number of extensions that have a media type */
#define TSLNAME_DISK_TYPE_TABLE 40      /* u32: where their records start, in the byte order of the extensions */
#define TSLNAME_DISK_UNKNOWN_TYPE 44    /* u32: where the type of a file no extension names starts */
#define TSLNAME_DISK_BYTES 48

#define TSLNAME_DISK_WITH_TIMES 1u      /* the files' modification times are told (--mtime) */

/* An input: where its absolute path starts, and where the name it is
   stored under when it is a file starts. */
#define TSLNAME_DISK_INPUT_SOURCE 0
#define TSLNAME_DISK_INPUT_NAME 4
#define TSLNAME_DISK_INPUT_BYTES 8
/* An output a walk leaves out, as the walk of the tool does: the absolute
   path of its folder, its name there, and the stem of its temporary files
   beside it (".NAME.tessaloom-"). */
#define TSLNAME_DISK_OWN_FOLDER 0
#define TSLNAME_DISK_OWN_NAME 4
#define TSLNAME_DISK_OWN_STEM 8
#define TSLNAME_DISK_OWN_BYTES 12
/* A media type: where the extension starts, in lower case, and where its
   type starts. */
#define TSLNAME_DISK_TYPE_EXTENSION 0
#define TSLNAME_DISK_TYPE_NAME 4
#define TSLNAME_DISK_TYPE_BYTES 8
