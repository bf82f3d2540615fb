// The browser's font: no fontconfig and no Japanese face here, so every line the game prepares
// at start-up is rendered ahead by the desktop's text path into an atlas (web/text_atlas.cpp)
// that ships with the page, and looked up by size, colour and text.
#include <zlib.h>

#include <algorithm>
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
    colour &= 0xffffff;
    const std::string line = text;
    // A line with a key the player bound is not in the atlas as a whole: its pieces are.
    std::vector<size_t> pieces;
    const bool found = atlasPieces(
        line,
        [&](const std::string& piece) {
            return atlas.count({size, colour, piece}) != 0;
        },
        pieces);
    if (!found) {
        std::fprintf(stderr, "hanemari: the text atlas lacks \"%s\" at %d pixels\n", text, size);
        return false;
    }
    std::vector<const AtlasLine*> parts;
    width = height = 0;
    for (size_t at = 0, i = 0; i < pieces.size(); at += pieces[i++]) {
        parts.push_back(&atlas.find({size, colour, line.substr(at, pieces[i])})->second);
        width += parts.back()->width;
        height = std::max(height, parts.back()->height);
    }
    argb.assign(size_t(width) * size_t(height), 0);
    int left = 0;
    for (const AtlasLine* part : parts) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < part->width; ++x) {
                const uint8_t a = y < part->height ? part->alpha[size_t(y * part->width + x)] : 0;
                argb[size_t(y * width + left + x)] =
                    a ? uint32_t(a) << 24 | colour : part->zeroPixel;
            }
        left += part->width;
    }
    return true;
}
