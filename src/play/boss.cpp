// The boss fight: the fade-in behind the sliding door, the boss that jumps on the spot and
// spits fireballs, and the fireballs' flight. The arena is one screen wide, so world x is
// screen x; positions in pixels, speeds in pixels per frame, periods in frames.
#include <cstdlib>

#include "maps.h"
#include "play/effects.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

constexpr int kFirstLaunchAfter = 100;  // no fireball on fight frames 0..100
constexpr int kBossReach = 48;          // touch distance in x and y, whatever the image measures
constexpr int kFireReach = 32;
constexpr int kFireSpeed = 2;  // leftwards

bool holdsBossUp(int32_t tile) { return tile == TileFloor || tile == TileBlock; }

void launchFireballs(World& w, int f) {
    GameState& game = w.game;
    if (f <= kFirstLaunchAfter) return;
    for (int k = 0; k < kFireballSlots; ++k) {
        Fireball& b = game.fireballs[k];
        // A slot still in flight misses its turn and waits for the next multiple.
        if (w.fireballPeriod[k] > 0 && f % w.fireballPeriod[k] == 0 && b.spent) {
            b = Fireball{game.bossX - 32, game.bossY + 16, false};
        }
    }
}

// Quirk: nothing sets the boss's sideways speed, so this step moves it by 0 every frame; kept
// so the tile probes stay as they are. With a speed it would bounce off any tile in its top row.
void stepBossSideways(GameState& game) {
    const int map = game.stageIndex;
    const int row = game.bossY / kTileSize;
    const int nx = game.bossX + game.bossVX;
    if (tileAt(map, row, nx / kTileSize + 1) != TileEmpty ||
        tileAt(map, row, nx / kTileSize) != TileEmpty) {
        game.bossX -= game.bossVX;
        game.bossVX = -game.bossVX;
    } else {
        game.bossX = nx;
    }
}

// Rises, falls, or stands on floor or block two rows below its top and jumps on frames
// divisible by 20 or 50.
void stepBossVertically(World& w, int f) {
    GameState& game = w.game;
    const int map = game.stageIndex;
    if (game.bossVY < 0) {
        game.bossVY += 1;
    } else {
        const int row = game.bossY / kTileSize + 2;
        const int col = game.bossX / kTileSize;
        if (holdsBossUp(tileAt(map, row, col)) || holdsBossUp(tileAt(map, row, col + 1))) {
            game.bossVY = 0;
            game.bossY -= game.bossY % kTileSize;
            if (f % 100 == 0 || f % 50 == 0 || f % 20 == 0) {
                const int r = randomUpTo(w, 10);
                game.bossVY = -8 - 2 * r;  // -8, -10, ... -28 pixels per frame
            }
        } else {
            game.bossVY += 1;
        }
    }
    game.bossY += game.bossVY;
}

}  // namespace

void stepDoorFade(World& w) {
    GameState& game = w.game;
    game.playerX = 96;
    game.playerY = 416;
    setBrightness(w, game.fadeLevel, game.fadeLevel, game.fadeLevel);
    game.fadeLevel += 1;
    if (game.fadeLevel > 255) {
        game.stageIndex = arenaMapOf(game.stageIndex);  // from the stage's map to its arena's
        game.doorFade = false;
    }
}

bool updateBoss(World& w) {
    GameState& game = w.game;
    const int f = game.bossFrames;
    launchFireballs(w, f);
    stepBossSideways(game);
    stepBossVertically(w, f);
    game.bossFrames += 1;
    // Quirk: the boss is drawn here and again by the caller over the arena (see bossStep);
    // kept for exactness, both draws are in the frame's drawing list.
    drawImage(w, game.bossX - game.cameraX, game.bossY, w.assets.boss, 1);

    // Until the player has landed after a stomp, the boss neither takes nor deals a touch.
    if (game.hitLock || std::abs(game.playerX - game.bossX) >= kBossReach ||
        std::abs(game.playerY - game.bossY) >= kBossReach) {
        return false;
    }
    if (!game.airborne || game.bossY - game.playerY + game.playerVY < 0) {
        runGameOver(w);
        return true;
    }
    game.bossHP -= 1;
    game.hitLock = true;
    if (game.bossHP > 0) {
        game.playerVY = -15;
        return false;
    }
    runGameClear(w);
    return true;
}

void updateFireballs(World& w) {
    GameState& game = w.game;
    for (Fireball& b : game.fireballs) {
        // Quirk: spent slots drift too (their x is traced); kept, a launch sets x afresh.
        b.x -= kFireSpeed;
        if (b.x < 0 || b.x > kScreenWidth) {
            b.spent = true;
            continue;
        }
        if (b.spent) continue;
        drawImage(w, b.x, b.y, w.assets.fire, 1);
        if (std::abs(game.playerX - b.x) < kFireReach &&
            std::abs(game.playerY - b.y) < kFireReach) {
            // Quirk: the loop goes on, so a second fireball can end the game again in this
            // frame (a second result screen); kept for exactness, like every traced call.
            runGameOver(w);
        }
    }
}
