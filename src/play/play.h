// The Play screen: stage and arena drawing, the player, enemies, boss and the end of a game.
// Called by the frame loop (playFrame) and the reset (resetEnemies); all step the World given.
#pragma once

#include <cstdint>

#include "maps.h"
#include "play/game_state.h"

// One Play frame; true when the end check found the game over and the frame loop must end.
bool playFrame(World& w);

// Tile code of a cell of map 0 .. kMapCount - 1; TileEmpty outside rows 0..14 and columns
// 0..119 and for any other map index.
// Inline: enemies and the player look up about a hundred cells a frame. The unsigned casts
// make each range test one comparison (a negative index wraps to a huge one).
inline int32_t tileAt(int mapIndex, int row, int col) {
    // Everything outside the grid is open space: above the map, below it and past either end.
    if (unsigned(mapIndex) >= unsigned(kMapCount) || unsigned(row) >= unsigned(kMapRows) ||
        unsigned(col) >= unsigned(kMapColumns))
        return TileEmpty;
    return stageMap(mapIndex).cells[row][col];
}

// Draws the 21 visible columns of a stage for the camera position (world pixels).
void drawStageMap(const World& w, int mapIndex, int cameraX);
// Draws columns 0..20 of a map at fixed positions (the boss arena).
void drawArena(const World& w, int mapIndex);

// Player, camera and fall test: the tail of every Play frame.
void updatePlayer(World& w);
void drawPlayer(const World& w);
void checkDoor(World& w);
void updateCamera(World& w);
void checkFall(World& w);

// Enemies: rebuilt from the roster at every reset; stepped once per stage frame.
void resetEnemies(World& w);
void updateEnemies(World& w);

// Boss fight: door fade, boss, fireballs. updateBoss returns true when it ended the frame.
void stepDoorFade(World& w);
bool updateBoss(World& w);
void updateFireballs(World& w);

// End of a game: the sequences run by fatal events and the boss's defeat.
enum class ResultForm { GameOver, GameClear };
// A quiet World's result screen only counts in resultScreens (its driver does the wait).
void showResultScreen(World& w, ResultForm form);
// Start-up: the result screen's texts, rendered in spare time ahead (see prepareTextLater).
void prepareResultTexts();
void runGameOver(World& w);
void runGameClear(World& w);
