// The kit's keyboard through demos: replay feeds the snapshots and closes when exhausted,
// waitAnyKey, requestClose, and recording every snapshot read with the seed.
#include <cstring>
#include <string>
#include <vector>

#include "media/files/output_file.h"
#include "media/media.h"
#include "media/record/demo.h"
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

}  // namespace
