// Tile lookup at and beyond the grid's edges, the door of every stage, and the two map draws:
// which columns appear at which screen x, in what order, and which image each code shows.
#include <iterator>
#include <set>

#include "maps.h"
#include "stage_fixture.h"

namespace {

using StageMapDraw = StageFixture;

TEST(TileLookup, OutsideTheGridIsEmpty) {
    struct Case {
        int map, row, col, code;
    };
    const Case cases[] = {
        {0, 14, 0, TileFloor},  // bottom-left corner, inside
        {0, 13, 117, TileDoor},
        {2, 14, 119, TileIce},    // last column, inside
        {0, -1, 0, TileEmpty},    // above the map, over a wall column
        {0, 15, 0, TileEmpty},    // below the bottom row
        {0, 14, 120, TileEmpty},  // one past the last column
        {0, 14, -1, TileEmpty},
        {arenaMapOf(0), 0, 39,
         TileFloor},  // the arena's far wall, outside its world but in the map
        {arenaMapOf(0), 0, 40, TileEmpty},
        {-1, 14, 0, TileEmpty},  // no such map
        {kMapCount, 14, 0, TileEmpty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileAt(c.map, c.row, c.col), c.code) << c.map << " " << c.row << " " << c.col;
}

TEST(TileLookup, EachStageHasOneDoorWhereItsMapSaysAndArenasHaveNone) {
    struct Door {
        int row, col;
    };
    // Where the doors of the first four stages stand; a stage map out of its place in the list
    // moves them. Any further stage needs exactly one door too.
    const Door doors[] = {{13, 117}, {10, 117}, {13, 116}, {13, 116}};
    for (int map = 0; map < kMapCount; ++map) {
        std::vector<std::pair<int, int>> found;
        for (int row = 0; row < kMapRows; ++row)
            for (int col = 0; col < kMapColumns; ++col)
                if (tileAt(map, row, col) == TileDoor) found.emplace_back(row, col);
        if (map < kStageCount) {
            ASSERT_EQ(found.size(), 1u) << "map " << map;
            if (map < static_cast<int>(std::size(doors))) {
                EXPECT_EQ(found[0], std::make_pair(doors[map].row, doors[map].col))
                    << "map " << map;
            }
        } else {
            EXPECT_TRUE(found.empty()) << "map " << map;
        }
    }
}

TEST_F(StageMapDraw, VisibleColumnsFollowTheCamera) {
    struct Case {
        int cameraX;
        int firstX;
        int columns;
    };
    const Case cases[] = {
        {0, 0, 21},     // column 20 lands at x 640, off the screen
        {16, -16, 21},  // half of column 0 cut off; column 20 fills x 624..639
        {680, -8, 21},  // first column 21
        {3200, 0, 20},  // columns 100..119; nothing past the map's end
    };
    for (const Case& c : cases) {
        fake::clearLog();
        drawStageMap(world, 0, c.cameraX);
        std::set<int> xs, ys;
        for (const Draw& d : draws()) {
            xs.insert(d.x);
            ys.insert(d.y);
            EXPECT_EQ(d.transparent, 1);
        }
        ASSERT_EQ(static_cast<int>(xs.size()), c.columns) << c.cameraX;
        EXPECT_EQ(*xs.begin(), c.firstX) << c.cameraX;
        EXPECT_EQ(*xs.rbegin(), c.firstX + 32 * (c.columns - 1)) << c.cameraX;
        EXPECT_EQ(ys.size(), 15u);
        EXPECT_EQ(*ys.rbegin(), 448);
    }
}

TEST_F(StageMapDraw, ColumnsLeftToRightRowsTopToBottom) {
    drawStageMap(world, 0, 0);
    const auto d = draws();
    // Map 0: column 0 is a wall from top to bottom, column 1 open down to the floor row.
    for (int row = 0; row < 15; ++row) EXPECT_EQ(d[row], (Draw{0, 32 * row, "floor1", 1}));
    for (int row = 0; row < 14; ++row) EXPECT_EQ(d[15 + row], (Draw{32, 32 * row, "back", 1}));
    EXPECT_EQ(d[29], (Draw{32, 448, "floor1", 1}));
}

TEST_F(StageMapDraw, EachCodeDrawsItsImage) {
    // Cells chosen on the real maps; the camera puts the cell's column first on the screen.
    struct Case {
        int map, row, col;
        std::vector<std::string> images;
    };
    const Case cases[] = {
        {0, 0, 1, {"back"}},             // TileEmpty
        {0, 14, 1, {"floor1"}},          // TileFloor
        {0, 9, 32, {"back", "floor2"}},  // TileBlock: back, then the block over it
        {0, 13, 117, {"husuma"}},        // TileDoor
        {2, 14, 1, {"icefloor"}},        // TileIce
        {1, 10, 94, {"back"}},           // TileMarker looks exactly like open space
    };
    for (const Case& c : cases) {
        fake::clearLog();
        drawStageMap(world, c.map, 32 * c.col);
        std::vector<std::string> at;
        for (const Draw& d : draws())
            if (d.x == 0 && d.y == 32 * c.row) at.push_back(d.image);
        EXPECT_EQ(at, c.images) << c.map << " " << c.row << " " << c.col;
    }
}

TEST_F(StageMapDraw, ArenaDrawsColumnsZeroToTwentyWithoutScrolling) {
    world.game.cameraX = 500;  // ignored: the arena never scrolls
    drawArena(world, arenaMapOf(0));
    const auto d = draws();
    ASSERT_EQ(d.size(), 21u * 15u);
    EXPECT_EQ(d.front(), (Draw{0, 0, "floor1", 1}));
    EXPECT_EQ(d[19 * 15], (Draw{608, 0, "floor1", 1}));  // the arena's right wall
    EXPECT_EQ(d[20 * 15], (Draw{640, 0, "back", 1}));    // column 20, just off the screen
    EXPECT_EQ(d.back(), (Draw{640, 448, "back", 1}));
    fake::clearLog();
    drawArena(world, arenaMapOf(2));
    EXPECT_EQ(draws().front(), (Draw{0, 0, "icefloor", 1}));
}

}  // namespace
