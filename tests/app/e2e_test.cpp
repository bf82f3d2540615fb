// The built game run headless on demos: record and replay, determinism, the usage errors that
// end a run before it starts, screenshots, timedemo, --frames and the data-folder search.
// The game reads its data from an empty data folder here, so these runs do not depend on the
// generated art and sound; the regression demos (demo_check) use the real data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "media/record/demo.h"
#include "run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = HANEMARI_GAME;

// Title -> music room (a track started and changed) -> title -> stage select -> stage 1 for
// a few seconds of walking and jumping.
constexpr const char* kTourDemo =
    "hanemari-demo 1\n"
    "10 -\n1 down\n3 -\n1 enter\n5 -\n1 enter\n20 -\n1 down\n2 -\n1 enter\n10 -\n1 c\n5 -\n"
    "1 up\n3 -\n1 enter\n4 -\n1 down\n2 -\n1 enter\n30 -\n60 right\n1 right+c\n40 right+z\n"
    "20 left\n10 -\n";

// Stage 1, walked, retried (from the pause menu); over the first wall into an enemy, retried
// from the game-over screen; walked, back to the title; the stage select once more. The frames
// of each retry and the stage's first frame have no key down, so their states compare.
constexpr const char* kRetryDemo =
    "hanemari-demo 2\n"
    "2 -\n1 enter\n2 -\n1 enter\n1 -\n40 right\n1 -\naction 1\n59 right\n1 right+c\n"
    "150 right\n3 -\naction 1\n1 -\n30 right\naction 2\n20 -\n1 enter\n5 -\n";

struct EndToEnd : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/hanemari-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* sub : {"data/image", "data/BGM", "data/SE"})
            fs::create_directories(dir / sub);
        write("tour.demo", kTourDemo);
        write("retry.demo", kRetryDemo);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // The game run headless on the empty data folder, from the test's folder.
    ProcessResult game(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--headless", "--datadir", path("data")});
        return runProcess(kGame, args, dir.string());
    }
};

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Snapshots read by a run: one per trace line, plus those each waitAnyKey consumed.
uint64_t snapshotsRead(const std::string& trace) {
    uint64_t n = static_cast<uint64_t>(lineCount(trace));
    const std::regex wait("\\[\"waitAnyKey\",(\\d+)\\]");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), wait);
         it != std::sregex_iterator(); ++it)
        n += std::stoull((*it)[1]);
    return n;
}

uint64_t snapshotsIn(const std::string& demoText) {
    Demo demo;
    DemoError error;
    EXPECT_TRUE(parseDemo(demoText, demo, error)) << error.message;
    uint64_t n = 0;
    for (const DemoRun& r : demo.runs) n += r.count;
    return n;
}

TEST_F(EndToEnd, RecordThenReplayWithTheRecordedSeedGivesTheSameTrace) {
    // tour.demo has no seed line: the first run is seeded from the clock, and the recording
    // must carry that seed for its replay to match.
    ProcessResult first = game({"--replay", path("tour.demo"), "--record", path("rec.demo"),
                                "--trace", path("first.jsonl")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string recorded = readFile(path("rec.demo"));
    Demo demo;
    DemoError error;
    ASSERT_TRUE(parseDemo(recorded, demo, error)) << error.message << "\n" << recorded;
    EXPECT_TRUE(demo.hasSeed) << recorded;
    EXPECT_EQ(snapshotsIn(recorded), snapshotsIn(kTourDemo));

    ProcessResult second = game({"--replay", path("rec.demo"), "--trace", path("second.jsonl")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::string a = readFile(path("first.jsonl")), b = readFile(path("second.jsonl"));
    EXPECT_EQ(snapshotsRead(a), snapshotsIn(kTourDemo));
    EXPECT_TRUE(a == b) << "the replay of the recording differs from the recorded run";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A trace line's game state: without its frame number, key counters and events.
std::string stateOf(const std::string& line) {
    static const std::regex outside("\"frame\":\\d+,|\"keyHeld\":\\[[\\d,]*\\],|,\"events\":.*");
    return std::regex_replace(line, outside, "");
}

std::vector<std::pair<uint64_t, int>> actionsIn(const std::string& demoText) {
    Demo demo;
    DemoError error;
    EXPECT_TRUE(parseDemo(demoText, demo, error)) << error.message;
    std::vector<std::pair<uint64_t, int>> out;
    for (const DemoAction& a : demo.actions) out.push_back({a.at, a.code});
    return out;
}

// Retries and a back-to-title, as the menus ask for them: recorded where they came and replayed
// to the same trace; each retry leaves the game as the stage's first frame found it.
TEST_F(EndToEnd, ARunWithRetriesAndABackToTitleReplaysItsRecordingToTheSameTrace) {
    ProcessResult first = game({"--replay", path("retry.demo"), "--record", path("rec.demo"),
                                "--trace", path("first.jsonl")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string recorded = readFile(path("rec.demo"));
    EXPECT_EQ(recorded.substr(0, 16), "hanemari-demo 2\n");
    EXPECT_EQ(actionsIn(recorded), actionsIn(kRetryDemo));
    EXPECT_EQ(snapshotsIn(recorded), snapshotsIn(kRetryDemo));

    ProcessResult second = game({"--replay", path("rec.demo"), "--trace", path("second.jsonl")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::string a = readFile(path("first.jsonl")), b = readFile(path("second.jsonl"));
    EXPECT_TRUE(a == b) << "the replay of the recording differs from the recorded run";
    EXPECT_EQ(snapshotsRead(a), snapshotsIn(kRetryDemo));

    const std::vector<std::string> lines = linesOf(a);
    std::vector<size_t> retries, leaves;
    size_t stageStart = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("[\"action\",1]") != std::string::npos) retries.push_back(i);
        if (lines[i].find("[\"action\",2]") != std::string::npos) leaves.push_back(i);
        if (!stageStart && lines[i].find("\"stageFrames\":1,") != std::string::npos) stageStart = i;
    }
    ASSERT_EQ(retries.size(), 2u);
    ASSERT_EQ(leaves.size(), 1u);
    ASSERT_GT(stageStart, 0u);
    // From the pause menu the retry frame is the stage's first; from the game-over screen it
    // ends the frame that died, and the next is the stage's first.
    EXPECT_EQ(stateOf(lines[retries[0]]), stateOf(lines[stageStart]));
    EXPECT_NE(lines[retries[1]].find("[\"waitAnyKey\","), std::string::npos);
    EXPECT_EQ(stateOf(lines[retries[1] + 1]), stateOf(lines[stageStart]));
    // Back to the title ends the game as a result screen does: a new game on the title next.
    EXPECT_NE(lines[leaves[0]].find("\"screen\":0,"), std::string::npos);
    EXPECT_NE(lines[leaves[0] + 1].find("\"screen\":0,"), std::string::npos);
    EXPECT_NE(lines[leaves[0] + 1].find("\"stageFrames\":0,"), std::string::npos);
    EXPECT_NE(lines.back().find("\"screen\":1,"), std::string::npos);
}

TEST_F(EndToEnd, TheSeedComesFromSeedOverTheDemoOverTheClock) {
    write("seeded.demo", "hanemari-demo 1\nseed 20261213\n5 -\n");
    const struct {
        std::vector<std::string> extra;
        const char* recordedSeed;
    } cases[] = {{{}, "20261213"}, {{"--seed", "777"}, "777"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordedSeed);
        std::vector<std::string> args = {"--replay", path("seeded.demo"), "--record",
                                         path("rec.demo")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ProcessResult run = game(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string text = readFile(path("rec.demo"));
        EXPECT_NE(text.find(std::string("\nseed ") + c.recordedSeed + "\n"), std::string::npos)
            << text;
    }
}

TEST_F(EndToEnd, TheSameDemoAndSeedGiveByteIdenticalTraces) {
    for (const bool draws : {false, true}) {
        SCOPED_TRACE(draws ? "with --trace-draws" : "without draws");
        std::vector<std::string> traces;
        for (const char* name : {"a.jsonl", "b.jsonl"}) {
            std::vector<std::string> args = {"--replay", path("tour.demo"), "--seed",
                                             "5",        "--trace",         path(name)};
            if (draws) args.push_back("--trace-draws");
            ProcessResult run = game(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            traces.push_back(readFile(path(name)));
        }
        EXPECT_FALSE(traces[0].empty());
        EXPECT_TRUE(traces[0] == traces[1]);
        // Start-up's loads are in the first line; the drawing calls only with --trace-draws.
        const std::string firstLine = traces[0].substr(0, traces[0].find('\n'));
        EXPECT_NE(firstLine.find("[\"loadSound\",\"./BGM/music00.mp3\"]"), std::string::npos);
        EXPECT_NE(firstLine.find("[\"loadImage\",\"./image/title.jpg\"]"), std::string::npos);
        EXPECT_EQ(traces[0].find("[\"presentFrame\"]") != std::string::npos, draws);
    }
}

TEST_F(EndToEnd, UnusableCommandLinesEndWithCodeTwoBeforeRunning) {
    write("bad.demo", "hanemari-demo 1\n# fine\n3 enter+x\n");
    write("late-seed.demo", "hanemari-demo 1\n1 -\nseed 4\n");
    write("bad-action.demo", "hanemari-demo 2\n3 -\naction\n");
    write("v1-action.demo", "hanemari-demo 1\n3 -\naction 1\n");
    write("unknown-action.demo", "hanemari-demo 2\n3 -\naction 1\n2 -\naction 3\n");
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--replay", path("bad.demo"), "--trace", path("t.jsonl")}, path("bad.demo") + ":3:"},
        {{"--timedemo", path("late-seed.demo"), "--trace", path("t.jsonl")},
         path("late-seed.demo") + ":3:"},
        {{"--replay", path("missing.demo"), "--trace", path("t.jsonl")}, path("missing.demo")},
        {{"--replay", path("bad-action.demo"), "--trace", path("t.jsonl")},
         path("bad-action.demo") + ":3: action must be"},
        {{"--replay", path("v1-action.demo"), "--trace", path("t.jsonl")},
         path("v1-action.demo") + ":3: an 'action' line needs"},
        {{"--replay", path("unknown-action.demo"), "--trace", path("t.jsonl")},
         path("unknown-action.demo") + ":5: unknown action 3"},
        {{"--frames", "9", "--record", path("nodir/rec.demo")}, path("nodir/rec.demo")},
        {{"--frames", "9", "--trace", path("data")}, path("data")},  // a folder
        {{"--frames", "9", "--screenshot", "1:" + path("data")}, path("data")},
        {{"--frames", "9", "--screenshot", "3:" + path("nodir/s.png")}, path("nodir/s.png")},
        {{"--frames"}, "--frames"},
        {{"--jump-higher"}, "--jump-higher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        ProcessResult run = game(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_FALSE(fs::exists(dir / "t.jsonl")) << "nothing may run";
    }
}

TEST_F(EndToEnd, ScreenshotIsA640By480Png) {
    ProcessResult run = game({"--frames", "3", "--screenshot", "1:shot.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = readFile(path("shot.png"));
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) |
               static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 480u);
}

TEST_F(EndToEnd, AScreenshotNeverReachedIsAFailure) {
    ProcessResult run = game({"--frames", "2", "--screenshot", "5:late.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("late.png"), std::string::npos) << run.err;
}

TEST_F(EndToEnd, TimedemoPrintsFramesTimeAndRate) {
    ProcessResult run = runProcess(
        kGame,
        {"--datadir", path("data"), "--timedemo", path("tour.demo"), "--trace", path("t.jsonl")},
        dir.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        run.out, m, std::regex("timedemo: (\\d+) frames in \\d+\\.\\d{3} s, \\d+ fps\n")))
        << run.out;
    const std::string trace = readFile(path("t.jsonl"));
    EXPECT_EQ(std::stoi(m[1]), lineCount(trace));
    EXPECT_EQ(snapshotsRead(trace), snapshotsIn(kTourDemo));
}

TEST_F(EndToEnd, FramesStopsTheRunAfterThatManyPasses) {
    ProcessResult run = game({"--frames", "7", "--trace", path("t.jsonl")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string trace = readFile(path("t.jsonl"));
    EXPECT_EQ(lineCount(trace), 7);
    EXPECT_EQ(trace.rfind("{\"frame\":6,", std::string::npos), trace.rfind('{'));
}

TEST_F(EndToEnd, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        ProcessResult run = runProcess(kGame, {option}, dir.string());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("hanemari"), std::string::npos);
        EXPECT_TRUE(run.err.empty());
    }
}

TEST_F(EndToEnd, AnInstalledGameReadsItsInstalledDataAndNeverStrayFolders) {
    fs::create_directories(dir / "prefix/games");
    // Folders named like the game's data in the directory the game is started from.
    for (const char* sub : {"image", "BGM", "SE"}) fs::create_directories(dir / "elsewhere" / sub);
    fs::copy_file(kGame, dir / "prefix/games/hanemari");
    const std::string installed = path("prefix/games/hanemari");

    ProcessResult run = runProcess(installed, {"--headless", "--frames", "60"}, path("elsewhere"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find(path("elsewhere")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(path("prefix/share/games/hanemari")), std::string::npos) << run.err;
    EXPECT_EQ(lineCount(run.err), 1) << run.err;

    for (const char* sub : {"image", "BGM", "SE"})
        fs::create_directories(dir / "prefix/share/games/hanemari" / sub);
    run = runProcess(installed, {"--headless", "--frames", "60", "--trace", "t.jsonl"},
                     path("elsewhere"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Output paths stay relative to where the game was started.
    EXPECT_EQ(lineCount(readFile(path("elsewhere/t.jsonl"))), 60);
}

}  // namespace

namespace {

// The settings file of a headless run: only one named by --settings is read, and --lang
// overrides its language for the run without writing it.
TEST_F(EndToEnd, AHeadlessRunReadsOnlyTheSettingsItIsGiven) {
    fs::create_directories(dir / "config/hanemari");
    const std::string english = "[game]\nlanguage = en\nthis line is not a setting\n";
    write("config/hanemari/settings.ini", english);
    write("given.ini", english);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool english;
        bool warned;
    };
    const Case cases[] = {
        {"no --settings: the default place is not read", {}, false, false},
        {"--settings", {"--settings", path("given.ini")}, true, true},
        {"--lang overrides it", {"--settings", path("given.ini"), "--lang", "ja"}, false, true},
        {"--lang alone", {"--lang", "en"}, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--replay", path("tour.demo"), "--trace", path("t.jsonl"),
                                         "--trace-draws"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runProcess(
            "/usr/bin/env",
            [&] {
                std::vector<std::string> a = {"XDG_CONFIG_HOME=" + path("config"), kGame,
                                              "--headless", "--datadir", path("data")};
                a.insert(a.end(), args.begin(), args.end());
                return a;
            }(),
            dir.string());
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        const std::string trace = readFile(path("t.jsonl"));
        EXPECT_EQ(trace.find("Music Room") != std::string::npos, true) << c.name;
        EXPECT_EQ(trace.find("Choose a mode") != std::string::npos, c.english) << c.name;
        EXPECT_EQ(r.err.find("given.ini:3: not a setting") != std::string::npos, c.warned)
            << c.name << ": " << r.err;
    }
    // Nothing was written back.
    EXPECT_EQ(readFile(path("given.ini")), english);
}

}  // namespace
