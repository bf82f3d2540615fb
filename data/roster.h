// The enemy rosters: where each stage's enemies start, how they move and which of the three
// enemy images they wear. Constant tables; the play code copies them into the enemy slots at
// every reset of a game.
#pragma once

#include <cstdint>
#include <span>

#include "stages.h"

// Which of the three enemy images (zako1, zako2, zako3) an enemy is drawn with.
enum class EnemyLook : uint8_t { Zako1, Zako2, Zako3 };

struct RosterEntry {
    int32_t x, y;    // world pixels, top-left of the 32 x 32 body
    int32_t vx, vy;  // pixels per frame, negative = left / up
    EnemyLook look;
    uint8_t hops;  // 1 hopping, 0 walking
};

// Enemy slots of one stage in the game's state; no roster may be longer.
constexpr int kMaxStageEnemies = 100;

// The roster of stage 0 .. kStageCount - 1 in slot order; empty for any other index (the arenas
// have no enemies). A stage's enemy count is its roster's length.
std::span<const RosterEntry> stageRoster(int stageIndex);
