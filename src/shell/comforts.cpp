// What the shell offers around the game: the pause menu (Esc, P, Pause, a pad's Back, focus
// loss), R to retry on the game-over screen, the first-run hint, the F12 screenshot and its note,
// the key bindings, and saving what the menu changes. Keys are USB HID usages.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "media/responder.h"
#include "play/game_state.h"
#include "shell/ghost.h"
#include "shell/pause_menu.h"
#include "shell/progress_shell.h"
#include "shell/shell.h"

namespace {

ShellOptions shellOptions;
Settings saved;    // what the settings file holds, with the menu's changes
Settings base;     // what the file held when this run last read or wrote it
Settings current;  // what this run uses: `saved` with the command line's overrides
Language language = Language::Japanese;
PauseMenu menu;
Overlay overlay;  // the one laid over the picture now
bool hintShown = false;
uint64_t noteUntil = 0;  // framesPresented() until which the note shows
std::string noteText;

constexpr uint64_t kNoteFrames = 120;  // 2 s at 60 frames per second

// Keys the comforts answer to, by USB HID usage.
constexpr int kReturn = 40, kEscape = 41, kBackspace = 42, kP = 19, kR = 21, kF12 = 69, kPause = 72,
              kRight = 79, kLeft = 80, kDown = 81, kUp = 82, kKeypadEnter = 88;

// The hint, the overlays and their texts are for a window; the player's events are answered
// whenever the kit runs (headless, only a test sends any).
bool live() { return kitInWindow(); }
bool listening() { return kitRunning(); }

int largestScale() { return std::clamp(largestWindowScale(), 1, 16); }

void save() {
    if (shellOptions.settingsPath.empty() || shellOptions.settingsKept) return;
    std::string error;
    if (!saveSettingsFile(shellOptions.settingsPath, shellOptions.settingsDocument, base, saved,
                          error)) {
        std::fprintf(stderr, "hanemari: warning: settings not saved: %s\n", error.c_str());
        return;
    }
    settingsFileSaved(shellOptions.settingsPath);
}

// The menu's changes to the rows of one effect, kept in what the file will hold; a saved scale
// the window could not take stays saved until the player chooses another.
void keep(SettingEffect effect) {
    for (const SettingRow& row : kSettingRows)
        if (row.effect == effect && !(row.kind == SettingKind::Scale && menu.refusedScale > 0))
            copySetting(row, current, saved);
}

void apply(MenuResult result) {
    switch (result) {
        case MenuResult::SoundChanged:
            keep(SettingEffect::Sound);
            setVolumes(current.musicVolume, current.effectsVolume);
            save();
            break;
        case MenuResult::WindowChanged:
            keep(SettingEffect::Window);
            setWindowPicture(current.scale, current.fullscreen, current.wholePixels);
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
            setTextLanguage(language);
            save();
            break;
        case MenuResult::Quit:
            requestClose();
            break;
        // The game applies them when it next runs (and a recording keeps them).
        case MenuResult::Retry:
            postGameAction(RetryStage);
            break;
        case MenuResult::ToTitle:
            postGameAction(BackToTitle);
            break;
        default:
            break;
    }
    // Every change of a binding comes through here (a rebinding, the defaults).
    setBindings(current.bindings);
    repaintWindow();
}

void openPauseMenu() {
    // The menu shows the language and window this run has, whatever the file says.
    current.language = language;
    menu.maxScale = largestScale();
    menu.scaleOffered = windowScaleChoosable();
    menu.screenshotOffered = screenshotsKept();
    menu.stageOffered = stageInProgress(world);
    openMenu(menu);
    repaintWindow();
}

void dismissHint() {
    if (!hintShown) return;
    hintShown = false;
    saved.hintSeen = current.hintSeen = true;
    save();
    repaintWindow();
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

// On the game-over screen R retries at once, unless the player bound it to a game key; so does
// the touch controls' Retry.
bool retryKeyFree() { return !isBound(kR); }
bool retriesNow(int code) {
    return ((code == kR && retryKeyFree()) || code == kRetryUsage) && gameOverShown(world);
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

void takeScreenshot() {
    std::string dir, why;
    if (!picturesFolder(dir, why)) {
        std::fprintf(stderr, "hanemari: warning: cannot save a screenshot: no folder for it (%s)\n",
                     why.c_str());
        noteText = screenshotNoteText(language, false);
        noteUntil = framesPresented() + kNoteFrames;
        repaintWindow();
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
    noteUntil = framesPresented() + kNoteFrames;
    repaintWindow();
}

void initComforts() {
    const MediaOptions& options = mediaOptions();
    base = saved = current = shellOptions.settings;
    current.scale = options.scale;
    current.fullscreen = options.fullscreen;
    language = options.language;
    menu = PauseMenu{};
    // A scale that did not fit the desktop: the menu shows the one the window has, and why.
    const int opened = live() ? openedWindowScale() : 0;
    if (current.scale > 0 && opened > 0 && opened != current.scale) {
        menu.refusedScale = current.scale;
        current.scale = opened;
    }
    noteUntil = 0;
    hintShown = shellOptions.showHint && live();
    setBindings(current.bindings);
    setTextLanguage(language);
    setVolumes(current.musicVolume, current.effectsVolume);
    // The menu's and notes' lines, rendered in the spare time of the first frames.
    if (live())
        for (Language l : {Language::Japanese, Language::English}) {
            int count = 0;
            const char* const* texts = overlayTexts(l, count);
            for (int i = 0; i < count; ++i) prepareTextLater(kOverlayTextSize, texts[i], 0, l);
        }
}

bool menuOpen() { return menu.open; }

void fullscreenChanged(bool fullscreen) {
    if (!live() || current.fullscreen == fullscreen) return;
    current.fullscreen = saved.fullscreen = fullscreen;
    save();
    repaintWindow();
}

void pointerPressed(int x, int y) {
    if (!live() || !menu.open) return;
    menu.input = lastInputKind();
    apply(menuPointer(menu, current, x, y));
}

bool keyIsRead(int usage) {
    return usage > 0 && (menu.open || isBound(usage) || opensMenu(usage) || usage == kKeypadEnter ||
                         retriesNow(usage));
}

bool comfortKey(int code) {
    if (!listening()) return false;
    if (menu.open) {
        menu.input = lastInputKind();
        if (menu.rebinding >= 0) {
            // A touch control is no new key: it would bind (and swap) the key it stands for.
            const bool cancel = code == kEscape || menu.input != InputKind::Keys;
            apply(menuRebind(menu, current, code, cancel));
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
    if (code == kF12 && screenshotsKept()) {
        takeScreenshot();
        return true;
    }
    if (opensMenu(code)) {
        openPauseMenu();
        return true;
    }
    if (retriesNow(code)) {
        postGameAction(RetryStage);
        return true;
    }
    return false;
}

void comfortPadButton(PadButton button) {
    if (!listening()) return;
    menu.input = lastInputKind();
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

void comfortFocusLost() {
    if (listening() && current.pauseOnFocusLoss && !menu.open) openPauseMenu();
}

const Overlay* currentOverlay() {
    if (!live()) return nullptr;
    const InputKind input = lastInputKind();
    if (menu.open) {
        menu.input = input;
        menuOverlay(menu, current, language, overlay);
    } else if (noteUntil > framesPresented()) {
        noteOverlay(noteText.c_str(), overlay);
    } else if (hintShown) {
        hintOverlay(current, language, overlay, input);
    } else if (gameOverShown(world) && (retryKeyFree() || input != InputKind::Keys)) {
        noteOverlay(retryNoteText(language, input), overlay);
    } else {
        overlay = Overlay{};
        const bool ghostShown = ghostOverlay(overlay);
        if (!progressOverlay(overlay, language == Language::English, current.stageTimer) &&
            !ghostShown)
            return nullptr;
    }
    return &overlay;
}

void comfortFrame() {
    progressFrame();
    ghostFrame(current.ghost);
    // The page's Retry control, while the game-over screen shows.
    offerRetryControl(live() && !menu.open && gameOverShown(world));
    // The note's last frame: the picture must be shown once more without it.
    if (noteUntil != 0 && noteUntil == framesPresented()) repaintWindow();
}

// The key names the Controls page shows, for the game's lines that name keys; the controls the
// player holds instead while they play by touch or with a pad.
void nameKey(int usage, char* name) {
    const InputKind input = lastInputKind();
    if (input != InputKind::Keys)
        for (int g = 0; g < kGameKeyCount; ++g)
            if (current.bindings[g] == usage) {
                std::snprintf(name, kKeyNameSize, "%s", controlName(g, input, language));
                return;
            }
    std::snprintf(name, kKeyNameSize, "%s", keyName(usage).c_str());
}

}  // namespace

void configureShell(const ShellOptions& options) { shellOptions = options; }

const Responder shellResponder = {
    initComforts, comfortKey,     comfortPadButton,  comfortFocusLost, menuOpen, keyIsRead,
    comfortFrame, currentOverlay, fullscreenChanged, pointerPressed,   nameKey};
