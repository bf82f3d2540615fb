// The Play screen: stage and arena drawing, the player, enemies, boss and the end of a game.
// Called by the frame loop (playFrame) and the reset (resetEnemies); all work on `game`.
#pragma once

#include <cstdint>

// One Play frame; true when the end check found the game over and the frame loop must end.
bool playFrame();

// Tile code of a cell of map 0..7; TileEmpty outside rows 0..14 and columns 0..119.
int32_t tileAt(int mapIndex, int row, int col);
// Draws the 21 visible columns of a stage for the camera position (world pixels).
void drawStageMap(int mapIndex, int cameraX);
// Draws columns 0..20 of a map at fixed positions (the boss arena).
void drawArena(int mapIndex);

// Player, camera and fall test: the tail of every Play frame.
void updatePlayer();
void drawPlayer();
void checkDoor();
void updateCamera();
void checkFall();

// Enemies: rebuilt from the roster at every reset; stepped once per stage frame.
void resetEnemies();
void updateEnemies();

// Boss fight: door fade, boss, fireballs. updateBoss returns true when it ended the frame.
void stepDoorFade();
bool updateBoss();
void updateFireballs();

// End of a game: the sequences run by fatal events and the boss's defeat.
enum class ResultForm { GameOver, GameClear };
void showResultScreen(ResultForm form);
void runGameOver();
void runGameClear();
