// The frame: the list of sprite draws the game builds between clearFrame and presentFrame, the
// canvas that holds the last presented picture, and showing it through the platform's window.
#include <algorithm>
#include <vector>

#include "media/canvas.h"
#include "media/image_decode.h"
#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/record/frame_stats.h"
#include "media/record/trace_events.h"
#include "media/responder.h"
#include "media/sound.h"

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
bool windowDirty = true;  // bars and picture must be written again (new, resized, exposed)

bool traceDraws() { return traceEventsOn && traceDrawsOn; }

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

// The canvas with the responder's overlay laid over it, or the canvas itself.
// The overlay lives only in the window: the canvas, the trace and --screenshot never see it.
std::vector<uint32_t> composed;
const uint32_t* pictureToShow() {
    const Overlay* overlay = responderOverlay();
    if (!overlay) return canvas.data();
    composed = canvas;
    paintOverlay(composed.data(), *overlay);
    for (int i = 0; i < overlay->imageCount; ++i) {
        const OverlayImage& m = overlay->images[i];
        if (const Sprite* sprite = imageSprite(m.image))
            paintSeeThrough(composed.data(), sprite->argb.data(), sprite->width, sprite->height,
                            m.x, m.y, m.opacity);
    }
    for (int i = 0; i < overlay->textCount; ++i) {
        const OverlayText& t = overlay->texts[i];
        if (const Sprite* sprite = overlayTextSprite(t.text, kOverlayTextSize, t.colour))
            drawSprite(composed.data(), *sprite, t.x, t.y, true, Modulate{});
    }
    return composed.data();
}

// Copies the canvas into the window, scaled by whole numbers with black bars.
void showCanvas() {
    syncCanvas();
    if (platform::showCanvas(pictureToShow(), windowDirty)) windowDirty = false;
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
    if (running && !options.headless) platform::windowChanged();
}

void kit::repaintIfDirty() {
    if (running && !options.headless && windowDirty) showCanvas();
}

void kit::startFrames() {
    startList(lists[0]);
    startList(lists[1]);
    presents = 0;
    windowDirty = true;
    canvasStale = false;
    canvas.assign(size_t(kCanvasWidth) * kCanvasHeight, kCanvasBlack);
}

void kit::stopFrames() {
    // The lists' commands point at sprites about to go.
    startList(lists[0]);
    startList(lists[1]);
    canvas = {};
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
    responderFrame();
    soundFrame();
    const bool changed = !frameUnchanged();
    int pitch = 0, scale = 1;
    uint32_t* direct = changed && building->cleared && !building->flushed && !windowDirty &&
                               !options.headless && !responderOverlay()
                           ? platform::directPixels(pitch, scale)
                           : nullptr;
    if (direct) {
        drawList(*building, direct, pitch, scale);
        canvasStale = true;
        platform::showDirect();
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
    if (!options.headless) paceFrame(changed);
    frameWorkResume();
    return 0;
}

namespace {

bool writeCanvasPng(const char* path, bool onlyNew) {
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
    return writePngRgb(path, rgba.data(), kScreenWidth, kScreenHeight, onlyNew);
}

}  // namespace

bool writeScreenshot(const char* path) { return writeCanvasPng(path, false); }

bool writeNewScreenshot(const char* path) { return writeCanvasPng(path, true); }
