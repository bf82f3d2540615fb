// The browser's clock: performance.now() in microseconds, and sleeping by giving the browser
// its turn (ASYNCIFY unwinds the game's stack and resumes it from a timer). On a display near
// 60 Hz the steps wait for the browser's animation frames instead, one step per refresh.
#include <emscripten.h>

#include <cstdint>

#include "media/platform.h"

namespace {

// clang-format off
// Watches the display's refresh with an animation-frame loop: the median of the last 31
// intervals between frames, in milliseconds, decides whether the steps can follow it. 16.2 to
// 17.2 ms is 58 to 62 Hz: a game at the display's pace there runs within 3 % of 60 steps a
// second; any other rate (75, 120, 144 Hz) or a hidden page leaves the clock in charge. A
// waiting step is woken from the frame's callback, so its picture is drawn in that frame.
// Animation frames cost the browser its whole frame pipeline, so the loop stops after 30 steps
// without a new picture (a still title or menu goes by the clock, as cheap as a timer) and
// starts again with the next one, keeping the intervals it measured.
EM_JS(int, displayNear60Hz, (int newPicture), {
    let watch = Module.hmRefresh;
    if (!watch) {
        watch = Module.hmRefresh =
            {intervals: [], last: 0, wake: null, still: 0, running: false, timeouts: 0};
        watch.frame = (now) => {
            if (watch.last) {
                watch.intervals.push(now - watch.last);
                if (watch.intervals.length > 31) watch.intervals.shift();
            }
            watch.last = now;
            if (watch.still < 30) requestAnimationFrame(watch.frame);
            else watch.running = false;
            const wake = watch.wake;
            watch.wake = null;
            watch.timeouts = 0;
            if (wake) wake();
        };
    }
    watch.still = newPicture ? 0 : watch.still + 1;
    if (watch.still >= 30) return 0;
    if (!watch.running) {
        watch.running = true;
        watch.last = 0;  // the pause is no interval of the display's
        requestAnimationFrame(watch.frame);
    }
    if (document.hidden || watch.intervals.length < 31) return 0;
    const median = watch.intervals.slice().sort((a, b) => a - b)[15];
    return median > 16.2 && median < 17.2 ? 1 : 0;
});

// The next animation frame, or 50 ms (three refreshes) when none comes. A frame that is late on
// a busy machine is still worth waiting for (a step by the timer beside it would put two new
// pictures in one refresh); three timeouts in a row are a page the browser throttles, which
// goes on by the clock until 31 intervals are measured again. The game resumes as emscripten_sleep resumes it, through
// callUserCallback, which also ends the runtime when main has returned (an ASYNCIFY import:
// web_kit.cmake).
EM_JS(void, nextAnimationFrame, (), {
    Asyncify.handleSleep((wakeUp) => {
        const watch = Module.hmRefresh;
        const wake = () => callUserCallback(wakeUp);
        watch.wake = wake;
        setTimeout(() => {
            if (watch.wake === wake) {
                watch.wake = null;
                if (++watch.timeouts >= 3) watch.intervals.length = 0;
                wake();
            }
        }, 50);
    });
});
// clang-format on

}  // namespace

uint64_t platform::ticks() { return uint64_t(emscripten_get_now() * 1000.0); }

uint64_t platform::tickFrequency() { return 1000000; }

void platform::sleepFor(uint64_t nanoseconds) { emscripten_sleep(unsigned(nanoseconds / 1000000)); }

bool platform::refreshPacesSteps(bool newPicture) { return displayNear60Hz(newPicture) != 0; }

void platform::waitForRefresh() { nextAnimationFrame(); }
