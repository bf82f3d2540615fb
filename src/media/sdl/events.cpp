// The desktop's events on SDL2: keys by position (SDL scancode) as the kit's scan codes, window
// focus, close and exposure, F11 / Alt+Enter, and game controllers merged into the keys.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/files/input_file.h"
#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/sdl/sdl_backend.h"

using sdl::window;

namespace {

// The keys the game reads, by position; every other key but Caps Lock counts only as "a key".
constexpr struct {
    SDL_Scancode sdl;
    int code;
} kKeys[] = {
    {SDL_SCANCODE_RETURN, KeyEnter}, {SDL_SCANCODE_Z, KeyZ},       {SDL_SCANCODE_C, KeyC},
    {SDL_SCANCODE_UP, KeyUp},        {SDL_SCANCODE_DOWN, KeyDown}, {SDL_SCANCODE_LEFT, KeyLeft},
    {SDL_SCANCODE_RIGHT, KeyRight},
};

// The kit's scan code of `code`; -1 for Caps Lock, which a player may toggle without meaning
// "go on".
int kitKeyOf(SDL_Scancode code) {
    if (code == SDL_SCANCODE_CAPSLOCK) return -1;
    for (const auto& k : kKeys)
        if (k.sdl == code) return k.code;
    return kit::kOtherKey;
}

std::vector<SDL_GameController*> pads;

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

PadButton padButtonOf(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        default:
            return PadButton::Other;
    }
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            kit::closeRequested();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    kit::closeRequested();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    kit::focusChanged(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    kit::focusChanged(false);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    kit::markWindowDirty();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            int x = 0, y = 0;
            if (event.button.button == SDL_BUTTON_LEFT &&
                sdl::canvasPoint(event.button.x, event.button.y, x, y))
                kit::responderPointer(x, y);
            break;
        }
        case SDL_KEYDOWN: {
            SDL_Scancode code = event.key.keysym.scancode;
            if (event.key.repeat) break;
            bool alt = event.key.keysym.mod & KMOD_ALT;
            // The Enter of an Alt+Enter only switches the mode; its release is an Enter release,
            // harmless to the game.
            if (code == SDL_SCANCODE_F11 || (code == SDL_SCANCODE_RETURN && alt)) {
                kit::responderFullscreenChanged(platform::toggleFullscreen());
                kit::markWindowDirty();
                break;
            }
            kit::inputSeen(InputKind::Keys);
            if (int k = kitKeyOf(code); k >= 0) kit::keyChanged(k, true, code);
            break;
        }
        case SDL_KEYUP: {
            SDL_Scancode code = event.key.keysym.scancode;
            if (int k = kitKeyOf(code); k >= 0) kit::keyChanged(k, false, code);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            kit::padButtonPressed(padButtonOf(event.cbutton.button));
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

}  // namespace

void platform::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void platform::waitEvents(int ms) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) handleEvent(event);
}

// The community's database of every known pad is 400 KB; a file of the player's own mappings
// is a few lines.
constexpr uint64_t kMaxPadMappingBytes = 2u * 1024 * 1024;

void platform::openPads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    // The player's own pad mappings in the settings' folder (SDL reads
    // SDL_GAMECONTROLLERCONFIG itself).
    const std::string& settings = kit::options.settingsPath;
    if (const size_t slash = settings.find_last_of('/'); slash != std::string::npos) {
        const std::string mappings = settings.substr(0, slash) + "/gamecontrollerdb.txt";
        // Read by us, as every input is: a regular file within the limit (a FIFO never blocks
        // the start), then handed to SDL from memory. A missing file is the usual case.
        std::vector<uint8_t> text;
        std::string why;
        if (!readRegularFile(mappings.c_str(), kMaxPadMappingBytes, text, why)) {
            if (why != std::strerror(ENOENT))
                std::fprintf(stderr, "hanemari: warning: %s: %s\n", mappings.c_str(), why.c_str());
        } else if (!text.empty() && SDL_GameControllerAddMappingsFromRW(
                                        SDL_RWFromConstMem(text.data(), int(text.size())), 1) < 0) {
            std::fprintf(stderr, "hanemari: warning: %s: %s\n", mappings.c_str(), SDL_GetError());
        }
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) addPad(i);
}

void platform::closePads() {
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    pads.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int platform::readPads(PadState* out, int capacity) {
    int count = 0;
    for (SDL_GameController* pad : pads) {
        if (count == capacity) break;
        auto button = [pad](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(pad, b) != 0;
        };
        out[count++] = {button(SDL_CONTROLLER_BUTTON_DPAD_UP),
                        button(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                        button(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                        button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                        button(SDL_CONTROLLER_BUTTON_A),
                        button(SDL_CONTROLLER_BUTTON_X),
                        button(SDL_CONTROLLER_BUTTON_START),
                        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)};
    }
    return count;
}

int sdl::openPadCount() { return int(pads.size()); }

bool platform::anyPadButton() {
    for (SDL_GameController* pad : pads)
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b))) return true;
    return false;
}

bool platform::mouseButtonOverWindow() {
    return SDL_GetMouseFocus() == window && SDL_GetMouseState(nullptr, nullptr) != 0;
}
