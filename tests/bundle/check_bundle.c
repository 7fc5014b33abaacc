/* Reads back every file of the bundle "assets" through its header, in C
   and, compiled as C++, from C++. Prints a line for each file:
       <path> TAB <size> TAB <FNV-1a of what assets_read gave> TAB <FNV-1a of assets_data, or ->
           TAB <assets_sha256 in hex> TAB <assets_mime>
   then "codings <the number of codings stored, of all files>" and
   "end <count>"; a check that fails prints a line starting with "FAIL".
   Each file is also read through a stream in pieces of 1, 7 and 4096
   bytes, which must give what assets_read gave. It opens no file, so it
   runs alike everywhere (under wine too). */
#include "assets.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void fail(const char *what, const char *path)
{
    printf("FAIL %s: %s\n", what, path);
    ++failures;
}

static unsigned long fnv1a(const unsigned char *bytes, size_t size)
{
    unsigned long hash = 2166136261UL;
    size_t i;
    for (i = 0; i < size; ++i)
        hash = ((hash ^ bytes[i]) * 16777619UL) & 0xFFFFFFFFUL;
    return hash;
}

/* The content-codings a file may be stored in, as the header names them,
   and in capitals, which it takes too. */
static const char *const codings[] = {"br", "gzip", "zstd", "deflate"};
static const char *const upper[] = {"BR", "Gzip", "ZSTD", "Deflate"};

/* Checks the file's codings and their tags against its identity's; returns
   how many codings it has. */
static size_t check_codings(const assets_file *file, const char *path, size_t size)
{
    const char *identity = assets_etag(file, "identity");
    size_t length = identity ? strlen(identity) : 0, found = 0, n, i;
    const unsigned char *data = assets_data(file);
    if (length < 3 || identity[0] != '"' || identity[length - 1] != '"' || assets_etag(file, "IDENTITY") != identity)
        fail("no quoted tag", path);
    if (assets_encoded(file, "identity", &n) != data || n != (data ? size : 0) ||
        assets_encoded(file, "Identity", NULL) != data)
        fail("identity is not the data in place", path);
    if (assets_encoded(file, "x-gzip", &n) != NULL || n != 0 || assets_etag(file, "compress") != NULL ||
        assets_encoded(file, "", NULL) != NULL || assets_encoded(file, NULL, NULL) != NULL)
        fail("a coding that is none", path);
    for (i = 0; i < 4; ++i) {
        const unsigned char *bytes = assets_encoded(file, codings[i], &n);
        const char *tag = assets_etag(file, codings[i]);
        if (bytes == NULL) {
            if (n != 0 || tag != NULL)
                fail("a tag or size for a coding not stored", path);
            continue;
        }
        ++found;
        if (tag == NULL || strlen(tag) != length + 1 + strlen(codings[i]) || strncmp(tag, identity, length - 1) != 0 ||
            tag[length - 1] != '-' || strncmp(tag + length, codings[i], strlen(codings[i])) != 0 ||
            tag[strlen(tag) - 1] != '"')
            fail("a coding's tag is not the identity's with the coding", path);
        if (((size_t)bytes % 16) != 0)
            fail("a coding not aligned to 16", path);
        if (n == 0 || n > size - size / 8)
            fail("a coding that saves less than an eighth", path);
        if (assets_encoded(file, upper[i], NULL) != bytes || assets_etag(file, upper[i]) != tag)
            fail("a coding's name in capitals", path);
    }
    return found;
}

/* Whether the stream of `file` in pieces of `piece` bytes gives the `size`
   bytes `expected`, each read a full piece but the last, and then its end. */
static int streams_as_read(const assets_file *file, size_t piece, const unsigned char *expected, size_t size)
{
    unsigned char buffer[4096];
    assets_stream *stream = assets_open(file);
    size_t given = 0, n;
    int same = stream != NULL;
    while (same && (n = assets_stream_read(stream, buffer, piece)) > 0) {
        same = given + n <= size && (n == piece || given + n == size) && memcmp(buffer, expected + given, n) == 0;
        given += n;
    }
    same = same && given == size && !assets_stream_error(stream) && assets_stream_read(stream, buffer, piece) == 0;
    assets_close(stream);
    return same;
}

int main(void)
{
    size_t count = assets_count(), i, first, run, coded = 0;
    unsigned char one;
    if (assets_at(count) != NULL)
        fail("a file past the end", "");
    if (assets_sha256(NULL) != NULL || assets_mime(NULL) != NULL || assets_etag(NULL, "identity") != NULL ||
        assets_encoded(NULL, "identity", NULL) != NULL || assets_find_n(NULL, 0) != NULL)
        fail("an answer for no file", "");
    for (i = 0; i < count; ++i) {
        const assets_file *file = assets_at(i);
        const char *path = assets_path(file);
        size_t size = assets_size(file), length = strlen(path), j;
        unsigned char *buffer = (unsigned char *)malloc(size + 1);
        char *probe = (char *)malloc(length + 8);
        const unsigned char *sha256 = assets_sha256(file);
        const unsigned char *data = assets_data(file);
        if (buffer == NULL || probe == NULL)
            return 2;
        if (i > 0 && strcmp(assets_path(assets_at(i - 1)), path) >= 0)
            fail("not in byte order", path);
        if (assets_find(path) != file)
            fail("not found by its path", path);
        if (assets_find_n(path, length) != file || (length > 0 && assets_find_n(path, length - 1) == file))
            fail("not found by its path's bytes", path);
        /* "index.html%00.png", decoded: the bytes after a NUL count. */
        memcpy(probe, path, length + 1);
        memcpy(probe + length + 1, ".png", 5);
        if (assets_find_n(probe, length + 5) != NULL)
            fail("found with a NUL and more after it", path);
        memcpy(probe, path, length + 1);
        strcat(probe, "x");
        if (assets_find(probe) != NULL)
            fail("found with a byte more", probe);
        probe[length - 1] = '\0';
        if (assets_find(probe) != NULL && strcmp(assets_path(assets_find(probe)), probe) != 0)
            fail("found another path", probe);
        if (assets_read(file, buffer, size) != size)
            fail("not read whole", path);
        if (size > 0 && assets_read(file, buffer, size - 1) != 0)
            fail("read into a buffer too small", path);
        if (data != NULL && ((size_t)data % 16) != 0)
            fail("not aligned to 16", path);
        if (data != NULL && size > 0 && memcmp(data, buffer, size) != 0)
            fail("data in place differs from what was read", path);
        if (!streams_as_read(file, 1, buffer, size) || !streams_as_read(file, 7, buffer, size) ||
            !streams_as_read(file, 4096, buffer, size))
            fail("the stream differs from what was read", path);
        /* Every folder above the file lists it. */
        for (j = 0; j < length; ++j) {
            if (path[j] != '/')
                continue;
            memcpy(probe, path, j);
            probe[j] = '\0';
            if (assets_list(probe, &first, &run) != run || i < first || i >= first + run)
                fail("not in its folder's run", path);
            probe[j] = '/';
            probe[j + 1] = '\0';
            if (assets_list(probe, &first, &run) == 0 || i < first || i >= first + run)
                fail("not in its folder's run (with '/')", path);
        }
        coded += check_codings(file, path, size);
        printf("%s\t%lu\t%08lx\t", path, (unsigned long)size, fnv1a(buffer, size));
        if (data != NULL)
            printf("%08lx\t", fnv1a(data, size));
        else
            printf("-\t");
        for (j = 0; j < 32; ++j)
            printf("%02x", sha256[j]);
        printf("\t%s\n", assets_mime(file));
        free(buffer);
        free(probe);
    }
    if (assets_find("") != NULL || assets_find("/") != NULL || assets_find("no/such/file") != NULL ||
        assets_find(NULL) != NULL)
        fail("found a path that is not there", "");
    if (assets_list("", &first, &run) != count || first != 0)
        fail("the whole run is not every file", "");
    if (assets_list("no-such-folder", NULL, NULL) != 0)
        fail("a missing folder lists files", "");
    if (assets_open(NULL) != NULL || assets_stream_read(NULL, &one, 1) != 0 || !assets_stream_error(NULL))
        fail("a stream of no file", "");
    assets_close(NULL);
    printf("codings %lu\nend %lu\n", (unsigned long)coded, (unsigned long)count);
    return failures ? 1 : 0;
}
