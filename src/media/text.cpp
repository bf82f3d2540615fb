// Text lines: rendered by the platform's font once per (size, colour, text) and kept, so a
// frame that draws what an earlier frame drew rasterises nothing; lines prepared ahead are
// rendered at start-up or in the spare time between paced frames.
#include <deque>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/record/trace_events.h"

using namespace kit;

namespace {

constexpr size_t kLineCacheSize = 512;  // lines; the music room shows about twenty per frame
constexpr int kMaxTextSize = 512;       // pixels; larger sizes are clamped

bool fontsReady = false;
int textSize = 20;
Language toldLanguage = Language::Japanese;  // the one the platform's font was last told

struct Line {
    std::string key;
    Sprite sprite;
    uint64_t lastFrame;  // presentCount() when last drawn
};
std::list<Line> lines;  // most recently drawn first
struct QueuedLine {
    int size;
    std::string text;
    uint32_t colour;
};
std::deque<QueuedLine> queuedLines;  // prepareTextLater's, oldest first
std::unordered_map<std::string, std::list<Line>::iterator> lineIndex;

int clampTextSize(int size) { return size < 1 ? 1 : size > kMaxTextSize ? kMaxTextSize : size; }

bool canRender(const char* text) { return running && fontsReady && text && *text; }

// The line `text` at `size` pixels (clamped) in `colour` (0xRRGGBB; higher bits ignored), from
// the cache or rendered now; null when it cannot be rendered.
const Line* renderedLine(const char* text, int size, uint32_t colour) {
    size = clampTextSize(size);
    colour &= 0xffffff;
    std::string key = std::to_string(size) + ':' + std::to_string(colour) + ':' + text;
    auto found = lineIndex.find(key);
    if (found != lineIndex.end()) {
        lines.splice(lines.begin(), lines, found->second);
        lines.front().lastFrame = presentCount();
        return &lines.front();
    }
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (!platform::renderLine(size, text, colour, w, h, argb)) return nullptr;
    // A line of this frame or the last stays: the last frame's list may be drawn again.
    if (lines.size() >= kLineCacheSize && lines.back().lastFrame + 1 < presentCount()) {
        lineIndex.erase(lines.back().key);
        lines.pop_back();
    }
    lines.push_front({key, makeSprite(w, h, std::move(argb)), presentCount()});
    lineIndex[key] = lines.begin();
    return &lines.front();
}

}  // namespace

bool kit::initText() {
    textSize = 20;
    fontsReady = platform::startFonts();
    toldLanguage = options.language;
    if (fontsReady) platform::fontLanguage(toldLanguage);
    return fontsReady;
}

void kit::followTextLanguage() {
    if (!fontsReady || textLanguage() == toldLanguage) return;
    toldLanguage = textLanguage();
    platform::fontLanguage(toldLanguage);
}

void kit::shutdownText() {
    lines.clear();
    lineIndex.clear();
    queuedLines.clear();
    platform::stopFonts();
    fontsReady = false;
}
const Sprite* kit::overlayTextSprite(const char* text, int size, uint32_t colour) {
    if (!canRender(text)) return nullptr;
    const Line* line = renderedLine(text, size, colour);
    return line ? &line->sprite : nullptr;
}

int kit::textWidth(const char* text, int size) {
    const Sprite* sprite = overlayTextSprite(text, size, 0);
    return sprite ? sprite->width : -1;
}

void prepareText(int size, const char* text, uint32_t colour, std::optional<Language>) {
    if (canRender(text)) renderedLine(text, size, colour);
}

void prepareTextLater(int size, const char* text, uint32_t colour, std::optional<Language>) {
    if (canRender(text)) queuedLines.push_back({size, text, colour});
}

bool kit::prepareQueuedText() {
    if (queuedLines.empty()) return false;
    const QueuedLine& q = queuedLines.front();
    renderedLine(q.text.c_str(), q.size, q.colour);
    queuedLines.pop_front();
    return true;
}

int setTextSize(int size) {
    if (traceEventsOn && traceDrawsOn)
        addTraceEvent("[\"setTextSize\"," + std::to_string(size) + "]");
    textSize = clampTextSize(size);
    return 0;
}

int drawText(int x, int y, const char* text, uint32_t colour, uint32_t) {
    if (traceEventsOn && traceDrawsOn)
        addTraceEvent("[\"drawText\"," + std::to_string(x) + "," + std::to_string(y) + "," +
                      jsonString(text ? text : "") + ",[" + std::to_string((colour >> 16) & 255) +
                      "," + std::to_string((colour >> 8) & 255) + "," +
                      std::to_string(colour & 255) + "]]");
    if (!canRender(text)) return running ? 0 : -1;
    const Line* line = renderedLine(text, textSize, colour);
    if (!line) return -1;
    queueSprite(line->sprite, x, y, true);
    return 0;
}
