/* A slow disk for the end-to-end checks, loaded with LD_PRELOAD: write, pwrite, writev and pwritev
 * into files below SLOW_WRITE_DIR take as long as SLOW_WRITE_BPS bytes a second allow, like a write
 * that waits for a slow device: the wait goes on through signals. Other descriptors are untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static double Rate(void) {
    const char* text = getenv("SLOW_WRITE_BPS");
    return text ? atof(text) : 0;
}

/* The descriptor is a regular file below SLOW_WRITE_DIR. */
static int Slowed(int fd) {
    const char* dir = getenv("SLOW_WRITE_DIR");
    if (!dir || !*dir || Rate() <= 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = 0;
    return strncmp(path, dir, strlen(dir)) == 0;
}

static void Wait(int fd, size_t bytes) {
    if (bytes == 0 || !Slowed(fd)) return;
    const int saved = errno;
    const double seconds = (double)bytes / Rate();
    struct timespec left = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}

static size_t Total(const struct iovec* iov, int count) {
    size_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += iov[i].iov_len;
    return bytes;
}

ssize_t write(int fd, const void* data, size_t bytes) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    Wait(fd, bytes);
    return real(fd, data, bytes);
}

ssize_t pwrite(int fd, const void* data, size_t bytes, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    Wait(fd, bytes);
    return real(fd, data, bytes, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t bytes, off_t offset) {
    return pwrite(fd, data, bytes, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    static ssize_t (*real)(int, const struct iovec*, int);
    if (!real) real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
    Wait(fd, Total(iov, count));
    return real(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
    static ssize_t (*real)(int, const struct iovec*, int, off_t);
    if (!real) real = (ssize_t(*)(int, const struct iovec*, int, off_t))dlsym(RTLD_NEXT, "pwritev");
    Wait(fd, Total(iov, count));
    return real(fd, iov, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int count, off_t offset) {
    return pwritev(fd, iov, count, offset);
}
