// State the kit's SDL parts share (video.cpp, text.cpp, input.cpp). Nothing outside src/media
// includes this.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "media/canvas.h"
#include "media/pause_menu.h"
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

// Renders `text` at `size` pixels in `colour` (0xRRGGBB) for the kit's own overlays; null
// when no font is available. Valid until the next presentFrame.
const Sprite* overlayTextSprite(const char* text, int size, uint32_t colour);
// The width in pixels of `text` rendered at `size`; -1 when it cannot be rendered.
int textWidth(const char* text, int size);

// comforts.cpp: the pause menu, hint, notes, F12 and the player's bindings.
void initComforts();  // initMedia, after initInput
// A key pressed (or repeated): true when the menu, F12 or the menu keys took it, so the game
// must not see it.
bool comfortKey(SDL_Scancode code, bool repeat);
// A pad button pressed: true when the menu took it.
bool comfortPadButton(int button);
void comfortFocusLost();
bool menuOpen();
// The scancode bound to a game key (GameKey).
int binding(int gameKey);
// What is laid over the picture in the window now (menu, note or hint); null for nothing.
const Overlay* currentOverlay();
// presentFrame, each frame: ends a note whose time is up.
void comfortFrame();

// input.cpp
void initInput();
void shutdownInput();
// Handles one window/input event (pumpMessages and waitAnyKey both feed them here).
void handleEvent(const SDL_Event& event);
// Demo recording: the demo written at shutdown.
void finishRecording(uint64_t seed);

}  // namespace kit
