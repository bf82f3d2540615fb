// The boss fight over the fake kit: the fade-in behind the door, the boss's jumps on the real
// arena maps, its fireball launches and their flight, and the stomp/death rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "maps.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

int countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

struct Boss : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
        ASSERT_TRUE(startUp());  // asset handles and the launch periods 70 and 75
        resetGameState(world);
        fake::clearLog();
    }
    // The fight in the arena of stage `stage` (0..3), right after the fade, with the player
    // out of reach of the boss and the fireballs unless a case moves it.
    void enterArena(int stage) {
        world.game.bossMode = true;
        world.game.stageIndex = arenaMapOf(stage);
        world.game.worldWidth = 640;
        world.game.playerX = 96;
        world.game.playerY = -1000;
    }
    // The boss standing on the floor of stage 1's arena on a frame with no jump.
    void bossStanding() {
        enterArena(0);
        world.game.bossY = 384;
        world.game.bossVY = 0;
        world.game.bossFrames = 1;
    }
};

TEST_F(Boss, FadeRuns256FramesThenSwitchesToTheArena) {
    for (int stage = 0; stage < 4; ++stage) {
        resetGameState(world);
        world.game.stageIndex = stage;
        world.game.bossMode = world.game.doorFade = true;
        fake::clearLog();
        for (int frame = 1; frame <= 256; ++frame) {
            world.game.playerX = 500;  // wherever the last frame left it, the fade holds it
            world.game.playerY = 10;
            stepDoorFade(world);
            EXPECT_EQ(world.game.playerX, 96);
            EXPECT_EQ(world.game.playerY, 416);
            if (frame < 256) {
                ASSERT_TRUE(world.game.doorFade) << "frame " << frame;
                ASSERT_EQ(world.game.stageIndex, stage);
            }
        }
        EXPECT_FALSE(world.game.doorFade);
        EXPECT_EQ(world.game.stageIndex, arenaMapOf(stage));
        const auto levels = fake::logOf({"setBrightness"});
        ASSERT_EQ(levels.size(), 256u);
        EXPECT_EQ(levels.front(), "setBrightness 0 0 0");
        EXPECT_EQ(levels[1], "setBrightness 1 1 1");
        EXPECT_EQ(levels.back(), "setBrightness 255 255 255");
    }
}

TEST_F(Boss, FirstLandsOnFrame43AndFirstJumpsOnFrame50InEveryArena) {
    for (int stage = 0; stage < 4; ++stage) {
        resetGameState(world);
        enterArena(stage);
        int firstLanding = -1, firstJump = -1, highest = world.game.bossY;
        for (int f = 0; f <= 50; ++f) {
            fake::clearLog();
            updateBoss(world);
            highest = std::min(highest, world.game.bossY);
            if (firstLanding < 0 && world.game.bossVY == 0 && world.game.bossY == 384)
                firstLanding = f;
            if (firstJump < 0 && !fake::logOf({"randomUpTo"}).empty()) firstJump = f;
        }
        EXPECT_EQ(firstLanding, 43) << "arena " << arenaMapOf(stage);
        EXPECT_EQ(firstJump, 50) << "arena " << arenaMapOf(stage);
        EXPECT_EQ(highest, 110) << "arena " << arenaMapOf(stage);
        EXPECT_EQ(world.game.bossX, 500);
    }
}

TEST_F(Boss, OnlyFloorAndBlockTwoRowsBelowItsTopHoldItUp) {
    // Stage 3's arena floor, row 14: floor in columns 2..4, ice in 6..8, a gap at 9..10.
    ASSERT_EQ(tileAt(arenaMapOf(2), 14, 3), TileFloor);
    ASSERT_EQ(tileAt(arenaMapOf(2), 14, 7), TileIce);
    const struct {
        int x;
        bool held;
    } cases[] = {{64, true}, {192, false}, {288, false}};
    for (const auto& c : cases) {
        enterArena(2);
        world.game.bossX = c.x;
        world.game.bossY = 390;  // sunk 6 pixels into the row: a landing lifts it back to 384
        world.game.bossVY = 0;
        world.game.bossFrames = 1;
        updateBoss(world);
        EXPECT_EQ(world.game.bossY, c.held ? 384 : 391) << "x " << c.x;
        EXPECT_EQ(world.game.bossVY, c.held ? 0 : 1) << "x " << c.x;
    }
}

TEST_F(Boss, JumpSpeedIsMinus8Minus2R) {
    for (int r = 0; r <= 10; ++r) {
        bossStanding();
        world.game.bossFrames = 20;
        fake::scriptRandom({r});
        updateBoss(world);
        EXPECT_EQ(fake::logOf({"randomUpTo"}),
                  std::vector<std::string>{"randomUpTo 10 " + std::to_string(r)});
        EXPECT_EQ(world.game.bossVY, -8 - 2 * r) << "r " << r;
        EXPECT_EQ(world.game.bossY, 384 - 8 - 2 * r)
            << "r " << r;  // the first step is taken at once
        fake::clearLog();
    }
}

TEST_F(Boss, JumpsFromEitherEndOfTheRangeComeBackToTheFloor) {
    // -8 rises 36 pixels; -28 rises 406, above the screen's top edge, and still lands.
    const struct { int r, peak; } cases[] = {{0, 384 - 36}, {10, 384 - 406}};
    for (const auto& c : cases) {
        bossStanding();
        world.game.bossFrames = 20;
        fake::scriptRandom({c.r});
        int peak = world.game.bossY, lastVY = 0;
        for (int frame = 0; frame < 100 && !(lastVY > 0 && world.game.bossVY == 0); ++frame) {
            lastVY = world.game.bossVY;
            updateBoss(world);
            peak = std::min(peak, world.game.bossY);
        }
        EXPECT_EQ(peak, c.peak);
        EXPECT_EQ(world.game.bossY, 384);
        EXPECT_EQ(world.game.bossVY, 0);
    }
}

TEST_F(Boss, EachSlotRelaunchesAtTheFirstMultipleOfItsPeriodAfterItIsSpent) {
    enterArena(0);
    std::vector<int> launches[kFireballSlots];
    for (int f = 0; f < 900; ++f) {
        bool wasSpent[kFireballSlots];
        for (int k = 0; k < kFireballSlots; ++k) wasSpent[k] = world.game.fireballs[k].spent;
        const int bossY = world.game.bossY;
        updateBoss(world);
        for (int k = 0; k < kFireballSlots; ++k) {
            const Fireball& b = world.game.fireballs[k];
            if (wasSpent[k] && !b.spent) {
                launches[k].push_back(f);
                EXPECT_EQ(b.x, 468);
                EXPECT_EQ(b.y, bossY + 16) << "launched from where the boss stood";
            }
        }
        updateFireballs(world);
    }
    EXPECT_EQ(launches[0], (std::vector<int>{140, 420, 700}));
    EXPECT_EQ(launches[1], (std::vector<int>{150, 450, 750}));
    EXPECT_EQ(launches[2], (std::vector<int>{160, 400, 640, 880}));
}

TEST_F(Boss, NoLaunchOnFrame100) {
    // With a period of 50, frame 100 is a multiple but still too early; 150 launches.
    enterArena(0);
    world.game.bossFrames = 100;
    world.fireballPeriod[0] = 50;
    updateBoss(world);
    EXPECT_TRUE(world.game.fireballs[0].spent);
    world.game.bossFrames = 150;
    updateBoss(world);
    EXPECT_FALSE(world.game.fireballs[0].spent);
}

TEST_F(Boss, FireballIsDrawnFrom466To0AndSpentOnIts235thFrame) {
    world.game.fireballs[0] = Fireball{468, 400, false};
    std::vector<std::string> draws;
    int spentOn = 0;
    for (int frame = 1; frame <= 300 && spentOn == 0; ++frame) {
        fake::clearLog();
        updateFireballs(world);
        for (const auto& l : fake::logOf({"drawImage"})) draws.push_back(l);
        if (world.game.fireballs[0].spent) spentOn = frame;
    }
    EXPECT_EQ(spentOn, 235);
    ASSERT_EQ(draws.size(), 234u);
    EXPECT_EQ(draws.front(), "drawImage 466 400 fire 1");
    EXPECT_EQ(draws.back(), "drawImage 0 400 fire 1");
}

TEST_F(Boss, FireballKillsWithin32PixelsAndEveryHitRunsTheGameOver) {
    const struct {
        int dx, dy, deaths;
    } cases[] = {
        {31, 31, 1},
        {32, 0, 0},
        {0, -32, 0},
        {-31, -31, 1},
    };
    for (const auto& c : cases) {
        resetGameState(world);
        world.game.fireballs[0] = Fireball{302, 400, false};  // drawn at 300 this frame
        world.game.playerX = 300 + c.dx;
        world.game.playerY = 400 + c.dy;
        fake::clearLog();
        updateFireballs(world);
        EXPECT_EQ(countOf(fake::log(), "drawText 200 200 GameOver"), c.deaths)
            << c.dx << "," << c.dy;
        EXPECT_EQ(world.game.playerDead, c.deaths > 0);
    }
    // Two fireballs on the player: two game-over sequences, each waiting for its own key.
    resetGameState(world);
    world.game.fireballs[0] = Fireball{302, 400, false};
    world.game.fireballs[1] = Fireball{312, 410, false};
    world.game.fireballs[2] = Fireball{602, 100, false};
    world.game.playerX = 305;
    world.game.playerY = 405;
    fake::scriptKeys({{KeyZ}, {}, {KeyC}});
    fake::clearLog();
    updateFireballs(world);
    EXPECT_EQ(countOf(fake::log(), "playSound 自機やられ音"), 2);
    EXPECT_EQ(countOf(fake::log(), "waitAnyKey"), 2);
    EXPECT_EQ(fake::log().back(), "drawImage 600 100 fire 1");  // the third still flies
}

TEST_F(Boss, TouchStompsOrKills) {
    // The boss stands at (500, 384); the player at an offset with a speed.
    enum Outcome { None, Stomp, Death };
    const struct {
        const char* what;
        int dx, dy;
        bool airborne;
        int vy;
        bool locked;
        Outcome outcome;
    } cases[] = {
        {"walking into it on the ground", -40, 0, false, 0, false, Death},
        {"standing beside it, 47 away", -47, 0, false, 0, false, Death},
        {"standing beside it, 48 away", -48, 0, false, 0, false, None},
        {"above it, 48 up", 0, -48, true, 10, false, None},
        {"falling onto it", 10, -40, true, 10, false, Stomp},
        {"falling, top vy below its top", 0, 10, true, 10, false, Stomp},
        {"falling, one pixel deeper", 0, 10, true, 9, false, Death},
        {"jumping up into it", 0, 40, true, -10, false, Death},
        {"rising, vy above its top", 0, -10, true, -10, false, Stomp},
        {"within reach before landing again", 0, 0, false, 0, true, None},
    };
    for (const auto& c : cases) {
        resetGameState(world);
        bossStanding();
        world.game.playerX = 500 + c.dx;
        world.game.playerY = 384 + c.dy;
        world.game.airborne = c.airborne;
        world.game.playerVY = c.vy;
        world.game.hitLock = c.locked;
        fake::clearLog();
        const bool ended = updateBoss(world);
        switch (c.outcome) {
            case None:
                EXPECT_FALSE(ended) << c.what;
                EXPECT_EQ(world.game.bossHP, 3) << c.what;
                EXPECT_FALSE(world.game.playerDead) << c.what;
                EXPECT_EQ(world.game.playerVY, c.vy) << c.what;
                break;
            case Stomp:
                EXPECT_FALSE(ended) << c.what;
                EXPECT_EQ(world.game.bossHP, 2) << c.what;
                EXPECT_TRUE(world.game.hitLock) << c.what;
                EXPECT_EQ(world.game.playerVY, -15) << c.what;
                EXPECT_TRUE(fake::logOf({"playSound"}).empty()) << c.what;
                break;
            case Death:
                EXPECT_TRUE(ended) << c.what;
                EXPECT_TRUE(world.game.playerDead) << c.what;
                EXPECT_EQ(world.game.bossHP, 3) << c.what;
                EXPECT_EQ(countOf(fake::log(), "drawText 200 200 GameOver"), 1) << c.what;
                break;
        }
    }
}

TEST_F(Boss, ThirdStompClearsTheGameAndEndsTheFrame) {
    bossStanding();
    world.game.bossHP = 1;
    world.game.playerX = 500;
    world.game.playerY = 350;
    world.game.airborne = true;
    world.game.playerVY = 12;
    EXPECT_TRUE(updateBoss(world));
    EXPECT_EQ(world.game.bossHP, 0);
    EXPECT_FALSE(world.game.bossAlive);
    EXPECT_TRUE(world.game.gameCleared);
    EXPECT_FALSE(world.game.playerDead);
    EXPECT_EQ(world.game.playerVY, 12);  // no bounce
    const auto sounds = fake::logOf({"playSound"});
    EXPECT_EQ(sounds.front(), "playSound ボス撃破音 1 1");
    EXPECT_EQ(countOf(fake::log(), "drawText 200 200 GameClear"), 1);
}

// Whole fights through the real frame loop: the player stands at stage 4's door, presses Up,
// and the keys below play the fight; the result screen then takes a fresh key press.
struct BossFight : Boss {
    struct Hold {
        int frames;
        std::set<int> keys;
    };
    void playFromTheDoor(std::initializer_list<Hold> script) {
        world.screenState = Play;
        world.currentMusic = loadSound("./BGM/music04.mp3", 3, -1);
        world.game.stageIndex = 3;  // stage 4: no enemies on the way
        world.game.stageFrames = 1;
        world.game.playerX = 3712;
        world.game.playerY = 416;
        world.game.cameraX = 3200;
        for (const Hold& h : script)
            for (int i = 0; i < h.frames; ++i) fake::pushKeys(h.keys);
        fake::clearLog();
        runFrameLoop();
    }
    static int frameOf(const std::string& line) {
        const auto& log = fake::log();
        const auto at = std::find(log.begin(), log.end(), line);
        return static_cast<int>(std::count(log.begin(), at, std::string("clearFrame")));
    }
};

TEST_F(BossFight, ThreeStompsFromTheLedgeAboveTheBossWinIt) {
    // Stage 4's arena: from the left ledge onto the platform at columns 7..8, down to the one
    // at 9..10, up onto the ledge over the boss (columns 12..13, y 192); then three times: step off
    // onto the boss, and drift back onto the ledge during the bounce.
    const std::set<int> none, right{KeyRight}, left{KeyLeft};
    // clang-format off
    playFromTheDoor({
        // The door, then the 256 frames of the fade.
        {1, {KeyUp}}, {256, none},
        // A dash-jump onto columns 7..8, a walk off onto 9..10, a jump up onto 12..13.
        {3, right}, {1, {KeyRight, KeyZ, KeyC}}, {25, {KeyRight, KeyZ}},
        {61, right}, {1, {KeyRight, KeyC}}, {62, right},
        // Off the edge onto the boss, back onto the ledge during the bounce, to the edge.
        {11, none}, {4, right}, {16, left}, {12, right},
        {11, none}, {4, right}, {16, left}, {12, right},
        // The third stomp comes on the last of these frames.
        {11, none}, {5, right},
        // The result screen takes a fresh press; the next frame ends the game.
        {3, none}, {1, {KeyC}}, {1, none},
    });
    // clang-format on
    EXPECT_TRUE(world.game.gameCleared);
    EXPECT_FALSE(world.game.playerDead);
    EXPECT_EQ(world.game.bossHP, 0);
    EXPECT_EQ(world.screenState, ModeSelect);

    const auto& log = fake::log();
    EXPECT_EQ(countOf(log, "playSound 襖開閉音"), 1);
    EXPECT_EQ(countOf(log, "setBrightness"), 256);
    EXPECT_EQ(frameOf("setBrightness 255 255 255"), 257);
    // The boss music starts on the first arena frame, the one after the fade's last.
    EXPECT_EQ(frameOf("loadSound ./BGM/music05.mp3 3 -1"), 258);
    EXPECT_EQ(countOf(log, "drawText 200 200 GameClear"), 1);
    EXPECT_EQ(countOf(log, "drawText 200 200 GameOver"), 0);
    // The defeat ends its frame at once: the screen is shown, then the next frame ends the game.
    const auto clear = std::find(log.begin(), log.end(), "playSound ボス撃破音 1 1");
    ASSERT_NE(clear, log.end());
    const std::vector<std::string> after(clear, log.end());
    const std::vector<std::string> expected = {"playSound ボス撃破音 1 1",
                                               "stopSound music05",
                                               "setTextSize 64",
                                               "drawImage 0 0 title 0",
                                               "drawText 200 200 GameClear 00ff00 0",
                                               "presentFrame",
                                               "playSound music06 1 1",
                                               "waitAnyKey 4",
                                               "presentFrame",
                                               "clearFrame",
                                               "stopSound music05",
                                               "deleteSound music05 0"};
    EXPECT_EQ(after, expected);
}

TEST_F(BossFight, StandingStillAtTheStartTheFirstFireballHits) {
    // Launched from x 468 on fight frame 140, it reaches x 126, within 32 of the player at 96,
    // on its 171st frame: fight frame 310, 567 frames after the one in which Up was pressed.
    playFromTheDoor({{1, {KeyUp}}, {568, {}}, {1, {KeyC}}});
    EXPECT_TRUE(world.game.playerDead);
    EXPECT_EQ(world.game.bossHP, 3);
    EXPECT_EQ(world.game.bossFrames, 311);
    EXPECT_EQ(frameOf("playSound 自機やられ音 1 1"), 1 + 256 + 311);
    EXPECT_EQ(countOf(fake::log(), "drawText 200 200 GameOver"), 1);
}

}  // namespace
