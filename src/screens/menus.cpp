// The title menu and the stage select. Each frame draws the whole screen over the title
// image, then handles this frame's presses in the order Down, Up, Enter.
#include "media/media.h"
#include "play/game_state.h"
#include "screens/screens.h"

namespace {

const uint32_t kNoEdge = 0;

struct PlacedText {
    int x, y;
    const char* text;
};
// Drawn at size 20 over the title image, after the 64-pixel title.
constexpr PlacedText kTitleTexts[] = {
    {200, 150, "上下キーでモードを選択し"},
    {200, 170, "Enterで決定してください"},
    {280, 240, "ゲーム"},
    {280, 270, "音楽室"},
};
constexpr const char* kGameTitle = "跳鞠譚";
constexpr PlacedText kStageSelectTexts[] = {
    {200, 150, "ステージ選択画面です"},
    {120, 170, "上下キーを押し、エンターを押して下さい"},
};
constexpr const char* kStageEntries[4] = {"ステージ1", "ステージ2", "ステージ3", "ステージ4"};
constexpr const char* kCursorMark = "■";

uint32_t textColour() { return makeColor(0, 0, 0); }
void text(int x, int y, const char* s) { drawText(x, y, s, textColour(), kNoEdge); }

}  // namespace

void prepareMenuTexts() {
    prepareText(64, kGameTitle, textColour());
    for (const PlacedText& t : kTitleTexts) prepareText(20, t.text, textColour());
    for (const PlacedText& t : kStageSelectTexts) prepareTextLater(20, t.text, textColour());
    for (const char* entry : kStageEntries) prepareTextLater(20, entry, textColour());
    prepareText(20, kCursorMark, textColour());
}

void stepModeSelect() {
    drawImage(0, 0, assets.title, 0);
    setTextSize(64);
    text(220, 40, kGameTitle);
    setTextSize(20);
    for (const PlacedText& t : kTitleTexts) text(t.x, t.y, t.text);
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
    for (const PlacedText& t : kStageSelectTexts) text(t.x, t.y, t.text);
    for (int i = 0; i < 4; ++i) text(280, 240 + 20 * i, kStageEntries[i]);
    text(250, 240 + 20 * stageCursor, kCursorMark);

    if (keyPressed(KeyDown)) {
        stageCursor = (stageCursor + 1) % 4;
        playSound(assets.selectSound, 1, 1);
    }
    if (keyPressed(KeyUp)) {
        stageCursor = (stageCursor + 3) % 4;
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
