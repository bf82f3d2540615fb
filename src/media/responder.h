// The one place the kit hands the player's events and the finished picture to the layer around
// the game (the shell: pause menu, settings, hint, F12), and what that layer may ask of the kit
// in return. One responder at most is registered; with none, the kit swallows no key, the game
// keys have their default places and nothing is laid over the picture.
#pragma once

#include <cstdint>
#include <string>

#include "media/media.h"
#include "media/overlay.h"

// The seven keys the game reads, in the order the Controls page lists them.
enum GameKey : uint8_t { GkConfirm, GkDash, GkJump, GkUp, GkDown, GkLeft, GkRight };
constexpr int kGameKeyCount = 7;
// Where they sit by default, by USB HID usage: Return Z C Up Down Left Right.
constexpr int kDefaultBindings[kGameKeyCount] = {40, 29, 6, 82, 81, 80, 79};

// The buttons of a game controller the responder hears (the game reads pads through
// readKeyboard).
enum class PadButton : uint8_t { Up, Down, Left, Right, A, B, Back, Start, Other };

// Called by the kit on the main thread; a null member is passed over.
struct Responder {
    // initMedia, once input and text are up and before sound starts.
    void (*start)();
    // A key went down, by USB HID usage (never 0): true when the responder took it, so that
    // neither it nor its release reaches the game.
    bool (*keyDown)(int usage);
    // A game controller's button went down.
    void (*padButton)(PadButton button);
    // The window lost the keyboard (every key is already up for the game).
    void (*focusLost)();
    // While true the game holds still: no frame runs and the sound stands (pumpMessages waits).
    bool (*holdsGame)();
    // A key going down (by USB HID usage) is read by the game or the responder, so that a page
    // does not also act on it (scroll, move the focus).
    bool (*keyIsRead)(int usage);
    // presentFrame, each frame, before the picture is shown.
    void (*frame)();
    // What to lay over the picture in the window now; null for nothing. Valid until the next
    // call.
    const Overlay* (*overlay)();
    // The window went into fullscreen or out of it (F11, Alt+Enter, the page's own button).
    void (*fullscreenChanged)(bool fullscreen);
    // A click or tap on the picture at (x, y) in canvas pixels (640 x 480), never in the bars
    // beside it.
    void (*pointer)(int x, int y);
    // The name of the key at USB HID usage `usage`, as the player is shown it, into `name`
    // (kKeyNameSize bytes with its end); while lastInputKind() is not Keys, the name of the
    // on-screen control or pad button that acts as that key.
    void (*nameKey)(int usage, char* name);
};

// app start-up, before initMedia: `responder` (kept, not copied) hears the kit's events from
// then on; null: none.
void setResponder(const Responder* responder);

// ---- What a responder may ask of the kit ---------------------------------------------------

// The USB HID usages the game keys are bound to (GameKey order); the kit keeps a copy.
void setBindings(const int usages[kGameKeyCount]);
// What the player last pressed with (keys, touch controls, pad), for texts that name controls.
// Kept outside the game and its demos: a replay neither reads nor changes it.
InputKind lastInputKind();
// The page's Retry control is shown (the browser's touch controls), until withdrawn.
void offerRetryControl(bool offered);
// The key that retries a stage at once (the touch controls' Retry sends it): USB HID's Again,
// which no keyboard the game binds has.
constexpr int kRetryUsage = 121;
// The language textLanguage() reports from now on.
void setTextLanguage(Language language);
// The options the kit was configured with.
const MediaOptions& mediaOptions();
// The kit is running: initMedia succeeded and shutdownMedia has not run.
bool kitRunning();
// ... with a window (not headless).
bool kitInWindow();
// Frames presented since initMedia.
uint64_t framesPresented();
// The window's picture must be shown again (an overlay changed): the next present or wait does.
void repaintWindow();
// Writes the last presented picture as a PNG at `path`, which must not exist yet; false with
// errno EEXIST when a file is there, or appears there while the picture is written.
bool writeNewScreenshot(const char* path);
// Where F12 pictures go: $XDG_PICTURES_DIR (from the environment or xdg-user-dirs' file), else
// ~/Pictures; then hanemari/ inside. Relative and malformed values are ignored, as the XDG
// rules say; false with the reason when no absolute folder is left.
bool picturesFolder(std::string& dir, std::string& why);
// Whether the platform keeps pictures the player takes (the browser does not).
bool screenshotsKept();
// The largest whole window scale the desktop takes.
int largestWindowScale();
// The whole scale the window opened at (a scale asked for is cut down to what fits the
// desktop); 0 where the page sizes the picture, or with no window.
int openedWindowScale();
// Whether the player chooses the window's scale (the browser's page sizes it).
bool windowScaleChoosable();
// The window's mode: `scale` 0 = the largest that fits; the picture at whole scales only.
void setWindowPicture(int scale, bool fullscreen, bool wholePixels);
// The mixer's volumes, 0 to 10 each (10: as mixed).
void setVolumes(int music, int effects);
// The settings file at `path` was written: the platform keeps it (the browser's page stores it).
void settingsFileSaved(const std::string& path);
