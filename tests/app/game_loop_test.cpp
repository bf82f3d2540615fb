// The outer and frame loops over the fake kit: start-up order, title music, held keys across
// screens, closing and failures, and the game actions (retry, back to the title).
#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "app/trace.h"
#include "fake_kit.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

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
    // The title music and the two jingles follow the music volume, every other sound the
    // effects volume.
    const std::vector<std::string> music = {"./BGM/music00.mp3", "./BGM/music06.mp3",
                                            "./BGM/music07.mp3"};
    EXPECT_EQ(fake::musicLoads(), music);
    EXPECT_EQ(world.enemyCount[2], 26);
    EXPECT_EQ(world.fireballPeriod[0], 70);
    EXPECT_EQ(world.fireballPeriod[1], 75);
}

// "size|text|colour" of every prepareText(Later), and of every drawText at the text size then
// set; shownIn: each prepared line's one language ("ja", "en"), or "any".
struct TextLines {
    std::set<std::string> prepared, drawn;
    std::map<std::string, std::string> shownIn;
};
TextLines textLinesOf(const std::vector<std::string>& log) {
    TextLines lines;
    int size = 0;
    for (const std::string& line : log) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        auto middle = [&](size_t from, size_t tail) {  // texts may hold spaces ("Music Room")
            std::string text;
            for (size_t i = from; i + tail < words.size(); ++i)
                text += (i > from ? " " : "") + words[i];
            return text;
        };
        if (words[0] == "setTextSize") size = std::stoi(words[1]);
        if (words[0] == "prepareText" || words[0] == "prepareTextLater") {
            const std::string key = words[2] + "|" + middle(3, 1) + "|" + words.back();
            lines.prepared.insert(key);
            lines.shownIn[key] = words[1];
        }
        if (words[0] == "drawText")
            lines.drawn.insert(std::to_string(size) + "|" + middle(3, 2) + "|" +
                               words[words.size() - 2]);
    }
    return lines;
}

TEST_F(Loop, EveryTextTheGameShowsInEitherLanguageIsPreparedAtStartUp) {
    // Title, the music room through all eight tracks, back, the stage select through all four
    // stages into stage 4; then both result screens. Once in each language.
    TextLines japanese, english;
    for (Language language : {Language::Japanese, Language::English}) {
        fake::reset();
        resetRunState();
        fake::language = language;
        fake::scriptKeys({{}, {KeyDown}, {}, {KeyEnter}, {}});
        for (int i = 0; i < 8; ++i) {
            fake::pushKeys({KeyDown});
            fake::pushKeys({});
        }
        const std::set<int> thenToStage4[] = {{KeyC},     {}, {KeyUp},   {}, {KeyEnter}, {},
                                              {KeyDown},  {}, {KeyDown}, {}, {KeyDown},  {},
                                              {KeyEnter}, {}};
        for (const std::set<int>& keys : thenToStage4) fake::pushKeys(keys);
        EXPECT_EQ(runGame(), 0);
        EXPECT_EQ(world.stageNumber, 4);
        showResultScreen(world, ResultForm::GameOver);
        showResultScreen(world, ResultForm::GameClear);
        (language == Language::English ? english : japanese) = textLinesOf(fake::log());
    }
    // Both start-ups prepare the same lines: both languages' texts.
    EXPECT_EQ(japanese.prepared, english.prepared);
    std::set<std::string> drawn = japanese.drawn;
    drawn.insert(english.drawn.begin(), english.drawn.end());
    // The two tours show every text there is, so nothing is prepared in vain either.
    for (const std::string& line : drawn) EXPECT_TRUE(japanese.prepared.count(line)) << line;
    for (const std::string& line : japanese.prepared) EXPECT_TRUE(drawn.count(line)) << line;
    EXPECT_GT(japanese.drawn.size(), 60u);
    EXPECT_GT(english.drawn.size(), 60u);
    // The English tour shares with the Japanese one only the cursor, the music room's heading
    // and the result lines, which are English in both.
    std::set<std::string> shared;
    for (const std::string& line : english.drawn)
        if (japanese.drawn.count(line)) shared.insert(line.substr(line.find('|') + 1));
    const std::set<std::string> expected = {"■|000000", "Music Room|000000", "GameOver|ff0000",
                                            "GameClear|00ff00"};
    EXPECT_EQ(shared, expected);
    // Each line is marked with the one language that shows it (the browser fetches the other
    // language's lines behind the title), and only the shared ones with none.
    for (const auto& [tour, mark] :
         {std::pair{&japanese.drawn, "ja"}, std::pair{&english.drawn, "en"}})
        for (const std::string& line : *tour) {
            const std::string shownIn = japanese.shownIn[line];
            const std::string text = line.substr(line.find('|') + 1);
            EXPECT_EQ(shownIn, shared.count(text) ? "any" : mark) << line;
        }
}

TEST_F(Loop, ClosingTheWindowOnTheTitleShutsDownWithExitCodeZero) {
    fake::scriptKeys({{}, {}});
    EXPECT_EQ(runGame(), 0);
    const auto tail = fake::logOf({"playSound", "deleteSound", "shutdownMedia"});
    const std::vector<std::string> expected = {"playSound music00 3 1", "deleteSound music00 0",
                                               "shutdownMedia"};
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
    EXPECT_EQ(world.screenState, Play);
}

TEST_F(Loop, UnknownScreenShowsABlackFrame) {
    ASSERT_TRUE(startUp());
    world.screenState = 3;
    fake::scriptKeys({{}});
    fake::clearLog();
    runFrameLoop();
    const std::vector<std::string> expected = {"clearFrame", "presentFrame"};
    EXPECT_EQ(fake::log(), expected);
}

// ---- Game actions ------------------------------------------------------------------------

using Keys = std::set<int>;
struct Hold {
    int frames;
    Keys keys;
};
// Snapshots in a script of holds.
uint64_t readsIn(std::initializer_list<Hold> holds) {
    uint64_t n = 0;
    for (const Hold& h : holds) n += static_cast<uint64_t>(h.frames);
    return n;
}
void push(std::initializer_list<Hold> holds) {
    for (const Hold& h : holds)
        for (int i = 0; i < h.frames; ++i) fake::pushKeys(h.keys);
}

// Title, stage select, stage 1.
const std::initializer_list<Hold> kToStage1 = {{1, {KeyEnter}}, {1, {}}, {1, {KeyEnter}}};
// Over stage 1's first wall into an enemy (the game-over screen then waits).
const std::initializer_list<Hold> kIntoAnEnemy = {
    {60, {KeyRight}}, {1, {KeyRight, KeyC}}, {150, {KeyRight}}, {3, {}}};
// What is played from the stage's first frame on, in each run compared; that frame has no key
// down, so the key counters agree whatever was held before.
const std::initializer_list<Hold> kAfterTheStart = {
    {1, {}}, {20, {KeyRight}}, {1, {KeyRight, KeyC}}, {20, {KeyRight}}, {5, {}}};

// What a run left: its kit calls from the last line equal to `from` on, the game's whole state
// (as a trace line shows it) and the sounds still loaded.
struct RunEnd {
    std::vector<std::string> tail;
    std::string state;
    int liveSounds;
};
RunEnd runToEnd(const std::string& from) {
    EXPECT_EQ(runGame(), 0);
    const auto& log = fake::log();
    const auto at = std::find(log.rbegin(), log.rend(), from);
    EXPECT_NE(at, log.rend()) << from;
    return {std::vector<std::string>(at.base() - 1, log.end()), traceLine(world, 0, ""),
            fake::liveSounds()};
}

// A retry starts the stage as choosing it on the stage select does, wherever it comes from:
// every call of the frames after it, the whole state and the sounds loaded are those of a run
// that chose the stage and played the same keys.
TEST_F(Loop, ARetryStartsTheStageAsTheStageSelectDoes) {
    push(kToStage1);
    push(kAfterTheStart);
    const RunEnd chosen = runToEnd("stopSound music00");
    ASSERT_GT(chosen.tail.size(), 100u);

    const struct {
        const char* name;
        std::initializer_list<Hold> before;  // played in the stage before the retry
        bool waits;                          // the retry ends a result screen's wait
    } cases[] = {
        {"from the pause menu while walking",
         {{40, {KeyRight}}, {1, {KeyRight, KeyC}}, {1, {}}},
         false},
        {"from the game-over screen", kIntoAnEnemy, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        resetRunState();
        push(kToStage1);
        push(c.before);
        // From the pause menu the retry is taken in the frame that reads the next snapshot and
        // is the stage's first; on the game-over screen after the last snapshot the wait read,
        // and the next frame is the stage's first.
        const uint64_t at = readsIn(kToStage1) + readsIn(c.before) + (c.waits ? 0 : 1);
        fake::scriptAction(at, RetryStage);
        push(kAfterTheStart);
        const RunEnd retried = runToEnd("stopSound music00");
        EXPECT_EQ(retried.tail, chosen.tail);
        EXPECT_EQ(retried.state, chosen.state);
        EXPECT_EQ(retried.liveSounds, chosen.liveSounds) << "the first stage track is released";
        // What the attempt left sounding is stopped: its track, the death and the end tune.
        const auto& log = fake::log();
        const auto taken = std::find(log.begin(), log.end(), "takeGameAction 1");
        ASSERT_NE(taken, log.end());
        const auto restart = std::find(taken, log.end(), "stopSound music00");
        for (const char* stop : {"stopSound music01", "deleteSound music01 0",
                                 "stopSound 自機やられ音", "stopSound music07"})
            EXPECT_NE(std::find(taken, restart, stop), restart) << stop;
        EXPECT_EQ(fake::logOf({"waitAnyKey"}).size(), c.waits ? 1u : 0u);
    }
}

// Back to the title ends the game as a result screen's key does: the title that follows, the
// state and the sounds loaded are those after a game over.
TEST_F(Loop, BackToTheTitleEndsTheGameAsAResultScreenDoes) {
    // Enter ends the game-over screen's wait; the next frame ends the game; the title follows.
    push(kToStage1);
    push(kIntoAnEnemy);
    push({{1, {KeyEnter}}, {1, {}}, {9, {}}, {1, {KeyDown}}, {5, {}}});
    const RunEnd overByAKey = runToEnd("playSound music00 3 1");

    const struct {
        const char* name;
        std::initializer_list<Hold> before;
        std::initializer_list<Hold> after;  // from the snapshot after the action's
        bool waits;
    } cases[] = {
        // The frame that takes it ends the game, as the frame after a result screen does.
        {"from the pause menu while walking",
         {{40, {KeyRight}}},
         {{1, {}}, {9, {}}, {1, {KeyDown}}, {5, {}}},
         false},
        // It ends the wait and the game at once: the title comes a frame sooner.
        {"from the game-over screen", kIntoAnEnemy, {{9, {}}, {1, {KeyDown}}, {5, {}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        resetRunState();
        push(kToStage1);
        push(c.before);
        fake::scriptAction(readsIn(kToStage1) + readsIn(c.before) + (c.waits ? 0 : 1), BackToTitle);
        push(c.after);
        const RunEnd left = runToEnd("playSound music00 3 1");
        EXPECT_EQ(left.tail, overByAKey.tail);
        EXPECT_EQ(left.state, overByAKey.state);
        EXPECT_EQ(left.liveSounds, overByAKey.liveSounds);
        EXPECT_EQ(world.screenState, ModeSelect);
    }
}

// Outside a game in progress an action is taken (a replay gives it back at the same place) and
// changes nothing.
TEST_F(Loop, AnActionOutsideAStageChangesNothing) {
    const struct {
        const char* name;
        std::initializer_list<Hold> keys;
        int action;
    } cases[] = {
        {"retry on the title", {{3, {}}, {1, {KeyDown}}, {3, {}}}, RetryStage},
        {"back to the title on the title", {{3, {}}, {1, {KeyDown}}, {3, {}}}, BackToTitle},
        {"retry on the stage select",
         {{1, {KeyEnter}}, {3, {}}, {1, {KeyDown}}, {3, {}}},
         RetryStage},
        {"retry in the music room",
         {{1, {KeyDown}}, {1, {}}, {1, {KeyEnter}}, {4, {}}},
         RetryStage},
        {"back to the title in the music room",
         {{1, {KeyDown}}, {1, {}}, {1, {KeyEnter}}, {4, {}}},
         BackToTitle},
        {"an unknown code in a stage", {{1, {KeyEnter}}, {1, {}}, {1, {KeyEnter}}, {9, {}}}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        resetRunState();
        push(c.keys);
        runGame();
        const std::vector<std::string> plain = fake::log();
        const std::string plainState = traceLine(world, 0, "");

        fake::reset();
        resetRunState();
        push(c.keys);
        fake::scriptAction(readsIn(c.keys) - 2, c.action);
        runGame();
        std::vector<std::string> log = fake::log();
        const auto taken =
            std::find(log.begin(), log.end(), "takeGameAction " + std::to_string(c.action));
        ASSERT_NE(taken, log.end());
        log.erase(taken);
        EXPECT_EQ(log, plain);
        EXPECT_EQ(traceLine(world, 0, ""), plainState);
    }
}

// A retry while the door fades the arena in brings the brightness back with the stage.
TEST_F(Loop, ARetryDuringTheDoorFadeRestoresTheBrightness) {
    ASSERT_TRUE(startUp());
    world.screenState = Play;
    world.stageNumber = 4;
    world.currentMusic = loadSound("./BGM/music04.mp3", 3, -1);
    world.game.stageIndex = 3;  // at stage 4's door
    world.game.stageFrames = 1;
    world.game.playerX = 3712;
    world.game.playerY = 416;
    world.game.cameraX = 3200;
    push({{1, {KeyUp}}, {100, {}}, {3, {}}});
    fake::scriptAction(101, RetryStage);
    fake::clearLog();
    runFrameLoop();
    const auto& log = fake::log();
    const auto taken = std::find(log.begin(), log.end(), "takeGameAction 1");
    ASSERT_NE(taken, log.end());
    EXPECT_NE(std::find(taken, log.end(), "setBrightness 255 255 255"), log.end());
    EXPECT_FALSE(world.game.doorFade);
    EXPECT_FALSE(world.game.bossMode);
    EXPECT_EQ(world.game.stageIndex, 3);
    EXPECT_EQ(world.game.stageFrames, 4);  // the retry's frame and three more
    EXPECT_EQ(world.game.playerX, 128);
}

}  // namespace
