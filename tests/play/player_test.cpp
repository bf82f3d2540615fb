// The player's movement on the real maps: falling and landing, jumping, head bumps, walls,
// ice, the door, the camera and the fall-out line. Positions are world pixels; a frame is one
// updatePlayer unless a case says otherwise.
#include "stage_fixture.h"

namespace {

using PlayerMove = StageFixture;

struct Pos {
    int x, y, vx, vy;
};

Pos now() {
    return {world.game.playerX, world.game.playerY, world.game.playerVX, world.game.playerVY};
}

// One frame with `down` the keys down this frame (hold counters stepped as the frame loop does).
void frame(const std::set<int>& down = {}) {
    StageFixture::stepKeys(down);
    updatePlayer(world);
}

TEST_F(PlayerMove, FallFromTheStartOfStage1LandsInTwoFrames) {
    place(0, 128, 288);
    world.game.hitLock = true;
    const int ys[16] = {289, 291, 294, 298, 303, 309, 316, 324,
                        333, 343, 354, 366, 379, 393, 408, 424};
    for (int f = 1; f <= 16; ++f) {
        frame();
        EXPECT_EQ(world.game.playerY, ys[f - 1]) << "frame " << f;
        EXPECT_EQ(world.game.playerVY, f) << "frame " << f;
        EXPECT_TRUE(world.game.airborne);
    }
    frame();  // support: the fall stops 8 pixels deep in the floor row
    EXPECT_EQ(world.game.playerY, 424);
    EXPECT_EQ(world.game.playerVY, 0);
    EXPECT_FALSE(world.game.airborne);
    EXPECT_TRUE(world.game.hitLock);
    frame();  // standing: snap to the row's top
    EXPECT_EQ(world.game.playerY, 416);
    EXPECT_FALSE(world.game.hitLock);
    EXPECT_EQ(world.game.playerX, 128);
}

TEST_F(PlayerMove, StagesTwoAndThreeStartStandingFourStartsFalling) {
    struct Case {
        int map, yAfterFirstFrame;
        bool airborne;
    };
    const Case cases[] = {{1, 288, false}, {2, 288, false}, {3, 289, true}};
    for (const Case& c : cases) {
        place(c.map, 128, 288);
        frame();
        EXPECT_EQ(world.game.playerY, c.yAfterFirstFrame) << c.map;
        EXPECT_EQ(world.game.airborne, c.airborne) << c.map;
    }
}

TEST_F(PlayerMove, JumpRisesTwoHundredTenPixelsAndLandsInTwoFrames) {
    place(0, 128, 416);
    const int rise[20] = {396, 377, 359, 342, 326, 311, 297, 284, 272, 261,
                          251, 242, 234, 227, 221, 216, 212, 209, 207, 206};
    // C is held from frame 0 to the end: one press, one jump.
    for (int f = 0; f < 20; ++f) {
        frame({KeyC});
        EXPECT_EQ(world.game.playerY, rise[f]) << "frame " << f;
        EXPECT_EQ(world.game.playerVY, f - 20) << "frame " << f;
        if (f == 0) world.game.hitLock = true;  // as a stomp in the air would leave it
    }
    frame({KeyC});  // frame 20: the peak
    EXPECT_EQ(world.game.playerY, 206);
    EXPECT_EQ(world.game.playerVY, 0);
    for (int f = 21; f <= 40; ++f) {
        frame({KeyC});
        EXPECT_EQ(world.game.playerY, f == 40 ? 416 : rise[40 - f - 1]) << "frame " << f;
    }
    EXPECT_EQ(world.game.playerVY, 20);
    frame({KeyC});  // 41: support, no snap
    EXPECT_EQ(now().y, 416);
    EXPECT_EQ(now().vy, 0);
    EXPECT_TRUE(world.game.hitLock);
    frame({KeyC});  // 42: snap; still no second jump with C held
    EXPECT_EQ(now().y, 416);
    EXPECT_FALSE(world.game.hitLock);
    EXPECT_FALSE(world.game.airborne);
    EXPECT_EQ(fake::logOf({"playSound"}), std::vector<std::string>{"playSound ジャンプ音 1 1"});
    frame();
    frame({KeyC});  // a fresh press jumps again
    EXPECT_EQ(now().y, 396);
}

TEST_F(PlayerMove, JumpPressRules) {
    struct Case {
        const char* what;
        Pos start;
        bool airborne;
        int counterC;
        int y, vy;
        bool sound;
    };
    const Case cases[] = {
        {"standing, pressed", {128, 416, 0, 0}, false, 1, 396, -20, true},
        {"standing, held", {128, 416, 0, 0}, false, 2, 416, 0, false},
        {"in the air, pressed", {128, 300, 0, 5}, true, 1, 306, 6, false},
        // First frame of a landing: the jump starts from the unsnapped position.
        {"landing frame, pressed", {128, 424, 0, 16}, true, 1, 404, -20, true},
    };
    for (const Case& c : cases) {
        place(0, c.start.x, c.start.y, c.start.vx, c.start.vy, c.airborne);
        setCounters({{KeyC, c.counterC}});
        fake::clearLog();
        updatePlayer(world);
        EXPECT_EQ(world.game.playerY, c.y) << c.what;
        EXPECT_EQ(world.game.playerVY, c.vy) << c.what;
        EXPECT_EQ(fake::logOf({"playSound"}).size(), c.sound ? 1u : 0u) << c.what;
    }
}

TEST_F(PlayerMove, StompBounceRisesHalfAsHighAsAJump) {
    // The enemy step sets -15 before the player's step; gravity applies before the move.
    place(0, 128, 300, 0, -15, true);
    int top = world.game.playerY;
    for (int f = 0; f < 30; ++f) {
        frame();
        top = std::min(top, world.game.playerY);
    }
    EXPECT_EQ(300 - top, 105);
}

TEST_F(PlayerMove, HorizontalKeys) {
    // Standing on stage 1's floor at x 128 unless the case starts in the air.
    struct Case {
        const char* what;
        std::map<int, int> counters;
        int vx0, y0, facing0;
        int vx, x, facing;
    };
    const Case cases[] = {
        {"Right, first frame: no move", {{KeyRight, 1}}, 0, 416, 1, 0, 128, 1},
        {"Right held", {{KeyRight, 2}}, 0, 416, 1, 2, 130, 0},
        {"Left held", {{KeyLeft, 5}}, 0, 416, 0, -2, 126, 1},
        {"both held: left wins", {{KeyRight, 3}, {KeyLeft, 3}}, 0, 416, 0, -2, 126, 1},
        {"both and Z: dash left", {{KeyRight, 3}, {KeyLeft, 3}, {KeyZ, 3}}, 0, 416, 0, -4, 124, 1},
        {"Right and Z: dash", {{KeyRight, 2}, {KeyZ, 2}}, 0, 416, 0, 4, 132, 0},
        {"Z in its first frame: no dash", {{KeyRight, 2}, {KeyZ, 1}}, 0, 416, 0, 2, 130, 0},
        {"Z alone", {{KeyZ, 9}}, 0, 416, 0, 0, 128, 0},
        {"moving, Left pressed: keeps going", {{KeyLeft, 1}}, 2, 416, 0, 2, 130, 0},
        {"moving, keys released: stops", {}, 2, 416, 0, 0, 128, 0},
        {"in the air, keys released: stops", {}, 4, 200, 0, 0, 128, 0},
    };
    for (const Case& c : cases) {
        place(0, 128, c.y0, c.vx0, 0, c.y0 != 416);
        world.game.facingLeft = c.facing0;
        setCounters(c.counters);
        updatePlayer(world);
        EXPECT_EQ(world.game.playerVX, c.vx) << c.what;
        EXPECT_EQ(world.game.playerX, c.x) << c.what;
        EXPECT_EQ(world.game.facingLeft, c.facing) << c.what;
    }
}

TEST_F(PlayerMove, WallsStopTheWalk) {
    // Stage 1, on the floor: walls of TileFloor in column 0 and column 8 (x 256..287).
    struct Case {
        std::set<int> keys;
        int x0, stopX;
    };
    const Case cases[] = {
        {{KeyRight}, 200, 222},  // the step to 224 would probe column 8
        {{KeyRight, KeyZ}, 200, 220},
        {{KeyLeft}, 100, 32},  // touching the wall
        {{KeyLeft, KeyZ}, 100, 32},
    };
    for (const Case& c : cases) {
        place(0, c.x0, 416);
        setCounters({});
        for (int f = 0; f < 60; ++f) frame(c.keys);
        EXPECT_EQ(world.game.playerX, c.stopX) << c.x0;
        EXPECT_EQ(world.game.playerY, 416) << c.x0;
        EXPECT_NE(world.game.playerVX, 0) << "a blocked move keeps its speed";
    }
}

TEST_F(PlayerMove, SidewaysProbeReadsOnlyTheTopRowAtTheNewPosition) {
    // Stage 1's staircase: row 13 is solid from column 36, row 12 from column 37. A player
    // whose top edge is in row 12 walks into column 36 with its lower half, then the landing
    // lifts it onto the step.
    place(0, 1120, 390, 0, 0, true);
    setCounters({{KeyRight, 5}});
    frame({KeyRight});
    frame({KeyRight});
    EXPECT_EQ(now().x, 1124);  // right edge at 1155, inside the floor cell at x 1152
    EXPECT_TRUE(world.game.airborne);
    frame({KeyRight});  // support under column 36
    EXPECT_FALSE(world.game.airborne);
    frame({KeyRight});  // the snap lifts it onto the step
    EXPECT_EQ(now().y, 384);
    for (int f = 0; f < 20; ++f) frame({KeyRight});
    EXPECT_EQ(now().x, 1150);  // the next step, column 37, is in the top row
}

TEST_F(PlayerMove, DoorAndMarkerLetAMoveThrough) {
    struct Case {
        const char* what;
        int map, x0, y0, vx, x;
    };
    const Case cases[] = {
        // Stage 3, row 10: blocks in columns 83 and 84, a marker in column 85.
        {"block beside a marker", 2, 2720, 330, -2, 2718},
        {"two blocks", 2, 2688, 330, -2, 2688},
        // Stage 1, row 13: the door in column 117 with open space on both sides.
        {"the door", 0, 3710, 416, 2, 3712},
        // Stage 1's wall column 0 reaches only up to row 0: above the map nothing blocks.
        {"above the map", 0, 34, -10, -4, 30},  // probing would read row (-10 + 1) / 32 = 0
        {"top row 0", 0, 34, 10, -4, 34},
    };
    for (const Case& c : cases) {
        place(c.map, c.x0, c.y0, c.vx, 0, true);
        const int key = c.vx < 0 ? KeyLeft : KeyRight;
        setCounters({{key, 2}, {KeyZ, c.vx == 4 || c.vx == -4 ? 2 : 0}});
        updatePlayer(world);
        EXPECT_EQ(world.game.playerX, c.x) << c.what;
    }
}

TEST_F(PlayerMove, PlayerStaysInsideTheWorld) {
    struct Case {
        const char* what;
        int map, worldWidth, x0, y0, key;
        int x;
    };
    const Case cases[] = {
        // Right end of stage 1: the probe at column 120 reads open space.
        {"stage, right end", 0, 3840, 3806, 416, KeyRight, 3808},
        // Stage 2 starts over a pit: at x 2 the probe column is (2 - 4) / 32 = 0.
        {"stage, left end", 1, 3840, 2, 300, KeyLeft, 0},
        {"arena, right end", arenaMapOf(0), 640, 606, -40, KeyRight, 608},
    };
    for (const Case& c : cases) {
        place(c.map, c.x0, c.y0, 0, 0, true);
        world.game.worldWidth = c.worldWidth;
        setCounters({{c.key, 2}, {KeyZ, 2}});
        updatePlayer(world);
        EXPECT_EQ(world.game.playerX, c.x) << c.what;
    }
}

TEST_F(PlayerMove, HeadBumpsAndLandingRows) {
    struct Case {
        const char* what;
        int map;
        Pos start;
        int y, vy;
    };
    const Case cases[] = {
        // Stage 3, near the door: TileFloor in row 11, column 114.
        {"floor, rising: down to the next row", 2, {3648, 377, 0, -19}, 386, 2},
        {"floor, falling: no bump", 2, {3648, 377, 0, 3}, 381, 4},
        // Stage 2: TileFloor in rows 0 and 1 of column 62.
        {"floor in row 0: no bump", 1, {1984, 20, 0, -5}, 16, -4},
        {"floor in row 1: bump", 1, {1984, 40, 0, -5}, 66, 2},
        {"floor in row 1 cannot be stood on", 1, {2000, 10, 0, 3}, 14, 4},
        // Stage 3: TileIce in row 8, column 67, and in row 4 from column 65.
        {"ice, rising", 2, {2144, 280, 0, -5}, 290, 2},
        {"ice, falling past the ledge's left end", 2, {2060, 131, 0, 11}, 162, 2},
        // Stage 3, blocks in row 10 at columns 2..4: passable from below.
        {"block, rising: passes", 2, {128, 330, 0, -5}, 326, -4},
        // Top row 14: no landing test, the player falls out.
        {"row 14 above the floor", 0, {128, 448, 0, 0}, 449, 1},
    };
    for (const Case& c : cases) {
        place(c.map, c.start.x, c.start.y, c.start.vx, c.start.vy, true);
        setCounters({});
        updatePlayer(world);
        EXPECT_EQ(world.game.playerY, c.y) << c.what;
        EXPECT_EQ(world.game.playerVY, c.vy) << c.what;
        EXPECT_TRUE(world.game.airborne) << c.what << ": a bump leaves airborne as it was";
    }
}

TEST_F(PlayerMove, JumpPassesThroughBlocksAndLandsOnThem) {
    // Stage 1, column 33: blocks in row 9 (y 288..319) above the floor.
    place(0, 1056, 416);
    setCounters({});
    frame({KeyC});
    for (int f = 1; f <= 32; ++f) frame();  // lands on frame 31, snaps on 32
    EXPECT_EQ(now().y, 256);
    EXPECT_FALSE(world.game.airborne);
}

TEST_F(PlayerMove, IceSlides) {
    // Stage 3's floor is ice from column 1 to 39; TileFloor at row 13, column 0 and ice at
    // row 13 from column 19 are the walls.
    struct Case {
        const char* what;
        int facing;
        std::set<int> keys;
        int frames, x, vx;
    };
    const Case cases[] = {
        {"no key, facing right", 0, {}, 10, 230, 3},
        {"no key, facing left", 1, {}, 10, 170, -3},
        {"Z and Right change nothing", 0, {KeyRight, KeyZ}, 11, 233, 3},
        {"Left turns the slide", 0, {KeyLeft}, 11, 173, -3},  // +3 on the press, then -3
        {"until the ice wall", 0, {}, 200, 575, 3},
        {"until the floor wall", 1, {}, 200, 32, -3},
    };
    for (const Case& c : cases) {
        place(2, 200, 416);
        world.game.facingLeft = c.facing;
        setCounters({});
        // The first frame only presses the keys (counter 1); the slide runs all the same.
        for (int f = 0; f < c.frames; ++f) frame(c.keys);
        EXPECT_EQ(world.game.playerX, c.x) << c.what;
        EXPECT_EQ(world.game.playerVX, c.vx) << c.what;
    }
}

TEST_F(PlayerMove, LandingOnIceKeepsTheAirSpeedForOneFrame) {
    place(2, 200, 420, 0, 5, true);  // top row 13, falling onto the ice of row 14
    setCounters({{KeyRight, 2}, {KeyZ, 2}});
    updatePlayer(world);
    EXPECT_EQ(now().x, 204);  // landing frame: dash speed, no snap
    setCounters({{KeyRight, 3}, {KeyZ, 3}});
    updatePlayer(world);
    EXPECT_EQ(now().x, 207);  // standing: the slide overrides the dash
    EXPECT_EQ(now().y, 416);
}

TEST_F(PlayerMove, DoorOpensOnAFreshUpPressInFrontOfIt) {
    // Stage 1's door: row 13, column 117. Standing at y 416, speed 0.
    struct Case {
        int x, up;
        bool opens;
    };
    const Case cases[] = {
        {3711, 1, false}, {3712, 1, true},  {3744, 1, true}, {3775, 1, true},
        {3776, 1, false}, {3744, 2, false},  // Up held while walking onto the door
        {3744, 0, false},
    };
    for (const Case& c : cases) {
        place(0, c.x, 416);
        world.game.bossMode = world.game.doorFade = false;
        setCounters({{KeyUp, c.up}});
        fake::clearLog();
        checkDoor(world);
        EXPECT_EQ(world.game.bossMode, c.opens) << c.x << " " << c.up;
        EXPECT_EQ(world.game.doorFade, c.opens) << c.x << " " << c.up;
        EXPECT_EQ(fake::logOf({"playSound"}),
                  c.opens ? std::vector<std::string>{"playSound 襖開閉音 1 1"}
                          : std::vector<std::string>{});
    }
    // The probe looks one step ahead: at 3708 walking right at 4 it already finds the door.
    place(0, 3708, 416, 4, 0);
    setCounters({{KeyUp, 1}});
    checkDoor(world);
    EXPECT_TRUE(world.game.bossMode);
}

TEST_F(PlayerMove, EveryStagesDoorOpens) {
    // Standing in front of the door (the row above the door's floor) with Up pressed.
    struct Case {
        int map, x, y;
    };
    const Case cases[] = {{0, 3744, 416}, {1, 3744, 320}, {2, 3712, 416}, {3, 3712, 416}};
    for (const Case& c : cases) {
        place(c.map, c.x, c.y);
        world.game.bossMode = false;
        setCounters({{KeyUp, 1}});
        checkDoor(world);
        EXPECT_TRUE(world.game.bossMode) << c.map;
    }
}

TEST_F(PlayerMove, CameraKeepsThePlayerAtTheCentreWithinTheWorld) {
    struct Case {
        int worldWidth, x, cameraX;
    };
    const Case cases[] = {
        {3840, 100, 0},    {3840, 319, 0},     {3840, 320, 0},     {3840, 321, 1},
        {3840, 1000, 680}, {3840, 3520, 3200}, {3840, 3700, 3200}, {640, 608, 0},
    };
    for (const Case& c : cases) {
        world.game.worldWidth = c.worldWidth;
        world.game.playerX = c.x;
        updateCamera(world);
        EXPECT_EQ(world.game.cameraX, c.cameraX) << c.x;
    }
}

TEST_F(PlayerMove, DrawnWithTheCameraAndFacingImage) {
    struct Case {
        int x, cameraX, facing;
        std::string line;
    };
    const Case cases[] = {
        {1002, 680, 0, "drawImage 322 416 charactor 1"},
        {998, 680, 1, "drawImage 318 416 charactor2 1"},
    };
    for (const Case& c : cases) {
        place(0, c.x, 416);
        world.game.cameraX = c.cameraX;
        world.game.facingLeft = c.facing;
        fake::clearLog();
        drawPlayer(world);
        EXPECT_EQ(fake::log(), std::vector<std::string>{c.line});
    }
}

TEST_F(PlayerMove, FallOutLineIsBelow480) {
    place(0, 128, 480);
    checkFall(world);
    EXPECT_FALSE(world.game.playerDead);
    EXPECT_TRUE(fake::log().empty());
    place(0, 128, 481);
    checkFall(world);
    EXPECT_TRUE(world.game.playerDead);
    EXPECT_EQ(fake::logOf({"playSound"}).front(), "playSound 自機やられ音 1 1");
}

}  // namespace
