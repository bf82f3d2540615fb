// Keeps the player's progress while the game runs: times each stage played, and at a clear
// records it, saves the progress file and, when the time is a new best, the run that set it
// as that stage's best demo. What it last did is kept for the shell to announce.
#pragma once

#include <cstdint>
#include <string>

#include "shell/progress_store.h"
#include "shell/stage_timer.h"

struct Demo;

// The last clear, for the result screen's announcement.
struct ClearNews {
    int stage = -1;     // -1 until a stage is cleared
    int32_t steps = 0;  // its time
    ClearOutcome outcome;
    bool savedBest = false;      // its run was written as the stage's best demo
    bool savedProgress = false;  // the progress file was written
};

struct ProgressKeeper {
    ProgressStore store;
    StageTimer timer;
    bool writes = false;  // false for a replay: it shows the player nothing new to keep
    ClearNews news;
};

// Reads the progress in `folder` (empty: none is kept). `writes` false keeps the files as they
// are whatever is played (a replay).
void startProgressKeeper(ProgressKeeper& keeper, const std::string& folder, bool writes);
// After each step of the game. At a clear: the progress recorded and saved, and for a new best
// `run` (the run from its start to this step, null when none is kept) written as the stage's
// best demo before the file that names its time. A failure to write says why on standard error
// in one line and the game goes on; the progress is kept in memory all the same.
TimerEvent keepProgress(ProgressKeeper& keeper, const PlayView& view, const Demo* run);
