// Definitions of the shared game state and its program-start values.
#include "game_state.h"

GameState game;
int32_t screenState = ModeSelect;
int32_t keyHeld[256] = {};
Assets assets;
int32_t titleMusic = -1;
int32_t currentMusic = -1;
int32_t modeCursor = 0, stageCursor = 0, stageNumber = 0, trackCursor = 0;
int32_t enemyCount[kStageCount] = {};
int32_t fireballPeriod[kFireballSlots] = {0, 0, 80};

void resetRunState() {
    game = GameState{};
    screenState = ModeSelect;
    for (int32_t& k : keyHeld) k = 0;
    assets = Assets{};
    titleMusic = currentMusic = -1;
    modeCursor = stageCursor = stageNumber = trackCursor = 0;
    for (int32_t& n : enemyCount) n = 0;
    fireballPeriod[0] = fireballPeriod[1] = 0;
    fireballPeriod[2] = 80;
}
