/* A program of the bundle "assets" that answers commands on standard
   input, one a line, so that a test can change the files between its
   reads; each answer ends with a line ".":
       list        what check_bundle.c prints, its checks of every file
                   run on a listing made now
       read PATH   the size and FNV-1a of what assets_read gives for the
                   file found at PATH now, or "none"
       hold PATH   keeps the file found at PATH now ("held" or "none")
       held        the size of the file kept, and what assets_read gives
                   for it now: "size N read M" (M is 0 once its size changed)
       time PATH   assets_mtime of the file found at PATH now, or "none"
   It runs alike on an embedded bundle and on one read from the disk, and
   opens no file itself. */
#define main check_bundle_main
#include "check_bundle.c"
#undef main

static void read_file(const assets_file *file)
{
    size_t size = assets_size(file), got;
    unsigned char *buffer = (unsigned char *)malloc(size + 1);
    if (buffer == NULL) {
        printf("no memory\n");
        return;
    }
    got = assets_read(file, buffer, size);
    printf("size %lu read %lu %08lx\n", (unsigned long)size, (unsigned long)got, fnv1a(buffer, got));
    free(buffer);
}

int main(void)
{
    char line[4096];
    const assets_file *held = NULL;
    while (fgets(line, sizeof line, stdin) != NULL) {
        const size_t length = strlen(line);
        const char *argument = strchr(line, ' ') ? strchr(line, ' ') + 1 : "";
        if (length > 0 && line[length - 1] == '\n')
            line[length - 1] = '\0';
        if (strcmp(line, "list") == 0) {
            failures = 0;
            check_bundle_main();
        } else if (strncmp(line, "read ", 5) == 0) {
            const assets_file *file = assets_find(argument);
            if (file)
                read_file(file);
            else
                printf("none\n");
        } else if (strncmp(line, "hold ", 5) == 0) {
            held = assets_find(argument);
            printf(held ? "held\n" : "none\n");
        } else if (strncmp(line, "time ", 5) == 0) {
            const assets_file *file = assets_find(argument);
            if (file)
                printf("%lld\n", (long long)assets_mtime(file));
            else
                printf("none\n");
        } else if (strcmp(line, "held") == 0 && held != NULL) {
            read_file(held);
        } else {
            printf("unknown command %s\n", line);
        }
        printf(".\n");
        fflush(stdout);
    }
    return 0;
}
