// The title menu and the stage select. Each frame draws the whole screen over the title
// image, then handles this frame's presses in the order Down, Up, Enter.
#include "media/media.h"
#include "play/effects.h"
#include "play/game_state.h"
#include "play/play.h"
#include "screens/key_words.h"
#include "screens/screens.h"
#include "stages.h"

namespace {

const uint32_t kNoEdge = 0;

// A line at its place: fixed words, or words that name keys (key_words.h).
struct PlacedLine {
    int x, y;
    KeyLine line;
};
// Each screen's texts in Japanese and in English, in the same places.
struct MenuTexts {
    const char* gameTitle;      // 64 pixels high at (220, 40)
    PlacedLine title[4];        // 20 pixels high over the title image
    PlacedLine stageSelect[2];  // the stages' names follow at (280, 240 + 20 * i)
};
constexpr MenuTexts kJapanese = {
    "跳鞠譚",
    {{200, 150, {{{"上下", {KeyUp, KeyDown}}, {"キーでモードを選択し"}}}},
     {200, 170, {{{"Enter", {KeyEnter}}, {"で決定してください"}}}},
     {280, 240, {{{"ゲーム"}}}},
     {280, 270, {{{"音楽室"}}}}},
    {{200, 150, {{{"ステージ選択画面です"}}}},
     {120,
      170,
      {{{"上下", {KeyUp, KeyDown}},
        {"キーを押し、"},
        {"エンター", {KeyEnter}},
        {"を押して下さい"}}}}},
};
constexpr MenuTexts kEnglish = {
    "Hanemari",
    {{200, 150, {{{"Choose a mode with "}, {"Up/Down", {KeyUp, KeyDown}}}}},
     {200, 170, {{{"and press "}, {"Enter", {KeyEnter}}, {" to begin."}}}},
     {280, 240, {{{"Play"}}}},
     {280, 270, {{{"Music Room"}}}}},
    {{200, 150, {{{"Select a stage."}}}},
     {120,
      170,
      {{{"Choose with "},
        {"Up/Down", {KeyUp, KeyDown}},
        {", then press "},
        {"Enter", {KeyEnter}},
        {"."}}}}},
};
constexpr const char* kCursorMark = "■";
// The English title's lettering, centred over the title image's sun; the name is set as text
// at (220, 40) instead if the image cannot be loaded.
constexpr const char* kLogoEnglishPath = "./image/logo_en.png";
constexpr int kLogoX = 162, kLogoY = 34;

const MenuTexts& texts(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

const char* stageName(int stage, Language language) {
    const StageInfo& s = kStages[stage];
    return language == Language::English ? s.nameEnglish : s.nameJapanese;
}

uint32_t textColour() { return makeColor(0, 0, 0); }
void text(const World& w, int x, int y, const char* s) {
    drawText(w, x, y, s, textColour(), kNoEdge);
}
void text(const World& w, const PlacedLine& t) {
    if (w.quiet) return;
    char composed[kKeyLineSize];
    text(w, t.x, t.y, composeKeyLine(t.line, composed));
}

}  // namespace

const char* gameName(Language language) { return texts(language).gameTitle; }

void prepareMenuTexts() {
    // The title's texts in the language it opens in at once, everything else in spare time.
    const Language first = textLanguage();
    for (Language language :
         {first, first == Language::English ? Language::Japanese : Language::English}) {
        const MenuTexts& m = texts(language);
        auto prepare = language == first ? prepareText : prepareTextLater;
        // The English name is lettering, an image: its text only stands in for a missing one.
        if (language == Language::Japanese) prepare(64, m.gameTitle, textColour(), language);
        char composed[kKeyLineSize];
        for (const PlacedLine& t : m.title)
            prepare(20, composeKeyLine(t.line, composed), textColour(), language);
        for (const PlacedLine& t : m.stageSelect)
            prepareTextLater(20, composeKeyLine(t.line, composed), textColour(), language);
        for (int i = 0; i < kStageCount; ++i)
            prepareTextLater(20, stageName(i, language), textColour(), language);
    }
    prepareText(20, kCursorMark, textColour());
}

void prepareKeyLinePieces(const char* const* keyNames, int count) {
    for (Language language : {Language::Japanese, Language::English}) {
        for (const PlacedLine& t : texts(language).title)
            prepareKeyLineWords(t.line, 20, textColour(), language);
        for (const PlacedLine& t : texts(language).stageSelect)
            prepareKeyLineWords(t.line, 20, textColour(), language);
    }
    prepareMusicRoomKeyWords();
    // Each character on its own: every name is put together from them.
    for (int i = 0; i < count; ++i)
        for (const char* c = keyNames[i]; *c;) {
            int length = 1;
            while ((static_cast<unsigned char>(c[length]) & 0xc0) == 0x80) ++length;
            char one[8] = {};
            for (int b = 0; b < length && b < 7; ++b) one[b] = c[b];
            prepareText(20, one, textColour());
            c += length;
        }
}

void stepModeSelect(World& w) {
    Assets& assets = w.assets;
    drawImage(w, 0, 0, assets.title, 0);
    const Language language = textLanguage();
    const MenuTexts& m = texts(language);
    setTextSize(w, 64);
    // A quiet World loads nothing: its title draws nowhere.
    if (language == Language::English && !assets.logoEnglishAsked && !w.quiet) {
        assets.logoEnglishAsked = true;
        assets.logoEnglish = loadImage(kLogoEnglishPath, 0);
    }
    if (language == Language::English && assets.logoEnglish != -1)
        drawImage(w, kLogoX, kLogoY, assets.logoEnglish, 1);
    else
        text(w, 220, 40, m.gameTitle);
    setTextSize(w, 20);
    for (const PlacedLine& t : m.title) text(w, t);
    int32_t& modeCursor = w.modeCursor;
    text(w, 250, modeCursor == 0 ? 240 : 270, kCursorMark);

    // With two entries Up and Down both switch to the other one.
    if (keyPressed(w, KeyDown)) {
        playSound(w, assets.selectSound, 1, 1);
        modeCursor = (modeCursor + 1) % 2;
    }
    if (keyPressed(w, KeyUp)) {
        playSound(w, assets.selectSound, 1, 1);
        modeCursor = (modeCursor + 1) % 2;
    }
    if (keyPressed(w, KeyEnter)) {
        playSound(w, assets.confirmSound, 1, 1);
        if (modeCursor == 0) {
            w.screenState = StageSelect;
        } else {
            w.trackCursor = 0;
            w.screenState = MusicRoom;
        }
    }
}

void stepStageSelect(World& w) {
    const Assets& assets = w.assets;
    int32_t& stageCursor = w.stageCursor;
    drawImage(w, 0, 0, assets.title, 0);
    const Language language = textLanguage();
    for (const PlacedLine& t : texts(language).stageSelect) text(w, t);
    for (int i = 0; i < kStageCount; ++i) text(w, 280, 240 + 20 * i, stageName(i, language));
    text(w, 250, 240 + 20 * stageCursor, kCursorMark);

    // Both keys wrap around the list.
    if (keyPressed(w, KeyDown)) {
        stageCursor = (stageCursor + 1) % kStageCount;
        playSound(w, assets.selectSound, 1, 1);
    }
    if (keyPressed(w, KeyUp)) {
        stageCursor = (stageCursor + kStageCount - 1) % kStageCount;
        playSound(w, assets.selectSound, 1, 1);
    }
    if (keyPressed(w, KeyEnter)) {
        playSound(w, assets.confirmSound, 1, 1);
        w.stageNumber = stageCursor + 1;
        w.screenState = Play;
    }
    // Every frame, so the first Play frame sees the stage chosen in this one.
    w.game.stageIndex = w.stageNumber - 1;
}

bool stepScreen(World& w) {
    switch (w.screenState) {
        case ModeSelect:
            stepModeSelect(w);
            break;
        case StageSelect:
            stepStageSelect(w);
            break;
        case Play:
            return playFrame(w);
        case MusicRoom:
            stepMusicRoom(w);
            break;
        default:
            break;  // no screen: the frame stays black
    }
    return false;
}
