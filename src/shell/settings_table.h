// Every player setting and every row of the pause menu's main page, one row each: its key in
// settings.ini, its range, where it sits in the menu, its label in both languages and what the
// shell does when it changes. The file reader and writer, the menu and the text atlas read it.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/settings.h"

// Rows of the pause menu's main page, top to bottom.
enum MainRow : uint8_t {
    RowResume,
    RowMusic,
    RowEffects,
    RowControls,
    RowScale,
    RowWholePixels,
    RowFullscreen,
    RowLanguage,
    RowPauseOnFocusLoss,
    RowStageTimer,
    RowRetry,        // shown in a stage only
    RowBackToTitle,  // shown in a stage only
    RowQuit,
};
constexpr int kMainRows = RowQuit + 1;
constexpr int kStageOnlyRows = 2;  // RowRetry, RowBackToTitle
constexpr int kNoMenuRow = -1;

// How a row's value is read from the file, written back, stepped in the menu and shown there.
enum class SettingKind : uint8_t {
    Action,    // a menu row with no value and no line in the file (Resume, Retry, Quit...)
    Volume,    // a whole number from min to max, shown as the number
    Scale,     // 'auto' (0) or min..max; the menu steps auto, 1 .. the largest that fits
    Switch,    // true or false, shown On or Off
    Language,  // 'ja', 'en' or 'auto' (the command line or the locale decides)
    Keys,      // the game keys' section, one line per key (kGameKeys); its menu row opens them
};

// What the shell does when the menu changes a row: mix, size the window, or only save.
enum class SettingEffect : uint8_t { None, Sound, Window, Saved };

struct SettingRow {
    const char* section;  // in settings.ini; nullptr for a menu-only row
    const char* key;      // nullptr for the keys' section (kGameKeys names its lines)
    SettingKind kind;
    int min, max;           // the values the file and the menu accept
    int Settings::*number;  // Volume and Scale: the value
    bool Settings::*flag;   // Switch: the value
    int menuRow;            // a MainRow, or kNoMenuRow
    const char* label[2];   // by Language: Japanese, English
    SettingEffect effect;   // when the menu changes it
};

// In the order the file's missing lines are added (and so the order new sections appear).
// Each row: section, key; kind, min, max; its value in Settings; main-page row; labels; effect.
// clang-format off
inline constexpr SettingRow kSettingRows[] = {
    {nullptr, nullptr, SettingKind::Action, 0, 0, nullptr, nullptr,
     RowResume, {"ゲームに戻る", "Resume"}, SettingEffect::None},
    {"sound", "music_volume", SettingKind::Volume, 0, kMaxVolume, &Settings::musicVolume, nullptr,
     RowMusic, {"音楽の音量", "Music volume"}, SettingEffect::Sound},
    {"sound", "effects_volume", SettingKind::Volume, 0, kMaxVolume, &Settings::effectsVolume,
     nullptr, RowEffects, {"効果音の音量", "Effects volume"}, SettingEffect::Sound},
    {"keys", nullptr, SettingKind::Keys, 1, 511, nullptr, nullptr,
     RowControls, {"操作設定", "Controls"}, SettingEffect::Saved},
    {"window", "scale", SettingKind::Scale, 1, 16, &Settings::scale, nullptr,
     RowScale, {"画面の倍率", "Window size"}, SettingEffect::Window},
    {"window", "fullscreen", SettingKind::Switch, 0, 1, nullptr, &Settings::fullscreen,
     RowFullscreen, {"全画面表示", "Fullscreen"}, SettingEffect::Window},
    {"window", "whole_pixels", SettingKind::Switch, 0, 1, nullptr, &Settings::wholePixels,
     RowWholePixels, {"整数倍で表示", "Whole pixels only"}, SettingEffect::Window},
    {"window", "pause_on_focus_loss", SettingKind::Switch, 0, 1, nullptr,
     &Settings::pauseOnFocusLoss, RowPauseOnFocusLoss,
     {"非アクティブ時に一時停止", "Pause when inactive"}, SettingEffect::Saved},
    {"game", "language", SettingKind::Language, 0, 1, nullptr, nullptr,
     RowLanguage, {"言語 Language", "Language 言語"}, SettingEffect::Saved},
    {"game", "stage_timer", SettingKind::Switch, 0, 1, nullptr, &Settings::stageTimer,
     RowStageTimer, {"ステージタイマー", "Stage timer"}, SettingEffect::Saved},
    // Kept in the file only for now: the pause menu's page has no room left for a row.
    {"game", "ghost", SettingKind::Switch, 0, 1, nullptr, &Settings::ghost, kNoMenuRow,
     {nullptr, nullptr}, SettingEffect::None},
    // Set when the first-run hint is dismissed, never from the menu.
    {"game", "hint_seen", SettingKind::Switch, 0, 1, nullptr, &Settings::hintSeen,
     kNoMenuRow, {nullptr, nullptr}, SettingEffect::None},
    {nullptr, nullptr, SettingKind::Action, 0, 0, nullptr, nullptr,
     RowRetry, {"ステージをやり直す", "Retry stage"}, SettingEffect::None},
    {nullptr, nullptr, SettingKind::Action, 0, 0, nullptr, nullptr,
     RowBackToTitle, {"タイトルに戻る", "Back to title"}, SettingEffect::None},
    {nullptr, nullptr, SettingKind::Action, 0, 0, nullptr, nullptr,
     RowQuit, {"ゲームを終了", "Quit game"}, SettingEffect::None},
};
// clang-format on
constexpr int kSettingRowCount = int(sizeof kSettingRows / sizeof kSettingRows[0]);

// The game keys, in GameKey order: their lines in the keys' section and their labels on the
// Controls page. Their default keys are Settings::bindings'.
struct GameKeyRow {
    const char* key;
    const char* label[2];  // by Language: Japanese, English
};
inline constexpr GameKeyRow kGameKeys[kGameKeyCount] = {
    {"confirm", {"決定", "Confirm"}}, {"dash", {"ダッシュ", "Dash"}},
    {"jump", {"ジャンプ", "Jump"}},   {"up", {"上・扉に入る", "Up / enter door"}},
    {"down", {"下", "Down"}},         {"left", {"左", "Left"}},
    {"right", {"右", "Right"}},
};

// The row shown as `menuRow` on the main page.
constexpr const SettingRow& settingOfMenuRow(int menuRow) {
    for (const SettingRow& row : kSettingRows)
        if (row.menuRow == menuRow) return row;
    return kSettingRows[0];  // unreachable: every menu row has one (checked below)
}

// The row's value copied from `from` to `to`; a language left to the locale is not copied.
void copySetting(const SettingRow& row, const Settings& from, Settings& to);

// ---- What the rows promise, checked as the game is built ------------------------------------

namespace settings_table_checks {

constexpr bool labelled(const char* const (&label)[2]) {
    return label[0] && label[1] && *label[0] && *label[1];
}

constexpr bool eachMenuRowOnce() {
    for (int menuRow = 0; menuRow < kMainRows; ++menuRow) {
        int found = 0;
        for (const SettingRow& row : kSettingRows)
            found += row.menuRow == menuRow && labelled(row.label);
        if (found != 1) return false;
    }
    for (const SettingRow& row : kSettingRows)
        if (row.menuRow != kNoMenuRow && (row.menuRow < 0 || row.menuRow >= kMainRows))
            return false;
    return true;
}

constexpr bool keysUnique() {
    for (int i = 0; i < kSettingRowCount; ++i)
        for (int j = i + 1; j < kSettingRowCount; ++j) {
            const SettingRow &a = kSettingRows[i], &b = kSettingRows[j];
            if (a.section && b.section && std::string_view(a.section) == b.section &&
                (!a.key || !b.key || std::string_view(a.key) == b.key))
                return false;
        }
    for (int i = 0; i < kGameKeyCount; ++i)
        for (int j = i + 1; j < kGameKeyCount; ++j)
            if (std::string_view(kGameKeys[i].key) == kGameKeys[j].key) return false;
    return true;
}

// Every value a row reads through is there, and every default is a value the file accepts.
constexpr bool defaultsInRange() {
    constexpr Settings defaults;
    for (const SettingRow& row : kSettingRows) {
        if ((row.section == nullptr) != (row.kind == SettingKind::Action)) return false;
        if ((row.key == nullptr) != (row.kind == SettingKind::Keys || !row.section)) return false;
        switch (row.kind) {
            case SettingKind::Volume:
            case SettingKind::Scale: {
                if (!row.number || row.flag) return false;
                const int v = defaults.*row.number;
                const bool autoScale = row.kind == SettingKind::Scale && v == 0;
                if (!autoScale && (v < row.min || v > row.max)) return false;
                break;
            }
            case SettingKind::Switch:
                if (!row.flag || row.number) return false;
                break;
            case SettingKind::Keys:
                for (int binding : defaults.bindings)
                    if (binding < row.min || binding > row.max) return false;
                break;
            default:
                if (row.number || row.flag) return false;
        }
    }
    return true;
}

}  // namespace settings_table_checks

static_assert(settings_table_checks::eachMenuRowOnce(),
              "each main-page row is one table row, with a label in both languages");
static_assert(settings_table_checks::keysUnique(), "each line of settings.ini is one row's");
static_assert(settings_table_checks::defaultsInRange(),
              "each row has its value, and its default is one the file accepts");
