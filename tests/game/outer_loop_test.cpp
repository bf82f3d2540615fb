// The outer and frame loops over the fake kit: start-up order, title music, held keys across
// screens, closing and failures.
#include <gtest/gtest.h>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "media/media.h"
#include "play/game_state.h"

namespace {

struct Loop : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
    }
};

TEST_F(Loop, StartUpLoadsTheAssetTableInOrder) {
    ASSERT_TRUE(startUp());
    const auto loads = fake::logOf({"loadImage", "loadSound"});
    ASSERT_EQ(loads.size(), 24u);
    EXPECT_EQ(loads.front(), "loadSound ./BGM/music00.mp3 3 -1");
    EXPECT_EQ(loads[1], "loadImage ./image/floor1.png 0");
    EXPECT_EQ(loads[14], "loadImage ./image/zako3.png 0");
    EXPECT_EQ(loads[15], "loadSound ./BGM/music06.mp3 3 -1");
    EXPECT_EQ(loads.back(), "loadSound ./SE/選択音.mp3 3 -1");
    EXPECT_EQ(enemyCount[2], 26);
    EXPECT_EQ(fireballPeriod[0], 70);
    EXPECT_EQ(fireballPeriod[1], 75);
}

TEST_F(Loop, ClosingTheWindowOnTheTitleShutsDownWithExitCodeZero) {
    fake::scriptKeys({{}, {}});
    EXPECT_EQ(runGame(), 0);
    const auto tail = fake::logOf({"playSound", "deleteSound", "shutdownMedia"});
    const std::vector<std::string> expected = {"playSound music00 3 1", "deleteSound music00 0", "shutdownMedia"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(fake::logOf({"presentFrame"}).size(), 3u);  // the outer loop's and two frames
}

TEST_F(Loop, AKitThatCannotStartEndsWithExitCodeOne) {
    fake::initResult = -1;
    EXPECT_EQ(runGame(), 1);
    EXPECT_TRUE(fake::logOf({"loadImage", "loadSound"}).empty());
}

TEST_F(Loop, PresentFailureEndsTheRun) {
    fake::closeWhenScriptEnds = false;
    fake::failPresentAt = 3;
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(fake::logOf({"presentFrame"}).size(), 3u);
}

TEST_F(Loop, EnterHeldIntoTheStageSelectDoesNotChooseAStage) {
    fake::scriptKeys({{KeyEnter}, {KeyEnter}, {KeyEnter}, {}, {KeyEnter}});
    runGame();
    // Title -> stage select on the first press; the held Enter acts no further until released.
    EXPECT_EQ(fake::logOf({"playSound"}).size(), 3u);  // title music, two confirms
    EXPECT_EQ(screenState, Play);
}

TEST_F(Loop, UnknownScreenShowsABlackFrame) {
    ASSERT_TRUE(startUp());
    screenState = 3;
    fake::scriptKeys({{}});
    fake::clearLog();
    runFrameLoop();
    const std::vector<std::string> expected = {"clearFrame", "presentFrame"};
    EXPECT_EQ(fake::log(), expected);
}

}  // namespace
