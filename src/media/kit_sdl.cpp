// The kit on SDL2: a first cut with the window, clearing, presenting and the keyboard.
// Images, text and sound are still to come and do nothing yet.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "media/media.h"
#include "media/sound.h"

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
// This backend's own copy of the options, separate from the shared kit's state.
MediaOptions options;
bool closed = false;
}  // namespace

void configureMedia(const MediaOptions& o) { options = o; }
uint64_t mediaSeed() { return 0; }
void requestClose() { closed = true; }

bool writeScreenshot(const char*) { return false; }

int ChangeWindowMode(int) { return 0; }

int initMedia() {
    // The dummy driver needs no display, so headless runs start without one; the window is also
    // created hidden.
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "hanemari: cannot open a display: %s\n", SDL_GetError());
        return -1;
    }
    window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                              kScreenHeight, options.headless ? SDL_WINDOW_HIDDEN : 0);
    // The renderer is only created when the window was, so one null check covers both failures.
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "hanemari: cannot create the window: %s\n", SDL_GetError());
        return -1;
    }
    initSound(options);
    return 0;
}

int selectBackBuffer(int) { return 0; }
int setWindowTitle(const char* text) {
    if (window) SDL_SetWindowTitle(window, text);
    return 0;
}
int setScreenMode(int, int, int, int) { return 0; }
int loadImage(const char*, int) { return -1; }
// Unlike the shared kit's makeColor there is no clamping: a component above 255 spills into the
// next channel's bits.
uint32_t makeColor(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
int drawImage(int, int, int, int) { return 0; }
int drawText(int, int, const char*, uint32_t, uint32_t) { return 0; }
int setTextSize(int) { return 0; }
int setBrightness(int, int, int) { return 0; }
int randomUpTo(int) { return 0; }

// Only the seven game keys are filled, from SDL's key state, which changes only when events are
// pumped, so pumpMessages must run between reads to see new presses.
int readKeyboard(uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    keys[KeyEnter] = state[SDL_SCANCODE_RETURN];
    keys[KeyZ] = state[SDL_SCANCODE_Z];
    keys[KeyC] = state[SDL_SCANCODE_C];
    keys[KeyUp] = state[SDL_SCANCODE_UP];
    keys[KeyLeft] = state[SDL_SCANCODE_LEFT];
    keys[KeyRight] = state[SDL_SCANCODE_RIGHT];
    keys[KeyDown] = state[SDL_SCANCODE_DOWN];
    return 0;
}

int pumpMessages() {
    SDL_Event e;
    // Drains every queued event, but only a quit request is acted on; once set, closed stays true.
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) closed = true;
    return closed ? -1 : 0;
}

int clearFrame() {
    if (!renderer) return -1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return 0;
}

int presentFrame() {
    if (!renderer) return -1;
    SDL_RenderPresent(renderer);
    // A fixed 16 ms sleep stands in for frame pacing, giving roughly 60 frames a second; headless
    // runs skip it.
    if (!options.headless) SDL_Delay(16);
    return 0;
}

int waitAnyKey() { return 0; }

int shutdownMedia() {
    shutdownSound();
    // The renderer goes before its window; the pointers are nulled so clearFrame and presentFrame
    // return -1 afterwards.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
    return 0;
}
