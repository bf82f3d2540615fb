// Trace lines from a small game-state fixture: the exact key order and value forms, which
// enemy block is listed, and the per-pass bookkeeping of endOfPass.
#include "app/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/game_loop.h"
#include "app/instrument.h"
#include "app/options.h"
#include "fake_kit.h"
#include "media/files/output_file.h"
#include "media/media.h"
#include "play/game_state.h"

namespace {

// Clears the fake kit and run state so each test starts fresh; the block counts 9, 5, 2 and 0 give
// block 3 no enemies, which covers the empty enemies list.
struct Trace : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
        world.enemyCount[0] = 9;
        world.enemyCount[1] = 5;
        world.enemyCount[2] = 2;
        world.enemyCount[3] = 0;
    }
};

TEST_F(Trace, LineHoldsEveryFieldInOrder) {
    world.screenState = Play;
    world.keyHeld[KeyEnter] = 1;
    world.keyHeld[KeyZ] = 2;
    world.keyHeld[KeyC] = 3;
    world.keyHeld[KeyUp] = 4;
    world.keyHeld[KeyLeft] = 5;
    world.keyHeld[KeyRight] = 6;
    world.keyHeld[KeyDown] = 7;
    world.modeCursor = 1;
    world.stageCursor = 2;
    world.stageNumber = 3;
    world.trackCursor = 4;
    world.game.stageIndex = 6;  // the arena after stage 2: enemies of block 2
    world.game.stageFrames = 11;
    world.game.playerX = -12;
    world.game.playerVX = -3;
    world.game.facingLeft = 1;
    world.game.airborne = true;
    world.game.bossMode = true;
    world.game.fadeLevel = 255;
    world.game.fireballs[1] = {40, -8, false};
    // Of the eight fields, the line prints the 1st, 2nd, 3rd, 5th and 6th: {1,100,200,0,-2,5,0,0}
    // appears as [true,100,200,-2,5].
    world.game.enemies[2 * kEnemySlotsPerStage] = {1, 100, 200, 0, -2, 5, 0, 0};
    world.game.enemies[2 * kEnemySlotsPerStage + 1] = {0, 64, 32, 0, 1, 0, 0, 1};
    // enemyCount[2] is 2, so this third slot must not appear in the line.
    world.game.enemies[2 * kEnemySlotsPerStage + 2] = {1, 7, 7, 0, 7, 7, 0, 0};  // past the count

    // The expected text fixes the key order; fields left unset show their GameState defaults
    // (playerY 288, worldWidth 3840, bossX 500), Play prints as screen 2, and the events argument
    // becomes the one element of the events array.
    EXPECT_EQ(traceLine(world, 42, "[\"random\",10,3]"),
              "{\"frame\":42,\"screen\":2,\"keyHeld\":[1,2,3,4,5,6,7],\"modeCursor\":1,"
              "\"stageCursor\":2,\"stageNumber\":3,\"trackCursor\":4,\"stageIndex\":6,"
              "\"stageFrames\":11,\"playerX\":-12,\"playerY\":288,\"playerVX\":-3,\"playerVY\":0,"
              "\"facingLeft\":1,\"airborne\":true,\"hitLock\":false,\"cameraX\":0,"
              "\"worldWidth\":3840,\"bossMode\":true,\"doorFade\":false,\"fadeLevel\":255,"
              "\"bossFrames\":0,\"bossX\":500,\"bossY\":300,\"bossVX\":0,\"bossVY\":-20,"
              "\"bossHP\":3,\"bossAlive\":true,\"playerDead\":false,\"gameCleared\":false,"
              "\"fireballs\":[[0,0,true],[40,-8,false],[0,0,true]],"
              "\"enemies\":[[true,100,200,-2,5],[false,64,32,1,0]],"
              "\"events\":[[\"random\",10,3]]}\n");
}

// The cases follow the stage index modulo 4: 4 and 5 reuse blocks 0 and 1, 7 gives block 3, and -1
// wraps to block 3.
TEST_F(Trace, EnemyBlockFollowsTheStageIndex) {
    const struct {
        int stageIndex;
        int block;
    } cases[] = {{-1, 3}, {0, 0}, {1, 1}, {4, 0}, {5, 1}, {7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stageIndex);
        world.game = GameState{};
        // Each slot's x is 1000 times its block plus its slot, so a printed x names its source:
        // block 1, slot 4 prints 1004.
        for (int b = 0; b < kStageCount; ++b)
            for (int i = 0; i < kEnemySlotsPerStage; ++i)
                world.game.enemies[b * kEnemySlotsPerStage + i].x = 1000 * b + i;
        world.game.stageIndex = c.stageIndex;
        const std::string line = traceLine(world, 0, "");
        const size_t at = line.find("\"enemies\":[");
        ASSERT_NE(at, std::string::npos);
        // Block 3 has a count of 0, so stage indexes -1 and 7 expect an empty list.
        if (world.enemyCount[c.block] == 0) {
            EXPECT_NE(line.find("\"enemies\":[],"), std::string::npos);
        } else {
            const std::string first = "[false," + std::to_string(1000 * c.block) + ",";
            // The last listed enemy is slot count-1 of the block: block 0 with count 9 ends in
            // [false,8,0,0,0]].
            const std::string last =
                "[false," + std::to_string(1000 * c.block + world.enemyCount[c.block] - 1) +
                ",0,0,0]],";
            // Offset 11 is the length of "enemies":[ with its quotes, so the comparison starts at
            // the first entry.
            EXPECT_EQ(line.compare(at + 11, first.size(), first), 0) << line;
            EXPECT_NE(line.find(last, at), std::string::npos) << line;
        }
        EXPECT_TRUE(line.ends_with("\"events\":[]}\n"));
    }
}

TEST_F(Trace, EndOfPassNumbersLinesTakesScreenshotsAndStops) {
    const std::string path = "/tmp/hanemari-trace-test-" + std::to_string(getpid()) + ".jsonl";
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path, out, why)) << why;
    RunInstruments run;
    run.trace = &out;
    run.maxFrames = 3;
    run.screenshots = {{1, "/nonexistent/a.png"}, {9, "/tmp/never.png"}};
    setInstruments(run);
    // Keeps the kit open when its script runs out, so only the --frames limit can close the game
    // here.
    fake::closeWhenScriptEnds = false;
    for (int i = 0; i < 3; ++i) {
        // pumpMessages returns 0 while the game is still meant to run.
        EXPECT_EQ(pumpMessages(), 0) << "closed before pass " << i;
        endOfPass();
    }
    EXPECT_NE(pumpMessages(), 0) << "--frames 3 closes after the third pass";
    EXPECT_EQ(passesEnded(), 3);

    ASSERT_TRUE(commitOutput(out, why)) << why;
    std::ifstream in(path);
    std::vector<std::string> frames;
    // The first 11 characters hold {"frame":N, for a one-digit N, enough to check the numbering 0,
    // 1, 2.
    for (std::string line; std::getline(in, line);) frames.push_back(line.substr(0, 11));
    unlink(path.c_str());
    EXPECT_EQ(frames,
              (std::vector<std::string>{"{\"frame\":0,", "{\"frame\":1,", "{\"frame\":2,"}));

    // The fake kit writes no screenshot, so frame 1's fails; frame 9 never came.
    const std::vector<std::string> failures = screenshotFailures();
    // Frame 1's screenshot fails because the fake kit writes no file, and frame 9's fails because
    // the run stopped after frame 2.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("/nonexistent/a.png"), std::string::npos);
    EXPECT_NE(failures[1].find("before frame 9"), std::string::npos);
    // Clears the instruments, whose trace pointer refers to this test's local OutputFile.
    setInstruments({});
}

}  // namespace
