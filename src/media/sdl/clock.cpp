// The desktop's clock: SDL's performance counter, and sleeping by the standard library. The
// steps keep to the clock, whatever the display's refresh: the window's picture is handed over
// without waiting for the display (no vsync), see docs/performance.md.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "media/platform.h"

uint64_t platform::ticks() { return SDL_GetPerformanceCounter(); }

uint64_t platform::tickFrequency() { return SDL_GetPerformanceFrequency(); }

void platform::sleepFor(uint64_t nanoseconds) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

bool platform::refreshPacesSteps(bool) { return false; }

void platform::waitForRefresh() {}
