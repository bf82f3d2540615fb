// Output files that never destroy what stood at their path before the run: each is written to
// a temporary file beside its target and renamed into place only when complete. Devices,
// FIFOs and the process's own standard streams are written in place instead. POSIX, no SDL.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    int fd = -1;
    std::FILE* stream = nullptr;  // stdio over fd, once outputStream made it
    std::string path;             // as given, for messages
    std::string target;           // where the file lands: symlinks followed, so a link stays one
    std::string temp;             // empty when written in place
    int slot = -1;                // entry in the list of temporaries removed at a signal
    int error = 0;                // errno of the first write that failed
    bool onlyNew = false;         // openNewOutput: the commit never replaces a file at target
};

// Creates the temporary file (O_EXCL, named .NAME.PID.tmp beside the target, with the old
// file's permission bits) or opens a special file in place. A FIFO with no reader is refused
// at once instead of blocking. false with `why` (strerror or the reason) on failure.
bool openOutput(const std::string& path, OutputFile& out, std::string& why);
// As openOutput, for a file that must not exist yet: false with errno EEXIST when anything
// stands at `path`, and commitOutput fails the same way when a file appears there meanwhile.
bool openNewOutput(const std::string& path, OutputFile& out, std::string& why);
// Buffered writing over the file; null when stdio cannot take the descriptor.
std::FILE* outputStream(OutputFile& file);
// Writes all of `data` straight to the file (retrying short writes); false with errno set.
bool writeOutputBytes(OutputFile& file, const void* data, size_t size);
// Writes through the buffered stream; false with errno set. Both remember the first failure
// for commitOutput.
bool writeOutputText(OutputFile& file, const void* data, size_t size);
// Flushes, syncs and renames the temporary file over the target. false with `why` when any
// write failed: the temporary file is removed and the target stays as it was.
bool commitOutput(OutputFile& file, std::string& why);
// Several files as one: each is flushed and synced, and only when every one was written whole
// are they renamed into place, in the order given; else every temporary file is removed and
// every target stays as it was. false with `why` and `failed` (the index of the file that
// failed first) on failure. Only the renames themselves can leave some in place and not others.
bool commitOutputs(OutputFile* const files[], size_t count, size_t& failed, std::string& why);
// Closes and removes the temporary file; the target stays as it was.
void abandonOutput(OutputFile& file);

// The temporary name used for `target` by process `pid` (attempt 0, 1, ...).
std::string temporaryNameFor(const std::string& target, long pid, int attempt);

// Signal time (async-signal-safe): removes every temporary file still open, except the one
// handed over with keepOutputAtSignal (the recording, which is renamed instead).
void removeOutputsAtSignal();
void keepOutputAtSignal(const OutputFile& file);
