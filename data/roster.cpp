// The enemy rosters (stage 4 has none), one row per enemy in slot order:
// x, y (pixels), vx, vy (pixels per frame), image, hops; three slots to a line.
#include "roster.h"

#include <iterator>

namespace {

constexpr EnemyLook Z1 = EnemyLook::Zako1;
constexpr EnemyLook Z2 = EnemyLook::Zako2;
constexpr EnemyLook Z3 = EnemyLook::Zako3;

constexpr RosterEntry kStage1Enemies[] = {
    {350, 416, -2, 0, Z1, 0},    {630, 416, -2, 0, Z1, 0},    {1118, 416, -2, 0, Z1, 0},
    {1600, 416, -2, -15, Z1, 1}, {1700, 416, -2, 0, Z1, 0},   {2670, 224, -2, 0, Z1, 0},
    {2670, 416, -2, 0, Z1, 0},   {3100, 416, -2, -15, Z1, 1}, {3650, 416, -2, 0, Z1, 0},
};

constexpr RosterEntry kStage2Enemies[] = {
    {300, 300, 0, -15, Z2, 1}, {1400, 192, 0, -15, Z2, 1}, {2346, 160, -2, 0, Z2, 0},
    {2850, 416, -2, 0, Z2, 0}, {3230, 320, -2, 0, Z2, 0},
};

constexpr RosterEntry kStage3Enemies[] = {
    {320, 416, -1, 0, Z2, 0},  {412, 200, 0, 0, Z3, 1},   {786, 128, 0, 0, Z3, 1},
    {908, 288, 0, -7, Z3, 1},  {992, 128, 0, -14, Z3, 1}, {786, 416, -1, 0, Z2, 0},
    {1056, 288, -2, 0, Z1, 1}, {960, 416, -1, 0, Z2, 0},  {1986, 416, -1, 0, Z2, 0},
    {2146, 224, -2, 0, Z1, 1}, {2178, 96, -2, 0, Z1, 1},  {2206, 224, -2, 0, Z2, 0},
    {2334, 96, -2, 0, Z2, 0},  {2332, 416, 0, 0, Z3, 1},  {2495, 416, 0, 0, Z3, 1},
    {2624, 416, 0, 0, Z3, 1},  {2500, 416, -2, 0, Z2, 0}, {2750, 320, -1, 0, Z2, 0},
    {2781, 160, 0, 0, Z3, 1},  {2847, 256, -2, 0, Z1, 1}, {3081, 256, 0, 0, Z3, 1},
    {3294, 288, 0, 0, Z3, 1},  {3326, 288, -1, 0, Z2, 0}, {3358, 96, 0, 0, Z3, 1},
    {3454, 256, 0, 0, Z3, 1},  {3614, 416, 0, 0, Z3, 1},
};

// One roster per row of the stage table, in its order; {} for a stage without enemies.
constexpr std::span<const RosterEntry> kRosters[] = {
    kStage1Enemies, kStage2Enemies, kStage3Enemies, {}};
static_assert(std::size(kRosters) == kStageCount,
              "each row of the stage table needs its roster here, {} for none");
consteval bool rostersFitTheirSlots() {
    for (std::span<const RosterEntry> roster : kRosters)
        if (roster.size() > size_t{kMaxStageEnemies}) return false;
    return true;
}
static_assert(rostersFitTheirSlots(), "a roster longer than a stage's enemy slots");

}  // namespace

std::span<const RosterEntry> stageRoster(int stageIndex) {
    if (stageIndex < 0 || stageIndex >= kStageCount) return {};
    return kRosters[stageIndex];
}
