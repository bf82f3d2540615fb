// What the kit offers the player around the game: the pause menu opened by Esc, P, Pause or a
// pad's Back (and by focus loss), the first-run hint, the F12 screenshot and its note, the key
// bindings, and saving the settings the menu changes. Keys are USB HID usages.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "media/files/input_file.h"
#include "media/kit_internal.h"
#include "media/pause_menu.h"
#include "media/platform.h"
#include "media/sound_mixer.h"

using namespace kit;

namespace {

Settings saved;    // what the settings file holds, with the menu's changes
Settings current;  // what this run uses: `saved` with the command line's overrides
Language language = Language::Japanese;
PauseMenu menu;
Overlay overlay;  // the one laid over the picture now
bool hintShown = false;
uint64_t noteUntil = 0;  // presentCount() until which the note shows
std::string noteText;

constexpr uint64_t kNoteFrames = 120;  // 2 s at 60 frames per second

// Keys the comforts answer to, by USB HID usage.
constexpr int kReturn = 40, kEscape = 41, kBackspace = 42, kP = 19, kF12 = 69, kPause = 72,
              kRight = 79, kLeft = 80, kDown = 81, kUp = 82, kKeypadEnter = 88;

bool live() { return running && !options.headless; }

int largestScale() { return std::clamp(platform::largestScale(), 1, 16); }

void save() {
    if (options.settingsPath.empty() || options.settingsKept) return;
    std::string error;
    if (!saveSettingsFile(options.settingsPath, options.settingsDocument, saved, error)) {
        std::fprintf(stderr, "hanemari: warning: settings not saved: %s\n", error.c_str());
        return;
    }
    platform::settingsSaved(options.settingsPath);
}

// The menu's changes to the rows of one effect, kept in what the file will hold.
void keep(SettingEffect effect) {
    for (const SettingRow& row : kSettingRows)
        if (row.effect == effect) copySetting(row, current, saved);
}

void apply(MenuResult result) {
    switch (result) {
        case MenuResult::SoundChanged:
            keep(SettingEffect::Sound);
            setMixVolumes(current.musicVolume, current.effectsVolume);
            save();
            break;
        case MenuResult::WindowChanged:
            keep(SettingEffect::Window);
            platform::setWholePixels(current.wholePixels);
            platform::setWindowMode(current.scale, current.fullscreen);
            save();
            break;
        case MenuResult::SettingsChanged:
            // The hint names the keys the run started with; once the player binds others (the
            // menu can open under it when the window loses the keyboard), it has served. So the
            // browser's text atlas needs the hint's line for those keys only.
            if (hintShown &&
                !std::equal(current.bindings, current.bindings + kGameKeyCount, saved.bindings)) {
                hintShown = false;
                saved.hintSeen = current.hintSeen = true;
            }
            keep(SettingEffect::Saved);
            if (current.languageSet) language = current.language;
            save();
            break;
        case MenuResult::Quit:
            closed = true;
            break;
        default:
            break;
    }
    markWindowDirty();
}

void openPauseMenu() {
    // The menu shows the language and window this run has, whatever the file says.
    current.language = language;
    menu.maxScale = largestScale();
    menu.scaleOffered = platform::windowScaleChoosable();
    menu.screenshotOffered = platform::screenshotsKept();
    openMenu(menu);
    markWindowDirty();
}

void dismissHint() {
    if (!hintShown) return;
    hintShown = false;
    saved.hintSeen = current.hintSeen = true;
    save();
    markWindowDirty();
}

bool isBound(int code) {
    for (int key : current.bindings)
        if (key == code) return true;
    return false;
}

// The keys that open the pause menu, unless the player bound them to a game key.
bool opensMenu(int code) {
    return !isBound(code) && (code == kEscape || code == kPause || code == kP);
}

// The menu's meaning of a key; false when the key means nothing there.
bool menuInputOf(int code, MenuInput& input) {
    auto bound = [code](GameKey k) { return current.bindings[k] == code; };
    if (code == kUp || bound(GkUp)) return input = MenuInput::Up, true;
    if (code == kDown || bound(GkDown)) return input = MenuInput::Down, true;
    if (code == kLeft || bound(GkLeft)) return input = MenuInput::Left, true;
    if (code == kRight || bound(GkRight)) return input = MenuInput::Right, true;
    if (code == kReturn || code == kKeypadEnter || bound(GkConfirm) || bound(GkJump))
        return input = MenuInput::Confirm, true;
    if (code == kEscape || code == kBackspace || bound(GkDash))
        return input = MenuInput::Back, true;
    return false;
}

// The home folder: $HOME when it is an absolute path; false with the reason otherwise (a
// relative one would put the pictures wherever the game happens to run).
bool homeFolder(std::string& home, std::string& why) {
    const char* env = std::getenv("HOME");
    if (!env || !*env) return why = "HOME is not set", false;
    if (env[0] != '/')
        return why = std::string("HOME is not an absolute path ('") + env + "')", false;
    home = env;
    return true;
}

// The value of XDG_PICTURES_DIR in xdg-user-dirs' file (`XDG_PICTURES_DIR="$HOME/Pictures"` or
// an absolute path, backslash escapes undone); false when the line is missing or is none of
// these (no closing quote, `$HOMEx`, relative), as xdg-user-dirs itself ignores it. The file is
// read like any other input: only a regular file within a bound, so a FIFO or a device put in
// its place is passed over at once instead of holding F12.
bool userDirsPictures(const std::string& file, const std::string& home, bool homeKnown,
                      std::string& dir) {
    constexpr uint64_t kMaxUserDirsBytes = 65536;  // the tool writes a few hundred bytes
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readRegularFile(file.c_str(), kMaxUserDirsBytes, bytes, why)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    bool found = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view l = text.substr(start, end - start);
        start = end + 1;
        if (!l.starts_with(key)) continue;
        std::string value;
        bool closed = false;
        // A NUL ends the line's text, as it would for any C reader of the file.
        for (size_t k = key.size(); k < l.size() && l[k] != '\0' && !closed; ++k) {
            if (l[k] == '"')
                closed = true;
            else if (l[k] == '\\' && k + 1 < l.size() && l[k + 1] != '\0')
                value += l[++k];
            else
                value += l[k];
        }
        if (!closed) continue;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (!homeKnown) continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/') continue;
        dir = value;
        found = true;
    }
    return found;
}

void takeScreenshot() {
    std::string dir, why;
    if (!picturesFolder(dir, why)) {
        std::fprintf(stderr, "hanemari: warning: cannot save a screenshot: no folder for it (%s)\n",
                     why.c_str());
        noteText = screenshotNoteText(language, false);
        noteUntil = presentCount() + kNoteFrames;
        markWindowDirty();
        return;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::string path;
    bool written = false;
    errno = 0;
    const bool folder = makeFolders(dir);
    int error = folder ? 0 : errno;
    // A name of its own: the first of NAME.png, NAME-2.png, ... that does not exist yet.
    for (int n = 1; folder && !written && n < 1000; ++n) {
        char name[64];
        if (n == 1)
            std::snprintf(name, sizeof name, "/hanemari_%s.png", stamp);
        else
            std::snprintf(name, sizeof name, "/hanemari_%s-%d.png", stamp, n);
        path = dir + name;
        errno = 0;
        written = writeNewScreenshot(path.c_str());
        error = written ? 0 : errno;
        if (!written && errno != EEXIST) break;
    }
    if (written) {
        std::printf("hanemari: screenshot saved: %s\n", path.c_str());
        std::fflush(stdout);
        noteText = screenshotNoteText(language, true);
    } else {
        std::fprintf(stderr, "hanemari: warning: cannot save a screenshot in '%s': %s\n",
                     dir.c_str(), std::strerror(error ? error : EIO));
        noteText = screenshotNoteText(language, false);
    }
    noteUntil = presentCount() + kNoteFrames;
    markWindowDirty();
}

}  // namespace

bool kit::picturesFolder(std::string& dir, std::string& why) {
    dir.clear();
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') dir = env;
    std::string home;
    const bool homeKnown = homeFolder(home, why);
    if (dir.empty()) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config && config[0] == '/')
            userDirsPictures(std::string(config) + "/user-dirs.dirs", home, homeKnown, dir);
        else if (homeKnown)
            userDirsPictures(home + "/.config/user-dirs.dirs", home, homeKnown, dir);
    }
    if (dir.empty() && !homeKnown) return false;
    if (dir.empty()) dir = home + "/Pictures";
    dir += "/hanemari";
    return true;
}

void kit::initComforts() {
    saved = current = options.settings;
    current.scale = options.scale;
    current.fullscreen = options.fullscreen;
    language = options.language;
    menu = PauseMenu{};
    noteUntil = 0;
    hintShown = options.showHint && live();
    setMixVolumes(current.musicVolume, current.effectsVolume);
    // The menu's and notes' lines, rendered in the spare time of the first frames.
    if (live())
        for (Language l : {Language::Japanese, Language::English}) {
            int count = 0;
            const char* const* texts = overlayTexts(l, count);
            for (int i = 0; i < count; ++i) prepareTextLater(kOverlayTextSize, texts[i], 0);
        }
}

Language textLanguage() { return language; }

int kit::binding(int gameKey) { return current.bindings[gameKey]; }

bool kit::menuOpen() { return menu.open; }

bool kit::keyIsRead(int usage) {
    return usage > 0 && (menu.open || isBound(usage) || opensMenu(usage) || usage == kKeypadEnter);
}

bool kit::comfortKey(int code) {
    if (!live()) return false;
    if (menu.open) {
        if (menu.rebinding >= 0) {
            apply(menuRebind(menu, current, code, code == kEscape));
            return true;
        }
        if (code == kPause || (code == kP && !isBound(code))) {
            menu.open = false;
            apply(MenuResult::Close);
            return true;
        }
        MenuInput input;
        if (menuInputOf(code, input)) apply(menuInput(menu, current, input));
        return true;
    }
    dismissHint();
    if (code == kF12 && platform::screenshotsKept()) {
        takeScreenshot();
        return true;
    }
    if (opensMenu(code)) {
        openPauseMenu();
        return true;
    }
    return false;
}

void kit::comfortPadButton(PadButton button) {
    if (!live()) return;
    if (!menu.open) {
        dismissHint();
        if (button == PadButton::Back) openPauseMenu();
        return;
    }
    MenuInput input;
    switch (button) {
        case PadButton::Up:
            input = MenuInput::Up;
            break;
        case PadButton::Down:
            input = MenuInput::Down;
            break;
        case PadButton::Left:
            input = MenuInput::Left;
            break;
        case PadButton::Right:
            input = MenuInput::Right;
            break;
        case PadButton::A:
            input = MenuInput::Confirm;
            break;
        case PadButton::B:
            input = MenuInput::Back;
            break;
        case PadButton::Back:
        case PadButton::Start:
            menu.open = false;
            apply(MenuResult::Close);
            return;
        default:
            return;
    }
    if (menu.rebinding < 0) apply(menuInput(menu, current, input));
}

void kit::comfortFocusLost() {
    if (live() && current.pauseOnFocusLoss && !menu.open) openPauseMenu();
}

const Overlay* kit::currentOverlay() {
    if (!live()) return nullptr;
    if (menu.open) {
        menuOverlay(menu, current, language, overlay);
    } else if (noteUntil > presentCount()) {
        noteOverlay(noteText.c_str(), overlay);
    } else if (hintShown) {
        hintOverlay(current, language, overlay);
    } else {
        return nullptr;
    }
    return &overlay;
}

void kit::comfortFrame() {
    // The note's last frame: the picture must be shown once more without it.
    if (noteUntil != 0 && noteUntil == presentCount()) markWindowDirty();
}
