// The game's state as one value: World holds everything a run of the game changes (the game
// in progress, the screen, the key counters, the cursors, the music handle, the random
// generator's state) and the handles it draws with. Plain data, copied and compared as a whole;
// every step is a free function taking the World it steps.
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
    bool operator==(const Enemy&) const = default;
};

struct Fireball {
    int32_t x, y;  // screen = world pixels (the arena never scrolls)
    bool spent;    // free slot: neither drawn nor tested
    bool operator==(const Fireball&) const = default;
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
    bool operator==(const GameState&) const = default;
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
    bool operator==(const Assets&) const = default;
};

// A whole run of the game. The World the player plays is `world`; a second one (a ghost, a
// test's copy) steps beside it by the same functions and shares nothing with it.
struct World {
    GameState game;                    // the one game, reset by the outer loop for every game
    int32_t screenState = ModeSelect;  // a ScreenState value
    int32_t keyHeld[256] = {};         // per-key hold counters by scan code: 1 pressed, >1 held
    Assets assets;
    int32_t titleMusic = -1;    // start-up handle of the title music, kept for the whole run
    int32_t currentMusic = -1;  // the one looping track now playing
    // Menu cursors.
    // Quirk: never reset between games, so a menu reopens where it was left; kept for exactness.
    int32_t modeCursor = 0, stageCursor = 0, stageNumber = 0, trackCursor = 0;
    int32_t enemyCount[kStageCount] = {};                 // set at start-up: each roster's length
    int32_t fireballPeriod[kFireballSlots] = {0, 0, 80};  // 0 and 1 set at start-up
    uint64_t random = 0;  // the random generator's state (randomUpTo), seeded at start-up
    // A quiet World's drawing, sounds, music, brightness and result screens go nowhere: it is a
    // simulation beside the one played (its result screen only counts in resultScreens).
    bool quiet = false;
    int32_t resultScreens = 0;  // quiet: result screens shown in the step, each owing a wait
    bool operator==(const World&) const = default;
};

extern World world;  // the run the player plays: the app's loops and the shell's view of it

// A stage is being played (its result screen included): where the game actions apply.
inline bool stageInProgress(const World& w) {
    return w.screenState == Play && w.stageNumber >= 1 && w.stageNumber <= kStageCount;
}
// The game-over screen is up (or the frame that showed it has not ended yet).
inline bool gameOverShown(const World& w) { return stageInProgress(w) && w.game.playerDead; }

inline bool keyPressed(const World& w, int key) { return w.keyHeld[key] == 1; }
inline bool keyHeldDown(const World& w, int key) { return w.keyHeld[key] > 1; }

// Restores `world` to its program-start value (tests start each case from here).
void resetRunState();
// Start-up: each stage's enemy count (its roster's length; tests lower it to single out one
// enemy) and the fireball periods.
void setStartUpConstants(World& w);
// keyHeld[k] + 1 while snapshot[k] is set, else 0.
void updateKeyHeld(World& w, const uint8_t snapshot[256]);
// Every field of GameState to its reset value, and the enemies rebuilt from the roster.
void resetGameState(World& w);
// The outer loop's start of every game: the title track current and sounding, the game reset.
void startGame(World& w);
// Applies a game action (GameAction): true when it ends the frame loop for the title
// (BackToTitle), false otherwise (RetryStage resets the game to the stage's start; 0, an
// unknown code or a game not in progress changes nothing).
bool applyGameAction(World& w, int action);
