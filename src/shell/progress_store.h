// What the player has achieved, kept between runs: for each stage whether it was ever cleared and
// its best clear time in steps (60 a second), in a small text file (progress.ini) beside the
// demo of each best run (best/stageN.demo). Plain C++ over POSIX files, no platform calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stages.h"

struct Demo;

// The file's format version, the first thing it states; a file of another version is refused.
constexpr int kProgressVersion = 1;
// The longest clear time kept, in steps: a day of play. A longer one in the file is damage.
constexpr int32_t kMaxClearSteps = 24 * 60 * 60 * 60;
// A real file is a few hundred bytes; anything past this is not one.
constexpr uint64_t kMaxProgressBytes = 16384;

struct StageProgress {
    bool cleared = false;
    int32_t bestSteps = 0;  // 1..kMaxClearSteps; 0 when no time is known
    bool operator==(const StageProgress&) const = default;
};

// By stage index (the stage table's order).
struct Progress {
    StageProgress stages[kStageCount];
    bool operator==(const Progress&) const = default;
};

struct ProgressError {
    int line = 0;         // 1-based line of the problem; 0 for the file as a whole
    std::string message;  // what is wrong, without the file name
};

// Reads a whole progress file. false with `error` filled when the text is not one this version
// wrote (any line it cannot account for, a number out of range, a key twice, another version):
// a damaged file is refused whole rather than half believed.
bool parseProgress(std::string_view text, Progress& out, ProgressError& error);
// The file's text: the version, then one section for each stage that has anything to keep.
std::string formatProgress(const Progress& progress);

// What a clear changed.
struct ClearOutcome {
    bool firstClear = false;   // the stage had never been cleared
    bool newBest = false;      // no time was known, or this one is shorter
    int32_t previousBest = 0;  // the best before this clear; 0 when none was known
};
// Records a clear of stage `stage` (0-based) in `steps`; a stage out of range or a time out of
// 1..kMaxClearSteps changes nothing.
ClearOutcome recordClear(Progress& progress, int stage, int32_t steps);

// $XDG_DATA_HOME/hanemari, else $HOME/.local/share/hanemari; empty when neither variable is an
// absolute path (XDG's rule: a relative value is ignored).
std::string defaultProgressFolder();
std::string progressFilePath(const std::string& folder);
// best/stageN.demo in the folder, N counted from 1.
std::string bestDemoPath(const std::string& folder, int stage);

// What openProgress found.
enum class ProgressFileState : uint8_t {
    NoFolder,  // no folder to keep anything in: nothing is read or written
    Missing,   // no file yet: the first save makes it
    Read,
    Refused,  // there but damaged or unreadable: left as it is, see saveProgress
};

// The store the game keeps open while it runs.
struct ProgressStore {
    std::string folder;
    ProgressFileState state = ProgressFileState::NoFolder;
    Progress progress;
};

// Reads the file in `folder` (empty: nothing is kept). A refused file leaves the progress empty
// and says why on standard error in one line naming the file (and the line when there is one).
void openProgress(ProgressStore& store, const std::string& folder);
// Each stage's best of both: cleared once either says so, the fewer steps of the two.
Progress mergeProgress(const Progress& a, const Progress& b);

// The run that set each stage's best time in a store (null: none to write), as a demo.
using BestRuns = const Demo* [kStageCount];
// Keeps what the store holds without losing what another window kept meanwhile: under a lock
// beside the file (see file_lock.h), the file is read again and merged with the store (see
// mergeProgress); for each stage whose merged best is this store's own time, set by `runs`,
// the run is written as best/stageN.demo; then the merged progress. The demos and the file are
// written together as every output is (a temporary file beside each, synced, renamed over it,
// the folders made when missing) and land only when all of them were written whole, so the
// file and the demos never disagree. Whatever stands at the file's place and is no progress
// file this game reads (damaged, a folder, a FIFO, a link to such) is first moved, never
// rewritten, to the first free name of progress.ini.damaged, progress.ini.damaged-2, ..., said
// in one line on standard error. On success the store holds the merged progress and
// `written[s]` says which demos were written; false with `error` (naming the file) otherwise,
// every file on disk as it was.
bool saveProgress(ProgressStore& store, const BestRuns& runs, bool written[kStageCount],
                  std::string& error);
