// Entry point: reads the command line, opens the files it names, finds the game's data,
// configures the kit and runs the game. Usage errors end with exit code 2 before any window.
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
#include "media/demo.h"
#include "media/media.h"
#include "media/settings.h"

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

// false with errno set when the file cannot be opened or read (a folder, say).
bool readWholeFile(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    const int readErrno = errno;
    std::fclose(f);
    errno = readErrno;
    return !failed;
}

// A path that a file can later be created at: its folder exists and is writable, and the
// path itself, if present, is a writable file.
bool canWriteLater(const std::string& path, std::string& why) {
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_directory(p, ec)) {
        why = "it is a directory";
        return false;
    }
    if (fs::exists(p, ec)) {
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

// Closes a file the run wrote; false (with a message) when any write to it failed.
bool closeOutput(std::FILE* f, const std::string& path) {
    if (!f) return true;
    const bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) {
        std::fprintf(stderr, "hanemari: could not write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

// --lang, else the settings file, else the locale (a headless run: Japanese).
Language languageOf(const Options& opts, const Settings& settings) {
    if (!opts.language.empty()) return opts.language == "en" ? Language::English : Language::Japanese;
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
    const Options opts = parseOptions(argc, argv);
    switch (opts.action) {
        case Options::Help: std::fputs(kUsageText, stdout); return 0;
        case Options::Version: std::printf("hanemari %s\n", HANEMARI_VERSION); return 0;
        case Options::UsageError: return usageError(opts.error);
        case Options::Run: break;
    }

    // The demo is read whole before any output is opened, so --replay and --record may name
    // the same file.
    Demo demo;
    if (!opts.replayPath.empty()) {
        std::string text;
        if (!readWholeFile(opts.replayPath, text))
            return usageError("cannot read demo '" + opts.replayPath + "': " + errnoText());
        DemoError error;
        if (!parseDemo(text, demo, error))
            return usageError(opts.replayPath + ":" + std::to_string(error.line) + ": " +
                              error.message);
    }

    std::vector<ScreenshotRequest> shots = opts.screenshots;
    for (ScreenshotRequest& shot : shots) {
        std::string why;
        if (!canWriteLater(shot.path, why))
            return usageError("cannot write screenshot '" + shot.path + "': " + why);
        shot.path = absolute(shot.path);  // the data search may change the working directory
    }
    std::FILE* record = nullptr;
    std::FILE* trace = nullptr;
    if (!opts.recordPath.empty() && !(record = std::fopen(opts.recordPath.c_str(), "wb")))
        return usageError("cannot write demo '" + opts.recordPath + "': " + errnoText());
    if (!opts.tracePath.empty() && !(trace = std::fopen(opts.tracePath.c_str(), "wb"))) {
        const std::string why = errnoText();
        if (record) std::fclose(record);
        return usageError("cannot write trace '" + opts.tracePath + "': " + why);
    }

    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    const DataDirSearch data =
        findDataDir(opts.dataDir, cwd, executablePath(), HANEMARI_INSTALL_DATADIR);
    if (!data.found || (data.dir != cwd && chdir(data.dir.c_str()) != 0)) {
        std::string places;
        for (const std::string& place : data.tried) places += (places.empty() ? "" : ", ") + place;
        std::fprintf(stderr, "hanemari: no game data (image/, BGM/ and SE/) found in: %s\n",
                     places.c_str());
        if (record) std::fclose(record);
        if (trace) std::fclose(trace);
        return 1;
    }

    // The player's settings; a headless run reads none unless it is given one, so that its
    // results never depend on the machine.
    MediaOptions media;
    media.settingsPath = !opts.settingsPath.empty() ? absolute(opts.settingsPath)
                         : opts.headless            ? std::string()
                                                    : defaultSettingsPath();
    if (!media.settingsPath.empty())
        loadSettingsFile(media.settingsPath, media.settings, media.settingsDocument);
    media.headless = opts.headless;
    media.mute = opts.mute;
    media.scale = opts.scale ? opts.scale : media.settings.scale;
    media.fullscreen = opts.windowModeGiven ? opts.fullscreen : media.settings.fullscreen;
    media.language = languageOf(opts, media.settings);
    media.showHint = !opts.headless && opts.replayPath.empty() && !media.settings.hintSeen;
    if (opts.seedGiven) {
        media.seedGiven = true;
        media.seed = opts.seed;
    } else if (!opts.replayPath.empty() && demo.hasSeed) {
        media.seedGiven = true;
        media.seed = demo.seed;
    }
    media.replay = opts.replayPath.empty() ? nullptr : &demo;
    media.record = record;
    media.traceEvents = trace != nullptr;
    media.traceDraws = opts.traceDraws;
    configureMedia(media);

    RunInstruments instruments;
    instruments.maxFrames = opts.maxFrames;
    instruments.trace = trace;
    instruments.screenshots = shots;
    setInstruments(instruments);

    const auto start = std::chrono::steady_clock::now();
    int code = runGame();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!closeOutput(record, opts.recordPath)) code = code ? code : 1;
    if (!closeOutput(trace, opts.tracePath)) code = code ? code : 1;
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
