// The kit's start and end, the window, the back buffer and its drawing, images, brightness,
// presenting at 60 steps per second, screenshots and the random generator.
#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "media/frame_stats.h"
#include "media/image_decode.h"
#include "media/kit_internal.h"
#include "media/letterbox.h"
#include "media/sound.h"
#include "media/trace_events.h"

namespace kit {
MediaOptions options;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* backBuffer = nullptr;
bool running = false;
bool closed = false;
Uint8 brightness[3] = {255, 255, 255};
}  // namespace kit

using namespace kit;

namespace {

// The picture last shown: presentFrame swaps it with the back buffer instead of copying. The
// back buffer keeps its old contents only when someone draws into it before clearing it, and
// only then are they copied back (the frame loop always clears first, so it never pays).
SDL_Texture* presented = nullptr;
bool backBufferFresh = false;  // swapped in by presentFrame, nothing drawn or cleared since

struct Image {
    SDL_Texture* texture;
    std::string stem;  // for the trace
    bool opaque;       // no pixel with alpha below 255: drawing it transparent is a plain copy
};
std::vector<Image> images;

uint64_t seed = 0;
uint64_t randomState = 0;

// Frame pacing in performance-counter ticks: deadline k lies at paceStart + k / 60 s.
uint64_t paceStart = 0;
uint64_t paceFrames = 0;

bool traceDraws() { return traceEventsOn && traceDrawsOn; }

void fail(const char* what) { std::fprintf(stderr, "hanemari: %s: %s\n", what, SDL_GetError()); }

// The pixel format of the back buffer and the presented frame. With the software renderer in a
// window it is the window surface's own 32-bit format, so showing a frame is a row copy rather
// than a conversion of every pixel (X11 gives RGB888: about 1.6 million instructions a frame).
Uint32 targetFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Texture* makeTarget() {
    SDL_Texture* t = SDL_CreateTexture(renderer, targetFormat, SDL_TEXTUREACCESS_TARGET,
                                       kScreenWidth, kScreenHeight);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

// True when the OpenGL renderer just made runs on a CPU rasteriser (llvmpipe under Xvfb):
// SDL's own software renderer is then lighter (media facts: 90 MB and 13 % of a core less).
bool glIsSoftware() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    std::string s(reinterpret_cast<const char*>(name));
    return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
           s.find("Software Rasterizer") != std::string::npos;
}

// True when this machine has a GPU device node that an OpenGL driver could use. Without one,
// OpenGL can only be Mesa's CPU rasteriser, so trying it first would only load it (tens of
// megabytes and a second of start-up under Xvfb) to be dropped again.
bool hasGpuDevice() {
    for (const char* node : {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/nvidia0"})
        if (access(node, F_OK) == 0) return true;
    return false;
}

bool createWindow(int width, int height, Uint32 flags) {
    window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              flags | SDL_WINDOW_HIDDEN);
    return window != nullptr;
}

// Opens the window at its first size and picks the renderer. Prints the reason on failure.
bool openWindow() {
    if (options.headless) {
        if (!createWindow(kScreenWidth, kScreenHeight, 0))
            return fail("cannot create the window"), false;
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) return fail("cannot create the renderer"), false;
        return true;
    }
    int scale = options.scale;
    if (scale <= 0) {
        SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Room for the title bar and frame the window manager adds (pixels).
        scale = largestWholeScale(usable.w - 16, usable.h - 48, kScreenWidth, kScreenHeight);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const bool gpu = hasGpuDevice();
    if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!createWindow(kScreenWidth * scale, kScreenHeight * scale, flags))
        return fail("cannot create the window"), false;
    if (gpu)
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // A renderer named by the user (SDL_RENDER_DRIVER) is kept as it is.
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && glIsSoftware()) {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!createWindow(kScreenWidth * scale, kScreenHeight * scale, flags))
            return fail("cannot create the window"), false;
    }
    if (!renderer) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
        if (windowFormat == SDL_PIXELFORMAT_RGB888 || windowFormat == SDL_PIXELFORMAT_ARGB8888)
            targetFormat = windowFormat;
    }
    if (!renderer) return fail("cannot create the renderer"), false;
    SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
    if (options.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window);
    return true;
}

// Draws `presented` into the window, scaled by whole numbers with black bars.
void showPresented() {
    SDL_SetRenderTarget(renderer, nullptr);
    int w = kScreenWidth, h = kScreenHeight;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    PictureRect r = letterbox(w, h, kScreenWidth, kScreenHeight);
    // Only black bars need clearing; a picture that fills the window overwrites every pixel.
    if (r.x != 0 || r.y != 0 || r.width != w || r.height != h) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    SDL_Rect dst{r.x, r.y, r.width, r.height};
    SDL_RenderCopy(renderer, presented, nullptr, &dst);
    SDL_RenderPresent(renderer);
    SDL_SetRenderTarget(renderer, backBuffer);
}

// Sleeps until the next 1/60 s deadline. A frame that ran late moves the deadlines on instead
// of hurrying the following ones: the game slows down and never skips a step.
void paceFrame() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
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
    std::this_thread::sleep_for(
        std::chrono::nanoseconds((deadline - now) * 1000000000ull / frequency));
}

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

void kit::touchBackBuffer() {
    if (!backBufferFresh) return;
    backBufferFresh = false;
    SDL_RenderCopy(renderer, presented, nullptr, nullptr);
}

void kit::representFrame() {
    if (running && presented) showPresented();
}

void kit::toggleFullscreen() {
    if (!window || options.headless) return;
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    representFrame();
}

void configureMedia(const MediaOptions& o) {
    options = o;
    traceEventsOn = o.traceEvents;
    traceDrawsOn = o.traceDraws;
}

uint64_t mediaSeed() { return seed; }

int ChangeWindowMode(int) { return 0; }

constexpr const char* kNoDisplay =
    "hanemari: cannot open a display (no X11 or Wayland; --headless runs without one)\n";

int initMedia() {
    if (running) return 0;
    seed = options.seedGiven
               ? options.seed
               : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    randomState = seed;
    closed = false;
    brightness[0] = brightness[1] = brightness[2] = 255;
    paceStart = 0;
    targetFormat = SDL_PIXELFORMAT_ARGB8888;

    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // A desktop session names its display in the environment. Without one, asking SDL would
    // only add the Wayland library's own complaint to ours before failing the same way.
    if (!options.headless && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return -1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fail("cannot open a display");
        return -1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!options.headless && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fputs(kNoDisplay, stderr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    if (!openWindow()) {
        shutdownMedia();
        return -1;
    }
    backBuffer = makeTarget();
    presented = makeTarget();
    if (!backBuffer || !presented) {
        fail("cannot create the back buffer");
        shutdownMedia();
        return -1;
    }
    SDL_SetRenderTarget(renderer, presented);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, backBuffer);
    SDL_RenderClear(renderer);
    backBufferFresh = false;
    running = true;
    frameStatsStart();
    initText();
    initInput();
    initSound(options);
    return 0;
}

int selectBackBuffer(int) { return running ? 0 : -1; }

int setWindowTitle(const char* text) {
    if (!window || !text) return -1;
    SDL_SetWindowTitle(window, text);
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL stores the legacy WM_NAME as Latin-1 STRING, so tools and window managers that read it
    // (xdotool, xprop, older panels) see mojibake for a Japanese caption. Store it as UTF-8.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, info.info.x11.window, XA_WM_NAME, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
        XFlush(display);
    }
#endif
    return 0;
}

int setScreenMode(int, int, int, int) { return running ? 0 : -1; }

int loadImage(const char* path, int) {
    if (traceEventsOn) addTraceEvent("[\"loadImage\"," + jsonString(path ? path : "") + "]");
    if (!running || !path) return -1;
    std::vector<uint8_t> bytes;
    RgbaImage image;
    if (!readFileBytes(path, bytes) || !decodeImage(bytes.data(), bytes.size(), image)) return -1;
    // Stored as ARGB8888, whose colour layout the back buffer shares: the software renderer then
    // blits a tile with a row copy or its fast blend instead of converting every pixel each frame.
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint32_t> argb(count);
    bool opaque = true;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        opaque = opaque && p[3] == 255;
    }
    // An opaque image has no alpha to keep: in the back buffer's format its copies are row copies.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, opaque ? targetFormat : Uint32(SDL_PIXELFORMAT_ARGB8888),
                          SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) return -1;
    if (SDL_UpdateTexture(texture, nullptr, argb.data(), image.width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return -1;
    }
    images.push_back({texture, std::string(pathStem(path)), opaque});
    return static_cast<int>(images.size() - 1);
}

uint32_t makeColor(int r, int g, int b) {
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

int drawImage(int x, int y, int image, int transparent) {
    bool valid = image >= 0 && size_t(image) < images.size() && images[image].texture;
    if (traceDraws()) {
        std::string stem = valid ? jsonString(images[image].stem) : "null";
        addTraceEvent("[\"drawImage\"," + stem + "," + std::to_string(x) + "," + std::to_string(y) +
                      "," + std::to_string(transparent) + "]");
    }
    if (!running || !valid) return image == -1 ? 0 : -1;
    touchBackBuffer();
    SDL_Texture* t = images[image].texture;
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    const bool blend = transparent && !images[image].opaque;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, brightness[0], brightness[1], brightness[2]);
    // Copying ignores alpha: every pixel lands opaque, as the back buffer has no alpha of its own.
    SDL_Rect dst{x, y, w, h};
    return SDL_RenderCopy(renderer, t, nullptr, &dst) == 0 ? 0 : -1;
}

int setBrightness(int r, int g, int b) {
    if (traceEventsOn)
        addTraceEvent("[\"setBrightness\"," + std::to_string(r) + "," + std::to_string(g) + "," +
                      std::to_string(b) + "]");
    auto c = [](int v) { return Uint8(v < 0 ? 0 : v > 255 ? 255 : v); };
    brightness[0] = c(r);
    brightness[1] = c(g);
    brightness[2] = c(b);
    return 0;
}

int randomUpTo(int max) {
    int result = 0;
    if (max > 0) {
        // Rejection sampling: values below 2^64 mod range would make the low results likelier.
        const uint64_t range = uint64_t(max) + 1;
        const uint64_t threshold = (0 - range) % range;
        uint64_t x;
        do x = splitmix64(randomState);
        while (x < threshold);
        result = static_cast<int>(x % range);
    }
    if (traceEventsOn)
        addTraceEvent("[\"random\"," + std::to_string(max) + "," + std::to_string(result) + "]");
    return result;
}

int clearFrame() {
    if (traceDraws()) addTraceEvent("[\"clearFrame\"]");
    if (!running) return -1;
    backBufferFresh = false;  // everything is overwritten: nothing to carry over
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    return SDL_RenderClear(renderer) == 0 ? 0 : -1;
}

int presentFrame() {
    if (traceDraws()) addTraceEvent("[\"presentFrame\"]");
    if (!running) return -1;
    // A back buffer untouched since the last present holds that same picture: show it again.
    if (!backBufferFresh) std::swap(presented, backBuffer);
    backBufferFresh = true;
    // Headless, the window is the dummy driver's invisible one: the frame is complete in
    // `presented` once the queued drawing has run (switching targets runs it), and copying it
    // on into that window would cost a whole-screen pixel conversion per frame that nobody sees.
    if (options.headless)
        SDL_SetRenderTarget(renderer, backBuffer);
    else
        showPresented();
    frameWorkEnd();
    if (!options.headless) paceFrame();
    frameWorkResume();
    return 0;
}

bool writeScreenshot(const char* path) {
    if (!running || !path) return false;
    std::vector<uint8_t> rgba(size_t(kScreenWidth) * kScreenHeight * 4);
    SDL_SetRenderTarget(renderer, presented);
    int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(),
                                    kScreenWidth * 4);
    SDL_SetRenderTarget(renderer, backBuffer);
    return read == 0 && writePngRgb(path, rgba.data(), kScreenWidth, kScreenHeight);
}

int shutdownMedia() {
    if (running) {
        frameStatsFinish();
        finishRecording(seed);
        shutdownSound();
    }
    shutdownInput();
    shutdownText();
    for (Image& image : images)
        if (image.texture) SDL_DestroyTexture(image.texture);
    images.clear();
    if (backBuffer) SDL_DestroyTexture(backBuffer);
    if (presented) SDL_DestroyTexture(presented);
    backBuffer = presented = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    running = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}
