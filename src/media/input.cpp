// Input: the keyboard snapshot by DirectInput scan code with game controllers merged into it,
// every press between two snapshots kept for one, holding still while the window is inactive,
// waiting for a key, demo replay and recording of every snapshot read, and the game actions the
// shell posts. The platform reports keys and focus through kit_internal.h's events.
#include <cstdio>
#include <cstring>
#include <string>

#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/record/demo_io.h"
#include "media/record/frame_stats.h"
#include "media/record/trace_events.h"
#include "media/sound_mixer.h"

using namespace kit;

namespace {

uint8_t keyDown[256];   // by scan code, from key events; kOtherKey: some other key is down
int otherKeysDown = 0;  // keys held that the game does not read
// The keyboard is sampled once a step, and a tap can be shorter than that (a 12 ms press falls
// between two samples 16.7 ms apart). So every press since the last snapshot is kept for the
// next: a key pressed and let go between two snapshots is down in one of them, and a key let go
// and pressed again (or tapped twice) between two is up in one and then down in the next, so
// the game sees each press begin. Presses not yet shown wait their turn, at most a few.
uint8_t pressesUnseen[256];  // presses since the last snapshot not yet shown, by scan code
uint8_t shownDown[256];      // the last snapshot taken live
constexpr uint8_t kMaxPressesUnseen = 4;
// Keys by where they sit (USB HID usage), from platforms that tell: the game keys are those
// the player bound. Presses the responder took are remembered so their releases are too.
constexpr int kUsages = 512;
bool usageDown[kUsages];
bool usageTaken[kUsages];
constexpr int kKeypadEnter = 88;  // keypad Enter confirms too
// The game keys (GameKey order) as the game numbers them.
constexpr int kGameKeyCodes[kGameKeyCount] = {KeyEnter, KeyZ,    KeyC,    KeyUp,
                                              KeyDown,  KeyLeft, KeyRight};
bool focused = false;
bool hadFocus = false;

// Replay and recording.
DemoCursor cursor;

// Game actions. One the shell posted is delivered at the next point that looks for it (the
// game taking one, or a waitAnyKey poll after its snapshot) and recorded there, at the count
// of snapshots read; a replay delivers the demo's at the same points and counts. A delivered
// action ends a wait and stays until the game takes it.
int postedAction = 0;
int deliveredAction = 0;

// What the player last pressed with, and whether the page's Retry control is offered: the
// shell's texts and the page's controls follow them; the game and its demos never see them.
// Kept across runs of the kit (the page tells of touch before main starts).
InputKind lastKind = InputKind::Keys;
bool retryOffered = false;

bool deliverAction() {
    if (deliveredAction) return true;
    if (options.replay) {
        deliveredAction = nextAction(*options.replay, cursor);
    } else {
        deliveredAction = postedAction;
        postedAction = 0;
    }
    if (deliveredAction && options.record) recordAction(static_cast<uint8_t>(deliveredAction));
    if (deliveredAction && !options.replay)
        keepSessionAction(static_cast<uint8_t>(deliveredAction));
    return deliveredAction != 0;
}

// Half the stick's travel counts as a press.
constexpr int kStickThreshold = 16384;
constexpr int kMaxPads = 8;

void setKey(int code, bool down) {
    if (down && !keyDown[code] && pressesUnseen[code] < kMaxPressesUnseen) ++pressesUnseen[code];
    keyDown[code] = down;
}

void liveSnapshot(uint8_t keys[256]) {
    for (int k = 0; k < 256; ++k) {
        uint8_t down = keyDown[k];
        if (pressesUnseen[k] > 0) {
            // A press begins in this snapshot unless the last one showed the key down: then
            // this one shows it up and the press waits for the next.
            down = !shownDown[k];
            if (down) --pressesUnseen[k];
        }
        keys[k] = shownDown[k] = down;
    }
    kit::mergePads(keys);
}

bool demoExhausted() {
    if (!options.replay) return false;
    DemoCursor peek = cursor;
    uint8_t keys;
    return !nextSnapshot(*options.replay, peek, keys);
}

// One snapshot as the game reads it: from the demo when replaying, else live; recorded.
// false when a replayed demo has no snapshot left (keys then all up).
bool takeSnapshot(uint8_t keys[256]) {
    bool ok = true;
    if (options.replay) {
        uint8_t bits = 0;
        ok = nextSnapshot(*options.replay, cursor, bits);
        expandDemoKeys(ok ? bits : 0, keys);
    } else {
        liveSnapshot(keys);
    }
    if (ok && options.record) recordSnapshot(demoKeysOf(keys));
    if (!options.replay) keepSessionSnapshot(demoKeysOf(keys));
    return ok;
}

void forgetKeys() {
    std::memset(keyDown, 0, sizeof keyDown);
    std::memset(pressesUnseen, 0, sizeof pressesUnseen);
    std::memset(usageDown, 0, sizeof usageDown);
    std::memset(usageTaken, 0, sizeof usageTaken);
    otherKeysDown = 0;
}

// The game key a key is bound to; -1 for none.
int gameKeyOf(int usage) {
    for (int g = 0; g < kGameKeyCount; ++g)
        if (binding(g) == usage) return g;
    return usage == kKeypadEnter ? GkConfirm : -1;
}

// While the responder holds the game (the shell: its menu is open) or the window is inactive, the
// game holds still: no frame runs, no snapshot is taken and the sound stands where it was, until
// both have passed or the window closes.
void holdWhilePaused() {
    bool held = false;
    while (!options.headless && !closed && (responderHoldsGame() || (hadFocus && !focused))) {
        if (!held) pauseMixer(held = true);
        followTextLanguage();
        repaintIfDirty();
        platform::waitEvents(100);
    }
    followTextLanguage();  // chosen in the same poll that closed the menu
    if (held) pauseMixer(false);
    repaintIfDirty();
}

}  // namespace

void kit::mergePads(uint8_t keys[256]) {
    platform::PadState pads[kMaxPads];
    const int count = platform::readPads(pads, kMaxPads);
    for (int i = 0; i < count; ++i) {
        const platform::PadState& pad = pads[i];
        if (pad.up || pad.stickY <= -kStickThreshold) keys[KeyUp] = 1;
        if (pad.down || pad.stickY >= kStickThreshold) keys[KeyDown] = 1;
        if (pad.left || pad.stickX <= -kStickThreshold) keys[KeyLeft] = 1;
        if (pad.right || pad.stickX >= kStickThreshold) keys[KeyRight] = 1;
        if (pad.south) keys[KeyC] = 1;
        if (pad.west) keys[KeyZ] = 1;
        if (pad.start) keys[KeyEnter] = 1;
    }
}

void kit::keyChanged(int code, bool down, int usage) {
    if (code < 0 || code > 255) return;
    if (usage > 0 && usage < kUsages) {
        if (down && responderTakesKey(usage)) {
            usageTaken[usage] = true;
            return;
        }
        if (!down && usageTaken[usage]) {
            usageTaken[usage] = false;
            return;
        }
        if (usageDown[usage] == down) return;
        usageDown[usage] = down;
        const int game = gameKeyOf(usage);
        if (game >= 0) {
            // Down while any key bound to it is.
            bool held = false;
            for (int u = 1; u < kUsages; ++u) held |= usageDown[u] && gameKeyOf(u) == game;
            setKey(kGameKeyCodes[game], held);
            return;
        }
        code = kOtherKey;
    }
    if (code == kOtherKey) {
        otherKeysDown = down ? otherKeysDown + 1 : otherKeysDown > 0 ? otherKeysDown - 1 : 0;
        setKey(kOtherKey, otherKeysDown > 0);
        return;
    }
    setKey(code, down);
}

void kit::focusChanged(bool gained) {
    if (gained) {
        focused = hadFocus = true;
        return;
    }
    // Key releases now go to another window: forget every key, none sticks.
    focused = false;
    forgetKeys();
    responderFocusLost();
}

void kit::closeRequested() { closed = true; }

void kit::padButtonPressed(PadButton button) {
    inputSeen(InputKind::Pad);
    responderPadButton(button);
}

void kit::inputSeen(InputKind kind) {
    if (kind == lastKind) return;
    lastKind = kind;
    // The overlay's texts name the controls: a menu holding the game shows them again.
    if (running) markWindowDirty();
}

bool kit::retryControlOffered() { return retryOffered; }

InputKind lastInputKind() { return options.replay ? InputKind::Keys : lastKind; }

void offerRetryControl(bool offered) { retryOffered = offered; }

void kit::initInput() {
    forgetKeys();
    std::memset(shownDown, 0, sizeof shownDown);
    cursor = DemoCursor{};
    postedAction = deliveredAction = 0;
    if (options.record) startRecording(*options.record, mediaSeed());
    if (!options.replay) startSessionRecording(mediaSeed());
    // The game starts at once; focus only starts to matter once the window has had it
    // (under Xvfb without a window manager it may never get it).
    hadFocus = focused = platform::hasFocus();
    if (!options.headless) platform::openPads();
}

void kit::shutdownInput() { platform::closePads(); }

void kit::finishRecording() {
    // A failed write is reported with the file's name when the app puts it in place.
    if (options.record) endRecording();
}

int boundKeyName(int key, char name[kKeyNameSize]) {
    name[0] = '\0';
    for (int g = 0; g < kGameKeyCount; ++g)
        if (kGameKeyCodes[g] == key) {
            responderNameKey(binding(g), name);
            return binding(g) != kDefaultBindings[g] || lastInputKind() != InputKind::Keys;
        }
    return 0;
}

int readKeyboard(uint8_t keys[256]) {
    if (!keys) return -1;
    takeSnapshot(keys);
    return 0;
}

void postGameAction(int code) {
    // A replay's actions are the demo's, as its keys are.
    if (code < 1 || code > kMaxDemoAction || options.replay) return;
    postedAction = code;
}

int takeGameAction() {
    if (!deliverAction()) return 0;
    const int code = deliveredAction;
    deliveredAction = 0;
    if (traceEventsOn) addTraceEvent("[\"action\"," + std::to_string(code) + "]");
    return code;
}

int pumpMessages() {
    frameWorkBegin();
    if (!closed && running) {
        platform::pollEvents();
        frameWaitBegin();
        holdWhilePaused();
        frameWaitEnd();
    }
    if (demoExhausted()) closed = true;
    return closed || !running ? -1 : 0;
}

int waitAnyKey() {
    int consumed = 0;
    auto finish = [&consumed]() {
        if (traceEventsOn) addTraceEvent("[\"waitAnyKey\"," + std::to_string(consumed) + "]");
        return 0;
    };
    if (closed || !running) return finish();
    if (options.replay) {
        uint8_t keys[256];
        bool released = false;
        while (takeSnapshot(keys)) {
            ++consumed;
            if (deliverAction()) break;
            bool down = demoKeysOf(keys) != 0;
            if (!down)
                released = true;
            else if (released)
                break;
        }
        return finish();
    }
    // No demo and no window to type into: no key can ever come.
    if (options.headless) return finish();

    // A recorded run must replay the same way, so while recording only the game's seven keys
    // (keyboard or controller) count; otherwise any key (Caps Lock is never reported), a mouse
    // button over the window or any controller button does.
    auto anyDown = [](const uint8_t keys[256]) {
        if (options.record) return demoKeysOf(keys) != 0;
        for (int k = 0; k < 256; ++k)
            if (keys[k]) return true;
        return platform::anyPadButton() || platform::mouseButtonOverWindow();
    };
    const uint64_t frequency = platform::tickFrequency();
    const uint64_t poll = frequency / 60;
    uint64_t next = platform::ticks();
    frameWaitBegin();
    bool released = false;
    while (true) {
        platform::pollEvents();
        holdWhilePaused();
        repaintIfDirty();  // no present comes while waiting
        if (closed) break;
        uint8_t keys[256];
        takeSnapshot(keys);
        ++consumed;
        if (deliverAction()) break;
        bool down = anyDown(keys);
        if (!down)
            released = true;
        else if (released)
            break;
        next += poll;
        const uint64_t now = platform::ticks();
        if (next > now) platform::sleepFor((next - now) * 1000000000ull / frequency);
    }
    frameWaitEnd();
    return finish();
}
