// The pause menu, the first-run hint and the short notes the shell lays over the game's picture:
// what the player's keys do to them, and the picture they make (panels and lines of text) in
// canvas pixels. No platform calls; a backend turns the texts into sprites and shows the result.
#pragma once

#include <cstdint>

#include "media/canvas.h"
#include "media/overlay.h"
#include "shell/settings.h"
#include "shell/settings_table.h"

enum class MenuPage : uint8_t { Main, Controls };

// The main page's rows (MainRow), their labels and values are the settings table's.

// Rows of the Controls page: one per game key, then these two.
constexpr int kRowDefaults = kGameKeyCount;
constexpr int kRowBack = kGameKeyCount + 1;
constexpr int kControlsRows = kGameKeyCount + 2;

struct PauseMenu {
    bool open = false;
    MenuPage page = MenuPage::Main;
    int cursor = 0;
    int rebinding = -1;             // a game key waiting for its new key on the Controls page
    int maxScale = 4;               // largest window scale the desktop takes (set by the backend)
    bool scaleOffered = true;       // the Window size row is shown (false where the page sizes it)
    bool screenshotOffered = true;  // the help line names F12 (false where pictures are not kept)
    // A window scale the settings asked for that did not fit the screen (0: none): the row then
    // holds the scale the window opened at, and says why while it is selected. Choosing a scale
    // clears it.
    int refusedScale = 0;
    bool stageOffered = false;  // Retry stage and Back to title are shown (a stage is played)
    // What the player holds (the shell sets it before each input and picture): the help lines
    // name its controls, and the Controls page binds keyboard keys only while it is Keys.
    InputKind input = InputKind::Keys;
    bool quitAsked = false;  // Quit game was chosen once: choosing it again leaves
};

// What the player did in the menu, named independently of the device.
enum class MenuInput : uint8_t { Up, Down, Left, Right, Confirm, Back };

enum class MenuResult : uint8_t {
    Nothing,
    Close,            // back to the game
    Quit,             // leave the game
    Retry,            // the stage again from its start (the shell asks the game for it)
    ToTitle,          // the game ends for the title (the shell asks the game for it)
    SoundChanged,     // a row of SettingEffect::Sound (volumes): apply to the mixer, save
    WindowChanged,    // a row of SettingEffect::Window: apply to the window, save
    SettingsChanged,  // a row of SettingEffect::Saved (bindings, language, pausing): save
};

void openMenu(PauseMenu& menu);
MenuResult menuInput(PauseMenu& menu, Settings& settings, MenuInput input);
// A click or tap at (x, y) on the 640 x 480 picture. On a row's label it selects the row, and
// on the row already selected acts as Enter does; on a row's value it selects the row and
// changes the value: its left half as Left (less), its right half as Right (more). Anywhere
// else, and while a game key waits for its new key, it does nothing.
MenuResult menuPointer(PauseMenu& menu, Settings& settings, int x, int y);
// While a game key waits for its new key: `scancode` becomes its binding (a key bound to
// another game key swaps with it). Esc cancels (pass `cancel`).
MenuResult menuRebind(PauseMenu& menu, Settings& settings, int scancode, bool cancel);

// ---- The picture ---------------------------------------------------------------------------

// Overlay and its parts are the kit's (media/overlay.h): the kit lays them over the window.

// The pause menu over the game. `currentScale` is the window's scale for an 'auto' setting.
void menuOverlay(const PauseMenu& menu, const Settings& settings, Language language,
                 Overlay& overlay);
// The first-run hint over the title, naming the player's own keys, or the controls they hold.
void hintOverlay(const Settings& settings, Language language, Overlay& overlay,
                 InputKind input = InputKind::Keys);
// A one-line note at the top (a screenshot saved).
void noteOverlay(const char* text, Overlay& overlay);
// The fixed texts the shell shows in one language (values and key names aside), for rendering
// ahead: `count` is set to how many.
const char* const* overlayTexts(Language language, int& count);
// The note after F12: saved, or not.
const char* screenshotNoteText(Language language, bool saved);
// The note over the game-over screen naming the key (or control) that retries at once.
const char* retryNoteText(Language language, InputKind input = InputKind::Keys);
// The name of the on-screen control or pad button that acts as game key `gameKey` (GameKey),
// as the texts that name keys give it; "" for the keyboard (its names are keyName's).
const char* controlName(int gameKey, InputKind input, Language language);
