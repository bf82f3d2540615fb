// The Play screen's frame: the end check, then the stage (music, map, enemies) or the boss
// arena (door fade, boss, fireballs), then the player, drawn last.
// Quirk: everything is drawn with the camera of the previous frame (updateCamera runs after
// the draws); kept for exactness, the lag of one frame is part of every picture and trace.
#include "play/effects.h"
#include "play/game_state.h"
#include "play/music.h"
#include "play/play.h"
#include "stages.h"

namespace {

constexpr const char* kBossTrack = "./BGM/music05.mp3";
constexpr int kArenaWidth = 640;  // pixels; the arena is one screen, so the camera stays at 0

void stageStep(World& w) {
    GameState& game = w.game;
    // The track is loaded anew on every entry to a stage; the title track it replaces is kept.
    if (game.stageFrames == 0 && game.stageIndex >= 0 && game.stageIndex < kStageCount)
        replaceMusic(w, kStages[game.stageIndex].music);
    game.stageFrames += 1;
    drawStageMap(w, game.stageIndex, game.cameraX);
    updateEnemies(w);
}

// False when the boss's update ended the frame (its defeat, or a touch that killed).
bool bossStep(World& w) {
    GameState& game = w.game;
    if (game.doorFade) {
        stepDoorFade(w);
    } else {
        if (game.bossFrames == 0) replaceMusic(w, kBossTrack);
        game.worldWidth = kArenaWidth;
        if (game.bossAlive && updateBoss(w)) return false;
    }
    // The fade's last frame has already switched stageIndex to the arena and cleared doorFade.
    drawArena(w, game.doorFade ? arenaMapOf(game.stageIndex) : game.stageIndex);
    // Quirk: the boss's second draw in a fight frame (updateBoss drew it under the arena);
    // kept for exactness, and this draw is the boss seen.
    drawImage(w, game.bossX - game.cameraX, game.bossY, w.assets.boss, 1);
    updateFireballs(w);
    return true;
}

}  // namespace

bool playFrame(World& w) {
    const GameState& game = w.game;
    if (game.playerDead || game.gameCleared) {
        stopAndReleaseMusic(w);
        w.screenState = ModeSelect;
        return true;
    }
    if (!game.bossMode) {
        stageStep(w);
    } else if (!bossStep(w)) {
        return false;
    }
    if (!game.doorFade) updatePlayer(w);
    drawPlayer(w);
    if (!game.bossMode) checkDoor(w);
    updateCamera(w);
    checkFall(w);
    return false;
}
