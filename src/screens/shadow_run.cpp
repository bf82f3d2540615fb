// The shadow run: runGame's loops (app/game_loop.cpp) over a quiet World, with the kit's
// replay of a demo (readKeyboard, takeGameAction, waitAnyKey in media/input.cpp) done here.
#include "screens/shadow_run.h"

#include "screens/screens.h"

namespace {

bool deliverAction(ShadowRun& run) {
    if (!run.delivered) run.delivered = nextAction(*run.demo, run.cursor);
    return run.delivered != 0;
}

int takeAction(ShadowRun& run) {
    if (!deliverAction(run)) return 0;
    const int code = run.delivered;
    run.delivered = 0;
    return code;
}

// The result screen's wait: snapshots until one with a key down follows one with none, or an
// action comes.
void waitAnyKey(ShadowRun& run) {
    bool released = false;
    uint8_t keys = 0;
    while (nextSnapshot(*run.demo, run.cursor, keys)) {
        if (deliverAction(run)) break;
        if (keys == 0)
            released = true;
        else if (released)
            break;
    }
}

bool exhausted(const ShadowRun& run) {
    DemoCursor peek = run.cursor;
    uint8_t keys = 0;
    return !nextSnapshot(*run.demo, peek, keys);
}

}  // namespace

void startShadowRun(ShadowRun& run, const Demo& demo, const World& startUp) {
    run = ShadowRun{};
    World& w = run.world;
    w.assets = startUp.assets;
    w.titleMusic = startUp.titleMusic;
    for (int s = 0; s < kStageCount; ++s) w.enemyCount[s] = startUp.enemyCount[s];
    for (int k = 0; k < kFireballSlots; ++k) w.fireballPeriod[k] = startUp.fireballPeriod[k];
    w.random = demo.seed;
    w.quiet = true;
    run.demo = &demo;
}

bool stepShadowRun(ShadowRun& run) {
    if (run.over) return false;
    World& w = run.world;
    if (run.gameDue) {
        startGame(w);
        run.gameDue = false;
    }
    if (exhausted(run)) {  // the replay's window closes before the pass
        run.over = true;
        return false;
    }
    uint8_t keys = 0, snapshot[256];
    nextSnapshot(*run.demo, run.cursor, keys);
    expandDemoKeys(keys, snapshot);
    updateKeyHeld(w, snapshot);
    run.passes += 1;
    if (applyGameAction(w, takeAction(run))) {
        run.gameDue = true;
        return true;
    }
    if (stepScreen(w)) {  // a finished game: the outer loop starts the next
        run.gameDue = true;
        return true;
    }
    for (; w.resultScreens > 0; --w.resultScreens) waitAnyKey(run);
    if (applyGameAction(w, takeAction(run))) run.gameDue = true;
    return true;
}
