// The browser's font: no fontconfig and no Japanese face here, so every line the game prepares
// at start-up is rendered ahead by the desktop's text path into an atlas (web/text_atlas.cpp)
// that ships with the page, and looked up by size, colour and text.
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

bool loadAtlas() {
    std::vector<uint8_t> packed;
    if (!readFileBytes(kTextAtlasFile, packed)) return false;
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
    return reader.complete() && !atlas.empty();
}

}  // namespace

void platform::startFontSearch() {}

bool platform::startFonts() {
    atlas.clear();
    if (loadAtlas()) return true;
    std::fprintf(stderr, "hanemari: cannot read the text atlas '%s'; texts are not shown\n",
                 kTextAtlasFile);
    atlas.clear();
    return false;
}

void platform::stopFonts() { atlas.clear(); }

bool platform::renderLine(int size, const char* text, uint32_t colour, int& width, int& height,
                          std::vector<uint32_t>& argb) {
    const auto found = atlas.find({size, colour & 0xffffff, text});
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
