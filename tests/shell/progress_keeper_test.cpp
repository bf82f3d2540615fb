// The progress kept through play: clears of a stage one after another, faster, slower and in
// a replay, and what each leaves in the folder (the file and the best run's demo); a clear that
// cannot be saved, said and saved later; no folder at all.
#include "shell/progress_keeper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/scratch_folder.h"
#include "media/record/demo.h"

namespace fs = std::filesystem;

namespace {

class Keeper : public ScratchFolderTest {
  protected:
    Keeper() : ScratchFolderTest("hanemari_keeper_", false) {}
    // A stage played from the stage select for `steps` steps, the last clearing it (or dying),
    // then back to the title; the run's demo grows by one snapshot a step, marked by `keys`.
    TimerEvent play(ProgressKeeper& keeper, int stage, int32_t steps, uint8_t keys,
                    bool dies = false) {
        keepProgress(keeper, {}, &run);
        TimerEvent last = TimerEvent::None;
        for (int32_t i = 1; i <= steps; ++i) {
            appendSnapshot(run, keys);
            PlayView v{true, i == 1, stage, !dies && i == steps, dies && i == steps};
            last = keepProgress(keeper, v, &run);
        }
        keepProgress(keeper, {}, &run);
        return last;
    }
    Demo run;
};

TEST_F(Keeper, EachClearKeepsTheBestTimeAndTheRunThatSetIt) {
    ProgressKeeper keeper;
    startProgressKeeper(keeper, dir.string(), true);
    EXPECT_EQ(keeper.store.state, ProgressFileState::Missing);
    const fs::path demo = dir / "best" / "stage1.demo";

    EXPECT_EQ(play(keeper, 0, 30, 1, true), TimerEvent::None);  // a death keeps nothing
    EXPECT_FALSE(fs::exists(dir));

    EXPECT_EQ(play(keeper, 0, 600, 2), TimerEvent::Cleared);
    EXPECT_EQ(keeper.news.stage, 0);
    EXPECT_EQ(keeper.news.steps, 600);
    EXPECT_TRUE(keeper.news.outcome.firstClear && keeper.news.outcome.newBest);
    EXPECT_TRUE(keeper.news.savedBest && keeper.news.savedProgress);
    const std::string firstRun = formatDemo(run);
    EXPECT_EQ(slurp(demo), firstRun);

    play(keeper, 0, 500, 4);  // faster: a new best and its run
    EXPECT_TRUE(keeper.news.outcome.newBest);
    EXPECT_EQ(keeper.news.outcome.previousBest, 600);
    const std::string fasterRun = formatDemo(run);
    EXPECT_NE(fasterRun, firstRun);
    EXPECT_EQ(slurp(demo), fasterRun);

    play(keeper, 0, 550, 8);  // slower: nothing changes on disk
    EXPECT_FALSE(keeper.news.outcome.newBest);
    EXPECT_FALSE(keeper.news.savedBest || keeper.news.savedProgress);
    EXPECT_EQ(slurp(demo), fasterRun);

    play(keeper, 2, 900, 16);
    EXPECT_TRUE(fs::exists(dir / "best" / "stage3.demo"));

    // What the next start reads.
    ProgressKeeper next;
    startProgressKeeper(next, dir.string(), true);
    EXPECT_EQ(next.store.state, ProgressFileState::Read);
    EXPECT_EQ(next.store.progress.stages[0], (StageProgress{true, 500}));
    EXPECT_EQ(next.store.progress.stages[1], StageProgress{});
    EXPECT_EQ(next.store.progress.stages[2], (StageProgress{true, 900}));
}

TEST_F(Keeper, AReplayAnnouncesItsClearButWritesNothing) {
    ProgressKeeper keeper;
    startProgressKeeper(keeper, dir.string(), false);
    EXPECT_EQ(play(keeper, 1, 100, 1), TimerEvent::Cleared);
    EXPECT_TRUE(keeper.news.outcome.newBest);
    EXPECT_EQ(keeper.store.progress, Progress{});
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Keeper, WithoutARunKeptTheTimeIsSavedAlone) {
    ProgressKeeper keeper;
    startProgressKeeper(keeper, dir.string(), true);
    keepProgress(keeper, {true, true, 3, false, false}, nullptr);
    EXPECT_EQ(keepProgress(keeper, {true, false, 3, true, false}, nullptr), TimerEvent::Cleared);
    EXPECT_FALSE(fs::exists(dir / "best"));
    EXPECT_TRUE(!keeper.news.savedBest && keeper.news.savedProgress);
    ProgressKeeper next;
    startProgressKeeper(next, dir.string(), true);
    EXPECT_EQ(next.store.progress.stages[3], (StageProgress{true, 2}));
}

// A clear that cannot be saved is said once (and shown: the news is not kept), and saved again
// while the game runs, with the run that set the time, once there is room.
TEST_F(Keeper, WhatCannotBeSavedIsSaidAndTriedAgain) {
    ProgressKeeper keeper;
    startProgressKeeper(keeper, dir.string(), true);
    // A folder where the best run goes: nothing can be written until it is gone.
    fs::create_directories(dir / "best" / "stage1.demo");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(play(keeper, 0, 600, 2), TimerEvent::Cleared);
    EXPECT_TRUE(keeper.news.notKept);
    EXPECT_FALSE(keeper.news.savedProgress || keeper.news.savedBest);
    for (int i = 0; i < 2 * kProgressRetrySteps; ++i) keepProgress(keeper, {}, &run);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(dir / "progress.ini"));
    fs::remove(dir / "best" / "stage1.demo");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("the progress is not kept: cannot write"), std::string::npos) << said;
    EXPECT_TRUE(keeper.news.notKept);
    const std::string clearRun = formatDemo(run);
    for (int i = 0; i < 50; ++i) appendSnapshot(run, 32);  // the run goes on after the clear

    ::testing::internal::CaptureStderr();
    bool wrote = false;
    for (int i = 0; i < kProgressRetrySteps && !wrote; ++i) {
        keepProgress(keeper, {}, &run);
        wrote = keeper.wroteProgress;
    }
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(keeper.wroteBest[0]);
    EXPECT_NE(said.find("the progress is kept now"), std::string::npos) << said;
    EXPECT_FALSE(keeper.news.notKept);
    EXPECT_EQ(slurp(dir / "best" / "stage1.demo"), clearRun);
    ProgressKeeper next;
    startProgressKeeper(next, dir.string(), true);
    EXPECT_EQ(next.store.progress.stages[0], (StageProgress{true, 600}));
}

TEST_F(Keeper, WithNoFolderThatNothingIsKeptIsSaidOnce) {
    ProgressKeeper keeper;
    startProgressKeeper(keeper, "", true);
    ::testing::internal::CaptureStderr();
    play(keeper, 0, 600, 2);
    EXPECT_TRUE(keeper.news.outcome.newBest && keeper.news.notKept);
    play(keeper, 0, 500, 2);
    EXPECT_TRUE(keeper.news.outcome.newBest && keeper.news.notKept);
    play(keeper, 0, 700, 2);  // nothing earned: nothing to say
    EXPECT_FALSE(keeper.news.notKept);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "hanemari: warning: clears are not kept: no folder for them (neither XDG_DATA_HOME "
              "nor HOME is set)\n");
}

}  // namespace
