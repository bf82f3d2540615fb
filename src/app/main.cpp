// Entry point: reads the command line, checks the files it names, finds the game's data,
// opens the outputs, configures the kit and runs the game. Usage errors end with exit code 2
// before any window; outputs land in place only when the run has written them completely.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/datadir.h"
#include "app/game_loop.h"
#include "app/instrument.h"
#include "app/options.h"
#include "app/signals.h"
#include "media/files/input_file.h"
#include "media/files/output_file.h"
#include "media/media.h"
#include "media/record/demo.h"
#include "media/record/demo_io.h"
#include "media/responder.h"
#include "play/game_state.h"
#include "shell/ghost.h"
#include "shell/progress_shell.h"
#include "shell/progress_store.h"
#include "shell/settings.h"
#include "shell/shell.h"

#ifndef HANEMARI_VERSION
#define HANEMARI_VERSION "unknown"
#endif
#ifndef HANEMARI_INSTALL_DATADIR
#define HANEMARI_INSTALL_DATADIR "../share/games/hanemari"
#endif

namespace fs = std::filesystem;

namespace {

int usageError(const std::string& message) {
    std::fprintf(stderr, "hanemari: %s\n", message.c_str());
    return 2;
}

std::string errnoText() { return std::strerror(errno); }

// A path that a file can later be written at: its folder exists and is writable (the file is
// written beside its target first), or it is a device or FIFO that is writable.
bool canWriteLater(const std::string& path, std::string& why) {
    std::error_code ec;
    const fs::path p(path);
    std::string target;
    if (!followLinks(path, target)) {  // links in a loop: no file to write, and none to make
        why = errnoText();
        return false;
    }
    if (fs::is_directory(p, ec)) {
        why = "it is a directory";
        return false;
    }
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec)) {
        if (access(path.c_str(), W_OK) != 0) {
            why = errnoText();
            return false;
        }
        return true;
    }
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) {
        why = "no folder '" + dir.string() + "'";
        return false;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        why = errnoText();
        return false;
    }
    return true;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.string();
}

std::string executablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Puts a file the run wrote in place; false (with a message naming it) when any write failed.
bool finishOutput(OutputFile& f, const char* what) {
    if (f.fd < 0) return true;
    std::string why;
    if (commitOutput(f, why)) return true;
    std::fprintf(
        stderr, "hanemari: cannot write %s '%s': %s%s\n", what, f.path.c_str(), why.c_str(),
        f.target.empty() || !fs::is_regular_file(f.target) ? ""
                                                           : " (the file there is left as it was)");
    return false;
}

struct NamedPath {
    const char* option;
    std::string path;
};

// The first two of the run's files that are one file, "" when none are. The demo replayed may
// be recorded over: it is read whole before the run starts.
std::string sameFileProblem(const Options& opts, const char* statsPath) {
    std::vector<NamedPath> paths;
    if (!opts.replayPath.empty())
        paths.push_back({opts.timedemo ? "--timedemo" : "--replay", opts.replayPath});
    if (!opts.recordPath.empty()) paths.push_back({"--record", opts.recordPath});
    if (!opts.tracePath.empty()) paths.push_back({"--trace", opts.tracePath});
    if (!opts.settingsPath.empty()) paths.push_back({"--settings", opts.settingsPath});
    for (const ScreenshotRequest& shot : opts.screenshots)
        paths.push_back({"--screenshot", shot.path});
    if (statsPath && *statsPath) paths.push_back({"HANEMARI_FRAME_STATS", statsPath});
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = i + 1; j < paths.size(); ++j) {
            const bool replayRecord = i == 0 && !opts.replayPath.empty() &&
                                      std::string_view(paths[j].option) == "--record";
            if (replayRecord || !sameFile(paths[i].path, paths[j].path)) continue;
            return std::string(paths[i].option) + " '" + paths[i].path + "' and " +
                   paths[j].option + " '" + paths[j].path + "' are the same file";
        }
    return {};
}

// --lang, else the settings file, else the locale (a headless run: Japanese).
Language languageOf(const Options& opts, const Settings& settings) {
    if (!opts.language.empty())
        return opts.language == "en" ? Language::English : Language::Japanese;
    if (settings.languageSet) return settings.language;
    if (opts.headless) return Language::Japanese;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageOfLocale(value);
    }
    return languageOfLocale(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    installSignalHandlers();
    const Options opts = parseOptions(argc, argv);
    switch (opts.action) {
        case Options::Help:
            std::fputs(kUsageText, stdout);
            return 0;
        case Options::Version:
            std::printf("hanemari %s\n", HANEMARI_VERSION);
            return 0;
        case Options::UsageError:
            return usageError(opts.error);
        case Options::Run:
            break;
    }

    const std::string clash = sameFileProblem(opts, std::getenv("HANEMARI_FRAME_STATS"));
    if (!clash.empty()) return usageError(clash);

    // The demo is read whole before any output is opened, so --replay and --record may name
    // the same file.
    Demo demo;
    if (!opts.replayPath.empty()) {
        DemoError error;
        std::string why;
        if (!readDemoFile(opts.replayPath, demo, error, why)) {
            if (!why.empty())
                return usageError("cannot read demo '" + opts.replayPath + "': " + why);
            return usageError(opts.replayPath + ":" + std::to_string(error.line) + ": " +
                              error.message);
        }
        // The file may carry any code; only the game knows which it has.
        for (const DemoAction& action : demo.actions)
            if (action.code > kGameActionCount)
                return usageError(opts.replayPath + ":" + std::to_string(action.line) +
                                  ": unknown action " + std::to_string(action.code) +
                                  "; the actions are 1 (retry the stage) and 2 (back to the "
                                  "title)");
    }

    std::vector<ScreenshotRequest> shots = opts.screenshots;
    for (ScreenshotRequest& shot : shots) {
        std::string why;
        if (!canWriteLater(shot.path, why))
            return usageError("cannot write screenshot '" + shot.path + "': " + why);
        shot.path = absolute(shot.path);  // the data search may change the working directory
    }
    for (const auto& [what, path] : {std::pair<const char*, std::string>{"demo", opts.recordPath},
                                     {"trace", opts.tracePath}}) {
        std::string why;
        if (!path.empty() && !canWriteLater(path, why))
            return usageError(std::string("cannot write ") + what + " '" + path + "': " + why);
    }
    // The frame statistics land where the player ran the game, not in the data folder.
    if (const char* stats = std::getenv("HANEMARI_FRAME_STATS"); stats && *stats)
        setenv("HANEMARI_FRAME_STATS", absolute(stats).c_str(), 1);
    // So does the settings file the player named: every path given is taken from the folder
    // the game was started in, before the data search may leave it.
    const std::string settingsPath =
        opts.settingsPath.empty() ? std::string() : absolute(opts.settingsPath);

    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    const DataDirSearch data =
        findDataDir(opts.dataDir, cwd, executablePath(), HANEMARI_INSTALL_DATADIR);
    if (!data.found) {
        std::string places;
        for (const std::string& place : data.tried) places += (places.empty() ? "" : ", ") + place;
        std::fprintf(stderr, "hanemari: no game data (image/, BGM/ and SE/) found in: %s\n",
                     places.c_str());
        return 1;
    }

    // Every check that can fail has passed: the outputs are opened (as temporary files).
    if (!opts.recordPath.empty())
        for (const std::string& left : unfinishedRecordings(absolute(opts.recordPath)))
            std::fprintf(stderr,
                         "hanemari: note: '%s' holds the recording of an earlier run that was "
                         "cut short; it replays with --replay and is yours to keep or delete\n",
                         left.c_str());
    // Absolute: the data search may change the working directory; messages keep the path given.
    OutputFile record, trace;
    std::string why;
    if (!opts.recordPath.empty() && !openOutput(absolute(opts.recordPath), record, why))
        return usageError("cannot write demo '" + opts.recordPath + "': " + why);
    record.path = opts.recordPath;
    if (!opts.tracePath.empty() && !openOutput(absolute(opts.tracePath), trace, why)) {
        abandonOutput(record);
        return usageError("cannot write trace '" + opts.tracePath + "': " + why);
    }
    trace.path = opts.tracePath;
    if (data.dir != cwd && chdir(data.dir.c_str()) != 0) {
        std::fprintf(stderr, "hanemari: cannot enter the game data folder '%s': %s\n",
                     data.dir.c_str(), errnoText().c_str());
        abandonOutput(record);
        abandonOutput(trace);
        return 1;
    }

    // The player's settings; a headless run reads none unless it is given one, so that its
    // results never depend on the machine.
    ShellOptions shell;
    shell.settingsPath = !settingsPath.empty() ? settingsPath
                         : opts.headless       ? std::string()
                                               : defaultSettingsPath();
    // A file that is there but refused (too big, unreadable) is the player's still: it is
    // never written over.
    if (!shell.settingsPath.empty())
        shell.settingsKept = loadSettingsFile(shell.settingsPath, shell.settings,
                                              shell.settingsDocument) == SettingsFileState::Refused;
    shell.showHint = !opts.headless && opts.replayPath.empty() && !shell.settings.hintSeen;
    MediaOptions media;
    media.settingsPath = shell.settingsPath;
    media.headless = opts.headless;
    media.mute = opts.mute;
    media.scale = opts.scale ? opts.scale : shell.settings.scale;
    media.fullscreen = opts.windowModeGiven ? opts.fullscreen : shell.settings.fullscreen;
    media.wholePixels = shell.settings.wholePixels;
    media.language = languageOf(opts, shell.settings);
    if (opts.seedGiven) {
        media.seedGiven = true;
        media.seed = opts.seed;
    } else if (!opts.replayPath.empty() && demo.hasSeed) {
        media.seedGiven = true;
        media.seed = demo.seed;
    }
    media.replay = opts.replayPath.empty() ? nullptr : &demo;
    media.record = record.fd >= 0 ? &record : nullptr;
    media.traceEvents = trace.fd >= 0;
    media.traceDraws = opts.traceDraws;
    configureMedia(media);
    // The pause menu, the hint and F12 hear the window's events before the game does.
    configureShell(shell);
    setResponder(&shellResponder);

    RunInstruments instruments;
    instruments.maxFrames = opts.maxFrames;
    instruments.trace = trace.fd >= 0 ? &trace : nullptr;
    instruments.screenshots = shots;
    setInstruments(instruments);

    // Progress, like the settings, belongs to the player: a headless run neither reads nor keeps
    // it, and a replay (the player not playing) keeps nothing. A recording run is played.
    startProgress(opts.headless ? std::string() : defaultProgressFolder(),
                  !opts.headless && opts.replayPath.empty());
    startGhost(opts.headless ? std::string() : defaultProgressFolder(), opts.ghostPath);

    const auto start = std::chrono::steady_clock::now();
    int code = runGame();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (code != 0) {
        // The run never started: whatever stood at the output paths stays as it was.
        abandonOutput(record);
        abandonOutput(trace);
    }
    if (!finishOutput(record, "demo")) code = 1;
    releaseRecording();
    if (!finishOutput(trace, "trace")) code = 1;
    for (const std::string& failure : screenshotFailures()) {
        std::fprintf(stderr, "hanemari: %s\n", failure.c_str());
        code = code ? code : 1;
    }
    if (opts.timedemo) {
        const long long frames = passesEnded();
        const double fps = seconds > 0 ? frames / seconds : 0.0;
        std::printf("timedemo: %lld frames in %.3f s, %lld fps\n", frames, seconds,
                    std::llround(fps));
    }
    return code;
}
