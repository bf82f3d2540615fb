// The browser's clock: performance.now() in microseconds, and sleeping by giving the browser
// its turn (ASYNCIFY unwinds the game's stack and resumes it from a timer).
#include <emscripten.h>

#include <cstdint>

#include "media/platform.h"

uint64_t platform::ticks() { return uint64_t(emscripten_get_now() * 1000.0); }

uint64_t platform::tickFrequency() { return 1000000; }

void platform::sleepFor(uint64_t nanoseconds) { emscripten_sleep(unsigned(nanoseconds / 1000000)); }
