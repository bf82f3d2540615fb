// The progress kept while the game runs: the timer stepped, clears recorded and saved.
#include "shell/progress_keeper.h"

#include <cstdio>

void startProgressKeeper(ProgressKeeper& keeper, const std::string& folder, bool writes) {
    keeper = ProgressKeeper{};
    keeper.writes = writes;
    openProgress(keeper.store, folder);
}

TimerEvent keepProgress(ProgressKeeper& keeper, const PlayView& view, const Demo* run) {
    const TimerEvent event = stepStageTimer(keeper.timer, view);
    if (event == TimerEvent::Started) keeper.news = ClearNews{};
    if (event != TimerEvent::Cleared) return event;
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
    if (!o.firstClear && !o.newBest) return event;
    if (keeper.store.state == ProgressFileState::NoFolder) return event;
    std::string error;
    if (o.newBest && run) {
        keeper.news.savedBest = saveBestDemo(keeper.store.folder, stage, *run, error);
        if (!keeper.news.savedBest)
            std::fprintf(stderr, "hanemari: warning: the best run is not kept: %s\n",
                         error.c_str());
    }
    keeper.news.savedProgress = saveProgress(keeper.store, error);
    if (!keeper.news.savedProgress)
        std::fprintf(stderr, "hanemari: warning: the progress is not kept: %s\n", error.c_str());
    return event;
}
