// The stage enemies: rebuilt from the roster at every reset, then once per stage frame moved
// (walk, turn, fall, hop), drawn and tested against the player, who is still where the
// previous frame left it. Positions in world pixels, speeds in pixels per frame.
#include <cstdlib>

#include "maps.h"
#include "play/effects.h"
#include "play/game_state.h"
#include "play/play.h"
#include "roster.h"

namespace {

// An enemy wakes once it is no more than this far right of the player (pixels).
constexpr int kWakeDistance = 300;
constexpr int kHopSpeed = -15;  // pixels per frame, given on every landing of a hopper
constexpr int kFallOutY = 480;  // below this the enemy has left the map
constexpr int kBottomRow = 14;  // an enemy with its top in this row has nothing to land on

int32_t imageOf(const Assets& assets, EnemyLook look) {
    switch (look) {
        case EnemyLook::Zako1:
            return assets.zako1;
        case EnemyLook::Zako2:
            return assets.zako2;
        case EnemyLook::Zako3:
            return assets.zako3;
    }
    return -1;
}

bool holdsEnemyUp(int32_t tile) {
    return tile == TileFloor || tile == TileBlock || tile == TileIce;
}

// Walks one step, or turns and steps back the other way when the cells ahead say so.
// A marker lets a walker through only from its left cell, a hopper from either cell.
void stepSideways(int map, Enemy& e) {
    const int row = e.y / kTileSize;
    const int nx = e.x + e.vx;
    const int32_t left = tileAt(map, row, nx / kTileSize);
    const int32_t right = tileAt(map, row, nx / kTileSize + 1);
    const bool goesOn = (left == TileEmpty && right == TileEmpty) || left == TileMarker ||
                        (e.hops == 1 && right == TileMarker);
    if (goesOn) {
        e.x = nx;
    } else {
        e.vx = -e.vx;
        e.x += e.vx;
    }
}

// Gravity, or landing snapped onto the row below (a hopper takes off again at once).
void stepVertically(int map, Enemy& e) {
    const int row = e.y / kTileSize;
    if (row >= kBottomRow || e.vy < 0) {
        e.vy += 1;
    } else if (holdsEnemyUp(tileAt(map, row + 1, e.x / kTileSize)) ||
               holdsEnemyUp(tileAt(map, row + 1, (e.x + 31) / kTileSize))) {
        e.y -= e.y % kTileSize;
        e.vy = e.hops ? kHopSpeed : 0;
    } else {
        e.vy += 1;
    }
    e.y += e.vy;
}

// Landing on the enemy from above (in the air, top edge at most playerVY pixels below the
// enemy's) stomps it; any other touch kills the player.
// Quirk: after a fatal touch the caller still moves and tests the remaining enemies, which may
// end the game a second time; kept for exactness, like every traced call.
void touchPlayer(World& w, Enemy& e) {
    GameState& game = w.game;
    if (std::abs(game.playerX - e.x) >= 32 || std::abs(game.playerY - e.y) >= 32) return;
    if (game.airborne && e.y + game.playerVY >= game.playerY) {
        playSound(w, w.assets.stompSound, 1, 1);
        e.alive = 0;
        game.playerVY = -15;
    } else {
        runGameOver(w);
    }
}

}  // namespace

void resetEnemies(World& w) {
    for (int s = 0; s < kStageCount; ++s) {
        int slot = s * kEnemySlotsPerStage;
        for (const RosterEntry& r : stageRoster(s)) {
            w.game.enemies[slot++] =
                Enemy{1, r.x, r.y, 0, r.vx, r.vy, imageOf(w.assets, r.look), r.hops};
        }
    }
}

void updateEnemies(World& w) {
    GameState& game = w.game;
    const int map = game.stageIndex;
    if (map < 0 || map >= kStageCount) return;  // the arenas have no enemies
    const int n = w.enemyCount[map];
    for (int i = 0; i < n; ++i) {
        Enemy& e = game.enemies[map * kEnemySlotsPerStage + i];
        if (e.x - kWakeDistance > game.playerX) continue;  // asleep: not moved, drawn or felt
        if (!e.alive) continue;
        stepSideways(map, e);
        stepVertically(map, e);
        if (e.y > kFallOutY) {
            e.alive = 0;
            e.awake = 0;
        }
        drawImage(w, e.x - game.cameraX, e.y, e.image, 1);
        if (e.alive) touchPlayer(w, e);
    }
}
