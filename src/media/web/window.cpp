// The browser's picture: the kit's canvas uploaded to the page's 2D canvas with putImageData;
// the page (web/shell.html) scales it by whole numbers and handles fullscreen. The caption is
// the document's title.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/media.h"
#include "media/platform.h"

namespace {

std::vector<uint32_t> rgba;  // the canvas as the browser's ImageData wants it: R G B A bytes

// clang-format off
EM_JS(void, uploadPicture, (const uint8_t* pixels, int width, int height), {
    const canvas = Module['canvas'];
    if (!canvas) return;
    if (!Module.hmContext)
        Module.hmContext = canvas.getContext('2d', {alpha: false, desynchronized: true});
    if (!Module.hmImage || Module.hmImage.data.buffer !== HEAPU8.buffer) {
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
        Module.hmImage = new ImageData(bytes, width, height);
    }
    Module.hmContext.putImageData(Module.hmImage, 0, 0);
    if (Module.hmFramePresented) Module.hmFramePresented();
});

EM_JS(void, setDocumentTitle, (const char* text), { document.title = UTF8ToString(text); });

EM_JS(void, togglePageFullscreen, (), { if (Module.hmToggleFullscreen) Module.hmToggleFullscreen(); });

EM_JS(int, pageLargestScale, (), {
    return Math.max(1, Math.min(Math.floor(innerWidth / 640), Math.floor(innerHeight / 480)));
});

EM_JS(int, pageFullscreen, (), { return document.fullscreenElement ? 1 : 0; });

EM_JS(int, documentHasFocus, (), { return document.hasFocus() && !document.hidden ? 1 : 0; });
// clang-format on

}  // namespace

bool platform::openDisplay(const MediaOptions&) { return true; }

bool platform::openWindow(const MediaOptions&) {
    rgba.assign(size_t(kScreenWidth) * kScreenHeight, 0xFF000000u);
    return true;
}

void platform::closeWindow() { rgba = {}; }

void platform::setTitle(const char* text) { setDocumentTitle(text); }

// The page's canvas keeps its 640 x 480 pixels whatever its size on screen.
void platform::windowChanged() {}

// The browser copies the picture anyway, so there is nothing to gain from drawing into it.
uint32_t* platform::directPixels(int&, int&) { return nullptr; }

void platform::showDirect() {}

bool platform::showCanvas(const uint32_t* canvas, bool) {
    const size_t count = size_t(kScreenWidth) * kScreenHeight;
    // 0x00RRGGBB words to R G B A bytes in memory (little endian: 0xAABBGGRR words).
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = canvas[i];
        rgba[i] = 0xFF000000u | (p & 0x00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    uploadPicture(reinterpret_cast<const uint8_t*>(rgba.data()), kScreenWidth, kScreenHeight);
    return true;
}

void platform::toggleFullscreen() { togglePageFullscreen(); }

int platform::largestScale() { return pageLargestScale(); }

// The page always shows the picture at the largest whole scale that fits; only fullscreen is
// the player's to choose.
void platform::setWindowMode(int, bool fullscreen) {
    if (fullscreen != (pageFullscreen() != 0)) togglePageFullscreen();
}

bool platform::windowScaleChoosable() { return false; }

bool platform::screenshotsKept() { return false; }

bool platform::hasFocus() { return documentHasFocus() != 0; }
