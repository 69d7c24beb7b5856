/* Preloaded into hrefmend by bench/stages/run to leave out a stage of a
 * conversion run, so that the time of each stage shows as a difference:
 *   HREFMEND_SKIP=sync     the flushes (syncfs, fsync, sync_file_range) and the
 *                          renames do nothing: what is left is reading,
 *                          converting and writing into the page cache;
 *   HREFMEND_SKIP=replace  only the renames do nothing: the new contents stay
 *                          in their temporary files and no old page is freed.
 * For measurement only: a run under it leaves its temporary files behind. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int skipping(const char* stage)
{
    const char* skip = getenv("HREFMEND_SKIP");
    if (!skip) return 0;
    return strcmp(skip, stage) == 0 || (strcmp(stage, "replace") == 0 && strcmp(skip, "sync") == 0);
}

int syncfs(int fd)
{
    if (skipping("sync")) return 0;
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "syncfs");
    return real(fd);
}

int fsync(int fd)
{
    if (skipping("sync")) return 0;
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}

int sync_file_range(int fd, off_t offset, off_t count, unsigned int flags)
{
    if (skipping("sync")) return 0;
    int (*real)(int, off_t, off_t, unsigned int) =
        (int (*)(int, off_t, off_t, unsigned int))dlsym(RTLD_NEXT, "sync_file_range");
    return real(fd, offset, count, flags);
}

int rename(const char* from, const char* to)
{
    if (skipping("replace")) return 0;
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return real(from, to);
}
