// The ghost: at an attempt's first step the demo is read and replayed quietly (ShadowRun) to
// find the last attempt at this stage that cleared it (else the last one that reached it), and
// a copy of that run from its first step is kept; from then on each step of the game steps the
// copy once. The game's steps are counted by its step counters (each Play step advances exactly
// one of stageFrames, fadeLevel, bossFrames), so the result screen's picture steps nothing.
#include "shell/ghost.h"

#include <unistd.h>

#include <cstdio>

#include "media/record/demo_io.h"
#include "play/game_state.h"
#include "screens/shadow_run.h"
#include "shell/progress_store.h"

namespace {

constexpr uint8_t kGhostOpacity = 112;  // of 255: plainly a shadow of the player

struct Ghost {
    std::string folder, file;
    std::string refused;  // the file last refused, said once
    Demo demo;
    ShadowRun run;
    bool racing = false;  // run is the ghost of the attempt being played
    int stage = -1;       // 0-based
    int32_t lastStep = 0;
};
Ghost ghost;

int32_t stepsOf(const GameState& g) { return g.stageFrames + g.fadeLevel + g.bossFrames; }

bool atFirstStep(const World& w, int stage) {
    return w.screenState == Play && w.stageNumber == stage + 1 && !w.game.bossMode &&
           w.game.stageFrames == 1;
}

// The run from the first step of the attempt to race, in ghost.run; false when the demo never
// reaches the stage.
bool findAttempt(int stage) {
    ShadowRun scan, lastReached, lastCleared;
    bool reached = false, cleared = false;
    startShadowRun(scan, ghost.demo, world);
    while (stepShadowRun(scan)) {
        if (atFirstStep(scan.world, stage)) {
            lastReached = scan;
            reached = true;
        } else if (reached && scan.world.game.gameCleared && scan.world.screenState == Play &&
                   scan.world.stageNumber == stage + 1 && stepsOf(scan.world.game) > 0) {
            lastCleared = lastReached;
            cleared = true;
        }
    }
    if (!reached) return false;
    ghost.run = cleared ? lastCleared : lastReached;
    ghost.run.demo = &ghost.demo;
    return true;
}

void say(const std::string& path, const std::string& why) {
    if (ghost.refused == path + why) return;
    ghost.refused = path + why;
    std::fprintf(stderr, "hanemari: no ghost from '%s': %s\n", path.c_str(), why.c_str());
}

void setUp(int stage) {
    ghost.racing = false;
    const bool named = !ghost.file.empty();
    if (!named && ghost.folder.empty()) return;
    const std::string path = named ? ghost.file : bestDemoPath(ghost.folder, stage);
    Demo demo;
    DemoError error;
    std::string why;
    if (!readDemoFile(path, demo, error, why)) {
        // No best run kept yet is no news; a damaged one, or a file the player named, is.
        const bool missing = !named && access(path.c_str(), F_OK) != 0;
        if (!missing)
            say(path,
                !why.empty() ? why : "line " + std::to_string(error.line) + ": " + error.message);
        return;
    }
    ghost.demo = std::move(demo);
    if (!findAttempt(stage)) {
        say(path, "it never plays stage " + std::to_string(stage + 1));
        return;
    }
    ghost.racing = true;
    ghost.stage = stage;
    ghost.lastStep = 1;
}

// The ghost's run is on the same attempt and not over.
bool ghostPlaying() {
    const World& g = ghost.run.world;
    return ghost.racing && !ghost.run.over && g.screenState == Play &&
           g.stageNumber == ghost.stage + 1 && !g.game.playerDead && !g.game.gameCleared;
}

}  // namespace

void startGhost(const std::string& progressFolder, const std::string& ghostFile) {
    ghost.folder = progressFolder;
    ghost.file = ghostFile;
}

void ghostFrame(bool on) {
    const World& w = world;
    if (w.screenState != Play) {
        ghost.racing = false;
        ghost.lastStep = 0;
        return;
    }
    if (atFirstStep(w, w.stageNumber - 1) && ghost.lastStep != 1) {
        if (on || !ghost.file.empty()) setUp(w.stageNumber - 1);  // a named file asks for it
        ghost.lastStep = 1;
        return;
    }
    if (!ghost.racing) return;
    const int32_t steps = stepsOf(w.game);
    // Each step of the game once; the result screen's picture and a repeated call step nothing.
    while (ghost.lastStep < steps && ghostPlaying()) {
        stepShadowRun(ghost.run);
        ghost.lastStep += 1;
    }
    ghost.lastStep = steps;
}

bool ghostOverlay(Overlay& overlay) {
    const World& w = world;
    if (!ghostPlaying() || w.screenState != Play || w.game.playerDead || w.game.gameCleared)
        return false;
    const GameState& g = ghost.run.world.game;
    // Only in the map the player sees: a ghost already in the arena waits for the player there.
    if (g.stageIndex != w.game.stageIndex || g.doorFade || w.game.doorFade) return false;
    OverlayImage& m = overlay.images[0];
    m.x = g.playerX - w.game.cameraX;
    m.y = g.playerY;
    m.image = g.facingLeft != 0 ? w.assets.charactor2 : w.assets.charactor;
    m.opacity = kGhostOpacity;
    overlay.imageCount = 1;
    return true;
}
