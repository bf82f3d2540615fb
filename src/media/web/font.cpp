// The browser's font: no fontconfig and no Japanese face here, so every line the game prepares
// at start-up is rendered ahead by the desktop's text path into one atlas per language
// (web/text_atlas.cpp) that ships with the page, and looked up by size, colour and text. The
// page fetches the starting language's atlas before the title and the other behind it.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "media/image_decode.h"
#include "media/platform.h"
#include "media/web/text_atlas_format.h"

namespace {

struct AtlasLine {
    int width, height;
    uint32_t zeroPixel;  // what the rasteriser leaves where the alpha is 0
    std::vector<uint8_t> alpha;
};
std::map<std::tuple<int, uint32_t, std::string>, AtlasLine> atlas;

// Each language's atlas: not read yet, in the map, or missing or damaged (said once).
enum class AtlasState : uint8_t { Unread, Read, Failed };
AtlasState atlasState[kTextLanguages];

bool readAtlas(const char* file) {
    std::vector<uint8_t> packed;
    if (!readFileBytes(file, packed)) return false;
    std::vector<uint8_t> bytes;
    if (!unpackTextAtlas(packed, bytes)) return false;
    TextAtlasReader reader{bytes.data(), bytes.size(), 0};
    TextAtlasEntry e;
    while (reader.next(e)) {
        AtlasLine& line = atlas[{e.size, e.colour, e.text}];
        line.width = e.width;
        line.height = e.height;
        line.zeroPixel = e.zeroPixel;
        line.alpha.assign(e.alpha, e.alpha + size_t(e.width) * size_t(e.height));
    }
    return reader.complete();
}

// Reads one language's atlas into the map, once; true when it is there.
bool loadAtlas(int language) {
    if (atlasState[language] == AtlasState::Unread) {
        const char* file = kTextAtlasFiles[language];
        atlasState[language] = readAtlas(file) ? AtlasState::Read : AtlasState::Failed;
        if (atlasState[language] == AtlasState::Failed)
            std::fprintf(stderr,
                         "hanemari: cannot read the text atlas '%s'; its texts are not shown\n",
                         file);
    }
    return atlasState[language] == AtlasState::Read;
}

// Reads every atlas that has arrived; false while one is still on its way.
bool loadArrivedAtlases() {
    bool all = true;
    for (int language = 0; language < kTextLanguages; ++language) {
        if (atlasState[language] != AtlasState::Unread) continue;
        if (platform::fileOnItsWay(kTextAtlasFiles[language]))
            all = false;
        else
            loadAtlas(language);
    }
    return all;
}

}  // namespace

void platform::startFontSearch() {}

// The atlases that are here are read now; one on its way is read when its language is chosen
// (fontLanguage) or once it has arrived and a line is missing.
bool platform::startFonts() {
    atlas.clear();
    for (AtlasState& state : atlasState) state = AtlasState::Unread;
    loadArrivedAtlases();
    for (int language = 0; language < kTextLanguages; ++language)
        if (atlasState[language] != AtlasState::Failed) return true;
    atlas.clear();
    return false;
}

// A language chosen before its atlas arrived waits for it, the loading bar shown (files.cpp).
void platform::fontLanguage(Language language) {
    const int index = int(language);
    if (atlasState[index] != AtlasState::Unread) return;
    platform::awaitFile(kTextAtlasFiles[index]);
    loadAtlas(index);
}

void platform::stopFonts() { atlas.clear(); }

bool platform::renderLine(int size, const char* text, uint32_t colour, int& width, int& height,
                          std::vector<uint32_t>& argb) {
    const std::tuple<int, uint32_t, std::string> key{size, colour & 0xffffff, text};
    auto found = atlas.find(key);
    if (found == atlas.end()) {
        // The other language's line, prepared in spare time before its atlas arrived: it is
        // rendered when drawn, after the language is chosen and its atlas read.
        if (!loadArrivedAtlases()) return false;
        found = atlas.find(key);
    }
    if (found == atlas.end()) {
        std::fprintf(stderr, "hanemari: the text atlas lacks \"%s\" at %d pixels\n", text, size);
        return false;
    }
    const AtlasLine& line = found->second;
    width = line.width;
    height = line.height;
    argb.resize(line.alpha.size());
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] =
            line.alpha[i] ? uint32_t(line.alpha[i]) << 24 | (colour & 0xffffff) : line.zeroPixel;
    return true;
}
