// The kit's keyboard through demos: replay feeds the snapshots and closes when exhausted,
// waitAnyKey, requestClose, and recording every snapshot read with the seed; and live, presses
// between two snapshots as SDL reports them against what the next snapshots hold.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/files/output_file.h"
#include "media/media.h"
#include "media/record/demo.h"
#include "media/record/demo_io.h"
#include "media_fixture.h"

namespace {

Demo demoOf(std::initializer_list<DemoRun> runs) {
    Demo demo;
    demo.hasSeed = true;
    demo.seed = 7;
    demo.runs = runs;
    return demo;
}
constexpr uint8_t kEnterBit = 1, kZBit = 2, kRightBit = 64;

TEST_F(Kit, ReplayFeedsSnapshotsAndClosesWhenExhausted) {
    Demo demo = demoOf({{0, 2}, {kEnterBit | kZBit, 1}, {kRightBit, 1}});
    MediaOptions options;
    options.headless = true;
    options.replay = &demo;
    restart(options);
    const uint8_t expected[] = {0, 0, kEnterBit | kZBit, kRightBit};
    for (uint8_t bits : expected) {
        EXPECT_EQ(pumpMessages(), 0);
        uint8_t keys[256];
        std::memset(keys, 0xcc, sizeof keys);
        readKeyboard(keys);
        uint8_t want[256];
        expandDemoKeys(bits, want);
        EXPECT_EQ(std::memcmp(keys, want, 256), 0) << int(bits);
    }
    EXPECT_EQ(pumpMessages(), -1);
    EXPECT_EQ(pumpMessages(), -1);
}

TEST_F(Kit, WaitAnyKeyConsumesHeldThenReleasedThenThePress) {
    const struct {
        const char* name;
        Demo demo;
        int consumed;  // snapshots waitAnyKey takes
        int nextBits;  // the snapshot readKeyboard sees afterwards; -1: none left
    } cases[] = {
        {"held, released, pressed", demoOf({{kEnterBit, 2}, {0, 3}, {kZBit, 1}, {0, 1}}), 6, 0},
        {"released at once", demoOf({{0, 1}, {kRightBit, 2}}), 2, kRightBit},
        {"never released", demoOf({{kEnterBit, 3}}), 3, -1},
        {"never pressed again", demoOf({{kEnterBit, 1}, {0, 4}}), 5, -1},
        {"nothing left", demoOf({}), 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaOptions options;
        options.headless = true;
        options.replay = &c.demo;
        options.traceEvents = true;
        restart(options);
        waitAnyKey();
        EXPECT_EQ(takeTraceEvents(), "[\"waitAnyKey\"," + std::to_string(c.consumed) + "]");
        if (c.nextBits < 0) {
            EXPECT_EQ(pumpMessages(), -1);
            waitAnyKey();  // returns at once once closed
            EXPECT_EQ(takeTraceEvents(), "[\"waitAnyKey\",0]");
        } else {
            EXPECT_EQ(pumpMessages(), 0);
            uint8_t keys[256];
            readKeyboard(keys);
            EXPECT_EQ(demoKeysOf(keys), c.nextBits);
        }
    }
}

TEST_F(Kit, RequestCloseEndsPumpAndWait) {
    requestClose();
    EXPECT_EQ(pumpMessages(), -1);
    waitAnyKey();
    EXPECT_EQ(takeTraceEvents(), "[\"waitAnyKey\",0]");
}

TEST_F(Kit, RecordWritesEverySnapshotReadWithTheSeed) {
    Demo demo =
        demoOf({{0, 3}, {kEnterBit, 2}, {0, 1}, {kZBit | kRightBit, 4}, {0, 2}, {kEnterBit, 1}});
    const std::string path = (fs::temp_directory_path() / "hanemari-record-test.demo").string();
    OutputFile file;
    std::string why;
    ASSERT_TRUE(openOutput(path, file, why)) << why;
    MediaOptions options;
    options.headless = true;
    options.replay = &demo;
    options.record = &file;
    options.seedGiven = true;
    options.seed = 987654321;
    restart(options);
    uint8_t keys[256];
    for (int i = 0; i < 6; ++i) readKeyboard(keys);  // 3 up, 2 enter, 1 up
    waitAnyKey();                                    // z+right held 4, released 2, enter 1
    EXPECT_EQ(pumpMessages(), -1);
    shutdownMedia();

    ASSERT_TRUE(commitOutput(file, why)) << why;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFileBytes(path.c_str(), bytes));
    const std::string text(bytes.begin(), bytes.end());
    fs::remove(path);
    Demo expected = demo;
    expected.seed = 987654321;
    EXPECT_EQ(text, formatDemo(expected));

    MediaOptions plain;
    plain.headless = true;
    start(plain);
}

std::string readText(const fs::path& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(readFileBytes(path.c_str(), bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Played live: a posted action is taken once, where the game takes it, and goes into the trace
// and the recording there; a later post before the take replaces it; codes outside 1..255 are
// refused.
TEST_F(Kit, APostedActionIsTakenOnceTracedAndRecordedWhereTaken) {
    OutputFile file;
    std::string why;
    ASSERT_TRUE(openOutput((dir / "live.demo").string(), file, why)) << why;
    MediaOptions options;
    options.headless = true;
    options.record = &file;
    options.traceEvents = true;
    options.seedGiven = true;
    options.seed = 5;
    restart(options);
    uint8_t keys[256];
    EXPECT_EQ(takeGameAction(), 0);
    readKeyboard(keys);
    readKeyboard(keys);
    postGameAction(1);
    EXPECT_EQ(takeGameAction(), 1);
    EXPECT_EQ(takeGameAction(), 0);
    postGameAction(0);
    postGameAction(256);
    postGameAction(-1);
    EXPECT_EQ(takeGameAction(), 0);
    postGameAction(2);
    postGameAction(255);
    EXPECT_EQ(takeGameAction(), 255);
    EXPECT_EQ(takeTraceEvents(), "[\"action\",1],[\"action\",255]");
    readKeyboard(keys);
    postGameAction(2);
    EXPECT_EQ(takeGameAction(), 2);
    requestClose();
    EXPECT_EQ(pumpMessages(), -1);
    shutdownMedia();
    ASSERT_TRUE(commitOutput(file, why)) << why;
    EXPECT_EQ(readText(dir / "live.demo"),
              "hanemari-demo 2\nseed 5\n2 -\naction 1\naction 255\n1 -\naction 2\n");
    // The run kept in memory for a best clear holds the same actions, so it replays alike.
    ASSERT_NE(sessionRecording(), nullptr);
    EXPECT_EQ(formatDemo(*sessionRecording()), readText(dir / "live.demo"));
    MediaOptions plain;
    plain.headless = true;
    start(plain);
}

// Replayed: each action is given where it was recorded, a waitAnyKey ends at the snapshot it
// follows, posts are ignored, and the run recorded meanwhile is the demo again.
TEST_F(Kit, AReplayGivesItsActionsWhereRecordedAndOneEndsAWait) {
    Demo demo = demoOf({{0, 2}, {kEnterBit, 1}, {0, 4}, {kZBit, 1}});
    demo.actions = {{2, 1}, {5, 2}};
    OutputFile file;
    std::string why;
    ASSERT_TRUE(openOutput((dir / "again.demo").string(), file, why)) << why;
    MediaOptions options;
    options.headless = true;
    options.replay = &demo;
    options.record = &file;
    options.traceEvents = true;
    options.seedGiven = true;
    options.seed = 7;
    restart(options);
    uint8_t keys[256];
    readKeyboard(keys);
    EXPECT_EQ(takeGameAction(), 0) << "its snapshots not all read yet";
    readKeyboard(keys);
    postGameAction(2);
    EXPECT_EQ(takeGameAction(), 1);
    EXPECT_EQ(takeGameAction(), 0);
    readKeyboard(keys);  // enter
    waitAnyKey();        // two snapshots with no key, then the action, before any key
    EXPECT_EQ(takeGameAction(), 2);
    EXPECT_EQ(takeTraceEvents(), "[\"action\",1],[\"waitAnyKey\",2],[\"action\",2]");
    for (int i = 0; i < 3; ++i) readKeyboard(keys);
    EXPECT_EQ(demoKeysOf(keys), kZBit);
    EXPECT_EQ(pumpMessages(), -1);
    shutdownMedia();
    ASSERT_TRUE(commitOutput(file, why)) << why;
    EXPECT_EQ(readText(dir / "again.demo"), formatDemo(demo));
    MediaOptions plain;
    plain.headless = true;
    start(plain);
}

// Each press between two snapshots is in the next ones, its start seen: the Down key's events
// as SDL delivers them before each snapshot, against whether that snapshot holds it down.
TEST_F(Kit, EveryPressBetweenSnapshotsIsSeen) {
    struct Step {
        const char* events;  // d: Down pressed, u: let go, f: the window loses the keyboard
        bool down;           // in the snapshot then
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"held over snapshots", {{"d", true}, {"", true}, {"u", false}, {"", false}}},
        {"let go a snapshot later", {{"d", true}, {"u", false}}},
        {"a tap between two snapshots", {{"du", true}, {"", false}}},
        {"two taps between two: two presses",
         {{"dudu", true}, {"", false}, {"", true}, {"", false}}},
        {"let go and pressed again while held",
         {{"d", true}, {"ud", false}, {"", true}, {"", true}}},
        {"let go, pressed and let go while held",
         {{"d", true}, {"udu", false}, {"", true}, {"", false}}},
        {"three quick taps a snapshot apart",
         {{"du", true}, {"du", false}, {"du", true}, {"", false}, {"", true}, {"", false}}},
        {"at most four presses wait",
         {{"dududududu", true},
          {"", false},
          {"", true},
          {"", false},
          {"", true},
          {"", false},
          {"", true},
          {"", false},
          {"", false}}},
        {"a tap, then the keyboard lost", {{"duf", false}, {"", false}}},
    };
    for (const auto& c : cases) {
        MediaOptions options;
        options.headless = true;
        restart(options);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            for (const char* e = c.steps[i].events; *e; ++e) {
                SDL_Event event{};
                if (*e == 'f') {
                    event.type = SDL_WINDOWEVENT;
                    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                } else {
                    event.type = *e == 'd' ? SDL_KEYDOWN : SDL_KEYUP;
                    event.key.keysym.scancode = SDL_SCANCODE_DOWN;
                }
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            }
            ASSERT_EQ(pumpMessages(), 0);
            uint8_t keys[256];
            readKeyboard(keys);
            EXPECT_EQ(keys[KeyDown] != 0, c.steps[i].down) << c.name << ", snapshot " << i;
        }
    }
}

}  // namespace
