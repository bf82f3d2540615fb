// The stage timer's counting and its text.
#include "shell/stage_timer.h"

#include <cstdio>

TimerEvent stepStageTimer(StageTimer& timer, const PlayView& view) {
    if (!view.playing) {
        timer = StageTimer{};
        return TimerEvent::None;
    }
    TimerEvent event = TimerEvent::None;
    if (timer.stage < 0 || view.firstStep) {
        timer = StageTimer{view.stage, 0, false};
        event = TimerEvent::Started;
    }
    if (timer.ended) return event;
    // The step that ends the game is still one the player played.
    timer.steps += 1;
    if (view.cleared) {
        timer.ended = true;
        return TimerEvent::Cleared;
    }
    if (view.dead) timer.ended = true;
    return event;
}

void formatStageTime(int32_t steps, char (&text)[kTimeTextSize]) {
    const int64_t hundredths = steps > 0 ? int64_t(steps) * 100 / 60 : 0;
    std::snprintf(
        text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
        static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
}
