/* The C file written with the header of a bundle read from the disk
   (tessaloom-cli --from-disk), before the block that says where the files
   are: it compiles, once in the program, the code that BundleDisk.h
   declares, which calls the system. So it asks the system for POSIX's
   functions first, as a strict C standard hides them (and for 64-bit
   sizes on 32-bit machines), or for those of Windows 7, which the
   program's own files need not do. The tool writes it with its #include
   naming the bundle's header. */
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(_POSIX_C_SOURCE) && !defined(_XOPEN_SOURCE)
#if !defined(_GNU_SOURCE) && !defined(_DEFAULT_SOURCE)
#define _POSIX_C_SOURCE 200809L
#endif
#endif
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif
/* And 64-bit times, so that stat on a 32-bit glibc does not fail on a file
   dated after 2038; the records hold times as 64-bit numbers, so nothing
   of the program's own files sees the difference. */
#if !defined(_WIN32) && !defined(_TIME_BITS) && _FILE_OFFSET_BITS == 64
#define _TIME_BITS 64
#endif
#if defined(_WIN32) && !defined(_WIN32_WINNT)
#define _WIN32_WINNT 0x0601
#endif
#define TSLNAME_DISK_CODE
#include "BundleReader.h"
