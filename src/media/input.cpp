// Input: the keyboard snapshot by DirectInput scan code, game controllers merged into it, the
// window's messages (close, focus, fullscreen keys), waiting for a key, and demo replay and
// recording of every snapshot read.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "media/frame_stats.h"
#include "media/sound_mixer.h"
#include "media/kit_internal.h"
#include "media/trace_events.h"

using namespace kit;

namespace {

// SDL scancode -> DirectInput scan code, for the keys of a PC keyboard.
constexpr std::pair<SDL_Scancode, uint8_t> kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};
constexpr uint8_t kCapsLock = 58;

uint8_t scanCodeOf[SDL_NUM_SCANCODES];  // 0: a key the game's numbering does not have
uint8_t keyDown[256];                   // by DirectInput scan code, from key events
bool scanDown[SDL_NUM_SCANCODES];       // by SDL scancode, for the player's bindings
bool enterSwallowed = false;            // the Enter of an Alt+Enter, up to its release
bool focused = false;
bool hadFocus = false;
std::vector<SDL_GameController*> pads;

// Replay and recording.
DemoCursor cursor;
Demo recording;

// Half the stick's travel counts as a press (axis units, -32768..32767).
constexpr int kStickThreshold = 16384;

// The game keys (GameKey order) as the game numbers them.
constexpr int kGameKeyCodes[kGameKeyCount] = {KeyEnter, KeyZ, KeyC,    KeyUp,
                                              KeyDown,  KeyLeft, KeyRight};

void addPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A pad present at start is announced again by an added event: it is opened once.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* pad : pads)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads.push_back(pad);
}

void removePad(SDL_JoystickID id) {
    for (size_t i = 0; i < pads.size(); ++i) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == id) {
            SDL_GameControllerClose(pads[i]);
            pads.erase(pads.begin() + static_cast<long>(i));
            return;
        }
    }
}

// The controllers' buttons and sticks as the seven keys, ORed into `keys`.
void mergePads(uint8_t keys[256]) {
    for (SDL_GameController* pad : pads) {
        auto button = [pad](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(pad, b) != 0;
        };
        int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y <= -kStickThreshold) keys[KeyUp] = 1;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y >= kStickThreshold) keys[KeyDown] = 1;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x <= -kStickThreshold) keys[KeyLeft] = 1;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x >= kStickThreshold) keys[KeyRight] = 1;
        if (button(SDL_CONTROLLER_BUTTON_A)) keys[KeyC] = 1;
        if (button(SDL_CONTROLLER_BUTTON_X)) keys[KeyZ] = 1;
        if (button(SDL_CONTROLLER_BUTTON_START)) keys[KeyEnter] = 1;
    }
}

bool anyPadButton() {
    for (SDL_GameController* pad : pads)
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b))) return true;
    return false;
}

void liveSnapshot(uint8_t keys[256]) {
    std::memcpy(keys, keyDown, 256);
    // The seven game keys come from the keys the player bound to them; keypad Enter confirms too.
    for (int g = 0; g < kGameKeyCount; ++g) {
        const int code = binding(g);
        keys[kGameKeyCodes[g]] = code > 0 && code < SDL_NUM_SCANCODES && scanDown[code];
    }
    if (scanDown[SDL_SCANCODE_KP_ENTER]) keys[KeyEnter] = 1;
    mergePads(keys);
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
    if (ok && options.record) appendSnapshot(recording, demoKeysOf(keys));
    return ok;
}

void pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

// While the pause menu is open or the window inactive, the game holds still: no frame runs,
// no snapshot is taken and the sound stands where it was, until both have passed or the
// window closes.
void holdWhilePaused() {
    bool held = false;
    while (!options.headless && !closed && (menuOpen() || (hadFocus && !focused))) {
        if (!held) pauseMixer(held = true);
        repaintIfDirty();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100)) handleEvent(event);
    }
    if (held) pauseMixer(false);
    repaintIfDirty();
}

void clearKeys() {
    std::memset(keyDown, 0, sizeof keyDown);
    std::memset(scanDown, 0, sizeof scanDown);
    enterSwallowed = false;
}

}  // namespace

void kit::initInput() {
    std::memset(scanCodeOf, 0, sizeof scanCodeOf);
    for (auto [sdl, dik] : kScanCodes) scanCodeOf[sdl] = dik;
    clearKeys();
    cursor = DemoCursor{};
    recording = Demo{};
    // The game starts at once; focus only starts to matter once the window has had it
    // (under Xvfb without a window manager it may never get it).
    hadFocus = focused = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
    if (!options.headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // The player's own pad mappings beside the settings file (SDL reads
        // SDL_GAMECONTROLLERCONFIG itself).
        const std::string& settings = options.settingsPath;
        const size_t slash = settings.find_last_of('/');
        if (slash != std::string::npos) {
            const std::string mappings = settings.substr(0, slash) + "/gamecontrollerdb.txt";
            if (access(mappings.c_str(), R_OK) == 0 &&
                SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0)
                std::fprintf(stderr, "hanemari: warning: %s: %s\n", mappings.c_str(),
                             SDL_GetError());
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) addPad(i);
    }
}

void kit::shutdownInput() {
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    pads.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void kit::finishRecording(uint64_t seed) {
    if (!options.record) return;
    recording.hasSeed = true;
    recording.seed = seed;
    std::string text = formatDemo(recording);
    if (std::fwrite(text.data(), 1, text.size(), options.record) != text.size() ||
        std::fflush(options.record) != 0)
        std::fprintf(stderr, "hanemari: the demo could not be written completely\n");
}

void kit::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closed = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused = hadFocus = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Key releases now go to another window: forget every key, none sticks.
                    focused = false;
                    clearKeys();
                    comfortFocusLost();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    markWindowDirty();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            SDL_Scancode code = event.key.keysym.scancode;
            bool alt = event.key.keysym.mod & KMOD_ALT;
            if (!event.key.repeat &&
                (code == SDL_SCANCODE_F11 || (code == SDL_SCANCODE_RETURN && alt))) {
                if (code == SDL_SCANCODE_RETURN) enterSwallowed = true;
                toggleFullscreen();
                break;
            }
            if (comfortKey(code, event.key.repeat != 0) || event.key.repeat) break;
            scanDown[code] = true;
            if (uint8_t k = scanCodeOf[code]) keyDown[k] = 1;
            break;
        }
        case SDL_KEYUP: {
            SDL_Scancode code = event.key.keysym.scancode;
            if (code == SDL_SCANCODE_RETURN && enterSwallowed) enterSwallowed = false;
            scanDown[code] = false;
            if (uint8_t k = scanCodeOf[code]) keyDown[k] = 0;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            comfortPadButton(event.cbutton.button);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            addPad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            removePad(event.cdevice.which);
            break;
        default:
            break;
    }
}

void requestClose() { closed = true; }

int readKeyboard(uint8_t keys[256]) {
    if (!keys) return -1;
    takeSnapshot(keys);
    return 0;
}

int pumpMessages() {
    frameWorkBegin();
    if (!closed && running) {
        pollEvents();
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
    // (keyboard or controller) count; otherwise any key but Caps Lock, a mouse button over the
    // window or any controller button does.
    auto anyDown = [](const uint8_t keys[256]) {
        if (options.record) return demoKeysOf(keys) != 0;
        for (int k = 0; k < 256; ++k)
            if (k != kCapsLock && keys[k]) return true;
        return anyPadButton() ||
               (SDL_GetMouseFocus() == window && SDL_GetMouseState(nullptr, nullptr) != 0);
    };
    const auto poll = std::chrono::nanoseconds(1000000000 / 60);
    auto next = std::chrono::steady_clock::now();
    frameWaitBegin();
    bool released = false;
    while (true) {
        pollEvents();
        holdWhilePaused();
        repaintIfDirty();  // no present comes while waiting
        if (closed) break;
        uint8_t keys[256];
        takeSnapshot(keys);
        ++consumed;
        bool down = anyDown(keys);
        if (!down)
            released = true;
        else if (released)
            break;
        next += poll;
        std::this_thread::sleep_until(next);
    }
    frameWaitEnd();
    return finish();
}
