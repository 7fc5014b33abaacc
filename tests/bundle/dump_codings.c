/* Writes each file of the bundle "web" out in every form it has, for the
   real decoders to read back: into the folder given, <index>.identity (what
   web_read gives) and <index>.<coding> for each content-coding stored.
   Prints a line for each file:
       <path> TAB <media type> TAB <identity's tag> {TAB <coding>=<tag>}...
   in the order of the codings. */
#include "web.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int put(const char *folder, size_t index, const char *form, const unsigned char *bytes, size_t size)
{
    char name[4096];
    FILE *out;
    snprintf(name, sizeof name, "%s/%lu.%s", folder, (unsigned long)index, form);
    out = fopen(name, "wb");
    if (out == NULL || (size > 0 && fwrite(bytes, 1, size, out) != size) || fclose(out) != 0)
        return 0;
    return 1;
}

int main(int argc, char **argv)
{
    static const char *const codings[] = {"br", "gzip", "zstd", "deflate"};
    size_t i, k;
    if (argc != 2)
        return 2;
    for (i = 0; i < web_count(); ++i) {
        const web_file *file = web_at(i);
        size_t size = web_size(file), n;
        unsigned char *buffer = (unsigned char *)malloc(size + 1);
        if (buffer == NULL || web_read(file, buffer, size) != size || !put(argv[1], i, "identity", buffer, size))
            return 1;
        printf("%s\t%s\t%s", web_path(file), web_mime(file), web_etag(file, "identity"));
        for (k = 0; k < 4; ++k) {
            const unsigned char *bytes = web_encoded(file, codings[k], &n);
            if (bytes == NULL)
                continue;
            if (!put(argv[1], i, codings[k], bytes, n))
                return 1;
            printf("\t%s=%s", codings[k], web_etag(file, codings[k]));
        }
        printf("\n");
        free(buffer);
    }
    return 0;
}
