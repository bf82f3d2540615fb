// The command line: what each option sets, and each usage error with the problem it names.
#include "app/options.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Wraps parseOptions so each case lists only its arguments; parseOptions takes an argc and argv
// pair as main receives them.
Options parse(std::vector<const char*> args) {
    // Puts a program name at argv[0], as main would receive it, so the case's own arguments start
    // at index 1.
    args.insert(args.begin(), "hanemari");
    // The vector outlives the call and its elements are string literals, so every pointer handed
    // over stays valid while parseOptions runs.
    return parseOptions(static_cast<int>(args.size()), args.data());
}

// One accepted command line and a predicate over the parsed Options, so each case checks only the
// fields its options touch.
struct GoodCase {
    std::vector<const char*> args;
    std::function<bool(const Options&)> check;
};

TEST(OptionsParse, EachOptionSetsItsField) {
    // The cases also pin rules between options: of --fullscreen and --window the later one wins,
    // --timedemo sets replayPath and headless as well, and --version ahead of an unknown option
    // still yields Version.
    const GoodCase cases[] = {
        {{},
         [](const Options& o) {
             // The empty command line gives the defaults the other cases depart from: nothing set,
             // scale 0, maxFrames -1, no replay, trace or screenshots.
             return !o.headless && !o.mute && !o.fullscreen && o.scale == 0 && !o.seedGiven &&
                    o.maxFrames == -1 && o.replayPath.empty() && o.tracePath.empty() &&
                    o.screenshots.empty();
         }},
        {{"--fullscreen"}, [](const Options& o) { return o.fullscreen; }},
        {{"--fullscreen", "--window"}, [](const Options& o) { return !o.fullscreen; }},
        {{"--window", "--fullscreen"}, [](const Options& o) { return o.fullscreen; }},
        {{"--scale", "3"}, [](const Options& o) { return o.scale == 3; }},
        {{"--scale=16"}, [](const Options& o) { return o.scale == 16; }},
        {{"--mute"}, [](const Options& o) { return o.mute && !o.headless; }},
        {{}, [](const Options& o) { return !o.windowModeGiven && o.language.empty(); }},
        {{"--window"}, [](const Options& o) { return o.windowModeGiven && !o.fullscreen; }},
        {{"--lang", "en"}, [](const Options& o) { return o.language == "en"; }},
        {{"--lang=ja"}, [](const Options& o) { return o.language == "ja"; }},
        {{"--settings", "s.ini"}, [](const Options& o) { return o.settingsPath == "s.ini"; }},
        {{"--datadir", "/opt/x"}, [](const Options& o) { return o.dataDir == "/opt/x"; }},
        {{"--record", "r.demo"}, [](const Options& o) { return o.recordPath == "r.demo"; }},
        {{"--replay", "a.demo"},
         [](const Options& o) { return o.replayPath == "a.demo" && !o.timedemo && !o.headless; }},
        {{"--timedemo", "t.demo"},
         [](const Options& o) { return o.replayPath == "t.demo" && o.timedemo && o.headless; }},
        {{"--seed", "0"}, [](const Options& o) { return o.seedGiven && o.seed == 0; }},
        {{"--seed", "18446744073709551615"},
         [](const Options& o) { return o.seedGiven && o.seed == UINT64_MAX; }},
        {{"--headless", "--frames", "5"},
         [](const Options& o) { return o.headless && o.maxFrames == 5; }},
        {{"--frames", "600"}, [](const Options& o) { return o.maxFrames == 600; }},
        {{"--trace", "t.jsonl"},
         [](const Options& o) { return o.tracePath == "t.jsonl" && !o.traceDraws; }},
        {{"--trace-draws", "--trace", "t.jsonl"}, [](const Options& o) { return o.traceDraws; }},
        {{"--screenshot", "0:a.png", "--screenshot=120:dir/b:c.png"},
         [](const Options& o) {
             // A --screenshot value splits at its first colon only, so 120:dir/b:c.png gives frame
             // 120 and the path dir/b:c.png, colon kept.
             return o.screenshots.size() == 2 && o.screenshots[0].frame == 0 &&
                    o.screenshots[0].path == "a.png" && o.screenshots[1].frame == 120 &&
                    o.screenshots[1].path == "dir/b:c.png";
         }},
        {{"--help"}, [](const Options& o) { return o.action == Options::Help; }},
        {{"-h"}, [](const Options& o) { return o.action == Options::Help; }},
        {{"--headless", "--version", "--bogus"},
         [](const Options& o) { return o.action == Options::Version; }},
    };
    for (const GoodCase& c : cases) {
        std::string line;
        // The joined command line labels any failure through SCOPED_TRACE, because one test body
        // runs every case.
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const Options o = parse(c.args);
        // Reports the parser's own error text rather than leaving only the predicate's bare false.
        if (o.action == Options::UsageError) ADD_FAILURE() << o.error;
        EXPECT_TRUE(c.check(o));
    }
}

// One rejected command line and a text its error message must contain.
struct BadCase {
    std::vector<const char*> args;
    const char* mentions;  // the error line names the problem with this text
};

TEST(OptionsParse, UsageErrorsNameTheProblem) {
    // Some pairs differ by one character on purpose: --settings with no value and --settings= give
    // different messages, and one past UINT64_MAX is rejected while UINT64_MAX itself parses among
    // the good cases.
    const BadCase cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"--lang", "fr"}, "'fr' is not ja or en"},
        {{"--lang="}, "'' is not ja or en"},
        {{"--settings"}, "needs a value"},
        {{"--settings="}, "needs a file name"},
        {{"-x"}, "'-x'"},
        {{"stage1.demo"}, "'stage1.demo'"},
        {{"--bogus=3"}, "'--bogus'"},
        {{"--scale"}, "'--scale' needs a value"},
        {{"--replay"}, "'--replay' needs a value"},
        {{"--headless=yes"}, "'--headless' takes no value"},
        {{"--scale", "0"}, "'0'"},
        {{"--scale", "17"}, "'17'"},
        {{"--scale", "2x"}, "'2x'"},
        {{"--seed", "-1"}, "'-1'"},
        {{"--seed", "18446744073709551616"}, "'18446744073709551616'"},
        {{"--seed", ""}, "--seed"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "ten"}, "'ten'"},
        {{"--screenshot", "a.png"}, "N:FILE"},
        {{"--screenshot", "5:"}, "N:FILE"},
        {{"--screenshot", "x:a.png"}, "'x'"},
        {{"--screenshot", "-1:a.png"}, "'-1'"},
        {{"--trace", ""}, "'--trace' needs a file name"},
        {{"--trace-draws"}, "--trace-draws needs --trace"},
        {{"--headless"}, "--headless needs --frames N or --replay FILE"},
        {{"--headless", "--record", "r.demo", "--trace", "t.jsonl"}, "--headless needs"},
        {{"--bogus", "--help"}, "'--bogus'"},
    };
    for (const BadCase& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const Options o = parse(c.args);
        // ASSERT_EQ returns from the whole test at the first case that parses, since there would
        // be no error text to search.
        ASSERT_EQ(o.action, Options::UsageError);
        // A substring match ties the test to the named problem, not to the full wording of the
        // message.
        EXPECT_NE(o.error.find(c.mentions), std::string::npos) << o.error;
        // Every usage error must be a single line with no newline in it.
        EXPECT_EQ(o.error.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
