/* Threads of a program of the bundle "assets", read from the disk, that
   list, find, read and hash its files at once, each file a record all of
   them share; built with ThreadSanitizer, which fails the run on a race.
   The files do not change meanwhile, so every thread must find each file
   of every listing by its path, as the same record, and read it whole.
   Prints "ok" then. */
#include "assets.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define THREADS 4
#define ROUNDS 20

static void *work(void *failed)
{
    unsigned char *buffer = (unsigned char *)malloc(1 << 20);
    int round;
    for (round = 0; round < ROUNDS && buffer != NULL; ++round) {
        size_t count = assets_count(), i, first = 0, run = 0;
        if (assets_list("", &first, &run) != count)
            *(int *)failed = 1;
        for (i = 0; i < count; ++i) {
            const assets_file *file = assets_at(i);
            if (file == NULL || assets_find(assets_path(file)) != file || assets_sha256(file) == NULL ||
                assets_etag(file, "identity") == NULL ||
                assets_read(file, buffer, 1 << 20) != assets_size(file))
                *(int *)failed = 1;
        }
    }
    free(buffer);
    return NULL;
}

int main(void)
{
    pthread_t threads[THREADS];
    int failed[THREADS] = {0}, i, any = 0;
    for (i = 0; i < THREADS; ++i)
        if (pthread_create(&threads[i], NULL, work, &failed[i]) != 0)
            return 2;
    for (i = 0; i < THREADS; ++i) {
        pthread_join(threads[i], NULL);
        any = any || failed[i];
    }
    printf(any ? "a thread found a file wrong\n" : "ok\n");
    return any;
}
