// The registered responder and the kit's side of it: each event handed on (or, with no
// responder, answered as a bare kit would), and the calls a responder makes on the kit.
#include "media/responder.h"

#include <algorithm>

#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/sound_mixer.h"

using namespace kit;

namespace {
const Responder* responder = nullptr;
// The bindings start at the defaults; startResponder copies the defaults in again before the
// responder's start runs.
int bindings[kGameKeyCount] = {kDefaultBindings[0], kDefaultBindings[1], kDefaultBindings[2],
                               kDefaultBindings[3], kDefaultBindings[4], kDefaultBindings[5],
                               kDefaultBindings[6]};
Language language = Language::Japanese;
constexpr int kKeypadEnter = 88;  // confirms like the Confirm key wherever that is bound
}  // namespace

void setResponder(const Responder* r) { responder = r; }

// Bindings and language are reset first, so the responder's start can replace them through
// setBindings or setTextLanguage and its choice stands.
void kit::startResponder() {
    std::copy(kDefaultBindings, kDefaultBindings + kGameKeyCount, bindings);
    language = options.language;
    if (responder && responder->start) responder->start();
}

// With no responder or no keyDown member the answer is false, so the key reaches the game.
bool kit::responderTakesKey(int usage) {
    return responder && responder->keyDown && responder->keyDown(usage);
}

void kit::responderPadButton(PadButton button) {
    if (responder && responder->padButton) responder->padButton(button);
}

void kit::responderFocusLost() {
    if (responder && responder->focusLost) responder->focusLost();
}

// False with no responder or no holdsGame member, so the game runs on.
bool kit::responderHoldsGame() {
    return responder && responder->holdsGame && responder->holdsGame();
}

void kit::responderFrame() {
    if (responder && responder->frame) responder->frame();
}

// Null, meaning nothing to lay over, when no responder or no overlay member is set.
const Overlay* kit::responderOverlay() {
    return responder && responder->overlay ? responder->overlay() : nullptr;
}

// A responder's keyIsRead decides alone when present; otherwise a usage counts as read when any
// game key is bound to it or it is Keypad Enter, and 0 never does. With the defaults, 29 (Z) is
// read and 4 is not.
bool kit::keyIsRead(int usage) {
    if (responder && responder->keyIsRead) return responder->keyIsRead(usage);
    return usage > 0 &&
           (std::find(bindings, bindings + kGameKeyCount, usage) != bindings + kGameKeyCount ||
            usage == kKeypadEnter);
}

// gameKey indexes the array directly, so it must be a GameKey value from 0 to 6.
int kit::binding(int gameKey) { return bindings[gameKey]; }

// Exactly kGameKeyCount usages are copied; the caller's array is not kept.
void setBindings(const int usages[kGameKeyCount]) {
    std::copy(usages, usages + kGameKeyCount, bindings);
}

void setTextLanguage(Language l) { language = l; }

Language textLanguage() { return language; }

const MediaOptions& mediaOptions() { return options; }

bool kitRunning() { return running; }

bool kitInWindow() { return running && !options.headless; }

uint64_t framesPresented() { return presentCount(); }

void repaintWindow() { markWindowDirty(); }

bool screenshotsKept() { return platform::screenshotsKept(); }

int largestWindowScale() { return platform::largestScale(); }

bool windowScaleChoosable() { return platform::windowScaleChoosable(); }

void setWindowPicture(int scale, bool fullscreen, bool wholePixels) {
    platform::setWholePixels(wholePixels);
    platform::setWindowMode(scale, fullscreen);
}

void setVolumes(int music, int effects) { setMixVolumes(music, effects); }

void settingsFileSaved(const std::string& path) { platform::settingsSaved(path); }
