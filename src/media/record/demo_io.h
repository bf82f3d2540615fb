// Demo files on disk: reading one within its size limit, and recording one as it grows so that
// a run survives a killed process (every line boundary of the file is a valid demo). POSIX,
// no SDL: the kit calls the recorder for every snapshot read, the app reads and finishes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/record/demo.h"

struct OutputFile;

// A demo file is at most this big: 64 MB is over a year of play at one line per frame.
constexpr uint64_t kMaxDemoBytes = 64ull * 1024 * 1024;

// Reads and parses the demo at `path` a piece at a time (memory follows its runs, not its
// bytes). false with `why` when it cannot be read (not a regular file, too large, an error)
// or with `error` when it is no valid demo (then `why` is empty).
bool readDemoFile(const std::string& path, Demo& out, DemoError& error, std::string& why);

// Recording into an opened output. The header and seed go out at once; each run of equal
// snapshots is written when it ends, and the run in progress at least once a second.
void startRecording(OutputFile& file, uint64_t seed);
void recordSnapshot(uint8_t keys);
// A game action after the snapshots recorded so far; the file becomes version 2.
void recordAction(uint8_t code);
// Writes the run in progress; false when any write failed (the file's `error` says why). Until
// releaseRecording, a signal still puts the finished file in place.
bool endRecording();
// The app has put the recording in place or given it up: a signal leaves it alone from now on.
void releaseRecording();
// Snapshots recorded since startRecording.
uint64_t recordedSnapshots();
// Signal time (async-signal-safe): writes the run in progress (or takes the recording that
// ended and is not yet in place), syncs and renames the file into place, and says so on
// standard error, if anything was recorded.
void saveRecordingAtSignal();

// The run kept in memory, whether or not it is recorded to a file: every snapshot the game has
// read since the start and every game action it took (a retry, back to the title), so that the
// moment a stage clear sets a record, the run up to it can be written as that record's demo,
// which replays to the clear. Started by the kit for every run that is not a replay.
void startSessionRecording(uint64_t seed);
void keepSessionSnapshot(uint8_t keys);
// An action taken after the snapshots kept so far (the demo becomes version 2).
void keepSessionAction(uint8_t code);
// The run so far as a demo that replays it from the start; null when no run is kept (a replay)
// or it grew past kMaxSessionRuns runs of equal snapshots and actions (about 30 MB).
const Demo* sessionRecording();
constexpr size_t kMaxSessionRuns = size_t(1) << 22;

// Temporary files of recordings to `target` left by processes that no longer run (a crash, a
// kill): the run up to their last line, which nothing removes.
std::vector<std::string> unfinishedRecordings(const std::string& target);
