// Texts that name game keys, over the fake kit: as written while the default keys are bound,
// naming the bound key once the player binds another, in both languages.
#include "screens/key_words.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fake_kit.h"
#include "media/media.h"
#include "play/game_state.h"
#include "screens/screens.h"

namespace {

// USB usages (the settings file's key numbers).
constexpr int kSpace = 44, kX = 27, kW = 26, kS = 22, kZ = 29, kC = 6, kKeypadEnter = 88;

// The text the frame of `step` drew at (x, y); empty when none.
std::string textAt(void (*step)(World&), int x, int y) {
    resetRunState();
    fake::clearLog();
    step(world);
    const std::string prefix = "drawText " + std::to_string(x) + " " + std::to_string(y) + " ";
    for (const std::string& line : fake::log())
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size(), line.size() - prefix.size() - 9);
    return "";
}

TEST(KeyWords, LinesNameTheKeysBound) {
    struct Case {
        const char* what;
        std::map<int, int> bound;  // game key -> usage
        Language language;
        void (*step)(World&);
        int x, y;
        const char* text;
    };
    const Case cases[] = {
        // The defaults keep every text exactly as written.
        {"music room",
         {},
         Language::Japanese,
         stepMusicRoom,
         115,
         20,
         "エンターで再生します。Cを押すと戻ります。"},
        {"music room",
         {},
         Language::English,
         stepMusicRoom,
         115,
         20,
         "Enter plays the track. C takes you back."},
        {"title", {}, Language::Japanese, stepModeSelect, 200, 150, "上下キーでモードを選択し"},
        {"title", {}, Language::English, stepModeSelect, 200, 170, "and press Enter to begin."},
        {"stage select",
         {},
         Language::Japanese,
         stepStageSelect,
         120,
         170,
         "上下キーを押し、エンターを押して下さい"},
        {"stage select",
         {},
         Language::English,
         stepStageSelect,
         120,
         170,
         "Choose with Up/Down, then press Enter."},
        // A key bound to its own default again is no change.
        {"jump on C",
         {{KeyC, kC}},
         Language::Japanese,
         stepMusicRoom,
         115,
         20,
         "エンターで再生します。Cを押すと戻ります。"},
        // Rebound keys are named as the Controls page names them.
        {"jump on Space",
         {{KeyC, kSpace}},
         Language::Japanese,
         stepMusicRoom,
         115,
         20,
         "エンターで再生します。Spaceを押すと戻ります。"},
        {"jump on Space",
         {{KeyC, kSpace}},
         Language::English,
         stepMusicRoom,
         115,
         20,
         "Enter plays the track. Space takes you back."},
        {"jump on Z",
         {{KeyC, kZ}, {KeyZ, kC}},
         Language::English,
         stepMusicRoom,
         115,
         20,
         "Enter plays the track. Z takes you back."},
        {"confirm on X",
         {{KeyEnter, kX}},
         Language::Japanese,
         stepMusicRoom,
         115,
         20,
         "Xで再生します。Cを押すと戻ります。"},
        {"confirm on keypad Enter",
         {{KeyEnter, kKeypadEnter}},
         Language::English,
         stepMusicRoom,
         115,
         20,
         "Keypad Enter plays the track. C takes you back."},
        {"confirm on X",
         {{KeyEnter, kX}},
         Language::Japanese,
         stepModeSelect,
         200,
         170,
         "Xで決定してください"},
        {"confirm on X",
         {{KeyEnter, kX}},
         Language::English,
         stepStageSelect,
         120,
         170,
         "Choose with Up/Down, then press X."},
        // A word for two keys names both once either is rebound.
        {"up on W",
         {{KeyUp, kW}},
         Language::Japanese,
         stepModeSelect,
         200,
         150,
         "W/Downキーでモードを選択し"},
        {"up on W, down on S",
         {{KeyUp, kW}, {KeyDown, kS}},
         Language::English,
         stepModeSelect,
         200,
         150,
         "Choose a mode with W/S"},
        {"up on W, down on S",
         {{KeyUp, kW}, {KeyDown, kS}},
         Language::Japanese,
         stepStageSelect,
         120,
         170,
         "W/Sキーを押し、エンターを押して下さい"},
        // Keys the line does not name change nothing in it.
        {"dash on X",
         {{KeyZ, kX}},
         Language::English,
         stepMusicRoom,
         115,
         20,
         "Enter plays the track. C takes you back."},
    };
    for (const Case& c : cases) {
        fake::reset();
        fake::language = c.language;
        fake::boundKeys = c.bound;
        EXPECT_EQ(textAt(c.step, c.x, c.y), c.text)
            << c.what << (c.language == Language::English ? " in English" : " in Japanese");
    }
}

TEST(KeyWords, ALineTooLongIsCutAtAWholeCharacter) {
    fake::reset();
    // 53 three-byte characters are 159 bytes; the key's name then leaves no room for more.
    std::string kana;
    for (int i = 0; i < 53; ++i) kana += "あ";
    fake::boundKeys = {{KeyC, kSpace}};
    const KeyLine line = {{{"ab"}, {"C", {KeyC}}, {kana.c_str()}}};
    char out[kKeyLineSize];
    const std::string composed = composeKeyLine(line, out);
    // "ab" + "Space" is 7 bytes: 152 are left, room for 50 whole characters and no part of one.
    EXPECT_EQ(composed, "abSpace" + kana.substr(0, 150));
}

}  // namespace
