// The progress kept while the game runs: the timer stepped, clears recorded and saved, and a
// save that failed tried again.
#include "shell/progress_keeper.h"

#include <cstdio>

namespace {

// Saves what the store holds with the runs not saved yet and, for the stage just cleared with
// a new best, `run`. true when the file holds it all.
bool save(ProgressKeeper& keeper, int stage, const Demo* run) {
    BestRuns runs = {};
    for (int s = 0; s < kStageCount; ++s)
        if (keeper.hasUnsavedRun[s]) runs[s] = &keeper.unsavedRuns[s];
    if (stage >= 0) runs[stage] = run;
    std::string error;
    if (saveProgress(keeper.store, runs, keeper.wroteBest, error)) {
        keeper.wroteProgress = true;
        if (keeper.unsaved)
            std::fprintf(stderr, "hanemari: the progress is kept now in '%s'\n",
                         progressFilePath(keeper.store.folder).c_str());
        keeper.unsaved = false;
        keeper.lastError.clear();
        for (int s = 0; s < kStageCount; ++s) {
            keeper.hasUnsavedRun[s] = false;
            keeper.unsavedRuns[s] = Demo{};
        }
        return true;
    }
    // The run is copied only now: the run kept in memory goes on growing.
    if (stage >= 0 && run && runs[stage] == run) {
        keeper.unsavedRuns[stage] = *run;
        keeper.hasUnsavedRun[stage] = true;
    }
    if (error != keeper.lastError)
        std::fprintf(stderr,
                     "hanemari: warning: the progress is not kept: %s; it is tried again every "
                     "%d seconds while the game runs\n",
                     error.c_str(), kProgressRetrySteps / 60);
    keeper.lastError = error;
    keeper.unsaved = true;
    keeper.retryIn = kProgressRetrySteps;
    return false;
}

}  // namespace

void startProgressKeeper(ProgressKeeper& keeper, const std::string& folder, bool writes) {
    keeper.store = ProgressStore{};
    keeper.timer = StageTimer{};
    keeper.writes = writes;
    keeper.news = ClearNews{};
    keeper.unsaved = false;
    for (int s = 0; s < kStageCount; ++s) {
        keeper.unsavedRuns[s] = Demo{};
        keeper.hasUnsavedRun[s] = false;
    }
    keeper.retryIn = 0;
    keeper.lastError.clear();
    keeper.saidNoFolder = false;
    openProgress(keeper.store, folder);
}

TimerEvent keepProgress(ProgressKeeper& keeper, const PlayView& view, const Demo* run) {
    keeper.wroteProgress = false;
    for (bool& wrote : keeper.wroteBest) wrote = false;
    const TimerEvent event = stepStageTimer(keeper.timer, view);
    if (event == TimerEvent::Started) keeper.news = ClearNews{};
    if (event != TimerEvent::Cleared) {
        if (keeper.unsaved && --keeper.retryIn <= 0 && save(keeper, -1, nullptr))
            keeper.news.notKept = false;
        return event;
    }
    const int stage = keeper.timer.stage;
    const int32_t steps = keeper.timer.steps;
    if (!keeper.writes) {
        // What the clear would have changed, announced alike; nothing is kept.
        Progress copy = keeper.store.progress;
        keeper.news = {stage, steps, recordClear(copy, stage, steps)};
        return event;
    }
    keeper.news = {stage, steps, recordClear(keeper.store.progress, stage, steps)};
    const ClearOutcome& o = keeper.news.outcome;
    const bool earned = o.firstClear || o.newBest;
    if (!earned && !keeper.unsaved) return event;
    if (keeper.store.state == ProgressFileState::NoFolder) {
        keeper.news.notKept = earned;
        if (earned && !keeper.saidNoFolder)
            std::fprintf(stderr,
                         "hanemari: warning: clears are not kept: no folder for them (neither "
                         "XDG_DATA_HOME nor HOME is set)\n");
        keeper.saidNoFolder = keeper.saidNoFolder || earned;
        return event;
    }
    // A new best's run replaces any slower one still waiting.
    if (o.newBest) {
        keeper.hasUnsavedRun[stage] = false;
        keeper.unsavedRuns[stage] = Demo{};
    }
    const bool saved = save(keeper, o.newBest ? stage : -1, o.newBest ? run : nullptr);
    keeper.news.savedProgress = saved;
    keeper.news.savedBest = saved && keeper.wroteBest[stage];
    keeper.news.notKept = earned && !saved;
    return event;
}
