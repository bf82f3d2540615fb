// The stage timer: the game's own steps counted while a stage is played, from its first step
// to the step that clears it, and the time shown as M:SS.hh. Counting only steps the game
// took, a pause (which stops the steps) never counts and a slow machine is timed fairly.
#pragma once

#include <cstdint>

// What the timer needs to know of the game after one of its steps.
struct PlayView {
    bool playing = false;    // the step was a stage's (the Play screen)
    bool firstStep = false;  // and the first of an attempt (from the stage select, or a retry)
    int stage = -1;          // the stage chosen on the stage select (0-based)
    bool cleared = false;    // the game was cleared in this step or before
    bool dead = false;       // the player died in this step or before
};

struct StageTimer {
    int stage = -1;      // the stage being timed (0-based); -1 between stages
    int32_t steps = 0;   // steps played in it so far
    bool ended = false;  // cleared or lost: steps stays as it was at the end
};

enum class TimerEvent : uint8_t {
    None,
    Started,  // the first step of a stage
    Cleared,  // the step that cleared it: steps is the clear time
};

// One step of the game, seen after it ran. A stage's first step starts the timer (again, for
// a retry), each step counts one (the clearing step too), a death stops it, leaving the stage
// stops timing.
TimerEvent stepStageTimer(StageTimer& timer, const PlayView& view);

// Room for the longest time text, "596523:14.11", and its terminating zero.
constexpr int kTimeTextSize = 24;
// `steps` as minutes, seconds and hundredths ("1:05.50"): the hundredths are steps * 100 / 60,
// rounded down, so the time shown never runs ahead of the steps played. Negative steps read 0.
void formatStageTime(int32_t steps, char (&text)[kTimeTextSize]);
