// The stage timer: which steps it counts through a stage's start, clear, death and the screens
// around it, and its text for times from none to the longest a step count holds.
#include "shell/stage_timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(StageTimerText, MinutesSecondsAndHundredthsRoundedDown) {
    const struct {
        int32_t steps;
        const char* text;
    } cases[] = {
        {0, "0:00.00"},       {1, "0:00.01"},  // 1.67 hundredths
        {3, "0:00.05"},                        // exactly 5
        {59, "0:00.98"},                       // 98.3
        {60, "0:01.00"},      {61, "0:01.01"},        {3599, "0:59.98"},
        {3600, "1:00.00"},    {3661, "1:01.01"},      {36000, "10:00.00"},
        {359999, "99:59.98"}, {360000, "100:00.00"},  {INT32_MAX, "596523:14.11"},
        {-1, "0:00.00"},      {INT32_MIN, "0:00.00"},
    };
    for (const auto& c : cases) {
        char text[kTimeTextSize];
        formatStageTime(c.steps, text);
        EXPECT_STREQ(text, c.text) << c.steps << " steps";
    }
}

// The views of a run step by step: "s" a step on another screen, "pN" a stage's step with the
// stage number N the game shows (its arena's number once the door is passed), "fN" the first
// step of an attempt at stage N, "c" the step that clears, "d" the step that dies.
struct TimerCase {
    const char* name;
    std::vector<const char*> steps;
    std::vector<TimerEvent> events;
    int stage;      // the timer's stage after the last step
    int32_t count;  // and its steps
};

PlayView viewOf(const std::string& step) {
    PlayView v;
    if (step == "s") return v;
    v.playing = true;
    v.stage = step[0] == 'p' || step[0] == 'f' ? std::stoi(step.substr(1)) : 0;
    v.firstStep = step[0] == 'f';
    v.cleared = step == "c";
    v.dead = step == "d";
    return v;
}

TEST(StageTimerSteps, CountsEveryStepOfAStageToItsEndAndNoneAround) {
    using E = TimerEvent;
    const TimerCase cases[] = {
        {"the stage select's steps count nothing", {"s", "s"}, {E::None, E::None}, -1, 0},
        {"the first step starts and counts",
         {"s", "p2", "p2"},
         {E::None, E::Started, E::None},
         2,
         2},
        {"the clearing step counts and ends the time",
         {"p1", "p1", "c", "c", "c"},
         {E::Started, E::None, E::Cleared, E::None, E::None},
         1,
         3},
        {"the arena's number keeps the stage chosen",
         {"p0", "p5", "c"},
         {E::Started, E::None, E::Cleared},
         0,
         3},
        {"a death stops the time and is no clear",
         {"p3", "d", "d"},
         {E::Started, E::None, E::None},
         3,
         2},
        {"leaving the stage forgets it, the next stage starts from zero",
         {"p1", "c", "s", "p2"},
         {E::Started, E::Cleared, E::None, E::Started},
         2,
         1},
        {"a clear in the very first step", {"c"}, {E::Cleared}, 0, 1},
        {"a retry after a death starts from zero",
         {"f1", "p1", "d", "f1", "p1"},
         {E::Started, E::None, E::None, E::Started, E::None},
         1,
         2},
        {"a retry in the middle of a stage starts from zero",
         {"f2", "p2", "p2", "f2"},
         {E::Started, E::None, E::None, E::Started},
         2,
         1},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.steps.size(), c.events.size());
        StageTimer timer;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(stepStageTimer(timer, viewOf(c.steps[i])), c.events[i]) << "step " << i;
        EXPECT_EQ(timer.stage, c.stage);
        EXPECT_EQ(timer.steps, c.count);
    }
}

}  // namespace
