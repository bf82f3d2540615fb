// The command line as data: parseOptions turns argv into the run's options or into the one
// line that says why it cannot be used. Pure (no files opened, nothing printed), so every
// option and every usage error can be checked from a table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenshotRequest {
    int64_t frame = 0;  // frame-loop pass, counted from 0 like the trace's `frame`
    std::string path;
};

struct Options {
    enum Action { Run, Help, Version, UsageError };
    Action action = Run;
    std::string error;  // UsageError: one line naming the problem, without the program name

    bool fullscreen = false;       // --fullscreen / --window, the last one wins
    bool windowModeGiven = false;  // either was given: the settings file's choice is overridden
    int scale = 0;                 // --scale N; 0 = the largest whole scale that fits the desktop
    bool mute = false;
    bool headless = false;
    std::string dataDir;       // --datadir; empty = search
    std::string language;      // --lang: "ja", "en", or empty (settings file, then locale)
    std::string settingsPath;  // --settings; empty = the default place (none when headless)

    bool seedGiven = false;
    uint64_t seed = 0;
    std::string replayPath;  // --replay or --timedemo
    std::string ghostPath;   // --ghost: the demo raced instead of the best runs
    std::string recordPath;
    bool timedemo = false;
    int64_t maxFrames = -1;  // --frames; -1 = until the window closes
    std::string tracePath;
    bool traceDraws = false;
    std::vector<ScreenshotRequest> screenshots;
};

// Largest values the numeric options accept.
constexpr int kMaxScale = 16;
constexpr int64_t kMaxFrameNumber = 1000000000000;  // about 530 years at 60 frames per second

// argv[1..argc-1]; argv[0] is not looked at. Options take their value as the next argument or
// after '=' (--scale=2). Read left to right: the first --help, --version or usage error decides.
Options parseOptions(int argc, const char* const* argv);

// The text of --help, ending in a newline.
extern const char* const kUsageText;
