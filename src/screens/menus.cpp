// The title menu and the stage select. Each frame draws the whole screen over the title
// image, then handles this frame's presses in the order Down, Up, Enter.
#include "media/media.h"
#include "play/game_state.h"
#include "screens/screens.h"
#include "stages.h"

namespace {

const uint32_t kNoEdge = 0;

struct PlacedText {
    int x, y;
    const char* text;
};
// Each screen's texts in Japanese and in English, in the same places.
struct MenuTexts {
    const char* gameTitle;      // 64 pixels high at (220, 40)
    PlacedText title[4];        // 20 pixels high over the title image
    PlacedText stageSelect[2];  // the stages' names follow at (280, 240 + 20 * i)
};
constexpr MenuTexts kJapanese = {
    "跳鞠譚",
    {{200, 150, "上下キーでモードを選択し"},
     {200, 170, "Enterで決定してください"},
     {280, 240, "ゲーム"},
     {280, 270, "音楽室"}},
    {{200, 150, "ステージ選択画面です"}, {120, 170, "上下キーを押し、エンターを押して下さい"}},
};
constexpr MenuTexts kEnglish = {
    "Hanemari",
    {{200, 150, "Choose a mode with Up/Down"},
     {200, 170, "and press Enter to begin."},
     {280, 240, "Play"},
     {280, 270, "Music Room"}},
    {{200, 150, "Select a stage."}, {120, 170, "Choose with Up/Down, then press Enter."}},
};
constexpr const char* kCursorMark = "■";

const MenuTexts& texts(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}
const MenuTexts& texts() { return texts(textLanguage()); }

const char* stageName(int stage, Language language) {
    const StageInfo& s = kStages[stage];
    return language == Language::English ? s.nameEnglish : s.nameJapanese;
}

uint32_t textColour() { return makeColor(0, 0, 0); }
void text(int x, int y, const char* s) { drawText(x, y, s, textColour(), kNoEdge); }

}  // namespace

void prepareMenuTexts() {
    // The title's texts in the language it opens in at once, everything else in spare time.
    const Language first = textLanguage();
    for (Language language :
         {first, first == Language::English ? Language::Japanese : Language::English}) {
        const MenuTexts& m = texts(language);
        auto prepare = language == first ? prepareText : prepareTextLater;
        prepare(64, m.gameTitle, textColour(), language);
        for (const PlacedText& t : m.title) prepare(20, t.text, textColour(), language);
        for (const PlacedText& t : m.stageSelect)
            prepareTextLater(20, t.text, textColour(), language);
        for (int i = 0; i < kStageCount; ++i)
            prepareTextLater(20, stageName(i, language), textColour(), language);
    }
    prepareText(20, kCursorMark, textColour());
}

void stepModeSelect() {
    drawImage(0, 0, assets.title, 0);
    const MenuTexts& m = texts();
    setTextSize(64);
    text(220, 40, m.gameTitle);
    setTextSize(20);
    for (const PlacedText& t : m.title) text(t.x, t.y, t.text);
    text(250, modeCursor == 0 ? 240 : 270, kCursorMark);

    // With two entries Up and Down both switch to the other one.
    if (keyPressed(KeyDown)) {
        playSound(assets.selectSound, 1, 1);
        modeCursor = (modeCursor + 1) % 2;
    }
    if (keyPressed(KeyUp)) {
        playSound(assets.selectSound, 1, 1);
        modeCursor = (modeCursor + 1) % 2;
    }
    if (keyPressed(KeyEnter)) {
        playSound(assets.confirmSound, 1, 1);
        if (modeCursor == 0) {
            screenState = StageSelect;
        } else {
            trackCursor = 0;
            screenState = MusicRoom;
        }
    }
}

void stepStageSelect() {
    drawImage(0, 0, assets.title, 0);
    const Language language = textLanguage();
    for (const PlacedText& t : texts(language).stageSelect) text(t.x, t.y, t.text);
    for (int i = 0; i < kStageCount; ++i) text(280, 240 + 20 * i, stageName(i, language));
    text(250, 240 + 20 * stageCursor, kCursorMark);

    // Both keys wrap around the list.
    if (keyPressed(KeyDown)) {
        stageCursor = (stageCursor + 1) % kStageCount;
        playSound(assets.selectSound, 1, 1);
    }
    if (keyPressed(KeyUp)) {
        stageCursor = (stageCursor + kStageCount - 1) % kStageCount;
        playSound(assets.selectSound, 1, 1);
    }
    if (keyPressed(KeyEnter)) {
        playSound(assets.confirmSound, 1, 1);
        stageNumber = stageCursor + 1;
        screenState = Play;
    }
    // Every frame, so the first Play frame sees the stage chosen in this one.
    game.stageIndex = stageNumber - 1;
}
