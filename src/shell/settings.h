// The player's settings: volumes, key bindings, window and picture, language and pausing, read
// from and written to an INI file (libinih parses it). Plain C++ with no platform calls beyond
// files, so every backend shares it and the tests drive it from tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/media.h"      // Language
#include "media/responder.h"  // GameKey, kGameKeyCount, kDefaultBindings

constexpr int kMaxVolume = 10;

struct Settings {
    int musicVolume = kMaxVolume;  // 0 (silent) to kMaxVolume (as mixed, no change)
    int effectsVolume = kMaxVolume;
    // Physical keys by USB HID usage (SDL's scancode numbers), so a layout does not move them.
    int bindings[kGameKeyCount] = {kDefaultBindings[0], kDefaultBindings[1], kDefaultBindings[2],
                                   kDefaultBindings[3], kDefaultBindings[4], kDefaultBindings[5],
                                   kDefaultBindings[6]};
    int scale = 0;  // window scale 1..16; 0 = the largest that fits
    bool fullscreen = false;
    bool wholePixels = false;  // the picture at whole scales only, else filling the window
    bool languageSet = false;  // false: chosen by the command line or the locale
    Language language = Language::Japanese;
    bool pauseOnFocusLoss = true;
    bool hintSeen = false;    // the first-run controls hint over the title was dismissed
    bool stageTimer = false;  // the time of the stage being played shown over the picture
    bool ghost = false;       // the best run of the stage played shown beside the player
    bool operator==(const Settings&) const = default;
};

struct SettingsWarning {
    int line;  // 1-based
    std::string message;
};

// The file as read: its lines, kept so that writing it back changes only the lines of the
// settings that changed and keeps comments and keys this version does not know.
struct SettingsDocument {
    std::vector<std::string> lines;
};

// Reads `text` over the values already in `settings`; each line that cannot be used leaves its
// setting unchanged and adds one warning.
void parseSettings(const std::string& text, Settings& settings, SettingsDocument& document,
                   std::vector<SettingsWarning>& warnings);
// The document with every setting that differs from what it holds written in: changed lines
// replaced in place, missing ones added to their section (or a new section at the end).
std::string formatSettings(const SettingsDocument& document, const Settings& settings);

// $XDG_CONFIG_HOME/hanemari/settings.ini, else $HOME/.config/hanemari/settings.ini; empty
// when neither variable is set to an absolute path.
std::string defaultSettingsPath();

// What loadSettingsFile found at its path.
enum class SettingsFileState : uint8_t {
    Missing,  // nothing there yet: saving makes the file
    Read,
    Refused,  // there but not read (too big, unreadable, not a plain file): never to be written
};
// Reads the file at `path`; when it is missing or refused the settings are left as they were.
// Every warning goes to standard error as one line "hanemari: FILE:LINE: ...", a refusal as
// one line naming the file and the reason.
SettingsFileState loadSettingsFile(const std::string& path, Settings& settings,
                                   SettingsDocument& document);
// Saves what this window changed without losing what another window saved meanwhile: under a
// lock beside the file (see file_lock.h) the file is read again, and only the settings in
// which `settings` differs from `base` (what this window read or last saved) are written over
// what it holds now, each in its line, every other line as it stands. Written atomically: a
// temporary file beside it, flushed to disk, renamed over it; the folder is made when missing.
// On success `document`, `base` and `settings` are what the file now holds (the other
// window's changes included); on failure the old file is untouched and `error` says why.
bool saveSettingsFile(const std::string& path, SettingsDocument& document, Settings& base,
                      Settings& settings, std::string& error);

// Makes the folder `dir` and any missing folders above it; false with errno set.
bool makeFolders(const std::string& dir);

// The name a binding is written with ("Z", "Return", "Keypad Enter"); a number for a key
// without a name.
std::string keyName(int scancode);
// The scancode of a name from keyName (or a number 1..511); -1 when it is none.
int keyFromName(const std::string& name);
// The name of a game key in the file ("dash").
const char* gameKeyName(GameKey key);
// Japanese for a locale name (LANG, LC_ALL, LC_MESSAGES value) starting with "ja", unset, empty,
// "C" or "POSIX"; English for any other.
Language languageOfLocale(const char* locale);
