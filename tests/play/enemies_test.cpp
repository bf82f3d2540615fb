// The stage enemies over the fake kit: roster reset, waking by distance, walking, turning at
// walls and markers, hopping, falling out, and the stomp/death rule against the player.
// Enemies are placed on the real stage maps; each case names the cells it relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "maps.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"
#include "roster.h"

namespace {

int countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

struct Enemies : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
        ASSERT_TRUE(startUp());  // asset handles and enemyCount {9, 5, 26, 0}
        resetGameState(world);
        fake::clearLog();
    }
    // Makes `e` the only enemy of stage `s` and puts the player there, far above the map so
    // that nothing touches it unless a case moves it.
    Enemy& only(int s, Enemy e) {
        for (int& n : world.enemyCount) n = 0;
        world.enemyCount[s] = 1;
        world.game.stageIndex = s;
        world.game.playerX = e.x;
        world.game.playerY = -1000;
        return world.game.enemies[s * kEnemySlotsPerStage] = e;
    }
    static Enemy walker(int x, int y, int vx) {
        return Enemy{1, x, y, 0, vx, 0, world.assets.zako1, 0};
    }
    static Enemy hopper(int x, int y, int vx) {
        return Enemy{1, x, y, 0, vx, 0, world.assets.zako3, 1};
    }
};

TEST_F(Enemies, ResetFillsEachStageBlockFromItsRoster) {
    const int expected[kStageCount] = {9, 5, 26, 0};
    for (int s = 0; s < kStageCount; ++s) {
        ASSERT_EQ(world.enemyCount[s], expected[s]);
        ASSERT_EQ(stageRoster(s).size(), static_cast<size_t>(expected[s]));
        for (int i = 0; i < kEnemySlotsPerStage; ++i) {
            const Enemy& e = world.game.enemies[s * kEnemySlotsPerStage + i];
            EXPECT_EQ(e.alive, i < expected[s] ? 1 : 0) << "stage " << s << " slot " << i;
            EXPECT_EQ(e.awake, 0);
        }
    }
    // Spot checks of the image mapping and a hopper.
    const Enemy& first = world.game.enemies[0];
    EXPECT_EQ(first.x, 350);
    EXPECT_EQ(first.image, world.assets.zako1);
    EXPECT_EQ(world.game.enemies[kEnemySlotsPerStage].image, world.assets.zako2);
    const Enemy& jumper = world.game.enemies[2 * kEnemySlotsPerStage + 4];  // stage 3, slot 4
    EXPECT_EQ(jumper.image, world.assets.zako3);
    EXPECT_EQ(jumper.vy, -14);
    EXPECT_EQ(jumper.hops, 1);
}

TEST_F(Enemies, ResetRevivesStompedAndFallenEnemies) {
    Enemy& e = world.game.enemies[2 * kEnemySlotsPerStage + 25];
    e = Enemy{0, 5, 999, 0, 7, 7, -1, 0};
    resetEnemies(world);
    const Enemy back{1, 3614, 416, 0, 0, 0, world.assets.zako3, 1};
    EXPECT_EQ(e.alive, back.alive);
    EXPECT_EQ(e.x, back.x);
    EXPECT_EQ(e.y, back.y);
    EXPECT_EQ(e.vx, back.vx);
    EXPECT_EQ(e.vy, back.vy);
    EXPECT_EQ(e.image, back.image);
    EXPECT_EQ(e.hops, back.hops);
}

TEST_F(Enemies, OnAStagesFirstFrameOnlyTheNearestAreAwake) {
    // The player starts at x 128: enemies up to x 428 move and are drawn.
    const struct {
        int stage;
        std::vector<std::string> draws;
    } cases[] = {
        {0, {"drawImage 348 416 zako1 1"}},
        {1, {"drawImage 300 286 zako2 1"}},
        {2, {"drawImage 319 416 zako2 1", "drawImage 412 201 zako3 1"}},
        {3, {}},
    };
    for (const auto& c : cases) {
        resetGameState(world);
        world.game.stageIndex = c.stage;
        fake::clearLog();
        updateEnemies(world);
        EXPECT_EQ(fake::log(), c.draws) << "stage " << c.stage;
    }
}

TEST_F(Enemies, WakesWithin300PixelsRightOfThePlayer) {
    // A walker on the flat floor of stage 1 (row 14 solid under columns 44..55).
    const struct {
        int playerX;
        bool awake;
    } cases[] = {
        {1300, true},
        {1299, false},
        {1600, true},
        {3000, true},
    };
    for (const auto& c : cases) {
        Enemy& e = only(0, walker(1600, 416, -2));
        world.game.playerX = c.playerX;
        world.game.cameraX = 1000;
        fake::clearLog();
        updateEnemies(world);
        if (c.awake) {
            EXPECT_EQ(e.x, 1598) << c.playerX;
            EXPECT_EQ(fake::log(), std::vector<std::string>{"drawImage 598 416 zako1 1"});
        } else {
            EXPECT_EQ(e.x, 1600) << c.playerX;
            EXPECT_TRUE(fake::log().empty());
        }
    }
}

TEST_F(Enemies, TurnsAtWallsAndMarkersAndStepsAwayAtOnce) {
    // Stage 1 row 13 has a wall at column 8 (x 256..287). Stage 3 row 7 has markers at
    // columns 64 (x 2048..2079) and 70 (x 2240..2271), on a ledge between them.
    // Stage 2 row 10 has blocks in columns 2..5.
    ASSERT_EQ(tileAt(0, 13, 8), TileFloor);
    ASSERT_EQ(tileAt(2, 7, 64), TileMarker);
    ASSERT_EQ(tileAt(2, 7, 70), TileMarker);
    ASSERT_EQ(tileAt(1, 10, 3), TileBlock);
    const struct {
        const char* what;
        int stage, y, x, vx, hops, endX, endVX;
    } cases[] = {
        {"into a block", 1, 320, 100, -2, 0, 102, 2},
        {"walking right, wall not yet ahead", 0, 416, 221, 2, 0, 223, 2},
        {"walking right into the wall", 0, 416, 222, 2, 0, 220, -2},
        {"walking left, wall not yet ahead", 0, 416, 290, -2, 0, 288, -2},
        {"walking left into the wall", 0, 416, 289, -2, 0, 291, 2},
        {"walker left, entering the marker column", 2, 224, 2081, -2, 0, 2079, -2},
        {"walker left, deepest in the marker column", 2, 224, 2050, -2, 0, 2048, -2},
        {"walker left, leaving the marker column", 2, 224, 2049, -2, 0, 2051, 2},
        {"walker right, marker not yet ahead", 2, 224, 2205, 2, 0, 2207, 2},
        {"walker right, marker ahead", 2, 224, 2206, 2, 0, 2204, -2},
        {"walker right, already on the marker", 2, 224, 2238, 2, 0, 2240, 2},
        {"hopper left through the marker", 2, 224, 2049, -2, 1, 2047, -2},
        {"hopper right through the marker", 2, 224, 2206, 2, 1, 2208, 2},
    };
    for (const auto& c : cases) {
        Enemy e = c.hops ? hopper(c.x, c.y, c.vx) : walker(c.x, c.y, c.vx);
        Enemy& moved = only(c.stage, e);
        updateEnemies(world);
        EXPECT_EQ(moved.x, c.endX) << c.what;
        EXPECT_EQ(moved.vx, c.endVX) << c.what;
    }
}

TEST_F(Enemies, WalkerOnAMarkerLedgePacesBetweenTheMarkers) {
    // The ledge under row 7 spans columns 65..69 (x 2080..2239), between the two markers;
    // a walker on it turns before it can step off either end.
    Enemy& e = only(2, walker(2151, 224, -2));
    int lowest = e.x, highest = e.x;
    for (int frame = 0; frame < 400; ++frame) {
        updateEnemies(world);
        lowest = std::min(lowest, e.x);
        highest = std::max(highest, e.x);
        ASSERT_EQ(e.y, 224) << "frame " << frame;
    }
    EXPECT_EQ(lowest, 2049);
    EXPECT_EQ(highest, 2207);
}

TEST_F(Enemies, HopperOnFlatGroundLandsEvery31Frames) {
    Enemy& e = only(0, hopper(1600, 416, 0));
    std::vector<int> landings;
    int highest = e.y;
    for (int frame = 1; frame <= 100; ++frame) {
        updateEnemies(world);
        if (e.vy == -15) landings.push_back(frame);
        highest = std::min(highest, e.y);
    }
    EXPECT_EQ(landings, (std::vector<int>{1, 32, 63, 94}));
    EXPECT_EQ(highest, 416 - 120);
}

TEST_F(Enemies, EnemyInTheBottomRowFallsOutAndIsGone) {
    // Stage 1's floor lies under x 64; an enemy with its top in row 14 never tests it.
    Enemy& e = only(0, walker(64, 448, 0));
    std::vector<int> ys;
    for (int frame = 0; frame < 20 && e.alive; ++frame) {
        updateEnemies(world);
        ys.push_back(e.y);
    }
    EXPECT_EQ(ys, (std::vector<int>{449, 451, 454, 458, 463, 469, 476, 484}));
    EXPECT_EQ(e.alive, 0);
    EXPECT_EQ(e.awake, 0);
    // Drawn below the screen on the frame it falls out, never again after.
    EXPECT_EQ(countOf(fake::log(), "drawImage"), 8);
    EXPECT_EQ(fake::log().back(), "drawImage 64 484 zako1 1");
    fake::clearLog();
    updateEnemies(world);
    EXPECT_TRUE(fake::log().empty());
}

TEST_F(Enemies, OffGridStartLandsSnappedToTheRow) {
    // Stage 2's first hopper starts at y 300 rising; it comes down on the blocks of row 12
    // (y 384), so its top lands at 352 and it hops from there.
    ASSERT_EQ(tileAt(1, 12, 9), TileBlock);
    Enemy& e = world.game.enemies[kEnemySlotsPerStage];
    world.enemyCount[1] = 1;
    world.game.stageIndex = 1;
    world.game.playerY = -1000;
    int landingY = 0;
    for (int frame = 0; frame < 100 && landingY == 0; ++frame) {
        const int vyBefore = e.vy;
        updateEnemies(world);
        if (vyBefore >= 0 && e.vy == -15) landingY = e.y + 15;
    }
    EXPECT_EQ(landingY, 352);
}

TEST_F(Enemies, TouchStompsOrKills) {
    // A walker standing still on stage 1's floor at (1600, 416); the player at an offset.
    enum Outcome { None, Stomp, Death };
    const struct {
        int dx, dy;
        bool airborne;
        int vy;
        Outcome outcome;
    } cases[] = {
        {31, 0, false, 0, Death},   {32, 0, false, 0, None},    {-31, 0, false, 0, Death},
        {-32, 0, false, 0, None},   {0, 31, false, 0, Death},   {0, 32, false, 0, None},
        {0, -31, false, 0, Death},  {0, -32, false, 0, None},  // standing above it is no stomp
        {31, -31, true, 0, Stomp},  {32, -31, true, 0, None},   {0, 10, true, 10, Stomp},
        {0, 10, true, 9, Death},                                 // falling: up to vy below
        {0, -20, true, -20, Stomp}, {0, -19, true, -20, Death},  // rising: at least -vy above
    };
    for (const auto& c : cases) {
        resetGameState(world);
        Enemy& e = only(0, walker(1600, 416, 0));
        world.game.playerX = 1600 + c.dx;
        world.game.playerY = 416 + c.dy;
        world.game.airborne = c.airborne;
        world.game.playerVY = c.vy;
        fake::clearLog();
        updateEnemies(world);
        const auto sounds = fake::logOf({"playSound"});
        const std::string where = std::to_string(c.dx) + "," + std::to_string(c.dy);
        switch (c.outcome) {
            case None:
                EXPECT_TRUE(sounds.empty()) << where;
                EXPECT_EQ(e.alive, 1) << where;
                EXPECT_FALSE(world.game.playerDead) << where;
                break;
            case Stomp:
                EXPECT_EQ(sounds, std::vector<std::string>{"playSound 雑魚踏みつけ音 1 1"})
                    << where;
                EXPECT_EQ(e.alive, 0) << where;
                EXPECT_EQ(world.game.playerVY, -15) << where;
                EXPECT_TRUE(world.game.airborne) << where;
                EXPECT_FALSE(world.game.playerDead) << where;
                break;
            case Death:
                EXPECT_EQ(countOf(sounds, "playSound 自機やられ音"), 1) << where;
                EXPECT_TRUE(world.game.playerDead) << where;
                EXPECT_EQ(countOf(fake::log(), "drawText 200 200 GameOver"), 1) << where;
                EXPECT_EQ(e.alive, 1) << where;
                EXPECT_EQ(world.game.playerVY, c.vy) << where;
                break;
        }
    }
}

TEST_F(Enemies, StompedEnemyIsDrawnOnceMoreThenGone) {
    Enemy& e = only(0, walker(1600, 416, 0));
    world.game.playerY = 400;
    world.game.airborne = true;
    world.game.playerVY = 16;
    updateEnemies(world);
    EXPECT_EQ(e.alive, 0);
    EXPECT_EQ(fake::logOf({"drawImage"}), std::vector<std::string>{"drawImage 1600 416 zako1 1"});
    fake::clearLog();
    updateEnemies(world);
    EXPECT_TRUE(fake::log().empty());
}

TEST_F(Enemies, EveryTouchInAFrameRunsTheGameOverAndTheRestStillMove) {
    // Slots 0 and 1 stand on the player; slot 2 is further on and still walks and is drawn.
    world.enemyCount[0] = 3;
    world.game.stageIndex = 0;
    world.game.enemies[0] = walker(1600, 416, 0);
    world.game.enemies[1] = walker(1610, 416, 0);
    world.game.enemies[2] = walker(1700, 416, -2);
    world.game.playerX = 1605;
    world.game.playerY = 416;
    fake::scriptKeys({{KeyZ}, {}, {KeyC}});
    updateEnemies(world);
    EXPECT_EQ(countOf(fake::log(), "playSound 自機やられ音"), 2);
    EXPECT_EQ(countOf(fake::log(), "drawText 200 200 GameOver"), 2);
    EXPECT_EQ(countOf(fake::log(), "waitAnyKey"), 2);
    EXPECT_EQ(world.game.enemies[2].x, 1698);
    EXPECT_EQ(fake::log().back(), "drawImage 1698 416 zako1 1");
}

TEST_F(Enemies, OutsideTheFourStagesNothingHappens) {
    for (int map : {3, arenaMapOf(0), arenaMapOf(3)}) {
        world.game.stageIndex = map;
        world.game.playerX = 3000;
        updateEnemies(world);
    }
    EXPECT_TRUE(fake::log().empty());
}

}  // namespace
