// Bounded reading of the files the game is given: only regular files are read, never more
// than a limit chosen per kind, and never blocking on a FIFO. Also tells whether two paths
// name one file. POSIX, no SDL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens `path` for reading when it is a regular file of at most `maxBytes`; its size in
// `size`. -1 with `why` (strerror, "not a regular file (a FIFO)", "... more than the limit")
// otherwise.
int openRegularFile(const char* path, uint64_t maxBytes, uint64_t& size, std::string& why);
// The whole of such a file.
bool readRegularFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>& out,
                     std::string& why);

// True when both paths name one file: the same device and inode when both exist, else the
// same place once every link on the way and the folder are resolved (a file that is still to
// be created, maybe through a dangling link).
bool sameFile(const std::string& a, const std::string& b);

// The file a path names once every symbolic link on it is followed; a dangling link gives
// where it points, so the file is created there as a plain open would. false with errno
// ELOOP (`target` then the last link seen) when the links go round in a loop or past 40 hops.
bool followLinks(const std::string& path, std::string& target);

// A warning line for an asset that could not be loaded ("image", "sound"), naming the file
// and the reason; printed the first time each path fails, so a track tried again says it once.
void warnAssetFailure(const char* kind, const char* path, const std::string& why);

// "64 MB" for byte counts that are whole megabytes, else the number of bytes.
std::string byteCountText(uint64_t bytes);
