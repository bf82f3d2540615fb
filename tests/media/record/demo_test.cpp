// Demo files: which texts parse and to what, which are refused and on which line, and that
// writing, appending and walking snapshots agree with parsing.
#include "media/record/demo.h"

#include <gtest/gtest.h>

#include "media/media.h"

namespace {

// Bits of a key snapshot, one per game key. formatDemo names the keys from the lowest bit up, so
// kRight | kZ is written "z+right" in the format tests below.
constexpr uint8_t kEnter = 1, kZ = 2, kC = 4, kUp = 8, kDown = 16, kLeft = 32, kRight = 64;

// An action as the tests write it: snapshots before it, code.
using Action = std::pair<uint64_t, int>;

// One text parseDemo must accept, and the demo it must give. version and actions default to 1 and
// none, so version-1 cases can end after runs.
struct GoodCase {
    const char* name;
    const char* text;
    bool hasSeed;
    uint64_t seed;
    std::vector<DemoRun> runs;
    int version = 1;
    std::vector<Action> actions = {};
};

// Compares keys and count only, position by position; the size check comes first so b[i] stays in
// range.
bool sameRuns(const std::vector<DemoRun>& a, const std::vector<DemoRun>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].keys != b[i].keys || a[i].count != b[i].count) return false;
    return true;
}

// Flattens actions to (at, code) pairs so whole lists compare with EXPECT_EQ. at counts the
// snapshots before the action.
std::vector<Action> actionsOf(const Demo& demo) {
    std::vector<Action> out;
    for (const DemoAction& a : demo.actions) out.push_back({a.at, a.code});
    return out;
}

// Worked runs and actions: "2 z", "3 z" and "1 z" across a comment make one run of 6; 999999999 +
// 2 would pass the largest count of 1000000000, so those two runs stay apart; in "actions between
// runs" the first action follows 45 + 1 = 46 snapshots and the next two follow 46 + 30 = 76,
// keeping their order in the file.
TEST(DemoParse, AcceptsValidFiles) {
    // Kept as written: clang-format would give every field of a case a line of its own.
    // clang-format off
    const GoodCase cases[] = {
        {"header only", "hanemari-demo 1\n", false, 0, {}},
        {"header without newline", "hanemari-demo 1", false, 0, {}},
        {"example",
         "hanemari-demo 1\nseed 1234567\n# a comment\n45 -\n1 enter\n3 -\n2 down\n1 enter\n"
         "90 right+z\n1 c\n",
         true, 1234567,
         {{0, 45}, {kEnter, 1}, {0, 3}, {kDown, 2}, {kEnter, 1}, {kRight | kZ, 90}, {kC, 1}}},
        {"CRLF line ends", "hanemari-demo 1\r\nseed 7\r\n\r\n2 up\r\n", true, 7, {{kUp, 2}}},
        {"comments and blank lines anywhere", "hanemari-demo 1\n\n#x\n1 -\n\n# seed 5\n2 left\n",
         false, 0, {{0, 1}, {kLeft, 2}}},
        {"every key, any order", "hanemari-demo 1\n1 right+left+down+up+c+z+enter\n", false, 0,
         {{kEnter | kZ | kC | kUp | kDown | kLeft | kRight, 1}}},
        {"largest seed and count", "hanemari-demo 1\nseed 18446744073709551615\n1000000000 z\n",
         true, UINT64_MAX, {{kZ, 1000000000}}},
        {"seed zero after a comment", "hanemari-demo 1\n# c\nseed 0\n1 -", true, 0, {{0, 1}}},
        {"last line without newline", "hanemari-demo 1\n3 c", false, 0, {{kC, 3}}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFhanemari-demo 1\n1 z\n", false, 0, {{kZ, 1}}},
        {"trailing spaces and tabs", "hanemari-demo 1 \t\nseed 3 \n5 - \n1 up+c\t\n", true, 3,
         {{0, 5}, {kC | kUp, 1}}},
        {"neighbouring equal lines are one run", "hanemari-demo 1\n2 z\n3 z\n# x\n1 z\n1 -\n",
         false, 0, {{kZ, 6}, {0, 1}}},
        {"runs merge only up to the largest count", "hanemari-demo 1\n999999999 c\n2 c\n", false,
         0, {{kC, 999999999}, {kC, 2}}},
        {"version 2 without actions", "hanemari-demo 2\nseed 5\n3 -\n", true, 5, {{0, 3}}, 2},
        {"actions between runs, two in a row", "hanemari-demo 2\nseed 9\n45 -\n1 enter\n"
         "action 1\n30 -\naction 2\naction 1\n", true, 9, {{0, 45}, {kEnter, 1}, {0, 30}}, 2,
         {{46, 1}, {76, 2}, {76, 1}}},
        {"an action first, equal runs around one merged", "hanemari-demo 2\naction 2\n2 z\n"
         "# retry\naction 255\n3 z\n", false, 0, {{kZ, 5}}, 2, {{0, 2}, {2, 255}}},
        {"CRLF, trailing space and no newline", "hanemari-demo 2\r\n1 up\r\naction 1 \r\n1 up\r\n"
         "action 2", false, 0, {{kUp, 2}}, 2, {{1, 1}, {2, 2}}},
    };
    // clang-format on
    for (const GoodCase& c : cases) {
        // Names the case, so a failure in the shared checks below says which text it came from.
        SCOPED_TRACE(c.name);
        Demo demo;
        DemoError error;
        // ASSERT leaves the whole test, so no later case runs after one fails to parse; line and
        // message show why.
        ASSERT_TRUE(parseDemo(c.text, demo, error)) << error.line << ": " << error.message;
        EXPECT_EQ(demo.hasSeed, c.hasSeed);
        EXPECT_EQ(demo.seed, c.seed);
        EXPECT_TRUE(sameRuns(demo.runs, c.runs));
        // The version comes from the header line; a version-2 file without actions still reads as
        // 2.
        EXPECT_EQ(demo.version, c.version);
        EXPECT_EQ(actionsOf(demo), c.actions);
    }
}

struct BadCase {
    const char* name;
    const char* text;
    int line;
    const char* mentions;  // the message names the fault with this text
};

TEST(DemoParse, RefusesInvalidFilesNamingTheLine) {
    const BadCase cases[] = {
        {"empty file", "", 1, "empty file"},
        {"wrong header", "hanemari demo 1\n1 -\n", 1, "not a demo file"},
        {"other version", "hanemari-demo 3\n1 -\n", 1, "unsupported demo version '3'"},
        {"version with more after it", "hanemari-demo 2x\n", 1, "unsupported demo version '2x'"},
        {"CR-only line ends", "hanemari-demo 1\r1 -\r", 1, "CR alone"},
        {"CR-only line ends after a BOM", "\xEF\xBB\xBFhanemari-demo 1\r1 -\r", 1, "CR alone"},
        {"UTF-16 text", "\xFF\xFEh\0a\0", 1, "UTF-16"},
        {"data before the header", "1 -\nhanemari-demo 1\n", 1, "not a demo file"},
        {"seed after data", "hanemari-demo 1\n1 -\nseed 5\n", 3, "after the first data line"},
        {"two seeds", "hanemari-demo 1\nseed 1\nseed 2\n", 3, "a second 'seed'"},
        {"seed without value", "hanemari-demo 1\nseed\n", 2, "seed must be"},
        {"seed negative", "hanemari-demo 1\nseed -1\n", 2, "seed must be"},
        {"seed too large", "hanemari-demo 1\nseed 18446744073709551616\n", 2, "seed must be"},
        {"seed with two spaces", "hanemari-demo 1\nseed  5\n", 2, "seed must be"},
        {"count zero", "hanemari-demo 1\n0 -\n", 2, "COUNT must be from 1"},
        {"count too large", "hanemari-demo 1\n1000000001 -\n", 2, "COUNT must be from 1"},
        {"count signed", "hanemari-demo 1\n+1 -\n", 2, "expected 'COUNT KEYS'"},
        {"count missing", "hanemari-demo 1\n\n -\n", 3, "space at the start"},
        {"keys missing", "hanemari-demo 1\n5\n", 2, "KEYS missing"},
        {"keys empty", "hanemari-demo 1\n5 \n", 2, "KEYS missing"},
        {"two spaces", "hanemari-demo 1\n5  -\n", 2, "extra space"},
        {"space inside the keys", "hanemari-demo 1\n5 z +c\n", 2, "extra space"},
        {"tab separator", "hanemari-demo 1\n5\t-\n", 2, "a tab between"},
        {"unknown key", "hanemari-demo 1\n1 -\n1 x\n", 3, "unknown key 'x'"},
        {"upper-case key", "hanemari-demo 1\n1 Enter\n", 2, "unknown key 'Enter'"},
        {"key twice", "hanemari-demo 1\n1 z+c+z\n", 2, "key 'z' named twice"},
        {"dangling plus", "hanemari-demo 1\n1 z+\n", 2, "empty key name"},
        {"leading plus", "hanemari-demo 1\n1 +z\n", 2, "empty key name"},
        {"dash with a key", "hanemari-demo 1\n1 -+z\n", 2, "'-' stands alone"},
        {"indented comment", "hanemari-demo 1\n # no\n", 2, "space at the start"},
        {"stray CR inside", "hanemari-demo 1\n1 z\r\r\n", 2, "CR in the middle"},
        {"action in version 1", "hanemari-demo 1\n1 -\naction 1\n", 3, "needs a version 2"},
        {"action zero", "hanemari-demo 2\n1 -\naction 0\n", 3, "action must be"},
        {"action too large", "hanemari-demo 2\naction 256\n", 2, "from 1 to 255"},
        {"action without code", "hanemari-demo 2\n1 -\naction\n", 3, "action must be"},
        {"action signed", "hanemari-demo 2\naction +1\n", 2, "action must be"},
        {"action by name", "hanemari-demo 2\naction retry\n", 2, "action must be"},
        {"action with two codes", "hanemari-demo 2\naction 1 2\n", 2, "action must be"},
        {"action with two spaces", "hanemari-demo 2\naction  1\n", 2, "action must be"},
        {"action cut short", "hanemari-demo 2\n1 -\nactio\n", 3, "expected 'COUNT KEYS'"},
        {"seed after an action", "hanemari-demo 2\naction 1\nseed 4\n", 3, "after the first"},
        {"keys broken after an action", "hanemari-demo 2\naction 1\n2 up+\n", 3, "empty key name"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Demo demo;
        DemoError error;
        EXPECT_FALSE(parseDemo(c.text, demo, error));
        EXPECT_EQ(error.line, c.line);
        // Only a part of the message is checked, so the wording around the named fault may change.
        EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
    }
}

// Bytes of the file quoted in a message are shown as they can be printed: the message is
// printed as C text, where a NUL would end it and an escape sequence would work on the terminal.
TEST(DemoParse, QuotesControlBytesSoTheWholeMessageShows) {
    using namespace std::string_view_literals;
    // string_view built with the sv suffix keeps the NULs inside the text; a plain const char*
    // would end at the first one.
    const struct {
        std::string_view text;
        const char* message;
    } cases[] = {
        {"hanemari-demo 1\n1 up\0x\n"sv,
         "unknown key 'up\\x00x'; keys are enter, z, c, up, down, left, right (lower case)"},
        {"hanemari-demo 1\n1 \0\n"sv,
         "unknown key '\\x00'; keys are enter, z, c, up, down, left, right (lower case)"},
        {"hanemari-demo 1\n1 z+\x1b[2J\n"sv,
         "unknown key '\\x1b[2J'; keys are enter, z, c, up, down, left, right (lower case)"},
        {"hanemari-demo 1\n1 z+z\x7f\n"sv,
         "unknown key 'z\\x7f'; keys are enter, z, c, up, down, left, right (lower case)"},
        {"hanemari-demo 2\0\n"sv,
         "unsupported demo version '2\\x00'; this game reads 'hanemari-demo 1' and "
         "'hanemari-demo 2'"},
    };
    // Messages are compared whole. A NUL, ESC or DEL byte from the file appears as \x and two
    // lower-case hex digits, and printable bytes around it stay as they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Demo demo;
        DemoError error;
        EXPECT_FALSE(parseDemo(c.text, demo, error));
        EXPECT_EQ(error.message, c.message);
    }
}

// The seven snapshots become runs of 3 none, 1 enter, 2 z+right and 1 none. Version 1 is written
// because there is no action.
TEST(DemoFormat, WritesWhatParsesBack) {
    Demo demo;
    demo.hasSeed = true;
    demo.seed = 42;
    const uint8_t snapshots[] = {0, 0, 0, kEnter, kRight | kZ, kRight | kZ, 0};
    for (uint8_t keys : snapshots) appendSnapshot(demo, keys);
    const std::string text = formatDemo(demo);
    EXPECT_EQ(text, "hanemari-demo 1\nseed 42\n3 -\n1 enter\n2 z+right\n1 -\n");

    // The written text must parse back to the same seed and the same runs.
    Demo back;
    DemoError error;
    ASSERT_TRUE(parseDemo(text, back, error)) << error.message;
    EXPECT_TRUE(back.hasSeed);
    EXPECT_EQ(back.seed, 42u);
    EXPECT_TRUE(sameRuns(back.runs, demo.runs));
}

// Version 1 is written while there is no action; actions stand where their snapshots put them,
// splitting a run they fall inside; every text parses back to the same demo.
TEST(DemoFormat, WritesActionsAsVersion2AndParsesBack) {
    // version is what the demo is given before formatting. Any action makes formatDemo write
    // version 2, and a demo given version 2 stays version 2 even without actions.
    const struct {
        const char* name;
        int version;
        std::vector<DemoRun> runs;
        std::vector<Action> actions;
        const char* text;
    } cases[] = {
        {"no action", 1, {{0, 3}, {kUp, 1}}, {}, "hanemari-demo 1\nseed 3\n3 -\n1 up\n"},
        {"read as version 2, no action", 2, {{0, 3}}, {}, "hanemari-demo 2\nseed 3\n3 -\n"},
        {"between runs",
         1,
         {{0, 3}, {kUp, 1}},
         {{3, 1}},
         "hanemari-demo 2\nseed 3\n3 -\naction 1\n1 up\n"},
        {"inside a run, twice",
         1,
         {{kZ | kRight, 10}},
         {{4, 2}, {4, 1}, {9, 2}},
         "hanemari-demo 2\nseed 3\n4 z+right\naction 2\naction 1\n5 z+right\naction 2\n"
         "1 z+right\n"},
        {"first and last",
         1,
         {{0, 2}},
         {{0, 1}, {2, 2}},
         "hanemari-demo 2\nseed 3\naction 1\n2 -\naction 2\n"},
        {"no snapshot at all", 1, {}, {{0, 2}}, "hanemari-demo 2\nseed 3\naction 2\n"},
    };
    // In "inside a run, twice", the run of 10 splits at 4 and 9 into 4, 5 and 1. The two actions
    // at 4 are written in their given order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Demo demo;
        demo.version = c.version;
        demo.hasSeed = true;
        demo.seed = 3;
        demo.runs = c.runs;
        // The cast is needed because braces would refuse to narrow an int into the action's
        // uint8_t code.
        for (const Action& a : c.actions)
            demo.actions.push_back({a.first, static_cast<uint8_t>(a.second)});
        const std::string text = formatDemo(demo);
        EXPECT_EQ(text, c.text);
        Demo back;
        DemoError error;
        ASSERT_TRUE(parseDemo(text, back, error)) << error.line << ": " << error.message;
        // Parsing joins equal runs again across the actions between them, so the split run of 10
        // comes back whole and formatting it again gives the same text.
        EXPECT_TRUE(sameRuns(back.runs, demo.runs));
        EXPECT_EQ(actionsOf(back), c.actions);
        EXPECT_EQ(formatDemo(back), text);
    }
}

// 1000000000 is the largest count a run may hold (1000000001 is refused when parsing). One more
// equal snapshot starts a new run of 1, so the written text still parses.
TEST(DemoFormat, AppendSplitsARunAtTheLargestCount) {
    Demo demo;
    demo.runs.push_back({kC, 1000000000});
    appendSnapshot(demo, kC);
    ASSERT_EQ(demo.runs.size(), 2u);
    EXPECT_EQ(demo.runs[1].count, 1u);
    Demo back;
    DemoError error;
    EXPECT_TRUE(parseDemo(formatDemo(demo), back, error)) << error.message;
}

// The cursor starts before the first snapshot, and once the runs are used up it keeps returning
// false.
TEST(DemoCursorWalk, GivesEverySnapshotOnceThenStops) {
    Demo demo;
    demo.runs = {{kUp, 2}, {0, 0}, {kDown, 1}};  // a zero run (never written) is skipped
    DemoCursor cursor;
    std::vector<uint8_t> seen;
    uint8_t keys = 0;
    while (nextSnapshot(demo, cursor, keys)) seen.push_back(keys);
    EXPECT_EQ(seen, (std::vector<uint8_t>{kUp, kUp, kDown}));
    EXPECT_FALSE(nextSnapshot(demo, cursor, keys));
}

// An action is given once, after the snapshots before it and before the next one.
TEST(DemoCursorWalk, GivesEachActionOnceItsSnapshotsAreTaken) {
    // Actions are due at 0, 2, 2 and 3 snapshots. Code 3 comes before any key, codes 1 and 2 after
    // both up snapshots (8), and code 4 after the last snapshot, none (0).
    Demo demo;
    demo.runs = {{kUp, 2}, {0, 1}};
    demo.actions = {{0, 3}, {2, 1}, {2, 2}, {3, 4}};
    DemoCursor cursor;
    std::vector<std::string> seen;
    auto drainActions = [&]() {
        // nextAction gives 0 when no action is due yet. Action codes run from 1 to 255, so 0 can
        // end the loop.
        while (const int code = nextAction(demo, cursor))
            seen.push_back(std::string("a").append(std::to_string(code)));
    };
    uint8_t keys = 0;
    drainActions();
    while (nextSnapshot(demo, cursor, keys)) {
        seen.push_back(std::string("k").append(std::to_string(keys)));
        drainActions();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a3", "k8", "k8", "a1", "a2", "k0", "a4"}));
}

// Scan-code snapshots with 256 entries: any of the seven game keys set becomes its bit, and other
// keys are dropped.
TEST(DemoKeys, MapTheSevenScanCodesBothWays) {
    uint8_t snapshot[256] = {};
    snapshot[KeyEnter] = snapshot[KeyLeft] = snapshot[KeyDown] = 1;
    snapshot[57] = 1;  // space: not a game key, not recorded
    const uint8_t keys = demoKeysOf(snapshot);
    EXPECT_EQ(keys, kEnter | kLeft | kDown);
    // back is left unset, so the check below also shows that expandDemoKeys writes all 256
    // entries: 1 for each key in the bits and 0 for every other.
    uint8_t back[256];
    expandDemoKeys(keys, back);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(back[k], (k == KeyEnter || k == KeyLeft || k == KeyDown) ? 1 : 0) << k;
}

}  // namespace
