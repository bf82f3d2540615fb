// Tile maps: the tile codes, the 15 x 120 grid and the constant maps, two per stage (the
// stage and its boss arena). The maps are written as text art in maps.cpp and converted to
// grids at compile time; a row of the wrong length or an unknown character does not compile.
#pragma once

#include <cstdint>

#include "stages.h"

enum Tile : int32_t {
    TileEmpty = 0,   // open space
    TileFloor = 1,   // solid ground and walls
    TileBlock = 2,   // platform: solid from above, passable from below
    TileDoor = 3,    // the sliding door to the boss arena
    TileIce = 4,     // solid, slippery
    TileMarker = 5,  // invisible turn-around marker for walking enemies
};

constexpr int kMapRows = 15;
constexpr int kMapColumns = 120;
constexpr int kTileSize = 32;  // pixels

// Map indices: stage s (0 .. kStageCount - 1) is played on map s and its boss fought on map
// arenaMapOf(s), the arenas following the stages in the stage table's order. The game's state
// keeps the map index in stageIndex, so the door fade moves a stage to its arena by this sum.
constexpr int kMapCount = 2 * kStageCount;
constexpr int arenaMapOf(int stage) { return stage + kStageCount; }

struct StageMap {
    int32_t cells[kMapRows][kMapColumns];
};

// Text art for one map: kMapRows strings of Width characters each ('.' or a digit 1..5).
// Columns at and beyond Width are empty.
template <int Width>
struct MapRows {
    const char* rows[kMapRows];
};

// Converts text art to a grid; consteval, so a malformed row is a compile error.
template <int Width>
consteval StageMap buildMap(const MapRows<Width>& art) {
    static_assert(Width > 0 && Width <= kMapColumns);
    StageMap map{};
    for (int r = 0; r < kMapRows; ++r) {
        const char* row = art.rows[r];
        if (row == nullptr) throw "map: missing row";
        int c = 0;
        for (; row[c] != '\0'; ++c) {
            if (c >= Width) throw "map: row too long";
            char ch = row[c];
            if (ch == '.')
                map.cells[r][c] = TileEmpty;
            else if (ch >= '1' && ch <= '5')
                map.cells[r][c] = ch - '0';
            else
                throw "map: unknown cell character";
        }
        if (c != Width) throw "map: row too short";
    }
    return map;
}

// The kMapCount maps, defined in maps.cpp. Declared here so the tile lookup, which runs a
// hundred times a frame, can be inlined into its callers. The length is left to the definition,
// which checks it against kMapCount.
extern const StageMap kStageMaps[];

// The map of index 0 .. kMapCount - 1 (no range check: callers go through tileAt).
inline const StageMap& stageMap(int mapIndex) { return kStageMaps[mapIndex]; }
