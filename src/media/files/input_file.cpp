// Regular files read within a limit, and the same-file test of the command line's paths.
#include "media/files/input_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Gives the file kind for the "not a regular file (...)" message; any other kind gets the generic
// phrase.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// The absolute place a path names, its folder resolved (the file itself need not exist).
std::string placeOf(const std::string& path) {
    // "/x" splits into "/" and "x", "x" into "." and "x", and "a/b/c" into "a/b" and "c". Only the
    // folder goes through realpath, so a file still to be created gets an absolute place too.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    // A folder that cannot be resolved, e.g. a missing one, leaves the path as given, so the
    // comparison falls back to its text.
    if (!realpath(dir.c_str(), resolved)) return path;
    return std::string(resolved) + "/" + name;
}

}  // namespace

std::string byteCountText(uint64_t bytes) {
    constexpr uint64_t kMB = 1024 * 1024;
    // 67108864 gives "64 MB", 1048577 gives "1048577 bytes", and 0 gives "0 MB".
    if (bytes % kMB == 0) return std::to_string(bytes / kMB) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Type and size are checked with fstat on the opened descriptor, so they describe the file that is
// then read. The caller owns and closes the returned descriptor.
int openRegularFile(const char* path, uint64_t maxBytes, uint64_t& size, std::string& why) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before it can be refused.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("not a regular file (") + kindOf(st.st_mode) + ")";
        close(fd);
        return -1;
    }
    // This is the size at the time of the check. readRegularFile reads no more than it, even if
    // the file grows.
    size = uint64_t(st.st_size);
    if (size > maxBytes) {
        why = byteCountText(size) + ", more than the limit of " + byteCountText(maxBytes);
        close(fd);
        return -1;
    }
    return fd;
}

bool readRegularFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>& out,
                     std::string& why) {
    out.clear();
    uint64_t size = 0;
    const int fd = openRegularFile(path, maxBytes, size, why);
    if (fd < 0) return false;
    out.resize(size_t(size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;  // the file shrank while read: what is there is what it holds
        got += size_t(n);
    }
    // Trims `out` to what was read when the file shrank.
    out.resize(got);
    close(fd);
    return true;
}

void warnAssetFailure(const char* kind, const char* path, const std::string& why) {
    // Keyed by path only, for the whole process: a path that failed once is not reported again,
    // even as another kind or for a new reason.
    static std::set<std::string> warned;
    if (!warned.insert(path).second) return;
    std::fprintf(stderr, "hanemari: warning: cannot load %s '%s': %s\n", kind, path, why.c_str());
}

bool followLinks(const std::string& path, std::string& target) {
    std::string p = path;
    // After 40 hops the walk gives up as a loop. lstat failing, e.g. on a dangling link's missing
    // target, ends the walk at that path.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = p;
            return true;
        }
        char buf[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) {
            target = p;
            return true;
        }
        std::string to(buf, size_t(n));
        // A relative link target is taken from the link's own folder: "d/a" pointing to "b" gives
        // "d/b".
        if (to[0] != '/') {
            const size_t slash = p.rfind('/');
            to = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + to;
        }
        p = to;
    }
    target = p;
    errno = ELOOP;
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    const bool ea = stat(a.c_str(), &sa) == 0, eb = stat(b.c_str(), &sb) == 0;
    // Device and inode match hard links and differently spelled paths to one file.
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb) return false;
    // Neither exists yet: where each would be created, through any dangling link on the way.
    std::string ta, tb;
    const bool la = followLinks(a, ta), lb = followLinks(b, tb);
    // If either chain of links loops, the paths count as one only when both loop and their
    // unresolved places are equal.
    if (!la || !lb) return !la && !lb && placeOf(a) == placeOf(b);
    return placeOf(ta) == placeOf(tb);
}
