// The two map draws: the scrolling stage (21 columns, so a part-scrolled screen has no gap at
// its right edge) and the fixed one-screen boss arena. Both draw column by column, top to
// bottom. The tile lookup itself is inline in play.h.
#include "maps.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

constexpr int kVisibleColumns = 21;  // 20 fill the screen; one more covers a part-scrolled edge
constexpr int kTransparent = 1;
constexpr int kTileCodes = TileMarker + 1;  // the maps hold codes 0..5 only (maps.h checks)

// What a cell of each code draws, read from the asset handles once per map draw rather than
// once per cell (some 330 cells a frame). A block draws open space under its own image; codes
// without an image of their own draw `fallback`: back in a stage (so markers stay invisible),
// floor1 in an arena.
struct CellImages {
    int32_t image[kTileCodes];
    int32_t underBlock;
};

CellImages cellImages(const Assets& assets, int32_t fallback) {
    return {{assets.back, assets.floor1, assets.floor2, assets.husuma, assets.icefloor, fallback},
            assets.back};
}

// A map index with no map draws as all open space, as tileAt says.
constexpr StageMap kNoMap{};

const StageMap& mapOrEmpty(int mapIndex) {
    return mapIndex >= 0 && mapIndex < kMapCount ? stageMap(mapIndex) : kNoMap;
}

// Draws the 15 cells of column `col` (0..119) with their left edge at screen x.
// Unrolled: the 15 rows become 15 straight runs with y a constant, about a fifth fewer
// instructions per cell than the counted loop.
void drawColumn(const StageMap& map, int col, int x, const CellImages& images) {
#pragma GCC unroll 15
    for (int row = 0; row < kMapRows; ++row) {
        const int32_t code = map.cells[row][col];
        const int y = kTileSize * row;
        if (code == TileBlock) drawImage(x, y, images.underBlock, kTransparent);
        drawImage(x, y, images.image[code], kTransparent);
    }
}

}  // namespace

void drawStageMap(const World& w, int mapIndex, int cameraX) {
    // cameraX is world pixels, 0..3200 in a stage; the first column may be cut at the left.
    if (w.quiet) return;  // a map draw changes nothing but the picture
    const int first = cameraX / kTileSize;
    const int offset = cameraX % kTileSize;
    const StageMap& map = mapOrEmpty(mapIndex);
    const CellImages images = cellImages(w.assets, w.assets.back);
    for (int k = 0; k < kVisibleColumns; ++k) {
        const int col = first + k;
        if (col < 0 || col >= kMapColumns) continue;
        drawColumn(map, col, kTileSize * k - offset, images);
    }
}

void drawArena(const World& w, int mapIndex) {
    // Quirk: column 20 lands at x 640, just off the screen, and is drawn all the same; kept,
    // its drawing calls are in every arena frame's list.
    if (w.quiet) return;
    const StageMap& map = mapOrEmpty(mapIndex);
    const CellImages images = cellImages(w.assets, w.assets.floor1);
    for (int col = 0; col < kVisibleColumns; ++col) drawColumn(map, col, kTileSize * col, images);
}
