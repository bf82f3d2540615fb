// Text: a Japanese Gothic face found through fontconfig, drawn with SDL2_ttf. Fonts are kept per
// size and rendered lines per (size, colour, text), so a frame that draws what an earlier frame
// drew rasterises nothing.
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>

#include "media/kit_internal.h"
#include "media/trace_events.h"

using namespace kit;

namespace {

constexpr size_t kLineCacheSize = 512;  // lines; the music room shows about twenty per frame
constexpr int kMaxTextSize = 512;       // pixels; larger sizes are clamped

std::string fontFile;
int fontIndex = 0;
// The font file mapped into memory: FreeType then reads glyph outlines from memory instead of
// making a seek and a read system call for each, which made a frame with new text lines cost
// several milliseconds. Null when mapping failed (the fonts are then opened by path).
void* fontData = nullptr;
size_t fontDataSize = 0;
bool ttfStarted = false;
bool fontconfigStarted = false;
int textSize = 20;
std::map<int, TTF_Font*> fonts;  // by pixel line height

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

// The preferred faces in order, asked for with the Japanese language so that the generic
// fallback resolves to a face that has kana and kanji. true with fontFile/fontIndex set.
bool findJapaneseFont() {
    if (!FcInit()) return false;
    fontconfigStarted = true;
    FcPattern* pattern = FcPatternCreate();
    for (const char* family : {"IPAGothic", "Noto Sans CJK JP", "sans-serif"})
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            fontFile = reinterpret_cast<const char*>(file);
            fontIndex = index;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcFini();  // the face is chosen once; release fontconfig's configuration and caches
    return found;
}

void mapFontFile() {
    const int fd = open(fontFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < INT_MAX) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            fontData = p;
            fontDataSize = size_t(st.st_size);
        }
    }
    close(fd);
}

void unmapFontFile() {
    if (fontData) munmap(fontData, fontDataSize);
    fontData = nullptr;
    fontDataSize = 0;
}

TTF_Font* openFont(int points) {
    if (!fontData) return TTF_OpenFontIndex(fontFile.c_str(), points, fontIndex);
    SDL_RWops* rw = SDL_RWFromConstMem(fontData, int(fontDataSize));
    return rw ? TTF_OpenFontIndexRW(rw, 1, points, fontIndex) : nullptr;
}

// The font whose line is `size` pixels high. The point size is first taken as the pixel size
// (true for IPAGothic) and corrected once by the measured line height (Noto CJK is taller).
TTF_Font* fontOfSize(int size) {
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = openFont(size);
    if (font && TTF_FontHeight(font) != size && TTF_FontHeight(font) > 0) {
        int points = (size * size + TTF_FontHeight(font) / 2) / TTF_FontHeight(font);
        if (points >= 1) {
            TTF_Font* corrected = openFont(points);
            if (corrected) {
                TTF_CloseFont(font);
                font = corrected;
            }
        }
    }
    fonts[size] = font;  // a failure is remembered too: no retry every frame
    return font;
}

int clampTextSize(int size) { return size < 1 ? 1 : size > kMaxTextSize ? kMaxTextSize : size; }

bool canRender(const char* text) { return running && ttfStarted && text && *text; }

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
    TTF_Font* font = fontOfSize(size);
    if (!font) return nullptr;
    SDL_Color c{Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, c);
    if (!surface) return nullptr;
    // Blended text comes as ARGB8888, the sprites' own layout; only the row pitch may differ.
    std::vector<uint32_t> argb(size_t(surface->w) * size_t(surface->h));
    bool readable = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (readable && SDL_LockSurface(surface) == 0) {
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&argb[size_t(y) * size_t(surface->w)],
                        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                        size_t(surface->w) * 4);
        SDL_UnlockSurface(surface);
    } else {
        readable = false;
    }
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!readable) return nullptr;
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

// Finding the face (fontconfig reads its configuration and caches: about 10 ms) and mapping its
// file need nothing from SDL, so they run beside the window's creation.
namespace {
std::thread fontSearch;
bool fontFound = false;  // written by the search, read after joining it

void finishFontSearch() {
    if (fontSearch.joinable()) fontSearch.join();
}
}  // namespace

void kit::startFontSearch() {
    if (fontSearch.joinable()) return;
    fontFound = false;
    fontSearch = std::thread([] {
        fontFound = findJapaneseFont();
        if (fontFound) mapFontFile();
    });
}

bool kit::initText() {
    textSize = 20;
    startFontSearch();  // a no-op when initMedia started it
    finishFontSearch();
    if (!fontFound) {
        std::fprintf(stderr,
                     "hanemari: no Japanese font found; texts are not shown (install "
                     "fonts-ipafont-gothic or fonts-noto-cjk)\n");
        return false;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "hanemari: cannot start the text renderer: %s\n", TTF_GetError());
        unmapFontFile();
        fontFile.clear();
        return false;
    }
    ttfStarted = true;
    return true;
}

void kit::shutdownText() {
    finishFontSearch();
    lines.clear();
    lineIndex.clear();
    queuedLines.clear();
    for (auto& [size, font] : fonts)
        if (font) TTF_CloseFont(font);
    fonts.clear();
    if (ttfStarted) TTF_Quit();
    ttfStarted = false;
    unmapFontFile();                  // after the fonts that read from it are closed
    if (fontconfigStarted) FcFini();  // fontconfig's caches, held since findJapaneseFont
    fontconfigStarted = false;
    fontFile.clear();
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

void prepareText(int size, const char* text, uint32_t colour) {
    if (canRender(text)) renderedLine(text, size, colour);
}

void prepareTextLater(int size, const char* text, uint32_t colour) {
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
