// Temporary-then-rename output files, and the list of temporaries a signal handler removes.
// Nothing here ever removes a file it did not create itself.
#include "media/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "media/files/input_file.h"

namespace {

// Temporaries that a signal removes: written by the main thread only, read by the handler.
struct TempSlot {
    volatile sig_atomic_t state;  // 0 free, 1 remove at a signal, 2 kept (the recording)
    char path[PATH_MAX];
};
constexpr int kSlots = 16;  // record, trace, frame stats, settings and one screenshot at a time
TempSlot slots[kSlots];

int registerTemp(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].state != 0) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state = 1;
        return i;
    }
    return -1;
}

void releaseSlot(OutputFile& file) {
    if (file.slot >= 0) slots[file.slot].state = 0;
    file.slot = -1;
}

// The descriptor when the file is the process's own standard output or error, else -1.
int standardStreamOf(const struct stat& st) {
    for (int fd = 1; fd <= 2; ++fd) {
        struct stat s;
        if (fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino) return fd;
    }
    return -1;
}

bool fail(std::string& why, int error) {
    why = std::strerror(error);
    errno = error;
    return false;
}

// Moves the finished temporary file to its target; false with errno set. A new file never
// replaces one that appeared at the target meanwhile.
bool moveIntoPlace(const OutputFile& file) {
    if (!file.onlyNew) return rename(file.temp.c_str(), file.target.c_str()) == 0;
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, file.temp.c_str(), AT_FDCWD, file.target.c_str(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // A file system without that rename: a hard link is refused just as well when the name is
    // taken, and the temporary name is then dropped.
    if (link(file.temp.c_str(), file.target.c_str()) != 0) return false;
    unlink(file.temp.c_str());
    return true;
}

}  // namespace

std::string temporaryNameFor(const std::string& target, long pid, int attempt) {
    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // 200 bytes of the name leave room for the suffix within a 255-byte file name.
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1, 200);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "-" + std::string.
    std::string temp = dir;
    temp.append(".").append(name).append(".").append(std::to_string(pid));
    if (attempt > 0) temp.append("-").append(std::to_string(attempt));
    return temp.append(".tmp");
}

bool openOutput(const std::string& path, OutputFile& out, std::string& why) {
    out = OutputFile{};
    out.path = path;
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    // Links in a loop: the link is not replaced by a file of ours, whichever one it names.
    if (!exists && errno == ELOOP) return fail(why, ELOOP);
    if (exists && S_ISDIR(st.st_mode)) {
        why = "it is a directory";
        errno = EISDIR;
        return false;
    }
    if (exists && (!S_ISREG(st.st_mode) || standardStreamOf(st) >= 0)) {
        // A device, a FIFO or our own redirected output: nothing to replace, written as it is.
        out.target = path;
        const int stdFd = standardStreamOf(st);
        out.fd = stdFd >= 0 ? dup(stdFd)
                            : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (out.fd < 0) {
            if (errno == ENXIO && S_ISFIFO(st.st_mode)) {
                why = "no process is reading the FIFO";
                return false;
            }
            return fail(why, errno);
        }
        const int flags = fcntl(out.fd, F_GETFL);
        if (flags >= 0) fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }
    if (!followLinks(path, out.target)) return fail(why, ELOOP);
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        out.temp = temporaryNameFor(out.target, long(getpid()), attempt);
        out.fd = open(out.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (out.fd >= 0 || errno != EEXIST) break;
    }
    if (out.fd < 0) {
        const int error = errno;
        out.temp.clear();
        return fail(why, error);
    }
    if (exists) fchmod(out.fd, mode);  // the umask does not narrow a file that is replaced
    out.slot = registerTemp(out.temp);
    return true;
}

bool openNewOutput(const std::string& path, OutputFile& out, std::string& why) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        out = OutputFile{};
        return fail(why, EEXIST);
    }
    if (!openOutput(path, out, why)) return false;
    if (out.temp.empty()) {  // something special appeared there since: it is not ours to write
        abandonOutput(out);
        return fail(why, EEXIST);
    }
    out.onlyNew = true;
    return true;
}

std::FILE* outputStream(OutputFile& file) {
    if (!file.stream && file.fd >= 0) file.stream = fdopen(file.fd, "wb");
    return file.stream;
}

bool writeOutputBytes(OutputFile& file, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(file.fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            if (!file.error) file.error = errno;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeOutputText(OutputFile& file, const void* data, size_t size) {
    std::FILE* stream = outputStream(file);
    if (stream && std::fwrite(data, 1, size, stream) == size) return true;
    if (!file.error) file.error = errno ? errno : EIO;
    return false;
}

namespace {

// Flushes, syncs and closes the file; the errno of its first failure, else 0.
int finishWriting(OutputFile& file) {
    int error = file.error;
    errno = 0;
    if (!error && file.stream && (std::fflush(file.stream) != 0 || std::ferror(file.stream)))
        error = errno ? errno : EIO;
    // Devices and pipes cannot be synced; what they took is theirs.
    if (!error && fsync(file.fd) != 0 && !file.temp.empty()) error = errno;
    const int closed = file.stream ? std::fclose(file.stream) : close(file.fd);
    if (!error && closed != 0) error = errno;
    file.stream = nullptr;
    file.fd = -1;
    return error;
}

// The temporary file gone (when `error`) and forgotten.
void settle(OutputFile& file, int error) {
    if (error && !file.temp.empty()) unlink(file.temp.c_str());
    releaseSlot(file);
    file.temp.clear();
}

}  // namespace

bool commitOutput(OutputFile& file, std::string& why) {
    if (file.fd < 0) {
        why = "it was never opened";
        return false;
    }
    int error = finishWriting(file);
    if (!error && !file.temp.empty() && !moveIntoPlace(file)) error = errno;
    settle(file, error);
    if (error) return fail(why, error);
    return true;
}

bool commitOutputs(OutputFile* const files[], size_t count, size_t& failed, std::string& why) {
    int error = 0;
    failed = count;
    for (size_t i = 0; i < count; ++i) {
        const int e = files[i]->fd < 0 ? EBADF : finishWriting(*files[i]);
        if (e && !error) error = e, failed = i;
    }
    // Renames within one folder do not fail for want of space: once every file is whole on
    // disk, they land together.
    for (size_t i = 0; i < count && !error; ++i)
        if (!files[i]->temp.empty() && !moveIntoPlace(*files[i])) error = errno, failed = i;
    for (size_t i = 0; i < count; ++i) settle(*files[i], error);
    if (error) return fail(why, error);
    return true;
}

void abandonOutput(OutputFile& file) {
    if (file.stream)
        std::fclose(file.stream);
    else if (file.fd >= 0)
        close(file.fd);
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) unlink(file.temp.c_str());
    file.temp.clear();
    releaseSlot(file);
}

void removeOutputsAtSignal() {
    for (TempSlot& slot : slots)
        if (slot.state == 1) unlink(slot.path);
}

void keepOutputAtSignal(const OutputFile& file) {
    if (file.slot >= 0 && slots[file.slot].state == 1) slots[file.slot].state = 2;
}
