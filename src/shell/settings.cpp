// The settings file: read within a size limit, parsed by libinih line by line (a reader that
// counts lines, so each warning can name its line), written back by editing only the lines of
// changed settings, and saved as every output is (output_file.h).
#include "shell/settings.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "media/files/decimal.h"
#include "media/files/file_lock.h"
#include "media/files/input_file.h"
#include "media/files/output_file.h"
#include "shell/settings_table.h"

namespace {

// One scancode's display name. keyName checks the letters and digits first and only then scans
// kKeyNames, so these entries never hold those keys.
struct KeyNameEntry {
    int scancode;
    const char* name;
};
// Names as SDL gives them (SDL_GetScancodeName), for the keys of a PC keyboard. Letters and
// digits are filled in by keyName.
constexpr KeyNameEntry kKeyNames[] = {
    {40, "Return"},
    {41, "Escape"},
    {42, "Backspace"},
    {43, "Tab"},
    {44, "Space"},
    {45, "-"},
    {46, "="},
    {47, "["},
    {48, "]"},
    {49, "\\"},
    {51, ";"},
    {52, "'"},
    {53, "`"},
    {54, ","},
    {55, "."},
    {56, "/"},
    {57, "CapsLock"},
    {58, "F1"},
    {59, "F2"},
    {60, "F3"},
    {61, "F4"},
    {62, "F5"},
    {63, "F6"},
    {64, "F7"},
    {65, "F8"},
    {66, "F9"},
    {67, "F10"},
    {68, "F11"},
    {69, "F12"},
    {73, "Insert"},
    {74, "Home"},
    {75, "PageUp"},
    {76, "Delete"},
    {77, "End"},
    {78, "PageDown"},
    {79, "Right"},
    {80, "Left"},
    {81, "Down"},
    {82, "Up"},
    {84, "Keypad /"},
    {85, "Keypad *"},
    {86, "Keypad -"},
    {87, "Keypad +"},
    {88, "Keypad Enter"},
    {89, "Keypad 1"},
    {90, "Keypad 2"},
    {91, "Keypad 3"},
    {92, "Keypad 4"},
    {93, "Keypad 5"},
    {94, "Keypad 6"},
    {95, "Keypad 7"},
    {96, "Keypad 8"},
    {97, "Keypad 9"},
    {98, "Keypad 0"},
    {99, "Keypad ."},
    {100, "NonUS \\"},
    {224, "Left Ctrl"},
    {225, "Left Shift"},
    {226, "Left Alt"},
    {228, "Right Ctrl"},
    {229, "Right Shift"},
    {230, "Right Alt"},
};
// The highest scancode a binding may hold. keyFromName tries names for every code from 1 up to
// this, and accepts bare numbers in the same range.
constexpr int kMaxScancode = 511;
// Ties the limit to the controls row of the settings table, so the build fails if that row's max
// ever differs from the range keyName and keyFromName cover.
static_assert(settingOfMenuRow(RowControls).max == kMaxScancode, "bindings are scancodes 1..511");
// A settings file is a few hundred bytes; anything past 64 KiB is not one.
constexpr uint64_t kMaxSettingsBytes = 65536;

// Every line the file can hold: a table row, and for the keys' row one per game key.
struct Field {
    // Points into kSettingRows, which outlives every Field.
    const SettingRow* row;
    int key;  // the game key, in the keys' row
};
// Counts the fields. The keys row gives one field per game key. Every other row gives one if it
// has a section (the bool adds as 0 or 1), so rows without a section are never read or written.
// For example, a keys row over six game keys plus four rows with sections gives 10.
constexpr int fieldCount() {
    int n = 0;
    for (const SettingRow& row : kSettingRows)
        n += row.kind == SettingKind::Keys ? kGameKeyCount : row.section != nullptr;
    return n;
}
constexpr int kFieldCount = fieldCount();
// Filled in the same order fieldCount counts, so a field's index is stable and matches the present
// array and the loops in formatSettings and saveSettingsFile.
constexpr std::array<Field, kFieldCount> kFields = [] {
    std::array<Field, kFieldCount> fields{};
    int n = 0;
    for (const SettingRow& row : kSettingRows) {
        if (row.kind == SettingKind::Keys)
            for (int k = 0; k < kGameKeyCount; ++k) fields[size_t(n++)] = {&row, k};
        else if (row.section)
            fields[size_t(n++)] = {&row, 0};
    }
    return fields;
}();

struct FieldName {
    const char* section;
    const char* name;
};
// A key's field is named by the game key inside the keys row's section. Every other field uses the
// row's own section and key.
FieldName fieldName(int f) {
    const Field& field = kFields[size_t(f)];
    if (field.row->kind == SettingKind::Keys) return {field.row->section, kGameKeys[field.key].key};
    return {field.row->section, field.row->key};
}

// Compares only ASCII letters without regard to case. Every other byte, including those of
// multibyte characters, must match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Strips spaces, tabs and a stray carriage return from both ends; other whitespace stays.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads an unsigned decimal no larger than max and no smaller than min. `out` is written only on
// success, so a rejected value leaves the setting as it was.
bool parseInt(std::string_view s, int min, int max, int& out) {
    uint64_t v = 0;
    if (!parseDecimal(s, uint64_t(max), v) || v < uint64_t(min)) return false;
    out = int(v);
    return true;
}

// Accepts the listed words in any case, for example "Yes" or "OFF". Anything else is refused and
// leaves `out` unchanged.
bool parseBool(std::string_view s, bool& out) {
    for (const char* yes : {"true", "yes", "on", "1"})
        if (equalNoCase(s, yes)) return out = true, true;
    for (const char* no : {"false", "no", "off", "0"})
        if (equalNoCase(s, no)) return out = false, true;
    return false;
}

// Gives the text a field is written as. A scale of 0 is written "auto" and any other scale as a
// number, like a volume. An unset language is "auto". Every kind not listed falls to the flag
// case.
std::string fieldValue(const Settings& s, int f) {
    const Field& field = kFields[size_t(f)];
    const SettingRow& row = *field.row;
    switch (row.kind) {
        case SettingKind::Keys:
            return keyName(s.bindings[field.key]);
        case SettingKind::Scale:
            if (s.*row.number == 0) return "auto";
            [[fallthrough]];
        case SettingKind::Volume:
            return std::to_string(s.*row.number);
        case SettingKind::Language:
            return !s.languageSet ? "auto" : s.language == Language::English ? "en" : "ja";
        default:
            return s.*row.flag ? "true" : "false";
    }
}

// Stores one value; false with `why` when it cannot be used.
bool setField(Settings& s, int f, std::string_view v, std::string& why) {
    // Each branch returns through the comma operator: it sets `why`, or the value, and yields the
    // result in one statement.
    const Field& field = kFields[size_t(f)];
    const SettingRow& row = *field.row;
    auto range = [&row] {
        return "a whole number from " + std::to_string(row.min) + " to " + std::to_string(row.max);
    };
    switch (row.kind) {
        case SettingKind::Keys: {
            int code = keyFromName(std::string(v));
            if (code < 0) return why = "no key named '" + std::string(v) + "'", false;
            s.bindings[field.key] = code;
            return true;
        }
        case SettingKind::Volume:
            if (!parseInt(v, row.min, row.max, s.*row.number))
                return why = "a volume is " + range(), false;
            return true;
        case SettingKind::Scale:
            // "auto" is stored as scale 0, the same value fieldValue turns back into "auto".
            if (equalNoCase(v, "auto")) return s.*row.number = 0, true;
            if (!parseInt(v, row.min, row.max, s.*row.number))
                return why = "the scale is 'auto' or " + range(), false;
            return true;
        case SettingKind::Language:
            // "auto" only clears languageSet; the stored language stays as it was.
            if (equalNoCase(v, "auto")) return s.languageSet = false, true;
            if (equalNoCase(v, "ja") || equalNoCase(v, "en")) {
                s.languageSet = true;
                s.language = equalNoCase(v, "en") ? Language::English : Language::Japanese;
                return true;
            }
            return why = "the language is 'ja', 'en' or 'auto'", false;
        default:
            if (!parseBool(v, s.*row.flag)) return why = "expected true or false", false;
            return true;
    }
}

// Linear search; section and name both match without regard to case, and the first matching field
// wins.
int findField(std::string_view section, std::string_view name) {
    for (int f = 0; f < kFieldCount; ++f) {
        FieldName n = fieldName(f);
        if (equalNoCase(section, n.section) && equalNoCase(name, n.name)) return f;
    }
    return -1;
}

// libinih reads through this, one line per call, so the handler knows the line it is given.
struct ParseState {
    // The unread part of the text. Each readLine call hands out one line from its front.
    std::string_view rest;
    // The 1-based number of the line last handed to libinih. It is 0 before the first call.
    int line = 0;
    // Sized two beyond the line count, so every 1-based line number readLine can reach is a valid
    // index.
    std::vector<bool> used;  // by line: a handler call took it
    Settings* settings;
    std::vector<SettingsWarning>* warnings;
};

// A size below 2 leaves no room for a character and the terminating zero, so it ends the stream
// just as running out of text does.
char* readLine(char* buffer, int size, void* stream) {
    auto* st = static_cast<ParseState*>(stream);
    if (st->rest.empty() || size < 2) return nullptr;
    size_t end = st->rest.find('\n');
    // take includes the newline, so the next call starts on the following line. Without a newline
    // the whole remaining text is the last line.
    size_t take = end == std::string_view::npos ? st->rest.size() : end + 1;
    // A line longer than libinih's buffer is cut; the rest would come as lines of their own,
    // so it is skipped and the line counts as one.
    size_t copy = std::min(take, size_t(size - 1));
    std::memcpy(buffer, st->rest.data(), copy);
    buffer[copy] = '\0';
    st->rest.remove_prefix(take);
    ++st->line;
    return buffer;
}

int handleValue(void* user, const char* section, const char* name, const char* value) {
    auto* st = static_cast<ParseState*>(user);
    // Marked before the name is looked up. A name this game does not know is then not reported as
    // "not a setting" later; it is left for formatSettings to keep.
    if (st->line < int(st->used.size())) st->used[size_t(st->line)] = true;
    int f = findField(section, name);
    if (f < 0) return 1;  // kept as it is when written back
    std::string why;
    // A value that cannot be used is reported with its line and name, and the setting keeps what
    // it had. Returning 1 tells libinih the pair was handled, so parsing goes on.
    if (!setField(*st->settings, f, trimmed(value), why))
        st->warnings->push_back({st->line, std::string(name) + ": " + why});
    return 1;
}

// The line's section name when it is a section header ("[keys]" -> "keys").
bool sectionOf(std::string_view line, std::string& section) {
    // "[ keys ]" gives "keys". Text after the first ']' is ignored, and a '[' with no ']' is not a
    // header.
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[') return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    section = std::string(trimmed(line.substr(1, close - 1)));
    return true;
}

// The field a line sets ("music_volume = 3" in [sound]), or -1.
int fieldOfLine(std::string_view line, const std::string& section) {
    line = trimmed(line);
    // Comment lines and lines with no '=' or ':' set nothing. The name is the text before the
    // first separator, trimmed.
    if (line.empty() || line.front() == ';' || line.front() == '#') return -1;
    size_t eq = line.find_first_of("=:");
    if (eq == std::string_view::npos) return -1;
    return findField(section, trimmed(line.substr(0, eq)));
}

}  // namespace

// Applies the file over `settings`, so a setting the file does not name keeps the value it came in
// with. The lines are split here, without trailing carriage returns, and kept in `document` for
// formatSettings. A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
void parseSettings(const std::string& text, Settings& settings, SettingsDocument& document,
                   std::vector<SettingsWarning>& warnings) {
    document.lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        document.lines.push_back(line);
        start = end + 1;
    }
    // libinih reads the same text through readLine, so its line numbers agree with document.lines.
    ParseState st{text, 0, std::vector<bool>(document.lines.size() + 2, false), &settings,
                  &warnings};
    ini_parse_stream(readLine, &st, handleValue, &st);
    // Lines libinih could not read as a section, a comment or a name with a value.
    for (size_t i = 0; i < document.lines.size(); ++i) {
        std::string_view line = trimmed(document.lines[i]);
        if (i == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        std::string section;
        // used is indexed by 1-based line, hence i + 1. Blank lines, comments and section headers
        // need no setting to be legitimate.
        if (st.used[i + 1] || line.empty() || line.front() == ';' || line.front() == '#' ||
            sectionOf(line, section))
            continue;
        // The insertion sort below is stable. Warnings for the same line keep their order, with
        // libinih's value warnings ahead of these.
        warnings.push_back({int(i + 1), "not a setting (expected 'name = value')"});
    }
    // Warnings in the order of their lines.
    for (size_t i = 1; i < warnings.size(); ++i)
        for (size_t j = i; j > 0 && warnings[j - 1].line > warnings[j].line; --j)
            std::swap(warnings[j - 1], warnings[j]);
}

// Rewrites only lines whose value differs from `settings`, so comments, unknown names and
// untouched lines stay byte for byte as they were.
std::string formatSettings(const SettingsDocument& document, const Settings& settings) {
    std::vector<std::string> lines = document.lines;
    const Settings defaults;
    // Never changed, so each probe starts from the defaults and sets just the one field being
    // compared.
    Settings inFile;  // what the document says, to find the lines that need rewriting
    bool present[kFieldCount] = {};
    std::string section;
    std::vector<std::pair<std::string, size_t>> sectionEnds;  // last line of each section
    for (size_t i = 0; i < lines.size(); ++i) {
        if (sectionOf(lines[i], section)) {
            sectionEnds.push_back({section, i});
            continue;
        }
        // Blank lines do not move a section's end. A setting added later goes right after the
        // section's last non-blank line, ahead of the blank lines that separate it from the next
        // section.
        if (!sectionEnds.empty() && !trimmed(lines[i]).empty()) sectionEnds.back().second = i;
        int f = fieldOfLine(lines[i], section);
        if (f < 0) continue;
        present[f] = true;
        std::string why;
        std::string_view l = trimmed(lines[i]);
        Settings probe = inFile;
        // The separator is known to exist, because fieldOfLine found a field on this line.
        bool readable = setField(probe, f, trimmed(l.substr(l.find_first_of("=:") + 1)), why);
        // Values are compared as fieldValue writes them. "music_volume = 03" reads as 3 and writes
        // as "3"; if the setting is 3, the line stays as "03". An unreadable value is always
        // rewritten.
        if (readable && fieldValue(probe, f) == fieldValue(settings, f)) continue;
        // A field written twice has each of its lines checked and rewritten separately.
        lines[i] = std::string(fieldName(f).name) + " = " + fieldValue(settings, f);
    }
    // Settings the file does not hold yet are written when they differ from the defaults, at
    // the end of their section.
    for (int f = 0; f < kFieldCount; ++f) {
        // A value equal to its default is not added, which keeps a fresh file short.
        if (present[f] || fieldValue(settings, f) == fieldValue(defaults, f)) continue;
        FieldName n = fieldName(f);
        std::string entry = std::string(n.name) + " = " + fieldValue(settings, f);
        size_t at = lines.size();
        bool found = false;
        // If a section appears more than once, the last one found takes the new line.
        for (auto& [name, end] : sectionEnds)
            if (equalNoCase(name, n.section)) at = end + 1, found = true;
        // With no such section, a blank separator (unless the text already ends with one) and a
        // new header are appended, and the line goes right after the header.
        if (!found) {
            if (!lines.empty() && !trimmed(lines.back()).empty()) lines.push_back("");
            lines.push_back(std::string("[") + n.section + "]");
            sectionEnds.push_back({n.section, lines.size() - 1});
            at = lines.size();
        }
        // Every section ending at or after the insertion point moves down by one. The target
        // section then ends at the new line, so a second addition to it lands after the first.
        lines.insert(lines.begin() + long(at), entry);
        for (auto& [name, end] : sectionEnds)
            if (end >= at) ++end;
        for (auto& [name, end] : sectionEnds)
            if (equalNoCase(name, n.section)) end = std::max(end, at);
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// Makes `dir` and any missing parents, parents first. "/a/b/c" with only /a present makes /a/b and
// then /a/b/c. Something at the path that is not a folder fails with ENOTDIR. EEXIST from mkdir
// counts as success.
bool makeFolders(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// A relative or unset variable is skipped, as XDG's rule asks. The result is empty when neither
// variable gives an absolute path.
std::string defaultSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/hanemari/settings.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/hanemari/settings.ini";
    return {};
}

namespace {

// The file at `path` read over `settings`: its warnings in `warnings`, or why it is refused.
SettingsFileState readSettingsFile(const std::string& path, Settings& settings,
                                   SettingsDocument& document,
                                   std::vector<SettingsWarning>& warnings, std::string& why) {
    // errno is cleared so a stale ENOENT cannot make a refused file pass for a missing one.
    // Missing is chosen only when errno is ENOENT after the read fails.
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!readRegularFile(path.c_str(), kMaxSettingsBytes, bytes, why))
        return errno == ENOENT ? SettingsFileState::Missing : SettingsFileState::Refused;
    parseSettings(std::string(bytes.begin(), bytes.end()), settings, document, warnings);
    return SettingsFileState::Read;
}

// How long a save waits for another window's save to end, milliseconds.
constexpr int kLockWaitMs = 2000;

}  // namespace

// Warnings go to standard error, one line each, naming the file and line. Their text comes from
// parseSettings, already sorted by line.
SettingsFileState loadSettingsFile(const std::string& path, Settings& settings,
                                   SettingsDocument& document) {
    std::vector<SettingsWarning> warnings;
    std::string why;
    const SettingsFileState state = readSettingsFile(path, settings, document, warnings, why);
    if (state == SettingsFileState::Refused)
        std::fprintf(stderr,
                     "hanemari: warning: cannot read '%s': %s; defaults apply, and changes are "
                     "not saved so that the file stays as it is\n",
                     path.c_str(), why.c_str());
    for (const SettingsWarning& w : warnings)
        std::fprintf(stderr, "hanemari: warning: %s:%d: %s\n", path.c_str(), w.line,
                     w.message.c_str());
    return state;
}

// `base` is what this window last read or saved. Only settings that differ from it are laid over
// the file as it stands now, so another window's changes to other settings survive. On success
// `base`, `settings` and `document` all describe the text just written.
bool saveSettingsFile(const std::string& path, SettingsDocument& document, Settings& base,
                      Settings& settings, std::string& error) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!makeFolders(dir))
        return error = "cannot make '" + dir + "': " + std::strerror(errno), false;
    FileLock lock;
    // Waits up to kLockWaitMs. Everything after this point, from the re-read through the commit,
    // happens under the lock, so two windows cannot merge against the same old text.
    if (!lockFile(lockPathFor(path), kLockWaitMs, lock))
        return error = "another window of the game is writing '" + path + "'", false;
    // The file as it stands now, another window's changes in it; its warnings were said when it
    // was first read (or are that window's to say).
    Settings now;
    SettingsDocument nowDocument;
    std::vector<SettingsWarning> ignored;
    std::string why;
    // A file that has gone missing meanwhile reads as Missing, not Refused. `now` then stays at
    // the defaults, and the merge builds the file anew.
    if (readSettingsFile(path, now, nowDocument, ignored, why) == SettingsFileState::Refused)
        return error = "cannot read '" + path + "' again: " + why, false;
    // Only what this window changed goes over it.
    for (int f = 0; f < kFieldCount; ++f) {
        const std::string mine = fieldValue(settings, f);
        if (mine != fieldValue(base, f)) setField(now, f, mine, why);
    }
    OutputFile out;
    if (!openOutput(path, out, why)) return error = "cannot write '" + path + "': " + why, false;
    // Formatted against the document just read, so lines another window added are kept.
    const std::string text = formatSettings(nowDocument, now);
    writeOutputBytes(out, text.data(), text.size());
    if (!commitOutput(out, why)) return error = "cannot write '" + path + "': " + why, false;
    // The rename itself reaches the disk with the folder.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    std::vector<SettingsWarning> none;
    // base is reset to the defaults before parsing, because parsing only sets what the text names.
    // The merged result, another window's changes included, becomes the new base and this window's
    // settings.
    parseSettings(text, base = Settings{}, document, none);
    settings = base;
    return true;
}

// Letters come from their range, for example 4 gives "A" and 29 gives "Z". Digits 1 to 9 come from
// the next range, and 39 gives "0". A code with no name is written as its number.
std::string keyName(int scancode) {
    if (scancode >= 4 && scancode <= 29) return std::string(1, char('A' + scancode - 4));
    if (scancode >= 30 && scancode <= 38) return std::string(1, char('1' + scancode - 30));
    if (scancode == 39) return "0";
    for (const KeyNameEntry& e : kKeyNames)
        if (e.scancode == scancode) return e.name;
    return std::to_string(scancode);
}

// Names are tried before numbers. "5" is the name of scancode 34, so it maps there and not to 5.
// Codes whose name is only their number are skipped in the name search, so "300" falls through to
// parseInt and gives 300.
int keyFromName(const std::string& name) {
    for (int code = 1; code <= kMaxScancode; ++code) {
        std::string known = keyName(code);
        if (known != std::to_string(code) && equalNoCase(known, name)) return code;
    }
    int code = 0;
    if (parseInt(name, 1, kMaxScancode, code)) return code;
    return -1;
}

const char* gameKeyName(GameKey key) { return kGameKeys[key].key; }

// A language that is not set in `from` leaves `to` untouched. Action rows hold nothing to copy.
// For the remaining kinds, whichever member pointer the row has is copied.
void copySetting(const SettingRow& row, const Settings& from, Settings& to) {
    switch (row.kind) {
        case SettingKind::Keys:
            std::copy(from.bindings, from.bindings + kGameKeyCount, to.bindings);
            break;
        case SettingKind::Language:
            if (from.languageSet) {
                to.languageSet = true;
                to.language = from.language;
            }
            break;
        case SettingKind::Action:
            break;
        default:
            if (row.number) to.*row.number = from.*row.number;
            if (row.flag) to.*row.flag = from.*row.flag;
    }
}

// An unset or empty locale, "C", "POSIX", "C.*" and any "ja*" give Japanese. Every other locale,
// for example "en_US.UTF-8", gives English.
Language languageOfLocale(const char* locale) {
    if (!locale || !*locale) return Language::Japanese;
    std::string_view l(locale);
    if (l == "C" || l == "POSIX" || l.substr(0, 2) == "C." || l.substr(0, 2) == "ja")
        return Language::Japanese;
    return Language::English;
}
