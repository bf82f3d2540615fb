// Game controllers on the SDL backend through SDL's virtual joysticks (no device needed): a pad
// present at start opened once, hot-plugging, the default mapping as the game's keys, and a
// mapping file beside the settings for a pad SDL does not know.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/sdl/sdl_backend.h"

namespace {

// A virtual joystick: a controller SDL maps by itself, or an unknown device of four buttons.
int attachPad(bool controller) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 0;
    desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 4;
    desc.name = controller ? "virtual controller" : "virtual unknown pad";
    desc.vendor_id = controller ? 0 : 0x1234;
    desc.product_id = controller ? 0 : 0x5678;
    return SDL_JoystickAttachVirtualEx(&desc);
}

SDL_Joystick* openedJoystick(int index) { return SDL_JoystickOpen(index); }

// The game's keys the open pads hold down now.
std::vector<int> heldKeys() {
    uint8_t keys[256] = {};
    platform::pollEvents();
    SDL_GameControllerUpdate();
    kit::mergePads(keys);
    std::vector<int> held;
    for (int k = 0; k < 256; ++k)
        if (keys[k]) held.push_back(k);
    return held;
}

struct Pads : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        platform::closePads();
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        SDL_Quit();
        kit::options.settingsPath.clear();
    }
};

TEST_F(Pads, APadPresentAtStartIsOpenedOnceAndPlugsInAndOut) {
    ASSERT_GE(attachPad(true), 0) << SDL_GetError();
    platform::openPads();
    platform::pollEvents();  // SDL announces the pad present at start once more
    EXPECT_EQ(sdl::openPadCount(), 1);
    ASSERT_GE(attachPad(true), 0);
    platform::pollEvents();
    EXPECT_EQ(sdl::openPadCount(), 2);
    SDL_JoystickDetachVirtual(1);
    platform::pollEvents();
    EXPECT_EQ(sdl::openPadCount(), 1);
}

TEST_F(Pads, TheDefaultMappingGivesTheGamesKeys) {
    const int index = attachPad(true);
    ASSERT_GE(index, 0);
    platform::openPads();
    SDL_Joystick* joystick = openedJoystick(index);
    ASSERT_NE(joystick, nullptr);
    struct Case {
        const char* name;
        int button;  // -1: none
        int axis;    // -1: none
        int axisValue;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"nothing", -1, -1, 0, {}},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, {KeyUp}},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, {KeyRight}},
        {"A jumps", SDL_CONTROLLER_BUTTON_A, -1, 0, {KeyC}},
        {"X dashes", SDL_CONTROLLER_BUTTON_X, -1, 0, {KeyZ}},
        {"Start confirms", SDL_CONTROLLER_BUTTON_START, -1, 0, {KeyEnter}},
        {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, {KeyLeft}},
        {"stick a little down", -1, SDL_CONTROLLER_AXIS_LEFTY, 8000, {}},
        {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, {KeyDown}},
    };
    for (const Case& c : cases) {
        if (c.button >= 0) SDL_JoystickSetVirtualButton(joystick, c.button, 1);
        if (c.axis >= 0) SDL_JoystickSetVirtualAxis(joystick, c.axis, Sint16(c.axisValue));
        EXPECT_EQ(heldKeys(), c.keys) << c.name;
        if (c.button >= 0) SDL_JoystickSetVirtualButton(joystick, c.button, 0);
        if (c.axis >= 0) SDL_JoystickSetVirtualAxis(joystick, c.axis, 0);
    }
    SDL_JoystickClose(joystick);
}

TEST_F(Pads, AMappingFileBesideTheSettingsMakesAnUnknownPadAController) {
    const int index = attachPad(false);
    ASSERT_GE(index, 0);
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hanemari_pads_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "gamecontrollerdb.txt")
        << guid << ",virtual unknown pad,a:b2,x:b3,start:b0,dpup:b1,platform:Linux,\n";
    kit::options.settingsPath = (dir / "settings.ini").string();
    platform::openPads();
    EXPECT_EQ(sdl::openPadCount(), 1);
    SDL_Joystick* joystick = openedJoystick(index);
    ASSERT_NE(joystick, nullptr);
    const std::pair<int, int> buttons[] = {{0, KeyEnter}, {1, KeyUp}, {2, KeyC}, {3, KeyZ}};
    for (auto [button, key] : buttons) {
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        EXPECT_EQ(heldKeys(), std::vector<int>{key}) << "button " << button;
        SDL_JoystickSetVirtualButton(joystick, button, 0);
    }
    SDL_JoystickClose(joystick);
    std::filesystem::remove_all(dir);
}

// The mapping file is read as every input is: one that is a FIFO, a folder or larger than 2 MB
// is refused at once with one line naming it and why, and the pads open as without it.
TEST_F(Pads, AMappingFileThatIsNotARegularFileOrTooLargeIsRefusedAtOnce) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hanemari_pads_bad_" + std::to_string(getpid()));
    const std::string mappings = (dir / "gamecontrollerdb.txt").string();
    kit::options.settingsPath = (dir / "settings.ini").string();
    const struct {
        const char* name;
        int (*make)(const char* path);
        const char* why;
    } cases[] = {
        {"a FIFO", [](const char* p) { return mkfifo(p, 0600); }, "not a regular file (a FIFO)"},
        {"a folder", [](const char* p) { return mkdir(p, 0700); },
         "not a regular file (a directory)"},
        {"300 MB",
         [](const char* p) {
             std::ofstream(p).put('\n');
             return truncate(p, 300 << 20);
         },
         "300 MB, more than the limit of 2 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_EQ(c.make(mappings.c_str()), 0);
        // Should the open wait for a writer, one comes after 10 s, so the test ends and fails.
        std::promise<void> opened;
        auto watchdog = std::async(std::launch::async, [&mappings, done = opened.get_future()] {
            if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return false;
            const int writer = open(mappings.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
            return true;
        });
        ::testing::internal::CaptureStderr();
        platform::openPads();
        opened.set_value();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(watchdog.get()) << "the mapping file's open waited for a writer";
        EXPECT_EQ(err, "hanemari: warning: " + mappings + ": " + c.why + "\n");
        platform::closePads();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
