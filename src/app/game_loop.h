// The game's spine: start-up, the outer loop (one pass per game), the frame loop (one pass
// per frame) and shutdown. main() configures the kit and calls runGame.
#pragma once

#include <cstdint>

// Starts the kit, loads every start-up asset in the asset table's order and sets the
// start-up constants. false when the kit could not start.
bool startUp();
// Runs frames until the window closes, the kit fails or a game ends; true when it ended for
// the title by a game action.
bool runFrameLoop();
// The outer loop, one pass per game, until a frame loop ends without a finished game.
void runOuterLoop();
// Releases the title music and closes the kit.
void shutDown();
// Start-up, outer loop and shutdown; the process's exit code (1 when the kit cannot start).
int runGame();

// Called by the frame loop when a pass that read the keyboard ends (after its presentFrame,
// or when the Play step ended the loop). Defined in instrument.cpp: trace, screenshots, --frames.
void endOfPass();
