// The command-line options and their usage errors.
#include "app/options.h"

#include <cstring>
#include <string_view>

#include "media/files/decimal.h"

// main prints this as is for Help. Nothing reads the ranges it states: they must be kept in step
// with kMaxScale and the checks in parseOptions by hand.
const char* const kUsageText =
    "Usage: hanemari [OPTION]...\n"
    "A small side-scrolling platformer. Without options it opens a window on the title screen.\n"
    "\n"
    "Window and sound:\n"
    "  --fullscreen          start in borderless fullscreen (F11 or Alt+Enter toggles it)\n"
    "  --window              start in a window (the default)\n"
    "  --scale N             window size N times 640 x 480 (1 to 16; default: the largest that\n"
    "                        fits the desktop)\n"
    "  --mute                no sound\n"
    "  --lang LANG           the game's language: ja (Japanese) or en (English); default: the\n"
    "                        settings file, else the locale (Japanese for ja, C or none)\n"
    "  --settings FILE       read and save the settings in FILE (default:\n"
    "                        $XDG_CONFIG_HOME/hanemari/settings.ini; none with --headless)\n"
    "  --datadir DIR         read image/, BGM/ and SE/ from DIR (default: the installed data;\n"
    "                        a build tree's game: the working directory, else its own folder)\n"
    "  --ghost FILE          race the run in the demo FILE instead of your best (Ghost)\n"
    "\n"
    "Demos and tests:\n"
    "  --record FILE         write every keyboard snapshot the game reads, with the seed, to FILE\n"
    "  --replay FILE         read the keyboard from the demo FILE; its seed line seeds the game\n"
    "                        unless --seed is given\n"
    "  --seed N              seed the random generator with N (0 to 18446744073709551615)\n"
    "  --headless            no window, no sound device, no waiting: frames are still drawn;\n"
    "                        needs --frames or --replay, as nothing else can end the run\n"
    "  --frames N            stop after N frames, as if the window had been closed\n"
    "  --timedemo FILE       --headless --replay FILE, then print the frame rate reached\n"
    "  --trace FILE          write one JSON line per frame: the game's state and the media calls\n"
    "  --trace-draws         with --trace, also list every drawing call\n"
    "  --screenshot N:FILE   write the picture shown at the end of frame N (counted from 0) as\n"
    "                        a PNG file; may be repeated\n"
    "  Output files are written beside their target and put in place only once complete, so a\n"
    "  run that fails or is stopped leaves what was there before. A recording stopped by a\n"
    "  signal (Ctrl+C, a closed terminal, kill) is saved with the run so far.\n"
    "\n"
    "  -h, --help            show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "A demo file starts with the line 'hanemari-demo 1', may have a 'seed N' line, and then\n"
    "has lines 'COUNT KEYS': COUNT snapshots with KEYS down, KEYS being '-' or names from\n"
    "enter, z, c, up, down, left, right joined by '+'. Lines starting with '#' are comments.\n"
    "Version 2 ('hanemari-demo 2') may also have lines 'action CODE' between them: 1 retries\n"
    "the stage, 2 goes back to the title.\n"
    "\n"
    "Exit status:\n"
    "  0  the game ended normally (window closed, demo or --frames exhausted) and every output\n"
    "     was written\n"
    "  1  the game could not start (no display, no game data), or an output (demo, trace,\n"
    "     screenshot) could not be written completely during or after the run\n"
    "  2  the command line cannot be used: unknown option or value, a demo that cannot be read\n"
    "     or parsed, an output that cannot be written, two of its files being the same file\n"
    "  128+N  ended by signal N (SIGINT, SIGTERM, SIGHUP, SIGQUIT, ...), as a shell reports\n"
    "     it; a recording is saved first\n";

namespace {

// A Flag refuses a value. A Value takes the text after '=' in the same argument, else the next
// argument.
enum class Kind { Flag, Value };

struct OptionSpec {
    const char* name;
    Kind kind;
};

// Looked up by exact name. A name missing here is refused as unknown even if parseOptions has a
// branch for it, and a Value name with no branch of its own falls into the file-name branch.
constexpr OptionSpec kOptions[] = {
    {"--help", Kind::Flag},        {"-h", Kind::Flag},
    {"--version", Kind::Flag},     {"--fullscreen", Kind::Flag},
    {"--window", Kind::Flag},      {"--scale", Kind::Value},
    {"--mute", Kind::Flag},        {"--datadir", Kind::Value},
    {"--record", Kind::Value},     {"--replay", Kind::Value},
    {"--seed", Kind::Value},       {"--headless", Kind::Flag},
    {"--frames", Kind::Value},     {"--timedemo", Kind::Value},
    {"--trace", Kind::Value},      {"--trace-draws", Kind::Flag},
    {"--screenshot", Kind::Value}, {"--lang", Kind::Value},
    {"--settings", Kind::Value},   {"--ghost", Kind::Value},
};

// A decimal number from `min` to `max`: digits only, no sign, no spaces.
bool parseDecimal(std::string_view s, uint64_t min, uint64_t max, uint64_t& out) {
    uint64_t v = 0;
    // The global parser enforces the upper bound; the lower one is checked here, so "0" for
    // --scale fails. `out` is left untouched on any failure.
    if (!::parseDecimal(s, max, v) || v < min) return false;
    out = v;
    return true;
}

// Every field except action and error keeps its default, so options parsed before the error are
// dropped.
Options usageError(std::string message) {
    Options o;
    o.action = Options::UsageError;
    o.error = std::move(message);
    return o;
}

// Appended piece by piece: at -O2 GCC 12 reports a false -Wrestrict overlap for
// `"'" + std::string(s) + "'"` (GCC bug 105329).
std::string quoted(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '\'';
    q += s;
    q += '\'';
    return q;
}

}  // namespace

// Arguments are handled strictly left to right, and the first error or help request ends the
// parse. "--frames x --help" is therefore a usage error, while "--help --bogus" prints the help.
Options parseOptions(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        std::string_view value;
        bool inlineValue = false;
        // Only long options are split at '='. "-h=1" keeps its whole text as the name and is
        // refused as unknown.
        if (arg.starts_with("--")) {
            // The first '=' splits, so "--record=a=b" records to "a=b". "--record=" gives an empty
            // value, which the file branch refuses.
            size_t eq = arg.find('=');
            if (eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inlineValue = true;
            }
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : kOptions)
            if (name == s.name) spec = &s;
        if (!spec) {
            // Anything starting with '-' and longer than one character counts as an unknown
            // option. A lone "-" or a bare word is an unexpected argument.
            if (arg.starts_with("-") && arg.size() > 1)
                return usageError("unknown option " + quoted(name) + " (try --help)");
            return usageError("unexpected argument " + quoted(arg) + " (try --help)");
        }
        if (spec->kind == Kind::Flag && inlineValue)
            return usageError("option " + quoted(name) + " takes no value");
        if (spec->kind == Kind::Value && !inlineValue) {
            if (i + 1 >= argc) return usageError("option " + quoted(name) + " needs a value");
            // The next argument is taken even if it looks like an option: "--record --mute"
            // records to a file named "--mute".
            value = argv[++i];
        }

        // Returns at once, dropping every option parsed before it.
        if (name == "--help" || name == "-h") {
            o.action = Options::Help;
            return o;
        } else if (name == "--version") {
            o.action = Options::Version;
            return o;
        } else if (name == "--fullscreen") {
            o.fullscreen = true;
            o.windowModeGiven = true;
        } else if (name == "--window") {
            o.fullscreen = false;
            o.windowModeGiven = true;
        } else if (name == "--lang") {
            // Only the exact lowercase codes are accepted: "EN" or "ja_JP" is refused.
            if (value != "ja" && value != "en")
                return usageError("--lang: " + quoted(value) + " is not ja or en");
            o.language = std::string(value);
        } else if (name == "--mute") {
            o.mute = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--trace-draws") {
            o.traceDraws = true;
        } else if (name == "--scale") {
            uint64_t n = 0;
            // A scale of 0 cannot come from here. main reads o.scale 0 as "not given" and falls
            // back to the settings' scale.
            if (!parseDecimal(value, 1, kMaxScale, n))
                return usageError("--scale: " + quoted(value) +
                                  " is not a whole number from 1 to " + std::to_string(kMaxScale));
            o.scale = static_cast<int>(n);
        } else if (name == "--seed") {
            // Parsed straight into o.seed; on failure the Options returned is a fresh one, so the
            // partial value never escapes.
            if (!parseDecimal(value, 0, UINT64_MAX, o.seed))
                return usageError("--seed: " + quoted(value) +
                                  " is not a decimal integer from 0 to 18446744073709551615");
            o.seedGiven = true;
        } else if (name == "--frames") {
            uint64_t n = 0;
            // At least 1. maxFrames stays -1 when --frames is absent, which the headless check
            // below and endOfPass both read as no limit.
            if (!parseDecimal(value, 1, kMaxFrameNumber, n))
                return usageError("--frames: " + quoted(value) +
                                  " is not a whole number from 1 to " +
                                  std::to_string(kMaxFrameNumber));
            o.maxFrames = static_cast<int64_t>(n);
        } else if (name == "--screenshot") {
            // The first colon splits, so "5:a:b.png" is frame 5 and the file "a:b.png". A missing
            // colon or nothing after it ("5:") is refused below.
            size_t colon = value.find(':');
            uint64_t n = 0;
            if (colon == std::string_view::npos || colon + 1 == value.size())
                return usageError("--screenshot: expected N:FILE, got " + quoted(value));
            if (!parseDecimal(value.substr(0, colon), 0, kMaxFrameNumber, n))
                return usageError("--screenshot: " + quoted(value.substr(0, colon)) +
                                  " is not a frame number from 0 to " +
                                  std::to_string(kMaxFrameNumber));
            // Requests pile up in the order given. Repeats for one frame are kept, and clashing
            // paths are left to main's same-file check.
            o.screenshots.push_back(
                {static_cast<int64_t>(n), std::string(value.substr(colon + 1))});
        } else {
            // The options naming a file or folder.
            if (value.empty()) return usageError("option " + quoted(name) + " needs a file name");
            // Only the file and folder options reach this branch. A repeated option overwrites the
            // earlier path.
            std::string path(value);
            if (name == "--datadir") {
                o.dataDir = path;
            } else if (name == "--record") {
                o.recordPath = path;
            } else if (name == "--replay") {
                o.replayPath = path;
            } else if (name == "--timedemo") {
                // Also sets headless, and timedemo stays true even if a later --replay replaces
                // the path.
                o.replayPath = path;
                o.timedemo = true;
                o.headless = true;
            } else if (name == "--trace") {
                o.tracePath = path;
            } else if (name == "--settings") {
                o.settingsPath = path;
            } else if (name == "--ghost") {
                o.ghostPath = path;
            }
        }
    }
    // Checked after the loop, so order does not matter: "--trace-draws --trace t.json" is
    // accepted.
    if (o.traceDraws && o.tracePath.empty()) return usageError("--trace-draws needs --trace FILE");
    // --timedemo passes this check on its own, since it sets replayPath as well as headless.
    if (o.headless && o.maxFrames < 0 && o.replayPath.empty())
        return usageError(
            "--headless needs --frames N or --replay FILE: with no window to close "
            "it would never end");
    return o;
}
