// The played World and the steps between a World's frames: the key counters, the reset of
// every game, the game actions the menus ask for.
#include "play/game_state.h"

#include "play/effects.h"
#include "play/music.h"
#include "play/play.h"
#include "roster.h"

World world;

void resetRunState() { world = World{}; }

void setStartUpConstants(World& w) {
    for (int s = 0; s < kStageCount; ++s)
        w.enemyCount[s] = static_cast<int32_t>(stageRoster(s).size());
    w.fireballPeriod[0] = 70;
    w.fireballPeriod[1] = 75;
}

void updateKeyHeld(World& w, const uint8_t snapshot[256]) {
    for (int k = 0; k < 256; ++k) w.keyHeld[k] = snapshot[k] ? w.keyHeld[k] + 1 : 0;
}

void resetGameState(World& w) {
    // Quirk: the fireballs keep their positions across games and only their slots are freed;
    // kept because the positions are traced and the next game's first launch overwrites them.
    Fireball kept[kFireballSlots];
    for (int i = 0; i < kFireballSlots; ++i) kept[i] = w.game.fireballs[i];
    w.game = GameState{};
    for (int i = 0; i < kFireballSlots; ++i) w.game.fireballs[i] = {kept[i].x, kept[i].y, true};
    resetEnemies(w);
}

void startGame(World& w) {
    w.currentMusic = w.titleMusic;
    setTextSize(w, 20);
    resetGameState(w);
    playSound(w, w.titleMusic, 3, 1);
}

namespace {

// What a game in progress leaves sounding: its track (stopped and released) and the effects
// and end tunes it may have started. The brightness a door fade had lowered comes back.
void endAttempt(World& w) {
    const Assets& a = w.assets;
    for (int32_t sound : {a.jumpSound, a.stompSound, a.doorSound, a.playerDeathSound,
                          a.bossDefeatSound, a.music06, a.music07})
        stopSound(w, sound);
    stopAndReleaseMusic(w);
    if (w.game.doorFade) setBrightness(w, 255, 255, 255);
}

}  // namespace

bool applyGameAction(World& w, int action) {
    // Both act on a game in progress only; elsewhere they are taken and do nothing.
    if (!stageInProgress(w)) return false;
    if (action == RetryStage) {
        endAttempt(w);
        // As a new game from the title to this stage: the outer loop's reset, then the stage
        // select's choice. The title track stands as current, not sounding, so the stage's
        // first frame replaces it as after the stage select.
        w.currentMusic = w.titleMusic;
        setTextSize(w, 20);
        resetGameState(w);
        w.game.stageIndex = w.stageNumber - 1;
        return false;
    }
    if (action == BackToTitle) {
        endAttempt(w);
        w.screenState = ModeSelect;
        return true;
    }
    return false;
}
