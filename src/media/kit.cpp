// The kit's start and end, its run configuration, and the calls of start-up that only answer:
// the parts are started and stopped here in the order they depend on each other. Also the
// game's traced random draw over the generator state the game keeps.
#include <signal.h>

#include <chrono>
#include <string>

#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/record/frame_stats.h"
#include "media/record/trace_events.h"
#include "media/sound.h"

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
std::string windowTitles[2];  // by Language: Japanese, English

// The threads start-up starts (the font search, the display's and the driver's, the audio
// device's and the pads') inherit the mask of the thread that starts them: while they are
// started every signal that a process is sent is blocked, so that only the main thread ever
// takes one (and runs the program's handlers). Faults the thread causes itself stay open.
void blockSignalsForNewThreads(sigset_t& previous) {
#ifdef __EMSCRIPTEN__
    (void)previous;
#else
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
#endif
}

// Back to the main thread's own mask: a signal that came meanwhile is taken now.
void restoreSignals(const sigset_t& previous) {
#ifdef __EMSCRIPTEN__
    (void)previous;
#else
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#endif
}
}  // namespace

void configureMedia(const MediaOptions& o) {
    options = o;
    traceEventsOn = o.traceEvents;
    traceDrawsOn = o.traceDraws;
}

uint64_t mediaSeed() { return seed; }

int randomUpTo(uint64_t& state, int max) {
    const int result = drawRandom(state, max);
    if (traceEventsOn)
        addTraceEvent("[\"random\"," + std::to_string(max) + "," + std::to_string(result) + "]");
    return result;
}

int ChangeWindowMode(int) { return 0; }

int initMedia() {
    if (running) return 0;
    seed = options.seedGiven
               ? options.seed
               : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    closed = false;
    brightness[0] = brightness[1] = brightness[2] = 255;
    restartPacing();
    sigset_t mask;
    blockSignalsForNewThreads(mask);
    if (!platform::openDisplay(options)) {
        restoreSignals(mask);
        return -1;
    }
    platform::startFontSearch();
    windowOpen = true;
    if (!platform::openWindow(options)) {
        restoreSignals(mask);
        shutdownMedia();
        return -1;
    }
    platform::setWholePixels(options.wholePixels);
    startFrames();
    running = true;
    // A black picture at once: the window has something to show, and the first frame does not
    // pay for first touching the window's pixel memory (4.7 MB at scale 2).
    markWindowDirty();
    repaintIfDirty();
    frameStatsStart();
    initText();
    initInput();
    startResponder();
    initSound(options);
    restoreSignals(mask);
    return 0;
}

int selectBackBuffer(int) { return running ? 0 : -1; }

int setWindowTitle(const char* text) {
    if (!windowOpen || !text) return -1;
    windowTitles[0] = windowTitles[1] = text;
    showWindowTitle();
    return 0;
}

int setWindowTitleFor(Language language, const char* text) {
    if (!windowOpen || !text) return -1;
    windowTitles[language == Language::English] = text;
    showWindowTitle();
    return 0;
}

void kit::showWindowTitle() {
    if (windowOpen) platform::setTitle(windowTitles[textLanguage() == Language::English].c_str());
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
