// Tile lookup and the two map draws: the scrolling stage (21 columns, so a part-scrolled
// screen has no gap at its right edge) and the fixed one-screen boss arena.
#include "maps.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

constexpr int kVisibleColumns = 21;  // 20 fill the screen; one more covers a part-scrolled edge
constexpr int kTransparent = 1;

// Draws one cell at screen (x, y). Codes without an image of their own draw `fallback`:
// back in a stage (so markers stay invisible), floor1 in an arena.
void drawCell(int code, int x, int y, int fallback) {
    switch (code) {
        case TileEmpty:
            drawImage(x, y, assets.back, kTransparent);
            break;
        case TileFloor:
            drawImage(x, y, assets.floor1, kTransparent);
            break;
        case TileBlock:
            drawImage(x, y, assets.back, kTransparent);
            drawImage(x, y, assets.floor2, kTransparent);
            break;
        case TileDoor:
            drawImage(x, y, assets.husuma, kTransparent);
            break;
        case TileIce:
            drawImage(x, y, assets.icefloor, kTransparent);
            break;
        default:
            drawImage(x, y, fallback, kTransparent);
            break;
    }
}

// The map's cells, or null for an index with no map (every cell of it is then open space, as
// tileAt says). Looked up once per draw rather than once per cell: the draws run every frame.
const StageMap* mapOrNull(int mapIndex) {
    return mapIndex >= 0 && mapIndex < kMapCount ? &stageMap(mapIndex) : nullptr;
}

}  // namespace

int32_t tileAt(int mapIndex, int row, int col) {
    // Everything outside the grid is open space: above the map, below it and past either end.
    if (mapIndex < 0 || mapIndex >= kMapCount) return TileEmpty;
    if (row < 0 || row >= kMapRows || col < 0 || col >= kMapColumns) return TileEmpty;
    return stageMap(mapIndex).cells[row][col];
}

void drawStageMap(int mapIndex, int cameraX) {
    // cameraX is world pixels, 0..3200 in a stage; the first column may be cut at the left.
    const int first = cameraX / kTileSize;
    const int offset = cameraX % kTileSize;
    const StageMap* map = mapOrNull(mapIndex);
    for (int k = 0; k < kVisibleColumns; ++k) {
        const int col = first + k;
        if (col < 0 || col >= kMapColumns) continue;
        for (int row = 0; row < kMapRows; ++row)
            drawCell(map ? map->cells[row][col] : TileEmpty, kTileSize * k - offset,
                     kTileSize * row, assets.back);
    }
}

void drawArena(int mapIndex) {
    // Column 20 lands at x 640, just off the screen; it is drawn all the same.
    const StageMap* map = mapOrNull(mapIndex);
    for (int col = 0; col < kVisibleColumns; ++col)
        for (int row = 0; row < kMapRows; ++row)
            drawCell(map ? map->cells[row][col] : TileEmpty, kTileSize * col, kTileSize * row,
                     assets.floor1);
}
