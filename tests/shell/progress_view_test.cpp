// What is laid over the picture about progress: marks and best times on the stage select by
// stage, the timer only while a stage is timed, and the news of a clear by what it changed.
#include "shell/progress_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An item as "x,y label" or "x,y =steps", with a "!" for the bright ones.
std::vector<std::string> shown(const ViewItems& v) {
    // Each item becomes one string, so a whole list compares in one EXPECT_EQ and a mismatch
    // prints every item on both sides.
    std::vector<std::string> list;
    for (int i = 0; i < v.count; ++i) {
        const ViewItem& it = v.items[i];
        std::string s = std::to_string(it.x) + "," + std::to_string(it.y) + " ";
        // A label, when set, is shown instead of the step count; an item at 200,280 with no label,
        // 900 steps and bright on reads "200,280 =900!".
        if (it.label)
            s += it.label;
        else
            s.append("=").append(std::to_string(it.steps));
        if (it.bright) s += "!";
        list.push_back(s);
    }
    return list;
}

TEST(ProgressView, TheStageSelectMarksClearedStagesAndTheirBestTimes) {
    Progress mixed;
    mixed.stages[0] = {true, 2345};
    mixed.stages[2] = {true, 0};  // cleared before times were kept: the mark alone
    Progress all;
    // Each stage gets its own best time of 100 + s, so a row showing another stage's time would
    // not match.
    for (int s = 0; s < kStageCount; ++s) all.stages[s] = {true, 100 + s};
    // Rows step 20 down from y 240, with the mark at x 400 and the time at x 425; stage 2's time
    // of 0 gives the mark and no time item, so "some" has three items.
    const struct {
        const char* name;
        Progress progress;
        std::vector<std::string> items;
    } cases[] = {
        {"nothing cleared", Progress{}, {}},
        {"some", mixed, {"400,240 ★", "425,240 =2345", "400,280 ★"}},
        {"all",
         all,
         {"400,240 ★", "425,240 =100", "400,260 ★", "425,260 =101", "400,280 ★", "425,280 =102",
          "400,300 ★", "425,300 =103"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewItems v;
        v.count = 5;  // whatever was there before is replaced
        stageSelectItems(c.progress, v);
        EXPECT_EQ(shown(v), c.items);
    }
}

TEST(ProgressView, TheTimerShowsOnlyWhileAStageIsTimed) {
    ViewItems v;
    // A default StageTimer gives no items; the timer built from 1, 754 and false gives one
    // unlabelled item at 540,8 holding 754.
    timerItems(StageTimer{}, v);
    EXPECT_EQ(shown(v), std::vector<std::string>{});
    timerItems(StageTimer{1, 754, false}, v);
    EXPECT_EQ(shown(v), std::vector<std::string>{"540,8 =754"});
}

TEST(ProgressView, AClearSaysItsTimeAndANewBestOrTheBestToBeat) {
    // The time sits at 200,280 and is bright only with a new best, the label goes 24 lower, and a
    // slower clear adds the best to beat at 310,304; the sixth field of the news adds a not-saved
    // line at 200,328; english false picks the Japanese labels.
    const struct {
        const char* name;
        ClearNews news;
        bool english;
        std::vector<std::string> items;
    } cases[] = {
        {"no clear yet", {}, true, {}},
        {"first clear", {0, 900, {true, true, 0}}, false, {"200,280 =900!", "200,304 新記録!!"}},
        {"faster", {1, 800, {false, true, 900}}, true, {"200,280 =800!", "200,304 New best!!"}},
        {"slower",
         {1, 950, {false, false, 800}},
         true,
         {"200,280 =950", "200,304 Best", "310,304 =800"}},
        {"slower, in Japanese",
         {1, 950, {false, false, 800}},
         false,
         {"200,280 =950", "200,304 ベスト", "310,304 =800"}},
        {"a new best not saved",
         {0, 900, {true, true, 0}, false, false, true},
         true,
         {"200,280 =900!", "200,304 New best!!", "200,328 Not saved!"}},
        {"a first clear not saved, in Japanese",
         {0, 950, {true, false, 800}, false, false, true},
         false,
         {"200,280 =950", "200,304 ベスト", "310,304 =800", "200,328 保存できませんでした!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewItems v;
        clearNewsItems(c.news, c.english, v);
        EXPECT_EQ(shown(v), c.items);
    }
}

TEST(ProgressView, EveryLabelAnItemCanHoldIsListedForRendering) {
    // viewLabels fills its argument with the table and returns its length; a label an item uses
    // that is missing from the table fails here and is printed.
    const char* const* labels = nullptr;
    const int count = viewLabels(labels);
    std::vector<std::string> listed(labels, labels + count);
    Progress p;
    p.stages[0] = {true, 1};
    ViewItems v;
    std::vector<std::string> used;
    stageSelectItems(p, v);
    for (int i = 0; i < v.count; ++i)
        if (v.items[i].label) used.push_back(v.items[i].label);
    for (bool english : {false, true})
        for (const ClearOutcome& o : {ClearOutcome{true, true, 0}, ClearOutcome{false, false, 5}}) {
            // Both outcomes in both languages, with the not-saved field set, bring out the
            // new-best, best-to-beat and not-saved labels in each language.
            clearNewsItems({0, 9, o, false, false, true}, english, v);
            for (int i = 0; i < v.count; ++i)
                if (v.items[i].label) used.push_back(v.items[i].label);
        }
    for (const std::string& label : used)
        EXPECT_NE(std::find(listed.begin(), listed.end(), label), listed.end()) << label;
}

}  // namespace
