// The kit's start and end, its run configuration, and the calls of start-up that only answer:
// the parts are started and stopped here in the order they depend on each other.
#include <chrono>

#include "media/frame_stats.h"
#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/sound.h"
#include "media/trace_events.h"

namespace kit {
MediaOptions options;
bool running = false;
bool closed = false;
uint8_t brightness[3] = {255, 255, 255};
}  // namespace kit

using namespace kit;

namespace {
uint64_t seed = 0;
bool windowOpen = false;
}  // namespace

void configureMedia(const MediaOptions& o) {
    options = o;
    traceEventsOn = o.traceEvents;
    traceDrawsOn = o.traceDraws;
}

uint64_t mediaSeed() { return seed; }

int ChangeWindowMode(int) { return 0; }

int initMedia() {
    if (running) return 0;
    seed = options.seedGiven
               ? options.seed
               : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    seedRandom(seed);
    closed = false;
    brightness[0] = brightness[1] = brightness[2] = 255;
    restartPacing();
    if (!platform::openDisplay(options)) return -1;
    platform::startFontSearch();
    windowOpen = true;
    if (!platform::openWindow(options)) {
        shutdownMedia();
        return -1;
    }
    platform::setWholePixels(options.settings.wholePixels);
    startFrames();
    running = true;
    // A black picture at once: the window has something to show, and the first frame does not
    // pay for first touching the window's pixel memory (4.7 MB at scale 2).
    markWindowDirty();
    repaintIfDirty();
    frameStatsStart();
    initText();
    initInput();
    initComforts();
    initSound(options);
    return 0;
}

int selectBackBuffer(int) { return running ? 0 : -1; }

int setWindowTitle(const char* text) {
    if (!windowOpen || !text) return -1;
    platform::setTitle(text);
    return 0;
}

int setScreenMode(int, int, int, int) { return running ? 0 : -1; }

void requestClose() { closed = true; }

int shutdownMedia() {
    if (running) {
        frameStatsFinish();
        finishRecording();
        shutdownSound();
    }
    shutdownInput();
    shutdownText();
    stopFrames();
    releaseImages();
    platform::closeWindow();
    windowOpen = false;
    running = false;
    return 0;
}
