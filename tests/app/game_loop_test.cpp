// The outer and frame loops over the fake kit: start-up order, title music, held keys across
// screens, closing and failures.
#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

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
    EXPECT_EQ(enemyCount[2], 26);
    EXPECT_EQ(fireballPeriod[0], 70);
    EXPECT_EQ(fireballPeriod[1], 75);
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
        EXPECT_EQ(stageNumber, 4);
        showResultScreen(ResultForm::GameOver);
        showResultScreen(ResultForm::GameClear);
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
