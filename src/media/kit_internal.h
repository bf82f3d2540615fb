// State the kit's SDL parts share (video.cpp, text.cpp, input.cpp). Nothing outside src/media
// includes this.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "media/canvas.h"
#include "media/demo.h"
#include "media/media.h"

namespace kit {

extern MediaOptions options;
extern SDL_Window* window;
extern bool running;         // initMedia succeeded and shutdownMedia has not run
extern bool closed;          // the window was closed (or requestClose / demo exhausted)
extern Uint8 brightness[3];  // setBrightness, already clamped

// Adds a draw of `sprite` to the frame being built, at the current brightness. The sprite must
// stay alive until the next presentFrame (text.cpp keeps lines drawn in this frame).
void queueSprite(const Sprite& sprite, int x, int y, bool blend);
// Frames presented since initMedia.
uint64_t presentCount();
// The window must get bars and picture again (exposure, resize, fullscreen): the next present
// shows them, and loops that wait without presenting call repaintIfDirty.
void markWindowDirty();
// Shows the last picture again, bars and all, without pacing, if the window was marked.
void repaintIfDirty();
// Switches between the window and borderless fullscreen.
void toggleFullscreen();

// text.cpp
void startFontSearch();  // initMedia, early: finds the face on a thread of its own
bool initText();         // false (after one warning line) when no Japanese font is available
void shutdownText();
// Renders one line queued by prepareTextLater; false when none is left (presentFrame's spare
// time before its deadline).
bool prepareQueuedText();

// input.cpp
void initInput();
void shutdownInput();
// Handles one window/input event (pumpMessages and waitAnyKey both feed them here).
void handleEvent(const SDL_Event& event);
// Demo recording: the run in progress written at shutdown (the file is streamed as it grows).
void finishRecording();

}  // namespace kit
