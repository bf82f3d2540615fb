// The desktop's display and window on SDL2: the window at the largest whole scale that fits,
// the picture filling it sharply (drawn straight into the window's pixels, scaled on the CPU, or
// by a GPU renderer), the caption.
#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/canvas.h"
#include "media/image_decode.h"
#include "media/letterbox.h"
#include "media/media.h"
#include "media/picture_scale.h"
#include "media/platform.h"
#include "media/sdl/sdl_backend.h"

namespace sdl {
SDL_Window* window = nullptr;
}
using sdl::window;

namespace {

bool headless = false;

// Where the picture goes: nowhere (headless), the window's own pixels (SDL's software path,
// with no GPU), or a texture of an accelerated renderer.
SDL_Renderer* renderer = nullptr;
SDL_Texture* streamTexture = nullptr;
int outputWidth = kScreenWidth, outputHeight = kScreenHeight;  // the window's real size, pixels
bool wholePixels = false;  // the player's choice: whole scales only, else fill the window
int windowScale = 0;       // the scale the window was opened at

// A picture between whole scales. On the CPU: every window pixel the average of the canvas
// pixels it covers (picture_scale.h). With a renderer: the canvas scaled up by the next whole
// number with nearest neighbour into `sharpTexture`, which is drawn to the exact size with
// linear filtering, so edges blend over about one window pixel and no column is doubled.
PictureScaler scaler;
SDL_Texture* sharpTexture = nullptr;
int sharpScale = 0;  // of sharpTexture, 0: none

// True when `r` is the canvas at a whole scale.
bool wholeScaleRect(const PictureRect& r) {
    return r.width % kScreenWidth == 0 && r.width / kScreenWidth * kScreenHeight == r.height;
}

// The canvas, already in streamTexture, drawn into `dst` of the renderer's output.
void renderPicture(const PictureRect& r) {
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    if (wholeScaleRect(r)) {
        SDL_RenderCopy(renderer, streamTexture, nullptr, &dst);
        return;
    }
    // The next whole scale up; the linear step down then blends each edge over about one pixel.
    const int scale = std::clamp((r.width + kScreenWidth - 1) / kScreenWidth, 1, 8);
    if (sharpScale != scale) {
        if (sharpTexture) SDL_DestroyTexture(sharpTexture);
        sharpTexture =
            SDL_RenderTargetSupported(renderer)
                ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                    kScreenWidth * scale, kScreenHeight * scale)
                : nullptr;
        if (sharpTexture) SDL_SetTextureScaleMode(sharpTexture, SDL_ScaleModeLinear);
        sharpScale = scale;
    }
    if (!sharpTexture || SDL_SetRenderTarget(renderer, sharpTexture) != 0) {
        SDL_RenderCopy(renderer, streamTexture, nullptr, &dst);  // nearest: uneven, but shown
        return;
    }
    SDL_RenderCopy(renderer, streamTexture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, sharpTexture, nullptr, &dst);
}

void fail(const char* what) { std::fprintf(stderr, "hanemari: %s: %s\n", what, SDL_GetError()); }

constexpr const char* kNoDisplay =
    "hanemari: cannot open a display (no X11 or Wayland; --headless runs without one)\n";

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

// True when the surface's pixels are laid out as the canvas's (0xFFRRGGBB in 32 bits).
bool takesCanvasPixels(const SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
           surface->pitch % 4 == 0 && !SDL_MUSTLOCK(surface);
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

}  // namespace

bool platform::openDisplay(const MediaOptions& options) {
    headless = options.headless;
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // A desktop session names its display in the environment. Without one, asking SDL would
    // only add the Wayland library's own complaint to ours before failing the same way.
    if (!headless && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fail("cannot open a display");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!headless && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fputs(kNoDisplay, stderr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

// Opens the window at its first size and picks where the picture goes.
bool platform::openWindow(const MediaOptions& options) {
    if (options.headless) {
        if (!createWindow(kScreenWidth, kScreenHeight, 0))
            return fail("cannot create the window"), false;
        return true;
    }
    int scale = options.scale > 0 ? options.scale : largestScale();
    // A scale asked for is only cut down when the window could not fit the desktop at all (the
    // default leaves room for the window manager's frame).
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int fits = largestWholeScale(usable.w, usable.h, kScreenWidth, kScreenHeight);
    if (scale > fits) {
        std::fprintf(
            stderr,
            "hanemari: warning: a window of scale %d does not fit the %d x %d desktop; using %d\n",
            scale, usable.w, usable.h, fits);
        scale = fits;
    }
    windowScale = scale;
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

void platform::closeWindow() {
    if (sharpTexture) SDL_DestroyTexture(sharpTexture);
    sharpTexture = nullptr;
    sharpScale = 0;
    scaler = PictureScaler{};
    if (streamTexture) SDL_DestroyTexture(streamTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    streamTexture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void platform::setTitle(const char* text) {
    if (!window) return;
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
}

void platform::windowChanged() { realWindowSize(outputWidth, outputHeight); }

bool sdl::canvasPoint(int x, int y, int& canvasX, int& canvasY) {
    if (!window || headless) return false;
    // The picture is placed in output pixels (as showCanvas places it), which a high-density
    // screen has more of than the points the mouse is given in: SDL's own two sizes give the
    // ratio even where it takes the window to be another size than it is.
    int w = outputWidth, h = outputHeight, pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_GetWindowSize(window, &pointsW, &pointsH);
    SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
    if (pointsW <= 0 || pointsH <= 0) return false;
    const PictureRect r = pictureRect(w, h, kScreenWidth, kScreenHeight, wholePixels);
    return pictureSpot(r, kScreenWidth, kScreenHeight, int((long long)x * pixelsW / pointsW),
                       int((long long)y * pixelsH / pointsH), canvasX, canvasY);
}

uint32_t* platform::directPixels(int& pitch, int& scale) {
    if (renderer || headless || outputWidth % kScreenWidth != 0 ||
        outputWidth * kScreenHeight != outputHeight * kScreenWidth)
        return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != outputWidth || surface->h != outputHeight ||
        !takesCanvasPixels(surface))
        return nullptr;
    pitch = surface->pitch / 4;
    scale = surface->w / kScreenWidth;
    return static_cast<uint32_t*>(surface->pixels);
}

void platform::showDirect() { SDL_UpdateWindowSurface(window); }

bool platform::showCanvas(const uint32_t* canvas, bool dirty) {
    if (renderer) {
        SDL_UpdateTexture(streamTexture, nullptr, canvas, kScreenWidth * 4);
        int w = kScreenWidth, h = kScreenHeight;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const PictureRect r = pictureRect(w, h, kScreenWidth, kScreenHeight, wholePixels);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        renderPicture(r);
        SDL_RenderPresent(renderer);
        return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // made anew after a resize
    if (!surface) return false;
    const int w = std::min(outputWidth, surface->w), h = std::min(outputHeight, surface->h);
    const PictureRect r = pictureRect(w, h, kScreenWidth, kScreenHeight, wholePixels);
    if (r.width <= 0 || r.height <= 0) return false;  // no pixels (minimised)
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    if (dirty) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const bool rowCopies = takesCanvasPixels(surface) && r.x >= 0 && r.y >= 0 &&
                           r.x + r.width <= surface->w && r.y + r.height <= surface->h;
    if (rowCopies) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                r.y * surface->pitch) +
                    r.x;
        if (wholeScaleRect(r)) {
            scaleCanvas(canvas, out, surface->pitch / 4, r.width / kScreenWidth);
        } else {
            if (scaler.width != r.width || scaler.height != r.height)
                prepareScaler(scaler, r.width, r.height, kScreenWidth, kScreenHeight);
            scalePicture(canvas, kScreenWidth, out, surface->pitch / 4, scaler);
        }
    } else {
        // Another pixel layout, or a window smaller than the picture: SDL converts and clips.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(canvas), kScreenWidth, kScreenHeight, 32, kScreenWidth * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (picture) {
            SDL_Rect to = dst;
            SDL_BlitScaled(picture, nullptr, surface, &to);
            SDL_FreeSurface(picture);
        }
    }
    if (dirty || !rowCopies)
        SDL_UpdateWindowSurface(window);
    else
        SDL_UpdateWindowSurfaceRects(window, &dst, 1);
    return true;
}

bool platform::toggleFullscreen() {
    if (!window || headless) return false;
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return !full;
}

int platform::largestScale() {
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Room for the title bar and frame the window manager adds (pixels).
    return largestWholeScale(usable.w - 16, usable.h - 48, kScreenWidth, kScreenHeight);
}

bool platform::windowScaleChoosable() { return true; }

int platform::openedScale() { return window && !headless ? windowScale : 0; }

void platform::setWholePixels(bool whole) { wholePixels = whole; }

bool platform::screenshotsKept() { return true; }

void platform::setWindowMode(int scale, bool fullscreen) {
    if (!window || headless) return;
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full != fullscreen)
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) {
        const int s = scale > 0 ? scale : largestScale();
        SDL_SetWindowSize(window, kScreenWidth * s, kScreenHeight * s);
    }
}

bool platform::hasFocus() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
}
