// Keeps the player's progress while the game runs: times each stage played, and at a clear
// records it, saves the progress file and, when the time is a new best, the run that set it
// as that stage's best demo. What it last did is kept for the shell to announce, and what could
// not be saved is tried again.
#pragma once

#include <cstdint>
#include <string>

#include "media/record/demo.h"
#include "shell/progress_store.h"
#include "shell/stage_timer.h"

// The last clear, for the result screen's announcement.
struct ClearNews {
    int stage = -1;     // -1 until a stage is cleared
    int32_t steps = 0;  // its time
    ClearOutcome outcome;
    bool savedBest = false;      // its run was written as the stage's best demo
    bool savedProgress = false;  // the progress file was written
    bool notKept = false;        // it earned something (a first clear, a best) not saved yet
};

// Steps between two tries of a save that failed: 10 s at 60 steps a second.
constexpr int32_t kProgressRetrySteps = 600;

struct ProgressKeeper {
    ProgressStore store;
    StageTimer timer;
    bool writes = false;  // false for a replay: it shows the player nothing new to keep
    ClearNews news;
    // What the file does not hold yet after a save failed: the progress in the store, and the
    // runs of the bests in it. Tried again every kProgressRetrySteps steps and at each clear.
    bool unsaved = false;
    Demo unsavedRuns[kStageCount];
    bool hasUnsavedRun[kStageCount] = {};
    int32_t retryIn = 0;
    std::string lastError;  // said on standard error once, until another comes
    bool saidNoFolder = false;
    // What the last step wrote, for the platform to keep (the browser's storage).
    bool wroteProgress = false;
    bool wroteBest[kStageCount] = {};
};

// Reads the progress in `folder` (empty: none is kept). `writes` false keeps the files as they
// are whatever is played (a replay).
void startProgressKeeper(ProgressKeeper& keeper, const std::string& folder, bool writes);
// After each step of the game. At a clear: the progress recorded and saved (see saveProgress:
// merged with what other windows kept), and for a new best `run` (the run from its start to
// this step, null when none is kept) written as the stage's best demo with the file that names
// its time. A failure to save says why on standard error in one line, marks the news as not
// kept and the game goes on; the progress is kept in memory and saved again later. With no
// folder for it, that nothing is kept is said once.
TimerEvent keepProgress(ProgressKeeper& keeper, const PlayView& view, const Demo* run);
