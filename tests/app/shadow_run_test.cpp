// The game's state as one value: a World replayed quietly from a regression demo is the World
// the game played at every pass (the demo's own trace says what that was), two Worlds stepped
// from the same demo stay equal, and a copy steps on as the original does.
#include "screens/shadow_run.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/trace.h"
#include "fake_kit.h"
#include "media/record/demo.h"
#include "play/game_state.h"

namespace {

const std::string kDemos = HANEMARI_DEMO_DIR;

Demo readDemo(const std::string& name) {
    std::ifstream in(kDemos + "/" + name + ".demo");
    std::stringstream text;
    text << in.rdbuf();
    Demo demo;
    DemoError error;
    EXPECT_TRUE(parseDemo(text.str(), demo, error)) << name << ": " << error.message;
    return demo;
}

std::vector<std::string> traceLines(const std::string& name) {
    std::vector<std::string> lines;
    gzFile f = gzopen((kDemos + "/" + name + ".trace.gz").c_str(), "rb");
    if (!f) return lines;
    std::string text;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    gzclose(f);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line's state: everything before its events (a quiet World makes none).
std::string stateOf(const std::string& line) { return line.substr(0, line.find(",\"events\":")); }

// The played World after start-up over the fake kit: its handles and constants.
World startedUp() {
    World w;
    setStartUpConstants(w);
    return w;
}

TEST(ShadowRun, EveryRegressionDemoReplaysQuietlyToItsTrace) {
    fake::reset();
    int demos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDemos)) {
        if (entry.path().extension() != ".demo") continue;
        ++demos;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const Demo demo = readDemo(name);
        const std::vector<std::string> lines = traceLines(name);
        ASSERT_FALSE(lines.empty());
        ShadowRun run;
        startShadowRun(run, demo, startedUp());
        fake::clearLog();
        while (stepShadowRun(run)) {
            const size_t i = size_t(run.passes - 1);
            ASSERT_LT(i, lines.size());
            ASSERT_EQ(stateOf(traceLine(run.world, int64_t(i), "")), stateOf(lines[i]))
                << "pass " << i;
        }
        EXPECT_EQ(size_t(run.passes), lines.size());
        // Quiet: not one kit call.
        EXPECT_EQ(fake::log(), std::vector<std::string>{});
    }
    EXPECT_GT(demos, 0);
}

TEST(ShadowRun, TwoWorldsFromOneDemoAreEqualAtEveryStepAndACopyStepsOnTheSame) {
    fake::reset();
    const Demo demo = readDemo("boss_won");
    ShadowRun a, b;
    startShadowRun(a, demo, startedUp());
    startShadowRun(b, demo, startedUp());
    ShadowRun copy;
    int64_t steps = 0;
    while (stepShadowRun(a)) {
        ASSERT_TRUE(stepShadowRun(b));
        ASSERT_TRUE(a.world == b.world) << "pass " << a.passes;
        if (++steps == 600) copy = a;  // mid-stage
    }
    EXPECT_FALSE(stepShadowRun(b));
    ASSERT_GT(steps, 600);
    // The copy taken mid-run ends where the run ended.
    while (stepShadowRun(copy)) {
    }
    EXPECT_TRUE(copy.world == a.world);
    EXPECT_EQ(copy.passes, a.passes);
    // And the comparison sees a difference of one field.
    copy.world.game.enemies[3].vy += 1;
    EXPECT_FALSE(copy.world == a.world);
}

}  // namespace
