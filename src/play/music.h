// The one looping track (a World's currentMusic): replaced on stage and arena entry, in the
// music room and at the end of a game. Replaced handles are released so memory stays flat;
// titleMusic lives for the whole run and is never released here. A quiet World loads nothing.
#pragma once

#include "play/game_state.h"

// Stops currentMusic, releases it unless it is titleMusic, loads `path` (3 voices) as the new
// currentMusic and starts it looping from its beginning.
void replaceMusic(World& w, const char* path);
// Stops currentMusic and releases it unless it is titleMusic; currentMusic becomes -1 then.
void stopAndReleaseMusic(World& w);
