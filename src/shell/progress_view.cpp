// Where the progress items sit over the picture: the stage select lists the stages at x 280,
// one every 20 pixels from y 240, the result screen's word sits at (200, 200), 64 pixels high.
#include "shell/progress_view.h"

namespace {

constexpr const char* kClearedMark = "★";
constexpr const char* kNewBest[2] = {"新記録!", "New best!"};
constexpr const char* kBestToBeat[2] = {"ベスト", "Best"};
constexpr const char* kNotKept[2] = {"保存できませんでした", "Not saved"};
constexpr const char* kAllLabels[] = {kClearedMark,   kNewBest[0], kNewBest[1], kBestToBeat[0],
                                      kBestToBeat[1], kNotKept[0], kNotKept[1]};

constexpr int kStageListY = 240, kStageListStep = 20;
constexpr int kMarkX = 400, kBestX = 425;  // right of the longest name ("ステージ4", 100 px)
constexpr int kTimerX = 540, kTimerY = 8;  // clear of the picture's top-right corner
constexpr int kNewsX = 200, kNewsY = 280;  // under the result's word
constexpr int kNewsLabelWidth = 110;       // the time after the longest label

void add(ViewItems& out, const ViewItem& item) {
    if (out.count < kMaxViewItems) out.items[out.count++] = item;
}

}  // namespace

void stageSelectItems(const Progress& progress, ViewItems& out) {
    out.count = 0;
    for (int s = 0; s < kStageCount; ++s) {
        const int y = kStageListY + kStageListStep * s;
        const StageProgress& p = progress.stages[s];
        if (p.cleared) add(out, {kMarkX, y, kClearedMark, 0, false});
        if (p.bestSteps > 0) add(out, {kBestX, y, nullptr, p.bestSteps, false});
    }
}

void timerItems(const StageTimer& timer, ViewItems& out) {
    out.count = 0;
    if (timer.stage >= 0) add(out, {kTimerX, kTimerY, nullptr, timer.steps, false});
}

void clearNewsItems(const ClearNews& news, bool english, ViewItems& out) {
    out.count = 0;
    if (news.stage < 0) return;
    const int language = english ? 1 : 0;
    add(out, {kNewsX, kNewsY, nullptr, news.steps, news.outcome.newBest});
    const int y = kNewsY + kStageListStep + 4;
    if (news.outcome.newBest) {
        add(out, {kNewsX, y, kNewBest[language], 0, true});
    } else if (news.outcome.previousBest > 0) {
        add(out, {kNewsX, y, kBestToBeat[language], 0, false});
        add(out, {kNewsX + kNewsLabelWidth, y, nullptr, news.outcome.previousBest, false});
    }
    // What it earned is not in the file (yet): the player is told, the terminal says why.
    if (news.notKept) add(out, {kNewsX, y + kStageListStep + 4, kNotKept[language], 0, true});
}

int viewLabels(const char* const*& labels) {
    labels = kAllLabels;
    return static_cast<int>(sizeof kAllLabels / sizeof kAllLabels[0]);
}
