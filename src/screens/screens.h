// The menu screens: title menu, stage select and music room, one step per frame each.
// Called by the frame loop while screenState selects them.
#pragma once

#include "media/media.h"
#include "play/game_state.h"

// The game's name as the title shows it and the window's caption says it.
const char* gameName(Language language);

void stepModeSelect(World& w);
void stepStageSelect(World& w);
void stepMusicRoom(World& w);
// Draws the music room's texts for trackCursor; changes no state.
void drawMusicRoomText(const World& w);
// One frame of the screen w.screenState selects, after its keys were read; true when the Play
// step ended the game (the frame loop ends).
bool stepScreen(World& w);
// Start-up: every text these screens can show, rendered ahead (see prepareText): the title's
// at once, the others in the spare time of the first frames.
void prepareMenuTexts();
void prepareMusicRoomTexts();
// For a renderer that draws only lines prepared ahead (the browser's text atlas): the pieces
// the lines naming keys are put together from once the player binds other keys: their words
// as written and each character of `keyNames`, the names of the keys that can be bound.
void prepareKeyLinePieces(const char* const* keyNames, int count);
// The music room's part of it: the words of its lines that name keys.
void prepareMusicRoomKeyWords();
