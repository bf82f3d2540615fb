// A World replayed quietly from a demo beside the one played: the outer loop's and the frame
// loop's order of steps, the demo's snapshots and actions delivered where the kit delivers
// them in a replay, and each result screen's wait taking snapshots as the kit's wait does.
#pragma once

#include <cstdint>

#include "media/record/demo.h"
#include "play/game_state.h"

struct ShadowRun {
    World world;  // quiet
    const Demo* demo = nullptr;
    DemoCursor cursor;
    int delivered = 0;    // an action delivered (a wait ended by it) and not yet taken
    int64_t passes = 0;   // frame-loop passes run: the lines a trace of the run has
    bool gameDue = true;  // the outer loop's start of a game comes before the next pass
    bool over = false;    // the demo has run out (the replayed window closed)
};

// A run of `demo` from program start: the start-up handles and constants of `startUp` (the
// World played, after start-up), the demo's seed, quiet. `demo` must outlive the run.
void startShadowRun(ShadowRun& run, const Demo& demo, const World& startUp);
// One pass of the frame loop (and the outer loop's start of a game before it when due);
// false when the demo has run out and no pass ran.
bool stepShadowRun(ShadowRun& run);
