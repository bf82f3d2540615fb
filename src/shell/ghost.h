// The ghost: the best run of the stage being played (best/stageN.demo, or a demo the player
// named) replayed quietly beside the player, one of its steps for each of the game's, and laid
// over the picture see-through. It reads the played World and never changes it.
#pragma once

#include <string>

#include "media/overlay.h"

// app start-up: the folder the best runs are kept in ("" for none), and a demo file to race
// instead of them ("" for the best runs).
void startGhost(const std::string& progressFolder, const std::string& ghostFile);
// The shell's frame, after the step that drew this picture: at an attempt's first step the
// ghost is set up again when `on` (or a file was named), then stepped with the game.
void ghostFrame(bool on);
// Adds the ghost's image to `overlay`; false when none is shown.
bool ghostOverlay(Overlay& overlay);
