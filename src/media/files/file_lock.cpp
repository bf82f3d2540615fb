// flock on a lock file beside the files it guards; nothing in the browser's build.
#include "media/files/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include <cerrno>
#include <ctime>

std::string lockPathFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string lock = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    lock.append(".").append(path.substr(slash == std::string::npos ? 0 : slash + 1));
    return lock.append(".lock");
}

FileLock::~FileLock() { unlockFile(*this); }

bool lockFile(const std::string& lockPath, int waitMs, FileLock& lock) {
    unlockFile(lock);
#ifdef __EMSCRIPTEN__
    // One thread and one page per file system: tabs share their files through the page.
    (void)lockPath;
    (void)waitMs;
    return true;
#else
    // Not through a link, and never blocking on a FIFO.
    const int fd =
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return true;
    }
    // Held only while a few small files are written: a few milliseconds.
    for (int waited = 0;; waited += 5) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || waited >= waitMs) {
            const int error = errno;
            close(fd);
            // A file system without flock locks nothing; one held too long is said.
            if (error != EWOULDBLOCK) return true;
            errno = EWOULDBLOCK;
            return false;
        }
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    lock.fd = fd;
    return true;
#endif
}

void unlockFile(FileLock& lock) {
    if (lock.fd < 0) return;
    close(lock.fd);  // closing the only descriptor gives the lock up
    lock.fd = -1;
}
