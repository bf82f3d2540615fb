// What the shell lays over the game's picture about the player's progress, in the picture's
// pixels (640 x 480): the stage timer, each stage's mark and best time on the stage select and
// the news of a clear over the result screen. Items only; the shell draws them, never into the
// picture itself, so screenshots and traces stay the game's own.
#pragma once

#include <cstdint>

#include "shell/progress_keeper.h"

// One thing to draw: a fixed text, or a time drawn a character at a time from kTimeGlyphs (a
// time changes every step, so no line of it could be rendered ahead).
struct ViewItem {
    int x = 0, y = 0;             // top-left, picture pixels
    const char* label = nullptr;  // a fixed text; null: the time below
    int32_t steps = 0;            // the time, in steps
    bool bright = false;          // the news of a new best: in its own colour
};

// Every character a time is drawn with ("1:05.50"), each rendered as a line of its own.
inline constexpr const char* kTimeGlyphs[] = {"0", "1", "2", "3", "4", "5",
                                              "6", "7", "8", "9", ":", "."};
// The items' colours (0xRRGGBB): black as the game's own lines on its light pictures, and the
// news of a new best in red.
constexpr uint32_t kViewColour = 0x000000;
constexpr uint32_t kViewBrightColour = 0xc01010;
// Text height of the items, pixels: the stage select's own.
constexpr int kViewTextSize = 20;

// At most every stage's mark and time, or the news's four parts.
constexpr int kMaxViewItems = 2 * kStageCount + 3;
struct ViewItems {
    ViewItem items[kMaxViewItems];
    int count = 0;
};

// The stage select: beside each stage's name a mark when it was ever cleared and its best time
// when one is known.
void stageSelectItems(const Progress& progress, ViewItems& out);
// In a stage while the timer is shown: the time so far, at the picture's top right.
void timerItems(const StageTimer& timer, ViewItems& out);
// Over the result screen after a clear: its time, "new best" or the best to beat, and under
// them "not saved" when what the clear earned could not be kept.
void clearNewsItems(const ClearNews& news, bool english, ViewItems& out);
// Every fixed text the items can hold, in both languages (the browser's atlas renders them).
int viewLabels(const char* const*& labels);
