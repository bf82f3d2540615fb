// The game's state: GameState (one game, reset by the outer loop) and the run-wide globals
// that the screens and play share (screen selector, key counters, asset handles, cursors).
// Plain data; every module works on these objects through free functions.
#pragma once

#include <cstdint>

#include "roster.h"
#include "stages.h"

// Screen selector, as the traces record it.
// Quirk: no screen has 3; kept, every trace names the screens by these numbers.
enum ScreenState : int32_t { ModeSelect = 0, StageSelect = 1, Play = 2, MusicRoom = 4 };

// What the menus may ask of the game beyond its keys, carried by the kit as these codes
// (postGameAction, takeGameAction); demos and traces record the numbers.
enum GameAction : int32_t {
    NoGameAction = 0,
    RetryStage = 1,   // the stage chosen last starts again, as if chosen on the stage select
    BackToTitle = 2,  // the game ends and the title follows, as after a result screen
};
constexpr int32_t kGameActionCount = 2;  // codes 1..kGameActionCount

struct Enemy {
    uint8_t alive;  // takes part in play
    int32_t x, y;   // world pixels, top-left of the 32 x 32 body
    // Quirk: cleared when the enemy falls out, set by nothing; kept, the traces list it.
    uint8_t awake;
    int32_t vx, vy;  // pixels per frame; only vx's sign ever changes
    int32_t image;   // image handle
    uint8_t hops;    // 1 hopping, 0 walking
};

struct Fireball {
    int32_t x, y;  // screen = world pixels (the arena never scrolls)
    bool spent;    // free slot: neither drawn nor tested
};

constexpr int kEnemySlotsPerStage = kMaxStageEnemies;
constexpr int kFireballSlots = 3;

struct GameState {
    // Player and camera (pixels, pixels per frame).
    int32_t playerX = 128, playerY = 288, playerVX = 0, playerVY = 0;
    int32_t facingLeft = 0;
    bool airborne = false, hitLock = false;
    int32_t cameraX = 0, worldWidth = 3840;
    // Map: the stage's (0 .. kStageCount - 1), its arena's after the door fade (arenaMapOf);
    // frames spent in the stage.
    int32_t stageIndex = 0, stageFrames = 0;
    // Boss fight.
    bool bossMode = false, doorFade = false;
    int32_t fadeLevel = 0, bossFrames = 0;
    int32_t bossX = 500, bossY = 300, bossVX = 0, bossVY = -20, bossHP = 3;
    bool bossAlive = true;
    Fireball fireballs[kFireballSlots] = {{0, 0, true}, {0, 0, true}, {0, 0, true}};
    // End of the game.
    bool playerDead = false, gameCleared = false;
    // Enemy slots of stage s are enemies[s * kEnemySlotsPerStage + i].
    Enemy enemies[kStageCount * kEnemySlotsPerStage] = {};
};

// Handles of the start-up assets; -1 when not loaded. Images and music are named by their file
// stems, the sound effects by what they mark (their files, under SE/, have Japanese names:
// see the asset table in app/game_loop.cpp).
struct Assets {
    int32_t floor1 = -1, floor2 = -1, icefloor = -1, husuma = -1, back = -1;
    int32_t title = -1, musicback = -1, boss = -1, charactor = -1, charactor2 = -1;
    int32_t fire = -1, zako1 = -1, zako2 = -1, zako3 = -1;
    int32_t music06 = -1, music07 = -1;  // the game-clear and game-over tunes
    int32_t jumpSound = -1, bossDefeatSound = -1, doorSound = -1, confirmSound = -1;
    int32_t stompSound = -1, playerDeathSound = -1, selectSound = -1;
    // The English title's lettering, loaded when the title first shows in English (a run in
    // Japanese loads only the files it always has); -1 before that and when it cannot be.
    int32_t logoEnglish = -1;
    bool logoEnglishAsked = false;
};

extern GameState game;        // the one game
extern int32_t screenState;   // a ScreenState value; 0 at program start
extern int32_t keyHeld[256];  // per-key hold counters by scan code: 1 pressed, >1 held
extern Assets assets;
extern int32_t titleMusic;    // start-up handle of the title music, kept for the whole run
extern int32_t currentMusic;  // the one looping track now playing
// Menu cursors.
// Quirk: never reset between games, so a menu reopens where it was left; kept for exactness.
extern int32_t modeCursor, stageCursor, stageNumber, trackCursor;
extern int32_t enemyCount[kStageCount];         // set at start-up: each roster's length
extern int32_t fireballPeriod[kFireballSlots];  // slots 0 and 1 set at start-up; slot 2 is 80

// A stage is being played (its result screen included): where the game actions apply.
inline bool stageInProgress() {
    return screenState == Play && stageNumber >= 1 && stageNumber <= kStageCount;
}
// The game-over screen is up (or the frame that showed it has not ended yet).
inline bool gameOverShown() { return stageInProgress() && game.playerDead; }

inline bool keyPressed(int key) { return keyHeld[key] == 1; }
inline bool keyHeldDown(int key) { return keyHeld[key] > 1; }

// Restores every global to its program-start value (tests start each case from here).
void resetRunState();
