// The player's progress in the shell: kept from the picture the kit presents after every step
// (see progress_keeper.h) and laid over it: the stage timer, the stage select's marks and best
// times, and the news of a clear over the result screen.
#pragma once

#include <string>

#include "media/overlay.h"

// app start-up: where the progress is kept ("" for nowhere) and whether this run may change it.
void startProgress(const std::string& folder, bool writes);
// The shell's frame: after the step that drew this picture.
void progressFrame();
// Adds what to show over the picture now to `overlay`; false when there is nothing.
bool progressOverlay(Overlay& overlay, bool english, bool timerShown);
