// The desktop's font: a Japanese Gothic face found through fontconfig and rasterised by
// SDL2_ttf, one font per line height. The kit's text.cpp keeps the rendered lines.
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "media/platform.h"

namespace {

std::string fontFile;
int fontIndex = 0;
// The font file mapped into memory: FreeType then reads glyph outlines from memory instead of
// making a seek and a read system call for each, which made a frame with new text lines cost
// several milliseconds. Null when mapping failed (the fonts are then opened by path).
void* fontData = nullptr;
size_t fontDataSize = 0;
bool ttfStarted = false;
bool fontconfigStarted = false;
std::map<int, TTF_Font*> fonts;  // by pixel line height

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

// false when the face's file cannot be read as a regular file (a FIFO or device put in its place
// is refused without blocking); a file that only fails to map is opened by path instead.
bool mapFontFile() {
    const int fd = open(fontFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    if (st.st_size > 0 && st.st_size < INT_MAX) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            fontData = p;
            fontDataSize = size_t(st.st_size);
        }
    }
    close(fd);
    return true;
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

// Finding the face (fontconfig reads its configuration and caches: about 10 ms) and mapping its
// file need nothing from SDL, so they run beside the window's creation.
std::thread fontSearch;
bool fontFound = false;  // written by the search, read after joining it

void finishFontSearch() {
    if (fontSearch.joinable()) fontSearch.join();
}

}  // namespace

void platform::startFontSearch() {
    if (fontSearch.joinable()) return;
    fontFound = false;
    fontSearch = std::thread([] { fontFound = findJapaneseFont() && mapFontFile(); });
}

bool platform::startFonts() {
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

void platform::fontLanguage(Language) {}

void platform::stopFonts() {
    finishFontSearch();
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

bool platform::renderLine(int size, const char* text, uint32_t colour, int& width, int& height,
                          std::vector<uint32_t>& argb) {
    TTF_Font* font = fontOfSize(size);
    if (!font) return false;
    SDL_Color c{Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, c);
    if (!surface) return false;
    // Blended text comes as ARGB8888, the sprites' own layout; only the row pitch may differ.
    argb.assign(size_t(surface->w) * size_t(surface->h), 0);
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
    width = surface->w;
    height = surface->h;
    SDL_FreeSurface(surface);
    return readable;
}
