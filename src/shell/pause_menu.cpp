// The pause menu's rows and keys, the hint and notes, and their panels: black text on a pale
// panel with the game's ■ cursor, over the game's picture at half brightness.
#include "shell/pause_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Words {
    const char* paused;
    const char* controls;
    const char* defaults;
    const char* back;
    const char* on;
    const char* off;
    const char* autoScale;
    const char* scaleFormat;  // printf, one int
    const char* languageName;
    const char* controlsHelp;
    const char* pressKey;
    const char* menuKeys;
    const char* menuKeysWithoutScreenshot;
    // The keys that open the menu, as the help lines name them first: Esc and P both, Esc
    // alone, P alone (the other bound to a game key), Pause (both bound).
    const char* menuOpeners[4];
    const char* hintFormat;          // printf: menu, dash, jump, up key names
    const char* scaleRefusedFormat;  // printf, one int: the scale that did not fit
    const char* screenshot;
    const char* screenshotFailed;
    const char* retryNote;
    // The same texts for a player on the touch controls and on a pad: the controls they hold,
    // which are fixed (the Controls page binds keyboard keys only).
    const char* hintTouch;
    const char* hintPad;
    const char* menuHelpTouch;
    const char* menuHelpPad;
    const char* controlsFixedTouch;
    const char* controlsFixedPad;
    const char* retryNoteTouch;
    const char* retryNotePad;
    // Quit game, asked once: the row's label and the help line while it asks.
    const char* quitAsk;
    const char* quitAskHelp;
    // The controls as the texts name them, in GameKey order: the on-screen ones by their
    // labels (page.js), a pad's by its buttons (the kit's mapping).
    const char* touchNames[kGameKeyCount];
    const char* padNames[kGameKeyCount];
};

constexpr Words kJapanese = {
    "ポーズ",
    "操作設定",
    "初期設定に戻す",
    "戻る",
    "オン",
    "オフ",
    "自動",
    "%d倍",
    "日本語",
    "Enterを押してから新しいキーを押します",
    "新しいキーを押してください（Escで取り消し）",
    "Esc・P: メニュー　F11: 全画面　F12: 画面写真",
    "Esc・P: メニュー　F11: 全画面",
    {"Esc・P", "Esc", "P", "Pause"},
    "Esc:メニュー　%s:ダッシュ　%s:ジャンプ　%s:扉に入る",
    "保存された%d倍はこの画面に入りません",
    "画面写真を保存しました",
    "画面写真を保存できませんでした",
    "R: ステージをやり直す",
    "‖:メニュー　ダッシュを押したまま:走る　扉で▲:入る",
    "Back:メニュー　X:ダッシュ　A:ジャンプ　↑:扉に入る",
    "項目を2回タップで決定　‖:ゲームに戻る",
    "A:決定　B:戻る　←→:変更",
    "画面のボタンは固定です（キーボード用の設定）",
    "パッドのボタンは固定です（キーボード用の設定）",
    "「やり直す」でステージをやり直す",
    "Back:メニュー→ステージをやり直す",
    "本当に終了しますか？",
    "もう一度選ぶと終了します",
    // 決定 is also the verb the lines use with it: quoted, so that "「決定」で決定" reads.
    {"「決定」", "ダッシュ", "ジャンプ", "▲", "▼", "◀", "▶"},
    {"Start", "X", "A", "↑", "↓", "←", "→"},
};

constexpr Words kEnglish = {
    "Paused",
    "Controls",
    "Restore defaults",
    "Back",
    "On",
    "Off",
    "Auto",
    "%dx",
    "English",
    "Press Enter, then the new key",
    "Press the new key (Esc cancels)",
    "Esc: menu   F11: fullscreen   F12: screenshot",
    "Esc: menu   F11: fullscreen",
    {"Esc", "Esc", "P", "Pause"},
    "Esc: menu   %s: dash   %s: jump   %s at a door: enter",
    "The saved %dx does not fit this screen",
    "Screenshot saved",
    "The screenshot could not be saved",
    "R: retry the stage",
    "‖: menu   hold Dash to run   ▲ at a door: enter",
    "Back: menu   X: dash   A: jump   ↑ at a door: enter",
    "Tap a row twice to use it   ‖: resume",
    "A: choose   B: back   ←→: change",
    "On-screen controls are fixed (keyboard keys)",
    "Pad buttons are fixed (keyboard keys)",
    "Tap Retry to play the stage again",
    "Back: menu, then Retry stage",
    "Really quit?",
    "Choose it again to quit",
    {"OK", "Dash", "Jump", "▲", "▼", "◀", "▶"},
    {"Start", "X", "A", "↑", "↓", "←", "→"},
};

const Words& words(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

// The text of the three that fits what the player holds.
const char* forInput(InputKind input, const char* keys, const char* touch, const char* pad) {
    return input == InputKind::Touch ? touch : input == InputKind::Pad ? pad : keys;
}

// Labels in the table are by Language.
int languageIndex(Language language) { return language == Language::English; }

constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kGreyColour = 0x505050;

// The menu panel and its rows (pixels on the 640 x 480 picture), laid out for eleven rows; a
// page with more (a stage's Retry and Back to title) grows the panel downwards by a row pitch
// each, so the picture's top 60 rows stay in view above the panel and its border, and the
// tallest page still ends at the picture's bottom edge.
constexpr OverlayRect kPanel = {80, 62, 480, 366};
constexpr int kTitleY = 74;
constexpr int kFirstRowY = 110;
constexpr int kRowPitch = 26;
constexpr int kHelpY = 396;  // below the last row's highlight, within the panel
constexpr int kPanelRows = 11;
constexpr int kLabelX = 124;
constexpr int kValueX = 390;
constexpr int kCursorX = 96;
constexpr int kEscUsage = 41, kPUsage = 19;  // USB HID usages of the menu's own keys

void addText(Overlay& o, int x, int y, const char* text, uint32_t colour = kTextColour) {
    if (o.textCount == kMaxOverlayTexts) return;
    o.texts[o.textCount++] = {x, y, text, colour};
}

// A text made up now, kept in the overlay's own buffer.
void addFormatted(Overlay& o, int x, int y, const char* format, int value,
                  uint32_t colour = kTextColour) {
    if (o.textCount == kMaxOverlayTexts) return;
    char* slot = o.buffer[o.textCount];
    std::snprintf(slot, sizeof o.buffer[0], format, value);
    addText(o, x, y, slot, colour);
}

void addCopied(Overlay& o, int x, int y, const char* text, uint32_t colour = kTextColour) {
    if (o.textCount == kMaxOverlayTexts) return;
    char* slot = o.buffer[o.textCount];
    std::snprintf(slot, sizeof o.buffer[0], "%s", text);
    addText(o, x, y, slot, colour);
}

void startOverlay(Overlay& o) {
    o.dim = false;
    o.panelCount = 0;
    o.highlight = false;
    o.textCount = 0;
}

int rowCount(const PauseMenu& menu) {
    return menu.page == MenuPage::Main ? int(kMainRows) : kControlsRows;
}

// The window size is left out where the page sizes the picture; retrying and leaving for the
// title outside a stage.
bool rowShown(const PauseMenu& menu, int row) {
    if (menu.page != MenuPage::Main) return true;
    if (row == RowRetry || row == RowBackToTitle) return menu.stageOffered;
    return settingOfMenuRow(row).kind != SettingKind::Scale || menu.scaleOffered;
}

// Pixels the page's panel grows by below its bottom.
int growthOf(const PauseMenu& menu) {
    int shown = 0;
    for (int i = 0; i < rowCount(menu); ++i) shown += rowShown(menu, i);
    return std::max(0, shown - kPanelRows) * kRowPitch;
}

// The row `step` (1 or -1) rows away from the cursor, round the page, past hidden rows.
int nextRow(const PauseMenu& menu, int step) {
    const int rows = rowCount(menu);
    int row = menu.cursor;
    do row = (row + rows + step) % rows;
    while (!rowShown(menu, row));
    return row;
}

// Where a row sits on the page, counted in shown rows from the top.
int rowSlot(const PauseMenu& menu, int row) {
    int slot = 0;
    for (int i = 0; i < row; ++i) slot += rowShown(menu, i);
    return slot;
}

// Whether a main-page row shows a value the player steps (not an action).
bool valueRow(int row) {
    switch (settingOfMenuRow(row).kind) {
        case SettingKind::Volume:
        case SettingKind::Scale:
        case SettingKind::Switch:
        case SettingKind::Language:
            return true;
        default:
            return false;
    }
}

// Scale steps: auto, then 1..maxScale.
int nextScale(int scale, int step, int maxScale) {
    int n = maxScale + 1;
    return ((std::clamp(scale, 0, maxScale) + step) % n + n) % n;
}

MenuResult resultOf(SettingEffect effect) {
    switch (effect) {
        case SettingEffect::Sound:
            return MenuResult::SoundChanged;
        case SettingEffect::Window:
            return MenuResult::WindowChanged;
        case SettingEffect::Saved:
            return MenuResult::SettingsChanged;
        default:
            return MenuResult::Nothing;
    }
}

MenuResult changeValue(PauseMenu& menu, Settings& s, int step) {
    const SettingRow& row = settingOfMenuRow(menu.cursor);
    switch (row.kind) {
        case SettingKind::Volume: {
            int& v = s.*row.number;
            int was = v;
            v = std::clamp(v + step, row.min, row.max);
            return v == was ? MenuResult::Nothing : resultOf(row.effect);
        }
        case SettingKind::Scale:
            s.*row.number = nextScale(s.*row.number, step, menu.maxScale);
            menu.refusedScale = 0;
            return resultOf(row.effect);
        case SettingKind::Switch:
            s.*row.flag = !(s.*row.flag);
            return resultOf(row.effect);
        case SettingKind::Language:
            s.language = s.language == Language::English ? Language::Japanese : Language::English;
            s.languageSet = true;
            return resultOf(row.effect);
        default:
            return MenuResult::Nothing;
    }
}

}  // namespace

void openMenu(PauseMenu& menu) {
    menu.open = true;
    menu.page = MenuPage::Main;
    menu.cursor = RowResume;
    menu.rebinding = -1;
    menu.quitAsked = false;
}

MenuResult menuInput(PauseMenu& menu, Settings& s, MenuInput input) {
    if (!menu.open) return MenuResult::Nothing;
    // Anything but choosing Quit again takes the question back.
    if (!(input == MenuInput::Confirm && menu.cursor == RowQuit)) menu.quitAsked = false;
    switch (input) {
        case MenuInput::Up:
            menu.cursor = nextRow(menu, -1);
            return MenuResult::Nothing;
        case MenuInput::Down:
            menu.cursor = nextRow(menu, 1);
            return MenuResult::Nothing;
        case MenuInput::Left:
        case MenuInput::Right:
            if (menu.page != MenuPage::Main) return MenuResult::Nothing;
            return changeValue(menu, s, input == MenuInput::Left ? -1 : 1);
        case MenuInput::Back:
            if (menu.page == MenuPage::Main) {
                menu.open = false;
                return MenuResult::Close;
            }
            menu.page = MenuPage::Main;
            menu.cursor = RowControls;
            return MenuResult::Nothing;
        case MenuInput::Confirm:
            break;
    }
    if (menu.page == MenuPage::Controls) {
        if (menu.cursor < kGameKeyCount) {
            // Touch controls and a pad's buttons are fixed: only a keyboard's key is bound here.
            if (menu.input == InputKind::Keys) menu.rebinding = menu.cursor;
            return MenuResult::Nothing;
        }
        if (menu.cursor == kRowDefaults) {
            const Settings defaults;
            std::copy(defaults.bindings, defaults.bindings + kGameKeyCount, s.bindings);
            return MenuResult::SettingsChanged;
        }
        menu.page = MenuPage::Main;
        menu.cursor = RowControls;
        return MenuResult::Nothing;
    }
    switch (menu.cursor) {
        case RowResume:
            menu.open = false;
            return MenuResult::Close;
        case RowQuit:
            // Asked once: the first choice asks, the second leaves.
            if (!menu.quitAsked) {
                menu.quitAsked = true;
                return MenuResult::Nothing;
            }
            menu.open = false;
            return MenuResult::Quit;
        case RowRetry:
            menu.open = false;
            return MenuResult::Retry;
        case RowBackToTitle:
            menu.open = false;
            return MenuResult::ToTitle;
        case RowControls:
            menu.page = MenuPage::Controls;
            menu.cursor = 0;
            return MenuResult::Nothing;
        default:
            // Volumes move with Left and Right only; the other values step on.
            if (settingOfMenuRow(menu.cursor).kind == SettingKind::Volume)
                return MenuResult::Nothing;
            return changeValue(menu, s, 1);
    }
}

MenuResult menuPointer(PauseMenu& menu, Settings& s, int x, int y) {
    if (!menu.open || menu.rebinding >= 0) return MenuResult::Nothing;
    // Each shown row answers for its highlight's band across the panel.
    const int left = kPanel.x + 8, right = kPanel.x + kPanel.w - 8;
    if (x < left || x >= right) return MenuResult::Nothing;
    int row = -1;
    for (int i = 0; i < rowCount(menu); ++i) {
        const int top = kFirstRowY + kRowPitch * rowSlot(menu, i) - 3;
        if (rowShown(menu, i) && y >= top && y < top + kRowPitch) row = i;
    }
    if (row < 0) return MenuResult::Nothing;
    const bool selected = row == menu.cursor;
    if (!selected) menu.quitAsked = false;
    menu.cursor = row;
    if (menu.page == MenuPage::Main && x >= kValueX - 10 && valueRow(row)) {
        const int middle = (kValueX - 10 + right) / 2;
        return menuInput(menu, s, x < middle ? MenuInput::Left : MenuInput::Right);
    }
    return selected ? menuInput(menu, s, MenuInput::Confirm) : MenuResult::Nothing;
}

MenuResult menuRebind(PauseMenu& menu, Settings& s, int scancode, bool cancel) {
    if (menu.rebinding < 0) return MenuResult::Nothing;
    const int key = menu.rebinding;
    menu.rebinding = -1;
    if (cancel || s.bindings[key] == scancode) return MenuResult::Nothing;
    for (int other = 0; other < kGameKeyCount; ++other)
        if (other != key && s.bindings[other] == scancode) s.bindings[other] = s.bindings[key];
    s.bindings[key] = scancode;
    return MenuResult::SettingsChanged;
}

void menuOverlay(const PauseMenu& menu, const Settings& s, Language language, Overlay& o) {
    startOverlay(o);
    if (!menu.open) return;
    const Words& w = words(language);
    o.dim = true;
    o.panels[o.panelCount++] = {kPanel.x, kPanel.y, kPanel.w, kPanel.h + growthOf(menu)};
    o.highlight = true;
    const int helpY = kHelpY + growthOf(menu);
    auto row = [&menu](int i) { return kFirstRowY + kRowPitch * rowSlot(menu, i); };
    o.highlightRect = {kPanel.x + 8, row(menu.cursor) - 3, kPanel.w - 16, kRowPitch};
    if (menu.page == MenuPage::Main) {
        addText(o, kLabelX, kTitleY, w.paused);
        const int l = languageIndex(language);
        for (int i = 0; i < kMainRows; ++i)
            if (rowShown(menu, i))
                addText(o, kLabelX, row(i),
                        i == RowQuit && menu.quitAsked ? w.quitAsk : settingOfMenuRow(i).label[l]);
        for (int i = 0; i < kMainRows; ++i) {
            const SettingRow& r = settingOfMenuRow(i);
            if (!rowShown(menu, i)) continue;
            switch (r.kind) {
                case SettingKind::Volume:
                    addFormatted(o, kValueX, row(i), "%d", s.*r.number);
                    break;
                case SettingKind::Scale:
                    if (s.*r.number == 0)
                        addText(o, kValueX, row(i), w.autoScale);
                    else
                        addFormatted(o, kValueX, row(i), w.scaleFormat, s.*r.number);
                    break;
                case SettingKind::Switch:
                    addText(o, kValueX, row(i), s.*r.flag ? w.on : w.off);
                    break;
                case SettingKind::Language:
                    addText(o, kValueX, row(i), w.languageName);
                    break;
                default:
                    break;
            }
        }
        // Esc and P open the menu only while no game key is bound to them.
        auto bound = [&s](int usage) {
            return std::count(s.bindings, s.bindings + kGameKeyCount, usage) > 0;
        };
        const bool escFree = !bound(kEscUsage), pFree = !bound(kPUsage);
        const int openers = escFree && pFree ? 0 : escFree ? 1 : pFree ? 2 : 3;
        const char* help = menu.screenshotOffered ? w.menuKeys : w.menuKeysWithoutScreenshot;
        if (menu.quitAsked) {
            addText(o, kCursorX, helpY, w.quitAskHelp, kGreyColour);
        } else if (menu.refusedScale > 0 && menu.cursor == RowScale && rowShown(menu, RowScale)) {
            addFormatted(o, kCursorX, helpY, w.scaleRefusedFormat, menu.refusedScale, kGreyColour);
        } else if (menu.input != InputKind::Keys) {
            addText(o, kCursorX, helpY, forInput(menu.input, "", w.menuHelpTouch, w.menuHelpPad),
                    kGreyColour);
        } else if (openers == 0) {
            addText(o, kCursorX, helpY, help, kGreyColour);
        } else if (o.textCount < kMaxOverlayTexts) {
            char* slot = o.buffer[o.textCount];
            std::snprintf(slot, sizeof o.buffer[0], "%s%s", w.menuOpeners[openers],
                          help + std::strlen(w.menuOpeners[0]));
            addText(o, kCursorX, helpY, slot, kGreyColour);
        }
    } else {
        addText(o, kLabelX, kTitleY, w.controls);
        for (int i = 0; i < kGameKeyCount; ++i) {
            addText(o, kLabelX, row(i), kGameKeys[i].label[languageIndex(language)]);
            if (menu.rebinding == i)
                addText(o, kValueX, row(i), "…");
            else
                addCopied(o, kValueX, row(i), keyName(s.bindings[i]).c_str());
        }
        addText(o, kLabelX, row(kRowDefaults), w.defaults);
        addText(o, kLabelX, row(kRowBack), w.back);
        const char* help = menu.rebinding >= 0 ? w.pressKey : w.controlsHelp;
        addText(o, kCursorX, helpY,
                forInput(menu.input, help, w.controlsFixedTouch, w.controlsFixedPad), kGreyColour);
    }
    addText(o, kCursorX, row(menu.cursor), "■");
}

void hintOverlay(const Settings& s, Language language, Overlay& o, InputKind input) {
    startOverlay(o);
    o.panels[o.panelCount++] = {0, 444, kCanvasWidth, 32};
    if (input != InputKind::Keys) {
        addText(o, 16, 450,
                forInput(input, "", words(language).hintTouch, words(language).hintPad));
        return;
    }
    const std::string dash = keyName(s.bindings[GkDash]), jump = keyName(s.bindings[GkJump]);
    const std::string up = s.bindings[GkUp] == 82 ? "↑" : keyName(s.bindings[GkUp]);
    std::snprintf(o.buffer[0], sizeof o.buffer[0], words(language).hintFormat, dash.c_str(),
                  jump.c_str(), up.c_str());
    addText(o, 16, 450, o.buffer[0]);
}

void noteOverlay(const char* text, Overlay& o) {
    startOverlay(o);
    o.panels[o.panelCount++] = {0, 0, kCanvasWidth, 30};
    addCopied(o, 12, 5, text);
}

const char* const* overlayTexts(Language language, int& count) {
    static const char* lists[2][kMainRows + kGameKeyCount + 27];
    const Words& w = words(language);
    const char** list = lists[language == Language::English];
    count = 0;
    for (const char* t : {w.paused,
                          w.controls,
                          w.defaults,
                          w.back,
                          w.on,
                          w.off,
                          w.autoScale,
                          w.languageName,
                          w.controlsHelp,
                          w.pressKey,
                          w.menuKeys,
                          w.menuKeysWithoutScreenshot,
                          w.screenshot,
                          w.screenshotFailed,
                          w.retryNote,
                          "■",
                          "…",
                          w.hintTouch,
                          w.hintPad,
                          w.menuHelpTouch,
                          w.menuHelpPad,
                          w.controlsFixedTouch,
                          w.controlsFixedPad,
                          w.retryNoteTouch,
                          w.retryNotePad,
                          w.quitAsk,
                          w.quitAskHelp})
        list[count++] = t;
    for (int i = 0; i < kMainRows; ++i)
        list[count++] = settingOfMenuRow(i).label[languageIndex(language)];
    for (const GameKeyRow& key : kGameKeys) list[count++] = key.label[languageIndex(language)];
    return list;
}

const char* screenshotNoteText(Language language, bool saved) {
    return saved ? words(language).screenshot : words(language).screenshotFailed;
}

const char* retryNoteText(Language language, InputKind input) {
    const Words& w = words(language);
    return forInput(input, w.retryNote, w.retryNoteTouch, w.retryNotePad);
}

const char* controlName(int gameKey, InputKind input, Language language) {
    if (gameKey < 0 || gameKey >= kGameKeyCount || input == InputKind::Keys) return "";
    const Words& w = words(language);
    return input == InputKind::Touch ? w.touchNames[gameKey] : w.padNames[gameKey];
}
