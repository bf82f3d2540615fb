// State the shared kit's parts share (frame.cpp, text.cpp, input.cpp, ...), and the calls
// through which a platform backend reports events. Nothing outside src/media includes this.
#pragma once

#include <cstdint>
#include <string>

#include "media/canvas.h"
#include "media/media.h"
#include "media/overlay.h"
#include "media/record/demo.h"
#include "media/responder.h"

namespace kit {

extern MediaOptions options;
extern bool running;           // initMedia succeeded and shutdownMedia has not run
extern bool closed;            // the window was closed (or requestClose / demo exhausted)
extern uint8_t brightness[3];  // setBrightness, already clamped

// Adds a draw of `sprite` to the frame being built, at the current brightness. The sprite must
// stay alive until the next presentFrame (text.cpp keeps lines drawn in this frame).
void queueSprite(const Sprite& sprite, int x, int y, bool blend);
// The caption setWindowTitle(For) gave for the language in use, shown in the window again.
void showWindowTitle();
// Frames presented since initMedia.
uint64_t presentCount();
// The window must get bars and picture again (exposure, resize, fullscreen): the next present
// shows them, and loops that wait without presenting call repaintIfDirty.
void markWindowDirty();
// initMedia, once the window is open: a black canvas and empty frame lists.
void startFrames();
// shutdownMedia: empties the lists and releases the canvas.
void stopFrames();
// Shows the last picture again, bars and all, without pacing, if the window was marked.
void repaintIfDirty();
// presentFrame: sleeps until the next 1/60 s deadline (pacing.cpp); initMedia restarts it.
void paceFrame(bool newPicture);
void restartPacing();
// shutdownMedia (images.cpp): releases every image.
void releaseImages();
// The overlay (frame.cpp): the sprite of a loadImage handle; null for none.
const Sprite* imageSprite(int image);
// text.cpp
bool initText();  // false (after one warning line) when no text can be rendered
void shutdownText();
// Tells the platform's font the language chosen in the pause menu, if it changed, before
// anything is drawn in it (input.cpp, while the menu holds the game).
void followTextLanguage();
// Renders one line queued by prepareTextLater; false when none is left (presentFrame's spare
// time before its deadline).
bool prepareQueuedText();

// Renders `text` at `size` pixels in `colour` (0xRRGGBB) for the kit's own overlays; null
// when no font is available. Valid until the next presentFrame.
const Sprite* overlayTextSprite(const char* text, int size, uint32_t colour);
// The width in pixels of `text` rendered at `size`; -1 when it cannot be rendered.
int textWidth(const char* text, int size);

// responder.cpp: the registered responder's events (see responder.h), or a bare kit's answer.
void startResponder();  // initMedia, after initInput: default bindings, then the responder's start
bool responderTakesKey(int usage);
void responderPadButton(PadButton button);
void responderFocusLost();
bool responderHoldsGame();
// The window went into fullscreen or out of it (F11, Alt+Enter, the page's own button).
void responderFullscreenChanged(bool fullscreen);
// A click or tap on the picture at (x, y) in canvas pixels (640 x 480); the backend leaves out
// those in the bars beside it.
void responderPointer(int x, int y);
// The name of the key at USB HID usage `usage` as the responder shows it (kKeyNameSize bytes);
// empty with no responder.
void responderNameKey(int usage, char* name);
void responderFrame();
const Overlay* responderOverlay();
// The backend, as a key goes down (by USB HID usage): whether the game or the responder reads
// it, so that a page does not also act on it (scroll, move the focus).
bool keyIsRead(int usage);
// The key (USB HID usage) bound to a game key (GameKey), as the responder last set it.
int binding(int gameKey);

// input.cpp
void initInput();
void shutdownInput();
// readKeyboard: the open controllers as the seven keys, ORed into `keys`: D-pad or left stick
// as the arrows, A as C, X as Z, Start as Enter.
void mergePads(uint8_t keys[256]);
// Demo recording: the run in progress written at shutdown (the file is streamed as it grows).
void finishRecording();

// ---- Events, called by the platform backend as it reads them -----------------------------
// The scan code the kit's keyboard snapshot gives keys the game never reads.
constexpr int kOtherKey = 0;
// A key went down or up: `code` is its DirectInput scan code (one of media.h's Key*) or
// kOtherKey; `usage` is where the key sits, its USB HID usage (SDL's scancode number), or 0
// when the platform cannot tell: then the player's bindings and the menu keys do not apply.
// Auto-repeats are not reported.
void keyChanged(int code, bool down, int usage = 0);
// A game controller's button went down.
void padButtonPressed(PadButton button);
// The player pressed something with `kind` (before its keyChanged, for touch controls).
void inputSeen(InputKind kind);
// Whether the responder offers the page's Retry control now (offerRetryControl).
bool retryControlOffered();
// The window gained or lost the keyboard.
void focusChanged(bool focused);
// The window's close button (or the page going away).
void closeRequested();

}  // namespace kit
