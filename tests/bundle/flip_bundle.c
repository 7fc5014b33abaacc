/* Reads every file of the bundle "assets" with one bit of the bundle
   flipped, once for each flip named on standard input ("<offset> <bit>",
   the offset counted from the bundle's start; "-1 0" flips nothing). Each
   flip is made in a child process of its own, in the bundle as the program
   holds it (its page made writable), so that every child starts as a
   program linked with the damaged bundle does: no context, no dictionary
   made yet. Prints a line for each flip:
       <offset> <bit>{ <read size>:<hash> <streamed size>:<error>:<hash>}...
   for the files in path order, each read once by assets_read into a buffer
   of 1 MiB and once by the stream in pieces of 4 KiB; the hash is FNV-1a
   of 64 bits over the bytes handed out. A child that dies prints
   "<offset> <bit> died <status>". */
#define _POSIX_C_SOURCE 200809L
#include "assets.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

static unsigned char buffer[1 << 20], piece[4096];

static unsigned long long fnv(unsigned long long hash, const unsigned char *bytes, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

static void read_every_file(void)
{
    size_t i;
    for (i = 0; i < assets_count(); ++i) {
        const assets_file *f = assets_at(i);
        size_t n = assets_read(f, buffer, sizeof buffer), streamed = 0, k;
        unsigned long long hash = 14695981039346656037ull;
        assets_stream *s = assets_open(f);
        printf(" %lu:%016llx", (unsigned long)n, fnv(14695981039346656037ull, buffer, n));
        while ((k = assets_stream_read(s, piece, sizeof piece)) > 0) {
            hash = fnv(hash, piece, k);
            streamed += k;
        }
        printf(" %lu:%d:%016llx", (unsigned long)streamed, assets_stream_error(s) != 0, hash);
        assets_close(s);
    }
}

int main(void)
{
    unsigned char *block = (unsigned char *)&assets_bundle;
    const long page = sysconf(_SC_PAGESIZE);
    long offset;
    int bit;
    while (scanf("%ld %d", &offset, &bit) == 2) {
        pid_t child;
        int status = 0;
        fflush(stdout);
        child = fork();
        if (child < 0)
            return 2;
        if (child == 0) {
            if (offset >= 0) {
                unsigned char *at = block + offset;
                unsigned char *start = (unsigned char *)((size_t)at & ~(size_t)(page - 1));
                if (mprotect(start, (size_t)page, PROT_READ | PROT_WRITE) != 0)
                    _exit(3);
                *at ^= (unsigned char)(1u << bit);
            }
            printf("%ld %d", offset, bit);
            read_every_file();
            printf("\n");
            fflush(stdout);
            _exit(0);
        }
        if (waitpid(child, &status, 0) != child)
            return 2;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            printf("%ld %d died %d\n", offset, bit, status);
    }
    return 0;
}
