// A lock between processes over the files of one folder (the progress, the settings), so that
// two windows of the game read, merge and write them one after the other. POSIX flock on a lock
// file beside them; where the platform has no such lock (the browser) it holds nothing.
#pragma once

#include <string>

// The lock file for `path`: ".NAME.lock" beside it. Made when missing and never removed: a
// lock file removed while another process waits on it would let two hold the lock at once.
std::string lockPathFor(const std::string& path);

// Held from a successful lockFile until unlockFile (or the object's end).
struct FileLock {
    int fd = -1;
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
};

// Takes the lock at `lockPath`, waiting up to `waitMs` milliseconds for another process to give
// it up. false with errno EWOULDBLOCK when it is still held then. A lock file that cannot be
// made or is not a plain file (a read-only folder, a FIFO put there) locks nothing and counts
// as taken: the writes that follow fail or succeed on their own and say so.
bool lockFile(const std::string& lockPath, int waitMs, FileLock& lock);
void unlockFile(FileLock& lock);
