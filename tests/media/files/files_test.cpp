// The files the game reads and writes: outputs put in place only when complete (and special
// files left as they are), bounded regular-file reads, the same-file test, and demos recorded
// as they grow (a valid demo at every step) and read a piece at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "media/files/decimal.h"
#include "media/files/input_file.h"
#include "media/files/output_file.h"
#include "media/record/demo.h"
#include "media/record/demo_io.h"

namespace fs = std::filesystem;

namespace {

struct Files : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/hanemari-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder, so a temporary file left behind shows.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Files, AnOutputReplacesItsTargetOnlyWhenCommitted) {
    write("out.txt", "old");
    chmod(path("out.txt").c_str(), 0640);
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path("out.txt"), out, why)) << why;
    ASSERT_TRUE(writeOutputText(out, "new text", 8));
    EXPECT_EQ(read("out.txt"), "old") << "untouched while written";
    EXPECT_EQ(names().size(), 2u) << "the temporary file stands beside it";
    ASSERT_TRUE(commitOutput(out, why)) << why;
    EXPECT_EQ(read("out.txt"), "new text");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
    struct stat st;
    ASSERT_EQ(stat(path("out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's permissions are kept";
}

TEST_F(Files, AnAbandonedOrFailedOutputLeavesTheOldFileAndNoTemporary) {
    write("out.txt", "old");
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path("out.txt"), out, why)) << why;
    writeOutputBytes(out, "partial", 7);
    abandonOutput(out);
    EXPECT_EQ(read("out.txt"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});

    // A write that failed (a full disk, say) makes the commit fail the same way.
    ASSERT_TRUE(openOutput(path("out.txt"), out, why)) << why;
    out.error = ENOSPC;
    EXPECT_FALSE(commitOutput(out, why));
    EXPECT_EQ(why, std::strerror(ENOSPC));
    EXPECT_EQ(read("out.txt"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(Files, ALinkStaysALinkAndItsFileIsReplaced) {
    fs::create_directory(dir / "real");
    write("real/shot.png", "old");
    fs::create_symlink(dir / "real/shot.png", dir / "link.png");
    fs::create_symlink(dir / "real/absent.png", dir / "dangling.png");
    for (const char* name : {"link.png", "dangling.png"}) {
        SCOPED_TRACE(name);
        OutputFile out;
        std::string why;
        ASSERT_TRUE(openOutput(path(name), out, why)) << why;
        ASSERT_TRUE(writeOutputText(out, "new", 3));
        ASSERT_TRUE(commitOutput(out, why)) << why;
        EXPECT_TRUE(fs::is_symlink(dir / name));
        EXPECT_EQ(read(name), "new");
    }
    EXPECT_EQ(read("real/shot.png"), "new");
}

TEST_F(Files, SpecialFilesAreWrittenInPlaceOrRefusedAndNeverReplaced) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop_b", dir / "loop_a");
    fs::create_symlink("loop_a", dir / "loop_b");
    fs::create_symlink("self", dir / "self");
    const struct {
        std::string path;
        bool opens;
        const char* why;
    } cases[] = {
        {"/dev/null", true, ""},
        {path("fifo"), false, "no process is reading the FIFO"},
        {path("folder"), false, "it is a directory"},
        {path("nodir/x"), false, "No such file or directory"},
        {path("loop_a"), false, "Too many levels of symbolic links"},
        {path("self"), false, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OutputFile out;
        std::string why;
        EXPECT_EQ(openOutput(c.path, out, why), c.opens) << why;
        EXPECT_EQ(why, c.why);
        if (c.opens) {
            EXPECT_TRUE(out.temp.empty());
            EXPECT_TRUE(writeOutputText(out, "x", 1));
            EXPECT_TRUE(commitOutput(out, why)) << why;
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder", "loop_a", "loop_b", "self"}));
    for (const char* link : {"loop_a", "loop_b", "self"}) EXPECT_TRUE(fs::is_symlink(dir / link));
}

TEST_F(Files, ANewOutputNeverReplacesWhatStandsAtItsPath) {
    const std::string exists = std::strerror(EEXIST);
    const struct {
        const char* name;
        const char* before;  // the path's text when opened; "->" for a link to a missing file
        const char* during;  // a file written there before the commit
        const char* openWhy;
        const char* commitWhy;
        const char* after;  // the path's text at the end
    } cases[] = {
        {"a free name", nullptr, nullptr, "", "", "new"},
        {"a file there", "old", nullptr, exists.c_str(), "", "old"},
        {"a dangling link there", "->", nullptr, exists.c_str(), "", ""},
        {"a file appears while written", nullptr, "theirs", "", exists.c_str(), "theirs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        if (c.before && std::string(c.before) == "->")
            fs::create_symlink(dir / "absent.png", dir / "shot.png");
        else if (c.before)
            write("shot.png", c.before);
        OutputFile out;
        std::string why;
        const bool opened = openNewOutput(path("shot.png"), out, why);
        EXPECT_EQ(why, c.openWhy);
        EXPECT_EQ(opened, c.openWhy[0] == 0);
        if (opened) {
            EXPECT_TRUE(writeOutputText(out, "new", 3));
            if (c.during) write("shot.png", c.during);
            EXPECT_EQ(commitOutput(out, why), c.commitWhy[0] == 0);
            EXPECT_EQ(why, c.commitWhy);
        }
        EXPECT_EQ(read("shot.png"), c.after);
        EXPECT_EQ(names(), std::vector<std::string>{"shot.png"}) << "no temporary file is left";
        EXPECT_FALSE(fs::exists(dir / "absent.png")) << "a link is not followed to make a file";
    }
}

TEST_F(Files, OnlyRegularFilesWithinTheLimitAreRead) {
    write("small", "12345");
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        uint64_t limit;
        const char* why;  // "" when it is read
    } cases[] = {
        {path("small"), 5, ""},
        {path("small"), 4, "5 bytes, more than the limit of 4 bytes"},
        {path("fifo"), 100, "not a regular file (a FIFO)"},
        {dir.string(), 100, "not a regular file (a directory)"},
        {"/dev/zero", 100, "not a regular file (a character device)"},
        {path("absent"), 100, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes;
        std::string why;
        EXPECT_EQ(readRegularFile(c.path.c_str(), c.limit, bytes, why), c.why[0] == 0);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(bytes.size(), c.why[0] == 0 ? 5u : 0u);
    }
}

TEST_F(Files, SameFileFollowsLinksAndSpellings) {
    write("a", "1");
    write("b", "2");
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "a", dir / "link");
    fs::create_hard_link(dir / "a", dir / "hard");
    fs::create_symlink("nowhere.demo", dir / "dangling");
    fs::create_symlink(dir / "sub/new", dir / "dangling_abs");
    fs::create_symlink("dangling", dir / "dangling2");
    const struct {
        std::string x, y;
        bool same;
    } cases[] = {
        {path("a"), path("a"), true},
        {path("a"), path("sub/../a"), true},
        {path("a"), path("link"), true},
        {path("a"), path("hard"), true},
        {path("a"), path("b"), false},
        {path("new"), path("sub/../new"), true},  // neither exists yet
        {path("new"), path("other"), false},
        {path("new"), path("a"), false},
        // A dangling link is where the file would be made through it.
        {path("dangling"), path("nowhere.demo"), true},
        {path("dangling2"), path("sub/../nowhere.demo"), true},
        {path("dangling_abs"), path("sub/new"), true},
        {path("dangling"), path("new"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x + " / " + c.y);
        EXPECT_EQ(sameFile(c.x, c.y), c.same);
    }
}

// Every snapshot recorded so far, as the file holds them (runs expanded).
std::vector<uint8_t> snapshotsOf(const Demo& demo) {
    std::vector<uint8_t> out;
    for (const DemoRun& run : demo.runs) out.insert(out.end(), run.count, run.keys);
    return out;
}

TEST_F(Files, ARecordingIsAValidDemoAfterEverySnapshotAndEndsAsFormatDemoWritesIt) {
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path("rec.demo"), out, why)) << why;
    startRecording(out, 4242);
    Demo expected;
    expected.hasSeed = true;
    expected.seed = 4242;
    uint32_t state = 7;
    for (int i = 0; i < 300; ++i) {
        state = state * 1103515245 + 12345;
        const uint8_t keys = uint8_t((state >> 16) % 5 == 0  ? (state >> 8) & 0x7f
                                     : expected.runs.empty() ? 0
                                                             : expected.runs.back().keys);
        recordSnapshot(keys);
        appendSnapshot(expected, keys);
        // What a kill leaves now: a valid demo whose snapshots are those recorded, less the
        // run in progress at most.
        Demo now;
        DemoError error;
        const std::string text = read(out.temp.substr(dir.string().size() + 1));
        ASSERT_TRUE(parseDemo(text, now, error)) << i << ": " << error.message << "\n" << text;
        EXPECT_EQ(now.seed, 4242u);
        const std::vector<uint8_t> got = snapshotsOf(now), all = snapshotsOf(expected);
        ASSERT_LE(got.size(), all.size());
        EXPECT_GE(got.size() + expected.runs.back().count, all.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << i;
    }
    EXPECT_EQ(recordedSnapshots(), 300u);
    ASSERT_TRUE(endRecording());
    ASSERT_TRUE(commitOutput(out, why)) << why;
    EXPECT_EQ(read("rec.demo"), formatDemo(expected));
}

// Actions among the snapshots: the file stays version 1 until the first, is a valid demo after
// every step (the actions so far all in it, at their places), and ends as formatDemo writes it.
TEST_F(Files, ARecordingTurnsVersion2AtItsFirstActionAndStaysValidThroughout) {
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path("rec.demo"), out, why)) << why;
    const std::string temp = out.temp.substr(dir.string().size() + 1);
    startRecording(out, 77);
    Demo expected;
    expected.hasSeed = true;
    expected.seed = 77;
    uint64_t recorded = 0;
    uint32_t state = 11;
    for (int i = 0; i < 400; ++i) {
        state = state * 1103515245 + 12345;
        const uint32_t roll = (state >> 16) % 16;
        if (i > 40 && roll < 2) {
            // Two in a row now and then: both stand between the same snapshots.
            const uint8_t code = uint8_t(1 + (state >> 8) % 255);
            recordAction(code);
            expected.actions.push_back({recorded, code});
        } else {
            const uint8_t keys = uint8_t(roll < 6                ? (state >> 8) & 0x7f
                                         : expected.runs.empty() ? 0
                                                                 : expected.runs.back().keys);
            recordSnapshot(keys);
            appendSnapshot(expected, keys);
            ++recorded;
        }
        Demo now;
        DemoError error;
        const std::string text = read(temp);
        ASSERT_TRUE(parseDemo(text, now, error)) << i << ": " << error.message << "\n" << text;
        EXPECT_EQ(now.version, expected.actions.empty() ? 1 : 2) << i;
        ASSERT_EQ(now.actions.size(), expected.actions.size()) << i;
        for (size_t a = 0; a < now.actions.size(); ++a) {
            EXPECT_EQ(now.actions[a].at, expected.actions[a].at) << i;
            EXPECT_EQ(now.actions[a].code, expected.actions[a].code) << i;
        }
        const std::vector<uint8_t> got = snapshotsOf(now), all = snapshotsOf(expected);
        ASSERT_LE(got.size(), all.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << i;
    }
    ASSERT_FALSE(expected.actions.empty());
    ASSERT_TRUE(endRecording());
    ASSERT_TRUE(commitOutput(out, why)) << why;
    EXPECT_EQ(read("rec.demo"), formatDemo(expected));
}

// A signal just after an action, before any snapshot follows it, keeps the run up to it.
TEST_F(Files, ASignalRightAfterAnActionKeepsTheRecording) {
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path("rec.demo"), out, why)) << why;
    startRecording(out, 9);
    for (int i = 0; i < 3; ++i) recordSnapshot(0);
    recordAction(1);
    saveRecordingAtSignal();
    removeOutputsAtSignal();
    EXPECT_EQ(read("rec.demo"), "hanemari-demo 2\nseed 9\n3 -\naction 1\n");
    EXPECT_EQ(names(), std::vector<std::string>{"rec.demo"});
    abandonOutput(out);
    releaseRecording();
}

TEST_F(Files, TheRunInProgressIsWrittenAheadOnceASecond) {
    OutputFile out;
    std::string why;
    ASSERT_TRUE(openOutput(path("rec.demo"), out, why)) << why;
    const std::string temp = out.temp.substr(dir.string().size() + 1);
    startRecording(out, 1);
    recordSnapshot(2);
    recordSnapshot(2);
    EXPECT_EQ(read(temp), "hanemari-demo 1\nseed 1\n") << "a run is written when it ends";
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    recordSnapshot(2);
    EXPECT_EQ(read(temp), "hanemari-demo 1\nseed 1\n3 z\n");
    for (int i = 0; i < 7; ++i) recordSnapshot(2);
    recordSnapshot(0);  // the run's final line goes over the early one
    EXPECT_EQ(read(temp), "hanemari-demo 1\nseed 1\n10 z\n");
    ASSERT_TRUE(endRecording());
    ASSERT_TRUE(commitOutput(out, why)) << why;
    EXPECT_EQ(read("rec.demo"), "hanemari-demo 1\nseed 1\n10 z\n1 -\n");
}

// A signal may come at any moment of a recording's end: while it runs, once it has ended but
// before the app puts it in place, and after. Each time the recording ends up whole at its
// path and no temporary file is left (signal time: the save, then the removal of the rest).
TEST_F(Files, ASignalAtAnyMomentOfARecordingsEndKeepsIt) {
    enum Moment { Running, Ended, Committed, Released };
    for (Moment moment : {Running, Ended, Committed, Released}) {
        SCOPED_TRACE(moment);
        write("rec.demo", "old");
        OutputFile out;
        std::string why;
        ASSERT_TRUE(openOutput(path("rec.demo"), out, why)) << why;
        startRecording(out, 9);
        for (int i = 0; i < 5; ++i) recordSnapshot(uint8_t(i < 3 ? 0 : 2));
        if (moment != Running) {
            ASSERT_TRUE(endRecording());
        }
        if (moment >= Committed) {
            ASSERT_TRUE(commitOutput(out, why)) << why;
        }
        if (moment == Released) releaseRecording();
        saveRecordingAtSignal();
        removeOutputsAtSignal();
        EXPECT_EQ(read("rec.demo"), "hanemari-demo 1\nseed 9\n3 -\n2 z\n");
        EXPECT_EQ(names(), std::vector<std::string>{"rec.demo"});
        abandonOutput(out);  // the process would have ended: what it held is let go
        releaseRecording();
    }
}

TEST_F(Files, DemoFilesAreReadWithinTheirLimits) {
    write("good.demo", "hanemari-demo 1\nseed 5\n3 z\n" + std::string(60000, '#') + "\n2 z\n");
    write("long-line.demo", "hanemari-demo 1\n#" + std::string(70000, 'x') + "\n");
    write("bad.demo", "hanemari-demo 1\n1 z+z\n");
    ASSERT_EQ(mkfifo(path("fifo.demo").c_str(), 0600), 0);
    {
        std::ofstream big(path("big.demo"));
        big << "hanemari-demo 1\n";
    }
    fs::resize_file(dir / "big.demo", kMaxDemoBytes + 1);  // sparse: no disk used
    const struct {
        const char* name;
        const char* why;  // read error, "" when it is read
        int line;         // parse error's line, 0 when it parses
    } cases[] = {
        {"good.demo", "", 0},
        {"long-line.demo", "", 2},
        {"bad.demo", "", 2},
        {"fifo.demo", "not a regular file (a FIFO)", 0},
        {"big.demo", "more than the limit of 64 MB", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Demo demo;
        DemoError error;
        std::string why;
        const bool ok = readDemoFile(path(c.name), demo, error, why);
        EXPECT_EQ(ok, c.why[0] == 0 && c.line == 0);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(why.empty(), c.why[0] == 0) << why;
        if (c.line) {
            EXPECT_EQ(error.line, c.line) << error.message;
        }
    }
    Demo demo;
    DemoError error;
    std::string why;
    ASSERT_TRUE(readDemoFile(path("good.demo"), demo, error, why));
    EXPECT_EQ(demo.seed, 5u);
    ASSERT_EQ(demo.runs.size(), 1u);
    EXPECT_EQ(demo.runs[0].count, 5u);
}

TEST(Decimal, NumbersUpToTheLimitAndNothingElse) {
    const struct {
        const char* text;
        uint64_t max;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", 0, true, 0},
        {"4", 4, true, 4},
        {"5", 4, false, 0},
        {"9", 1, false, 0},
        {"10", 9, false, 0},
        {"007", 7, true, 7},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 0},
        {"", 10, false, 0},
        {"-1", 10, false, 0},
        {" 1", 10, false, 0},
        {"1x", 10, false, 0},
    };
    for (const auto& c : cases) {
        uint64_t v = 0;
        EXPECT_EQ(parseDecimal(c.text, c.max, v), c.ok) << c.text << " up to " << c.max;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// The run kept in memory is the demo a recording of the same snapshots writes, and it is given
// up, not grown without bound, past its limit.
TEST(SessionRecording, KeepsTheRunAsADemoUpToItsLimit) {
    EXPECT_EQ(sessionRecording(), nullptr);  // nothing kept before a run starts
    keepSessionSnapshot(1);
    EXPECT_EQ(sessionRecording(), nullptr);
    startSessionRecording(77);
    Demo expected;
    expected.hasSeed = true;
    expected.seed = 77;
    for (uint8_t keys : {0, 0, 3, 3, 3, 64, 0}) {
        keepSessionSnapshot(keys);
        appendSnapshot(expected, keys);
    }
    ASSERT_NE(sessionRecording(), nullptr);
    EXPECT_EQ(formatDemo(*sessionRecording()), formatDemo(expected));
    startSessionRecording(5);  // a new run forgets the last
    EXPECT_EQ(formatDemo(*sessionRecording()), "hanemari-demo 1\nseed 5\n");
    for (size_t i = 0; i < kMaxSessionRuns; ++i) keepSessionSnapshot(uint8_t(i & 1));
    EXPECT_NE(sessionRecording(), nullptr);
    keepSessionSnapshot(0);  // the last run held 1: one run past the limit
    EXPECT_EQ(sessionRecording(), nullptr);
    keepSessionSnapshot(1);
    EXPECT_EQ(sessionRecording(), nullptr);
}

TEST_F(Files, UnfinishedRecordingsOfEndedProcessesAreFound) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);  // a process id that no longer runs
    const std::string target = path("run.demo");
    write(temporaryNameFor(target, child, 0).substr(dir.string().size() + 1),
          "hanemari-demo 1\nseed 1\n5 -\n");
    write(temporaryNameFor(target, getpid(), 0).substr(dir.string().size() + 1),
          "hanemari-demo 1\n");  // still being written by a live process
    write(temporaryNameFor(path("other.demo"), child, 0).substr(dir.string().size() + 1),
          "hanemari-demo 1\n");  // another target's
    write(temporaryNameFor(target, child, 1).substr(dir.string().size() + 1), "{\"frame\":0}\n");
    // A FIFO under such a name, with a demo's first line waiting in it: not a recording, and
    // what waits in it is not taken.
    const std::string fifo = temporaryNameFor(target, child, 2);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "hanemari-demo 1\n", 16), 16);
    EXPECT_EQ(unfinishedRecordings(target),
              std::vector<std::string>{temporaryNameFor(target, child, 0)});
    char waiting[16];
    EXPECT_EQ(::read(writer, waiting, sizeof waiting), 16);
    close(writer);
}

}  // namespace
