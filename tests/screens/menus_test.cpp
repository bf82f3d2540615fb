// The key counters, the title menu and the stage select over the fake kit.
#include <gtest/gtest.h>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "media/media.h"
#include "play/game_state.h"
#include "screens/screens.h"

namespace {

// Resets the fake kit and the run state, then loads only the title image and the two menu sounds,
// so the log names them by their stems (title, 選択音, 決定音); the log is cleared last so each test
// sees only its own frames.
struct Menus : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
        world.assets.title = loadImage("./image/title.jpg", 0);
        world.assets.selectSound = loadSound("./SE/選択音.mp3", 3, -1);
        world.assets.confirmSound = loadSound("./SE/決定音.mp3", 3, -1);
        fake::clearLog();
    }
    // Runs one frame of `step` with `keys` pressed (counter 1) and returns its sounds.
    std::vector<std::string> frame(void (*step)(World&), std::set<int> keys) {
        uint8_t snapshot[256] = {};
        for (int k : keys) snapshot[k] = 1;
        // Every counter is zeroed before the snapshot is applied, so each key in `keys` reaches
        // counter 1 (just pressed) rather than carrying a held count over from the previous call.
        for (int k = 0; k < 256; ++k) world.keyHeld[k] = 0;
        updateKeyHeld(world, snapshot);
        // Cleared after the key update and before the step, so the returned sounds and the log
        // hold only what this one frame of `step` did.
        fake::clearLog();
        step(world);
        return fake::logOf({"playSound"});
    }
};

// Each update with the key down adds one to its counter, one update with it up puts it back to 0,
// and a key that is never down stays at 0 throughout.
TEST(KeyCounters, CountFramesHeldAndResetOnRelease) {
    resetRunState();
    uint8_t down[256] = {}, up[256] = {};
    down[KeyZ] = 1;
    for (int expected = 1; expected <= 5; ++expected) {
        updateKeyHeld(world, down);
        EXPECT_EQ(world.keyHeld[KeyZ], expected);
        EXPECT_EQ(world.keyHeld[KeyC], 0);
    }
    updateKeyHeld(world, up);
    EXPECT_EQ(world.keyHeld[KeyZ], 0);
}

// With no keys pressed the whole log is fixed and in order; the cursor mark comes last, at x 250
// beside the first entry's y 240 for cursor 0.
TEST_F(Menus, TitleScreenDrawsItsLayout) {
    frame(stepModeSelect, {});
    const std::vector<std::string> expected = {
        "drawImage 0 0 title 0",
        "setTextSize 64",
        "drawText 220 40 跳鞠譚 000000 0",
        "setTextSize 20",
        "drawText 200 150 上下キーでモードを選択し 000000 0",
        "drawText 200 170 Enterで決定してください 000000 0",
        "drawText 280 240 ゲーム 000000 0",
        "drawText 280 270 音楽室 000000 0",
        "drawText 250 240 ■ 000000 0",
    };
    EXPECT_EQ(fake::log(), expected);
}

// The game's name: set as text in Japanese; in English the lettering image, loaded the first
// time the title shows in English and never again, the name as text when it cannot be loaded.
TEST_F(Menus, TitleNameInEachLanguage) {
    struct Case {
        const char* what;
        std::vector<Language> frames;         // the language of each title frame in turn
        bool loads;                           // whether the lettering loads
        std::vector<std::string> titleCalls;  // loads and the name's draws, over all frames
    };
    // Calls that belong to the game's name: the lettering's load and draw, and any text drawn at
    // (220, 40).
    const std::string load = "loadImage ./image/logo_en.png 0";
    const std::string logo = "drawImage 162 34 logo_en 1";
    const std::string japanese = "drawText 220 40 跳鞠譚 000000 0";
    const std::string english = "drawText 220 40 Hanemari 000000 0";
    const Case cases[] = {
        {"Japanese", {Language::Japanese, Language::Japanese}, true, {japanese, japanese}},
        {"English", {Language::English, Language::English}, true, {load, logo, logo}},
        {"switched to English",
         {Language::Japanese, Language::English, Language::Japanese, Language::English},
         true,
         {japanese, load, logo, japanese, logo}},
        {"English, lettering missing",
         {Language::English, Language::English},
         false,
         {load, english, english}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run again for each case so the kit starts fresh, with the lettering not yet loaded and
        // no failed load left over from an earlier case.
        SetUp();
        if (!c.loads) fake::failLoad("./image/logo_en.png");
        std::vector<std::string> calls;
        for (Language language : c.frames) {
            fake::language = language;
            frame(stepModeSelect, {});
            // Keeps every call that names logo_en or is drawn at (220, 40), across all frames of
            // the case, in order.
            for (const std::string& call : fake::log())
                if (call.find("logo_en") != std::string::npos ||
                    call.find(" 220 40 ") != std::string::npos)
                    calls.push_back(call);
        }
        EXPECT_EQ(calls, c.titleCalls);
    }
}

TEST_F(Menus, TitleCursorKeys) {
    struct Case {
        int cursor;
        std::set<int> keys;
        int cursorAfter;
        int screenAfter;
        int sounds;
    };
    // The menu has two entries, so Up from 0 and Down from 0 both land on 1; with Up and Down
    // together the cursor moves twice and two select sounds play.
    const Case cases[] = {
        {0, {KeyUp}, 1, ModeSelect, 1},
        {1, {KeyDown}, 0, ModeSelect, 1},
        {0, {KeyDown}, 1, ModeSelect, 1},
        {0, {KeyUp, KeyDown}, 0, ModeSelect, 2},  // both: back where it was, two sounds
        {0, {KeyEnter}, 0, StageSelect, 1},
        {1, {KeyEnter}, 1, MusicRoom, 1},
        {0, {KeyDown, KeyEnter}, 1, MusicRoom, 2},  // Enter acts on the moved cursor
    };
    for (const Case& c : cases) {
        world.modeCursor = c.cursor;
        world.screenState = ModeSelect;
        // Set to a nonzero track so the check below shows that entering the music room puts the
        // track cursor back to 0.
        world.trackCursor = 5;
        auto sounds = frame(stepModeSelect, c.keys);
        EXPECT_EQ(world.modeCursor, c.cursorAfter) << c.cursor;
        EXPECT_EQ(world.screenState, c.screenAfter) << c.cursor;
        EXPECT_EQ(static_cast<int>(sounds.size()), c.sounds);
        if (c.screenAfter == MusicRoom) {
            EXPECT_EQ(world.trackCursor, 0);
        }
    }
}

TEST_F(Menus, TitleSoundsNameTheirEffects) {
    // Moving the cursor plays the select sound and Enter the confirm sound, each logged once with
    // the arguments 1 1.
    EXPECT_EQ(frame(stepModeSelect, {KeyDown}), std::vector<std::string>{"playSound 選択音 1 1"});
    EXPECT_EQ(frame(stepModeSelect, {KeyEnter}), std::vector<std::string>{"playSound 決定音 1 1"});
}

TEST_F(Menus, StageSelectDrawsItsLayoutWithTheCursor) {
    // Cursor 2 puts the mark at y 280, level with the third stage line: 240 + 20 * 2.
    world.stageCursor = 2;
    frame(stepStageSelect, {});
    const std::vector<std::string> expected = {
        "drawImage 0 0 title 0",
        "drawText 200 150 ステージ選択画面です 000000 0",
        "drawText 120 170 上下キーを押し、エンターを押して下さい 000000 0",
        "drawText 280 240 ステージ1 000000 0",
        "drawText 280 260 ステージ2 000000 0",
        "drawText 280 280 ステージ3 000000 0",
        "drawText 280 300 ステージ4 000000 0",
        "drawText 250 280 ■ 000000 0",
    };
    EXPECT_EQ(fake::log(), expected);
}

TEST_F(Menus, StageSelectKeys) {
    struct Case {
        int cursor;
        std::set<int> keys;
        int cursorAfter;
        int stageIndex;
        int screenAfter;
    };
    // One case a row, as in the table above (clang-format would pack two to a row).
    // clang-format off
    const Case cases[] = {
        {0, {KeyUp}, 3, -1, StageSelect},
        {3, {KeyDown}, 0, -1, StageSelect},
        {1, {KeyDown, KeyUp}, 1, -1, StageSelect},
        {2, {KeyEnter}, 2, 2, Play},
        {3, {KeyDown, KeyEnter}, 0, 0, Play},  // the stage below the drawn cursor, wrapped
    };
    // clang-format on
    for (const Case& c : cases) {
        world.stageCursor = c.cursor;
        // Zeroed so that, as the next test shows, a frame that does not enter Play leaves the
        // stage index at stageNumber - 1 = -1.
        world.stageNumber = 0;
        world.screenState = StageSelect;
        frame(stepStageSelect, c.keys);
        EXPECT_EQ(world.stageCursor, c.cursorAfter) << c.cursor;
        EXPECT_EQ(world.game.stageIndex, c.stageIndex) << c.cursor;
        EXPECT_EQ(world.screenState, c.screenAfter) << c.cursor;
    }
}

TEST_F(Menus, StageIndexFollowsTheLastChoiceEveryFrame) {
    // The stage select sets the stage index from stageNumber on every frame, even with no key: 3
    // gives index 2.
    world.stageNumber = 3;
    world.game.stageIndex = 0;
    frame(stepStageSelect, {});
    EXPECT_EQ(world.game.stageIndex, 2);
}

}  // namespace
