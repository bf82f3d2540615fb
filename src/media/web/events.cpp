// The browser's events: keys by physical position (KeyboardEvent.code) as the kit's scan codes,
// the page's touch controls as the keys the player bound, focus and page visibility, mouse
// buttons over the picture, and gamepads through the Gamepad API with the desktop's mapping.
// Callbacks only queue; pollEvents hands them to the kit.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>

#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/web/key_usage.h"

namespace {

// The keys the game reads, by position; every other key but Caps Lock counts only as "a key".
constexpr struct {
    const char* code;
    int key;
} kKeys[] = {
    {"Enter", KeyEnter},    {"KeyZ", KeyZ},         {"KeyC", KeyC},           {"ArrowUp", KeyUp},
    {"ArrowDown", KeyDown}, {"ArrowLeft", KeyLeft}, {"ArrowRight", KeyRight},
};

// The kit's scan code of a KeyboardEvent.code; -1 for Caps Lock.
int kitKeyOf(const char* code) {
    if (std::strcmp(code, "CapsLock") == 0) return -1;
    for (const auto& k : kKeys)
        if (std::strcmp(k.code, code) == 0) return k.key;
    return kit::kOtherKey;
}

// Events between two polls: far more than a player makes in 1/60 s.
struct Event {
    enum Kind : uint8_t { Key, Focus, Fullscreen, Pointer } kind;
    bool on;
    int key;             // Pointer: x in canvas pixels
    int usage = 0;       // Pointer: y
    bool touch = false;  // Key: from a touch control
};
Event queue[256];
int queued = 0;

void push(Event e) {
    if (queued < int(sizeof queue / sizeof queue[0])) queue[queued++] = e;
}

bool browserOwns(const EmscriptenKeyboardEvent* e) {
    // The browser's own shortcuts (reload, close tab, developer tools) keep working.
    return e->ctrlKey || e->metaKey || std::strncmp(e->code, "F", 1) == 0 ||
           (e->altKey && std::strcmp(e->code, "Enter") != 0);
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // F11 and Alt+Enter are the page's (fullscreen); they never reach the game.
    if (std::strcmp(e->code, "F11") == 0 || (e->altKey && std::strcmp(e->code, "Enter") == 0))
        return EM_FALSE;
    const int key = kitKeyOf(e->code);
    if (key >= 0 && !(down && e->repeat)) push({Event::Key, down, key, keyUsageOf(e->code)});
    // Keys the game reads (the player's bindings included) must not also scroll the page;
    // others keep their browser meaning.
    return (key > 0 || kit::keyIsRead(keyUsageOf(e->code))) && !browserOwns(e);
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void*) {
    push({Event::Focus, type == EMSCRIPTEN_EVENT_FOCUS, 0});
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    push({Event::Focus, !e->hidden && emscripten_run_script_int("document.hasFocus() ? 1 : 0"), 0});
    return EM_FALSE;
}

bool mouseDown = false;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent*, void*) {
    mouseDown = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    return EM_FALSE;
}

// clang-format off
// The page's hold: no sound while the game stands still (the audio device's context).
EM_JS(void, holdAudio, (int hold), { if (Module.hmHoldAudio) Module.hmHoldAudio(!!hold); });
// clang-format on

bool callbacksSet = false;

void setCallbacks() {
    if (callbacksSet) return;
    callbacksSet = true;
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(win, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(win, nullptr, EM_TRUE, onKey);
    emscripten_set_focus_callback(win, nullptr, EM_TRUE, onFocus);
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, onFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(win, nullptr, EM_TRUE, onMouse);
}

// Buttons of the browser's standard gamepad layout.
constexpr int kPadA = 0, kPadX = 2, kPadStart = 9, kPadUp = 12, kPadDown = 13, kPadLeft = 14,
              kPadRight = 15;

bool padsOpen = false;
// Sampling the Gamepad API every step costs the browser time even with no pad: it is only done
// once a pad has announced itself.
bool padSeen = false;

EM_BOOL onPadConnected(int, const EmscriptenGamepadEvent*, void*) {
    padSeen = true;
    return EM_FALSE;
}

// The pause menu's buttons as they go down, by the standard layout's numbering.
constexpr int kMaxPads = 4;
bool wasDown[kMaxPads][18] = {};

void reportPressedButtons(int index, const EmscriptenGamepadEvent& pad) {
    if (index >= kMaxPads) return;
    constexpr struct {
        int button;
        PadButton as;
    } kMenuButtons[] = {
        {kPadUp, PadButton::Up},       {kPadDown, PadButton::Down},   {kPadLeft, PadButton::Left},
        {kPadRight, PadButton::Right}, {kPadA, PadButton::A},         {1, PadButton::B},
        {8, PadButton::Back},          {kPadStart, PadButton::Start},
    };
    for (int b = 0; b < 18 && b < pad.numButtons; ++b) {
        const bool down = pad.digitalButton[b];
        if (down && !wasDown[index][b]) {
            PadButton as = PadButton::Other;
            for (const auto& m : kMenuButtons)
                if (m.button == b) as = m.as;
            kit::padButtonPressed(as);
        }
        wasDown[index][b] = down;
    }
}

// Whether the last poll sampled the pads. Sampling asks the browser for every pad, so it is
// done once a poll; the kit reads pads only after a poll in the same step, from that sample.
bool padsSampled = false;

// Visits every connected pad of the last sample: visit(index, pad).
template <typename Visit>
void forEachPad(Visit visit) {
    if (!padsSampled) return;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected)
            visit(i, pad);
    }
}

// ---- The page's touch controls -----------------------------------------------------------
// A touch control acts as the key the player bound to its game key, so a run played by touch
// is read, recorded and replayed like one played on the keyboard.

// The controls as page.js numbers them: the game keys in GameKey order, the menu button, then
// the Retry button the game-over screen shows.
constexpr int kMenuControl = kGameKeyCount;
constexpr int kRetryControl = kGameKeyCount + 1;
constexpr int kTouchControls = kGameKeyCount + 2;
// The menu button is the Pause key: it opens the pause menu and closes it, and the browser
// cannot bind it to a game key.
constexpr int kPauseUsage = 72;
// The usage each control pressed (0: up), so a binding changed while it is held still
// releases the key it pressed.
int touchUsage[kTouchControls];

// The language and bindings the page was last told of; the page names the keys in its legend
// and its controls in that language.
int toldEnglish = -1;
int toldBindings[kGameKeyCount];

// clang-format off
EM_JS(void, tellPageKeys, (int english, const char* codes), {
    if (Module.hmKeysChanged) Module.hmKeysChanged(!!english, UTF8ToString(codes).split(' '));
});
// clang-format on

void tellPageOfKeys() {
    const int english = textLanguage() == Language::English ? 1 : 0;
    bool same = english == toldEnglish;
    for (int g = 0; g < kGameKeyCount; ++g) same &= toldBindings[g] == kit::binding(g);
    if (same) return;
    toldEnglish = english;
    // The codes in GameKey order, one space between.
    char codes[kGameKeyCount * 16] = "";
    for (int g = 0; g < kGameKeyCount; ++g) {
        toldBindings[g] = kit::binding(g);
        char code[16];
        keyCodeOf(toldBindings[g], code);
        if (g > 0) std::strcat(codes, " ");
        std::strcat(codes, code);
    }
    tellPageKeys(english, codes);
}

// clang-format off
EM_JS(void, tellPageRetry, (int offered), {
    if (Module.hmRetryOffered) Module.hmRetryOffered(!!offered);
});
// clang-format on

// The page shows its Retry control while the shell offers it (the game-over screen).
int toldRetry = -1;
void tellPageOfRetry() {
    const int offered = kit::retryControlOffered() ? 1 : 0;
    if (offered == toldRetry) return;
    toldRetry = offered;
    tellPageRetry(offered);
}

}  // namespace

// The page: a touch control went down (down = 1) or up.
extern "C" EMSCRIPTEN_KEEPALIVE void hmTouchControl(int control, int down) {
    if (control < 0 || control >= kTouchControls) return;
    int& usage = touchUsage[control];
    if (down && usage == 0) {
        usage = control == kMenuControl    ? kPauseUsage
                : control == kRetryControl ? kRetryUsage
                                           : kit::binding(control);
        push({Event::Key, true, kit::kOtherKey, usage, true});
    } else if (!down && usage != 0) {
        push({Event::Key, false, kit::kOtherKey, usage, true});
        usage = 0;
    }
}

// The page: its touch controls are shown (on a touch screen from the start, else on the first
// touch), so the texts name them before the first one is pressed.
extern "C" EMSCRIPTEN_KEEPALIVE void hmTouchShown() { kit::inputSeen(InputKind::Touch); }

// The page: the picture went fullscreen (1) or back.
extern "C" EMSCRIPTEN_KEEPALIVE void hmFullscreenChanged(int fullscreen) {
    push({Event::Fullscreen, fullscreen != 0, 0});
}

// The page: a click or tap on the picture, at (x, y) in canvas pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void hmPointer(int x, int y) {
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
        push({Event::Pointer, true, x, y});
}

void platform::pollEvents() {
    setCallbacks();
    tellPageOfKeys();
    tellPageOfRetry();
    // A press and its release in one poll still reach the game: the kit keeps every press
    // for the next snapshot.
    for (int i = 0; i < queued; ++i) {
        const Event& e = queue[i];
        if (e.kind == Event::Key) {
            if (e.on) kit::inputSeen(e.touch ? InputKind::Touch : InputKind::Keys);
            kit::keyChanged(e.key, e.on, e.usage);
        } else if (e.kind == Event::Fullscreen) {
            kit::responderFullscreenChanged(e.on);
        } else if (e.kind == Event::Pointer) {
            kit::responderPointer(e.key, e.usage);
        } else {
            kit::focusChanged(e.on);
            holdAudio(!e.on);
        }
    }
    queued = 0;
    // The buttons that went down since the last poll go to the kit as the desktop's controller
    // events do, also while the game is held under the pause menu (no snapshot reads pads then).
    padsSampled =
        padsOpen && padSeen && emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
    forEachPad(reportPressedButtons);
}

// A pad is only seen by sampling it, so with one about, the wait is cut into 1/60 s slices: a
// short press in the pause menu is not missed. The caller waits again as it needs.
void platform::waitEvents(int ms) {
    emscripten_sleep(unsigned(padSeen && ms > 16 ? 16 : ms));
    pollEvents();
}

void platform::openPads() {
    padsOpen = true;
    emscripten_set_gamepadconnected_callback(nullptr, EM_TRUE, onPadConnected);
}

void platform::closePads() { padsOpen = false; }

int platform::readPads(PadState* out, int capacity) {
    int n = 0;
    forEachPad([&](int, const EmscriptenGamepadEvent& pad) {
        if (n == capacity) return;
        auto button = [&pad](int b) { return b < pad.numButtons && pad.digitalButton[b] != 0; };
        // The Gamepad API's axes run from -1 to 1.
        auto axis = [&pad](int a) { return a < pad.numAxes ? int(pad.axis[a] * 32768) : 0; };
        out[n++] = {button(kPadUp),    button(kPadDown), button(kPadLeft),
                    button(kPadRight), button(kPadA),    button(kPadX),
                    button(kPadStart), axis(0),          axis(1)};
    });
    return n;
}

bool platform::anyPadButton() {
    bool any = false;
    forEachPad([&any](int, const EmscriptenGamepadEvent& pad) {
        for (int b = 0; b < pad.numButtons; ++b) any |= pad.digitalButton[b] != 0;
    });
    return any;
}

bool platform::mouseButtonOverWindow() { return mouseDown; }
