// The kit's start and end, the window, the frame's drawing list and its picture, images,
// brightness, presenting at 60 steps per second, screenshots and the random generator.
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
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "media/canvas.h"
#include "media/frame_stats.h"
#include "media/image_decode.h"
#include "media/kit_internal.h"
#include "media/letterbox.h"
#include "media/sound.h"
#include "media/trace_events.h"

namespace kit {
MediaOptions options;
SDL_Window* window = nullptr;
bool running = false;
bool closed = false;
Uint8 brightness[3] = {255, 255, 255};
}  // namespace kit

using namespace kit;

namespace {

// A frame is drawn as a list of sprite draws and only turned into pixels by presentFrame, and
// only when it differs from the frame before: a screen that stands still (the title, a menu, the
// music room between presses) costs building and comparing a few commands, and nothing is sent
// to the window again. The canvas always holds the last presented picture.
struct DrawCommand {
    const Sprite* sprite;
    uint32_t id;  // compared instead of the address, which a freed text line may pass on
    int x, y;
    bool blend;
    Modulate mod;
    bool sameAs(const DrawCommand& o) const {
        return id == o.id && x == o.x && y == o.y && blend == o.blend && mod == o.mod;
    }
};
constexpr int kMaxCommands = 4096;  // a stage frame draws about 350
struct FrameList {
    DrawCommand commands[kMaxCommands];
    int count = 0;
    bool cleared = false;  // began with clearFrame: the list alone makes the picture
    bool flushed = false;  // overflowed, so part of it is already in the canvas
};
FrameList lists[2];
FrameList* building = &lists[0];
FrameList* shown = &lists[1];
std::vector<uint32_t> canvas;  // kCanvasWidth x kCanvasHeight, the last presented picture
uint64_t presents = 0;

// Where the picture goes: nowhere (headless), the window's own pixels (SDL's software path,
// with no GPU), or a texture of an accelerated renderer.
SDL_Renderer* renderer = nullptr;
SDL_Texture* streamTexture = nullptr;
bool windowDirty = true;  // bars and picture must be written again (new, resized, exposed)
int outputWidth = kScreenWidth, outputHeight = kScreenHeight;  // the window's real size, pixels

std::deque<Sprite> images;  // a deque: queued commands point into it while images are added
std::vector<std::string> imageStems;  // for the trace

uint64_t seed = 0;
uint64_t randomState = 0;

// Frame pacing in performance-counter ticks: deadline k lies at paceStart + k / 60 s.
uint64_t paceStart = 0;
uint64_t paceFrames = 0;

bool traceDraws() { return traceEventsOn && traceDrawsOn; }

void fail(const char* what) { std::fprintf(stderr, "hanemari: %s: %s\n", what, SDL_GetError()); }

// True when the OpenGL renderer just made runs on a CPU rasteriser (llvmpipe under Xvfb):
// SDL's own software renderer is then lighter, as it neither loads Mesa's rasteriser nor passes
// every frame through OpenGL (under Xvfb about 90 MB and 13 % of a core less).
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

// The game's icon for the window manager (_NET_WM_ICON on X11), read from image/icon.png in
// the data folder; without it the window keeps the desktop's default icon.
void setWindowIcon() {
    std::vector<uint8_t> bytes;
    RgbaImage icon;
    if (!readFileBytes("image/icon.png", bytes) || !decodeImage(bytes.data(), bytes.size(), icon))
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// Opens the window at its first size and picks where the picture goes. Prints the reason on
// failure.
bool openWindow() {
    if (options.headless) {
        if (!createWindow(kScreenWidth, kScreenHeight, 0))
            return fail("cannot create the window"), false;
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
    // The window's own pixels, not an OpenGL framebuffer SDL would emulate them with.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!createWindow(kScreenWidth * scale, kScreenHeight * scale, flags))
        return fail("cannot create the window"), false;
    // With a GPU, an accelerated renderer scales the picture; a renderer named by the user
    // (SDL_RENDER_DRIVER) is kept as it is.
    if (gpu) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && glIsSoftware()) {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        renderer = nullptr;
        if (!createWindow(kScreenWidth * scale, kScreenHeight * scale, flags))
            return fail("cannot create the window"), false;
    }
    if (renderer) {
        streamTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
        if (!streamTexture) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer && !SDL_GetWindowSurface(window))
        return fail("cannot draw into the window"), false;
    SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
    if (options.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    setWindowIcon();
    SDL_ShowWindow(window);
    return true;
}

// The size in pixels the window really has. Without a window manager (a bare X server) a
// fullscreen request is never answered, yet SDL takes the window to be desktop-sized from then
// on; the X server's own figure is the one the picture must be laid out in.
void realWindowSize(int& w, int& h) {
    SDL_GetWindowSizeInPixels(window, &w, &h);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
            w = a.width;
            h = a.height;
        }
    }
#endif
}

// Turns a frame's list into pixels: on the canvas, or straight into a window's pixels laid out
// as the canvas scaled by `scale`, `pitch` pixels to a row.
void drawList(const FrameList& list, uint32_t* target, int pitch = kCanvasWidth, int scale = 1) {
    if (list.cleared) {
        // Only what the frame's copies leave uncovered needs clearing (a stage's tiles and a
        // menu's background cover everything).
        static Coverage coverage;
        startCoverage(coverage);
        for (int i = 0; i < list.count; ++i) {
            const DrawCommand& c = list.commands[i];
            addCoverage(coverage, *c.sprite, c.x, c.y, c.blend);
        }
        clearUncovered(target, coverage, pitch, scale);
    }
    for (int i = 0; i < list.count; ++i) {
        const DrawCommand& c = list.commands[i];
        drawSprite(target, *c.sprite, c.x, c.y, c.blend, c.mod, pitch, scale);
    }
}

// In a window exactly 640 x 480 times a whole scale (no bars) the picture is drawn straight
// into the window's pixels, and the canvas is only brought up to date when someone needs it, by
// drawing the shown list again (it always began with a clear then). That saves writing the
// canvas and copying it into the window every frame.
bool canvasStale = false;

void syncCanvas() {
    if (!canvasStale) return;
    drawList(*shown, canvas.data());
    canvasStale = false;
}

// True when the surface's pixels are laid out as the canvas's (0xFFRRGGBB in 32 bits).
bool takesCanvasPixels(const SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
           surface->pitch % 4 == 0 && !SDL_MUSTLOCK(surface);
}

// The window surface when the picture can be drawn straight into it, else null.
SDL_Surface* directSurface() {
    if (renderer || options.headless || outputWidth % kCanvasWidth != 0 ||
        outputWidth * kCanvasHeight != outputHeight * kCanvasWidth)
        return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != outputWidth || surface->h != outputHeight ||
        !takesCanvasPixels(surface))
        return nullptr;
    return surface;
}

// Copies the canvas into the window, scaled by whole numbers with black bars.
void showCanvas() {
    syncCanvas();
    if (renderer) {
        SDL_UpdateTexture(streamTexture, nullptr, canvas.data(), kCanvasWidth * 4);
        int w = kScreenWidth, h = kScreenHeight;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const PictureRect r = letterbox(w, h, kScreenWidth, kScreenHeight);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const SDL_Rect dst{r.x, r.y, r.width, r.height};
        SDL_RenderCopy(renderer, streamTexture, nullptr, &dst);
        SDL_RenderPresent(renderer);
        windowDirty = false;
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // made anew after a resize
    if (!surface) return;
    const int w = std::min(outputWidth, surface->w), h = std::min(outputHeight, surface->h);
    const PictureRect r = letterbox(w, h, kScreenWidth, kScreenHeight);
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    if (windowDirty) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const bool rowCopies = takesCanvasPixels(surface) && r.x >= 0 && r.y >= 0 &&
                           r.x + r.width <= surface->w && r.y + r.height <= surface->h;
    if (rowCopies) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                r.y * surface->pitch) +
                    r.x;
        scaleCanvas(canvas.data(), out, surface->pitch / 4, r.width / kScreenWidth);
    } else {
        // Another pixel layout, or a window smaller than the picture: SDL converts and clips.
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(canvas.data(), kCanvasWidth, kCanvasHeight, 32,
                                               kCanvasWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (picture) {
            SDL_Rect to = dst;
            SDL_BlitScaled(picture, nullptr, surface, &to);
            SDL_FreeSurface(picture);
        }
    }
    if (windowDirty || !rowCopies)
        SDL_UpdateWindowSurface(window);
    else
        SDL_UpdateWindowSurfaceRects(window, &dst, 1);
    windowDirty = false;
}

// True when the frame being built makes the same picture as the one the canvas holds.
bool frameUnchanged() {
    const FrameList& b = *building;
    const FrameList& s = *shown;
    if (b.flushed) return false;
    if (!b.cleared)
        return b.count == 0;  // drawn over the last picture: unchanged only if not at all
    if (!s.cleared || s.flushed || b.count != s.count) return false;
    for (int i = 0; i < b.count; ++i)
        if (!b.commands[i].sameAs(s.commands[i])) return false;
    return true;
}

void startList(FrameList& list) {
    list.count = 0;
    list.cleared = false;
    list.flushed = false;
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
    // Spare time before the deadline first prepares queued text lines, a few milliseconds
    // short of it, so the step itself is never late for them.
    const uint64_t margin = frequency / 250;  // 4 ms
    while (deadline - now > margin && prepareQueuedText()) now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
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

void kit::queueSprite(const Sprite& sprite, int x, int y, bool blend) {
    if (!running) return;
    FrameList& list = *building;
    if (list.count == kMaxCommands) {  // far beyond any frame of the game: draw what is queued
        syncCanvas();
        drawList(list, canvas.data());
        list.count = 0;
        list.cleared = false;
        list.flushed = true;
    }
    list.commands[list.count++] = {
        &sprite, sprite.id, x, y, blend, Modulate{brightness[0], brightness[1], brightness[2]}};
}

uint64_t kit::presentCount() { return presents; }

void kit::markWindowDirty() {
    windowDirty = true;
    if (running && !options.headless) realWindowSize(outputWidth, outputHeight);
}

void kit::repaintIfDirty() {
    if (running && !options.headless && windowDirty) showCanvas();
}

void kit::toggleFullscreen() {
    if (!window || options.headless) return;
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    markWindowDirty();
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
    startList(lists[0]);
    startList(lists[1]);
    presents = 0;
    windowDirty = true;
    canvasStale = false;

    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // A desktop session names its display in the environment. Without one, asking SDL would
    // only add the Wayland library's own complaint to ours before failing the same way.
    if (!options.headless && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return -1;
    }
    startFontSearch();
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
    // Made only now: SDL's video start may fork a helper (D-Bus), after which the first write to
    // every page made before it faults again, a 6 ms stall for the canvas in the first frame.
    canvas.assign(size_t(kCanvasWidth) * kCanvasHeight, kCanvasBlack);
    running = true;
    // A black picture at once: the window has something to show, and the first frame does not
    // pay for first touching the window's pixel memory (4.7 MB at scale 2).
    markWindowDirty();
    repaintIfDirty();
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
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint32_t> argb(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    images.push_back(makeSprite(image.width, image.height, std::move(argb)));
    imageStems.emplace_back(pathStem(path));
    return static_cast<int>(images.size() - 1);
}

uint32_t makeColor(int r, int g, int b) {
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

int drawImage(int x, int y, int image, int transparent) {
    bool valid = image >= 0 && size_t(image) < images.size();
    if (traceDraws()) {
        std::string stem = valid ? jsonString(imageStems[size_t(image)]) : "null";
        addTraceEvent("[\"drawImage\"," + stem + "," + std::to_string(x) + "," + std::to_string(y) +
                      "," + std::to_string(transparent) + "]");
    }
    if (!running || !valid) return image == -1 ? 0 : -1;
    queueSprite(images[size_t(image)], x, y, transparent != 0);
    return 0;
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
    building->count = 0;  // everything queued so far is overwritten
    building->cleared = true;
    return 0;
}

int presentFrame() {
    if (traceDraws()) addTraceEvent("[\"presentFrame\"]");
    if (!running) return -1;
    const bool changed = !frameUnchanged();
    SDL_Surface* direct = changed && building->cleared && !building->flushed && !windowDirty
                              ? directSurface()
                              : nullptr;
    if (direct) {
        drawList(*building, static_cast<uint32_t*>(direct->pixels), direct->pitch / 4,
                 direct->w / kCanvasWidth);
        canvasStale = true;
        SDL_UpdateWindowSurface(window);
    } else {
        if (changed) {
            syncCanvas();  // a list drawn over the last picture needs it
            drawList(*building, canvas.data());
        }
        // Headless there is no one to show it to; in a window an unchanged picture is still
        // there.
        if (!options.headless && (changed || windowDirty)) showCanvas();
    }
    // The stale canvas is the shown list drawn again; a list that is not a whole picture
    // cannot take its place.
    if (canvasStale && !(building->cleared && !building->flushed)) syncCanvas();
    std::swap(building, shown);
    startList(*building);
    ++presents;
    frameWorkEnd();
    if (!options.headless) paceFrame();
    frameWorkResume();
    return 0;
}

bool writeScreenshot(const char* path) {
    if (!running || !path) return false;
    syncCanvas();
    std::vector<uint8_t> rgba(size_t(kScreenWidth) * kScreenHeight * 4);
    for (size_t i = 0; i < canvas.size(); ++i) {
        const uint32_t p = canvas[i];
        rgba[i * 4] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = 255;
    }
    return writePngRgb(path, rgba.data(), kScreenWidth, kScreenHeight);
}

int shutdownMedia() {
    if (running) {
        frameStatsFinish();
        finishRecording(seed);
        shutdownSound();
    }
    shutdownInput();
    shutdownText();
    startList(lists[0]);  // their commands point at the sprites about to go
    startList(lists[1]);
    images.clear();
    imageStems.clear();
    canvas = {};
    if (streamTexture) SDL_DestroyTexture(streamTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    streamTexture = nullptr;
    renderer = nullptr;
    window = nullptr;
    running = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}
