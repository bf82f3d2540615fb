// The browser's picture: the kit's canvas uploaded to the page's 2D canvas with putImageData,
// scaled up by a whole number there when the page sizes the canvas so (web/page.js, which also
// handles fullscreen). The caption is the document's title.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/media.h"
#include "media/platform.h"

namespace {

std::vector<uint32_t> rgba;  // the canvas as the browser's ImageData wants it: R G B A bytes

// clang-format off
// Module.hmShowPicture puts the last picture on the page's canvas; the page calls it again
// after resizing the canvas (which clears it). A canvas of the picture's size takes it as it
// is; a larger one (a whole multiple, sized by the page) gets it scaled up by nearest neighbour
// from a canvas of the picture's size, and the browser's smooth scaling of the page takes that
// to the size on screen: sharp edges at any size. Once the game has ended, the picture is shown
// from a copy (hmKeepPicture), as its memory is gone.
EM_JS(void, installPicture, (const uint8_t* pixels, int width, int height), {
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    const pictureContext = picture.getContext('2d', {alpha: false});
    let image = null;
    let live = true;
    const fromMemory = () => {
        if (!image || image.data.buffer !== HEAPU8.buffer)
            image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                  width, height);
        return image;
    };
    Module.hmShowPicture = () => {
        const canvas = Module['canvas'];
        if (!canvas) return;
        if (!Module.hmContext)
            Module.hmContext = canvas.getContext('2d', {alpha: false, desynchronized: true});
        const context = Module.hmContext;
        if (canvas.width === width && canvas.height === height) {
            if (live) context.putImageData(fromMemory(), 0, 0);
            else context.drawImage(picture, 0, 0);
            return;
        }
        if (live) pictureContext.putImageData(fromMemory(), 0, 0);
        context.imageSmoothingEnabled = false;  // reset by every resize of the canvas
        context.drawImage(picture, 0, 0, canvas.width, canvas.height);
    };
    Module.hmKeepPicture = () => {
        if (live) pictureContext.putImageData(fromMemory(), 0, 0);
        live = false;
        image = null;
    };
});

EM_JS(void, uploadPicture, (), {
    Module.hmShowPicture();
    if (Module.hmFramePresented) Module.hmFramePresented();
});

EM_JS(void, keepPicture, (), { if (Module.hmKeepPicture) Module.hmKeepPicture(); });

EM_JS(void, setPageWholePixels, (int whole), {
    if (Module.hmSetWholePixels) Module.hmSetWholePixels(whole !== 0);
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
    installPicture(reinterpret_cast<const uint8_t*>(rgba.data()), kScreenWidth, kScreenHeight);
    return true;
}

void platform::closeWindow() {
    keepPicture();
    rgba = {};
}

void platform::setTitle(const char* text) { setDocumentTitle(text); }

// The page sizes the canvas and shows the last picture again itself (hmShowPicture).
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
    uploadPicture();
    return true;
}

// The page says when it has gone fullscreen or back (hmFullscreenChanged).
bool platform::toggleFullscreen() {
    togglePageFullscreen();
    return false;
}

int platform::largestScale() { return pageLargestScale(); }

// The page sizes the picture to the window; only fullscreen is the player's to choose.
void platform::setWindowMode(int, bool fullscreen) {
    if (fullscreen != (pageFullscreen() != 0)) togglePageFullscreen();
}

bool platform::windowScaleChoosable() { return false; }

int platform::openedScale() { return 0; }

void platform::setWholePixels(bool wholePixels) { setPageWholePixels(wholePixels ? 1 : 0); }

bool platform::screenshotsKept() { return false; }

bool platform::hasFocus() { return documentHasFocus() != 0; }
