// The player's progress in the shell: the keeper stepped with every picture the kit presents,
// and what of it is laid over the picture (the timer, the stage select's marks and best times,
// the news of a clear over the result screen).
#include "shell/progress_shell.h"

#include "media/record/demo_io.h"
#include "media/responder.h"
#include "play/game_state.h"
#include "shell/progress_keeper.h"
#include "shell/progress_view.h"

namespace {

ProgressKeeper keeper;

constexpr int kDigitAdvance = 11, kMarkAdvance = 6;  // pixels at kOverlayTextSize

// The game as the timer sees it after the step that drew this picture. The stage select's
// step that chose a stage has set the Play screen but counted no stage frame yet.
PlayView viewOfGame() {
    PlayView v;
    v.playing = world.screenState == Play && (world.game.stageFrames > 0 || world.game.bossMode);
    v.firstStep = v.playing && !world.game.bossMode && world.game.stageFrames == 1;
    v.stage = world.stageNumber - 1;
    v.cleared = world.game.gameCleared;
    v.dead = world.game.playerDead;
    return v;
}

void addItem(Overlay& o, const ViewItem& item) {
    const uint32_t colour = item.bright ? kViewBrightColour : kViewColour;
    if (item.label) {
        if (o.textCount < kMaxOverlayTexts)
            o.texts[o.textCount++] = {item.x, item.y, item.label, colour};
        return;
    }
    char text[kTimeTextSize];
    formatStageTime(item.steps, text);
    int x = item.x;
    for (const char* c = text; *c && o.textCount < kMaxOverlayTexts; ++c) {
        const int glyph = *c == ':' ? 10 : *c == '.' ? 11 : *c - '0';
        o.texts[o.textCount++] = {x, item.y, kTimeGlyphs[glyph], colour};
        x += glyph >= 10 ? kMarkAdvance : kDigitAdvance;
    }
}

}  // namespace

void startProgress(const std::string& folder, bool writes) {
    startProgressKeeper(keeper, folder, writes);
}

void progressFrame() {
    keepProgress(keeper, viewOfGame(), sessionRecording());
    // A save tried again may come at any step, not only at a clear.
    for (int s = 0; s < kStageCount; ++s)
        if (keeper.wroteBest[s]) settingsFileSaved(bestDemoPath(keeper.store.folder, s));
    if (keeper.wroteProgress) settingsFileSaved(progressFilePath(keeper.store.folder));
}

bool progressOverlay(Overlay& o, bool english, bool timerShown) {
    ViewItems items;
    if (world.screenState == StageSelect)
        stageSelectItems(keeper.store.progress, items);
    else if (world.screenState == Play && world.game.gameCleared)
        clearNewsItems(keeper.news, english, items);
    else if (world.screenState == Play && timerShown)
        timerItems(keeper.timer, items);
    for (int i = 0; i < items.count; ++i) addItem(o, items.items[i]);
    return items.count > 0;
}
