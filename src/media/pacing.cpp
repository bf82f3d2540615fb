// Frame pacing: presentFrame returns at 1/60 s deadlines on the platform's clock, using the
// spare time before each to render queued text lines, or, where the display refreshes near
// 60 times a second and the platform can wait for it (the browser), at its next refresh.
#include "media/kit_internal.h"
#include "media/platform.h"

namespace {

// Deadline k lies at paceStart + k / 60 s, in platform clock ticks; 0: no schedule yet.
uint64_t paceStart = 0;
uint64_t paceFrames = 0;

}  // namespace

void kit::restartPacing() { paceStart = 0; }

// A frame that ran late moves the deadlines on instead of hurrying the following ones: the
// game slows down and never skips a step.
void kit::paceFrame(bool newPicture) {
    const uint64_t frequency = platform::tickFrequency();
    if (platform::refreshPacesSteps(newPicture)) {
        // One step per refresh of a display near 60 Hz: each new picture shows for exactly one
        // refresh. Spare time prepares one queued text line. The clock's schedule starts
        // again from here, should the display stop pacing (another rate, a throttled page).
        prepareQueuedText();
        platform::waitForRefresh();
        paceStart = platform::ticks();
        paceFrames = 0;
        return;
    }
    uint64_t now = platform::ticks();
    if (paceStart == 0) {
        paceStart = now;
        paceFrames = 0;
        return;
    }
    ++paceFrames;
    uint64_t deadline = paceStart + paceFrames * frequency / 60;
    if (now >= deadline) {
        // Up to two frames late (a scheduling hiccup): keep the schedule and catch up without
        // sleeping. Later than that the machine cannot keep up: start a new schedule from now.
        if (now - deadline > frequency / 30) {
            paceStart = now;
            paceFrames = 0;
        }
        return;
    }
    // Spare time before the deadline first prepares queued text lines, a few milliseconds
    // short of it, so the step itself is never late for them.
    const uint64_t margin = frequency / 250;  // 4 ms
    while (deadline - now > margin && prepareQueuedText()) now = platform::ticks();
    if (now >= deadline) return;
    platform::sleepFor((deadline - now) * 1000000000ull / frequency);
}
