// The settings file: what each kind of file reads as, with which warnings, and what is
// written back (changed lines only, unknown keys kept), including files that are not read,
// folders that cannot be written and a disk that fills up.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../support/full_disk.h"
#include "../support/scratch_folder.h"
#include "shell/settings_table.h"

namespace fs = std::filesystem;

namespace {

// Only line numbers are compared, so the wording of a warning can change without failing the read
// table.
std::vector<int> warningLines(const std::vector<SettingsWarning>& warnings) {
    std::vector<int> lines;
    for (const SettingsWarning& w : warnings) lines.push_back(w.line);
    return lines;
}

// The document filled alongside is dropped, since only what is read is checked here.
Settings parsed(const std::string& text, std::vector<SettingsWarning>& warnings) {
    Settings s;
    SettingsDocument doc;
    parseSettings(text, s, doc, warnings);
    return s;
}

// Lets a case state its expected settings as one change from the defaults; a lambda with no
// captures converts to this function pointer.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

// warnedLines lists the file lines that warn, counted from 1 and in order.
struct ReadCase {
    const char* name;
    const char* text;
    Settings expected;
    std::vector<int> warnedLines;
};

TEST(SettingsRead, EachFileReadsAsExpectedWithOneWarningPerBadLine) {
    // In "out of range values", volumes 11 and -1 fall outside 0 to 10, scales 17 and 0 are
    // refused, whole_pixels 2 is no switch word and fr is no language; each of those six lines
    // warns and keeps its default.
    const ReadCase cases[] = {
        {"empty", "", Settings{}, {}},
        {"comments only", "; nothing\n# here\n\n", Settings{}, {}},
        {"every setting",
         "[sound]\nmusic_volume = 3\neffects_volume=0\n[keys]\ndash = X\njump = Space\n"
         "confirm = Keypad Enter\n[window]\nscale = 2\nfullscreen = yes\nwhole_pixels = on\n"
         "pause_on_focus_loss = off\n[game]\nlanguage = en\nhint_seen = true\n"
         "stage_timer = on\n",
         with([](Settings& s) {
             s.musicVolume = 3;
             s.effectsVolume = 0;
             // The file names X, Space and Keypad Enter, and these are held as the numbers 27, 44
             // and 88.
             s.bindings[GkDash] = 27;
             s.bindings[GkJump] = 44;
             s.bindings[GkConfirm] = 88;
             s.scale = 2;
             s.fullscreen = true;
             s.wholePixels = true;
             s.pauseOnFocusLoss = false;
             s.languageSet = true;
             s.language = Language::English;
             s.hintSeen = true;
             s.stageTimer = true;
         }),
         {}},
        {"names in any case, CRLF lines",
         "[SOUND]\r\nMusic_Volume = 4\r\n",
         with([](Settings& s) { s.musicVolume = 4; }),
         {}},
        {"bad lines leave their setting and the rest applies",
         "[sound]\nmusic_volume = loud\nthis is no setting\neffects_volume = 7\n[keys]\n"
         "dash = NoSuchKey\njump = Z\n",
         with([](Settings& s) {
             s.effectsVolume = 7;
             s.bindings[GkJump] = 29;
         }),
         {2, 3, 6}},
        {"out of range values",
         "[sound]\nmusic_volume = 11\neffects_volume = -1\n[window]\nscale = 17\nscale = 0\n"
         "whole_pixels = 2\n[game]\nlanguage = fr\n",
         Settings{},
         {2, 3, 5, 6, 7, 9}},
        {"unknown sections and keys are no error",
         "[sound]\nreverb = 3\n[future]\nthing = 1\n[sound]\nmusic_volume = 9\n",
         with([](Settings& s) { s.musicVolume = 9; }),
         {}},
        {"a digit names its key, other numbers are scancodes",
         "[keys]\nleft = 4\nright = 101\n",
         with([](Settings& s) {
             // A lone digit is read as a key name, so "4" becomes 33, while 101 is not a key name
             // and is kept as the number itself.
             s.bindings[GkLeft] = 33;
             s.bindings[GkRight] = 101;
         }),
         {}},
    };
    // Every case starts from fresh Settings, so values from one case never carry into the next.
    for (const ReadCase& c : cases) {
        std::vector<SettingsWarning> warnings;
        EXPECT_EQ(parsed(c.text, warnings), c.expected) << c.name;
        EXPECT_EQ(warningLines(warnings), c.warnedLines) << c.name;
    }
}

// before is parsed, change is applied to what was read, and after is the exact text formatSettings
// must give.
struct WriteCase {
    const char* name;
    const char* before;
    void (*change)(Settings&);
    const char* after;
};

TEST(SettingsWrite, OnlyChangedLinesAreRewrittenAndEverythingElseKept) {
    // New sections are separated by a blank line, with sound placed before keys; a value equal to
    // its default writes nothing; a line whose value is unchanged, like effects_volume = 8, stays
    // as it was, while a changed one is rewritten as "key = value" without its trailing spaces.
    const WriteCase cases[] = {
        {"nothing to write for defaults", "", [](Settings&) {}, ""},
        {"new file gets sections", "",
         [](Settings& s) {
             s.musicVolume = 5;
             s.bindings[GkDash] = 27;
         },
         "[sound]\nmusic_volume = 5\n\n[keys]\ndash = X\n"},
        {"two new settings in one new section, the last one", "",
         [](Settings& s) {
             s.scale = 2;
             s.fullscreen = true;
         },
         "[window]\nscale = 2\nfullscreen = true\n"},
        {"changed value in place, comments and unknown keys kept",
         "; mine\n[sound]\nreverb = 3\nmusic_volume=2   \neffects_volume = 8\n[other]\nx=y\n",
         [](Settings& s) {
             s.musicVolume = 6;
             s.effectsVolume = 8;
         },
         "; mine\n[sound]\nreverb = 3\nmusic_volume = 6\neffects_volume = 8\n[other]\nx=y\n"},
        {"missing key goes to the end of its section",
         "[sound]\nmusic_volume = 2\n\n[window]\nscale = 2\n",
         [](Settings& s) {
             s.musicVolume = 2;
             s.scale = 2;
             // effects_volume is new, so it goes after music_volume and before the blank line that
             // closes the sound section.
             s.effectsVolume = 1;
         },
         "[sound]\nmusic_volume = 2\neffects_volume = 1\n\n[window]\nscale = 2\n"},
        {"whole pixels joins the window's section",
         "[window]\nscale = 3\n\n[game]\nlanguage = en\n",
         [](Settings& s) {
             s.scale = 3;
             // whole_pixels goes at the end of the existing window section, not into a new one
             // after game.
             s.wholePixels = true;
             s.languageSet = true;
             s.language = Language::English;
         },
         "[window]\nscale = 3\nwhole_pixels = true\n\n[game]\nlanguage = en\n"},
        {"whole pixels turned off again in place", "[window]\nwhole_pixels = yes\n",
         [](Settings& s) { s.wholePixels = false; }, "[window]\nwhole_pixels = false\n"},
        {"a bad line of a changed setting is replaced", "[sound]\nmusic_volume = loud\n",
         [](Settings& s) { s.musicVolume = 1; }, "[sound]\nmusic_volume = 1\n"},
    };
    for (const WriteCase& c : cases) {
        Settings s;
        SettingsDocument doc;
        std::vector<SettingsWarning> warnings;
        parseSettings(c.before, s, doc, warnings);
        c.change(s);
        // doc still holds the lines read from before, and that is how untouched lines, comments
        // and unknown keys come back out.
        const std::string text = formatSettings(doc, s);
        EXPECT_EQ(text, c.after) << c.name;
        // What is written reads back as what was set.
        Settings back;
        SettingsDocument again;
        warnings.clear();
        parseSettings(text, back, again, warnings);
        // A fresh document is read, so the round trip depends only on the written text.
        EXPECT_EQ(back, s) << c.name;
    }
}

// Every row of the settings table, changed alone from the defaults, writes one line into its own
// section and reads back as written; and the menu's copy of it carries that change and no
// other. A row pointing at another row's value, or reading what it does not write, fails here.
TEST(SettingsTable, EachRowChangedAloneWritesOneLineAndReadsBack) {
    // Action rows are skipped; every other row gets exactly one change away from the defaults.
    for (const SettingRow& row : kSettingRows) {
        if (row.kind == SettingKind::Action) continue;
        // A row without a key is named by its section in failure messages.
        const std::string name = row.key ? row.key : row.section;
        Settings changed;
        switch (row.kind) {
            case SettingKind::Volume:
            case SettingKind::Scale:
                // number points at an int member of Settings, so this writes the field the row
                // names; if max - 1 equals the default, the ASSERT below catches it.
                changed.*row.number = row.max - 1;
                break;
            case SettingKind::Switch:
                // Flipping the switch always makes it differ from its default.
                changed.*row.flag = !(changed.*row.flag);
                break;
            case SettingKind::Language:
                changed.languageSet = true;
                changed.language = Language::English;
                break;
            // Any other kind is taken as the keys row, and binding dash to X is a single change in
            // it.
            default:
                changed.bindings[GkDash] = 27;  // X
                break;
        }
        // With no change the written text would be empty, and nothing below would test the row.
        ASSERT_NE(changed, Settings{}) << name;
        const std::string text = formatSettings(SettingsDocument{}, changed);
        const std::string line = row.key ? row.key : gameKeyName(GkDash);
        // The text must begin with the row's own section header followed by its own key, so a row
        // that writes under another section or key fails.
        EXPECT_EQ(text.find(std::string("[") + row.section + "]\n" + line + " = "), size_t(0))
            << name << ": " << text;
        // Two newlines mean one header and one setting line; a second line written for this single
        // change fails.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << name << ": " << text;
        std::vector<SettingsWarning> warnings;
        EXPECT_EQ(parsed(text, warnings), changed) << name << ": " << text;
        EXPECT_TRUE(warnings.empty()) << name;
        Settings copied;
        // copySetting must move exactly this row's value onto defaults: copying too little or too
        // much leaves copied unequal to changed.
        copySetting(row, changed, copied);
        EXPECT_EQ(copied, changed) << name;
    }
}

TEST(SettingsKeys, NamesAndScancodesRoundTrip) {
    // Each code goes to its name and back to the same code; the failure message shows the name.
    for (int code : {4, 29, 30, 39, 40, 44, 79, 82, 88, 225, 300})
        EXPECT_EQ(keyFromName(keyName(code)), code) << keyName(code);
    EXPECT_EQ(keyFromName("keypad enter"), 88);
    // An empty name, hexadecimal text and a number as large as 600 are not keys and give -1.
    EXPECT_EQ(keyFromName(""), -1);
    EXPECT_EQ(keyFromName("0x10"), -1);
    EXPECT_EQ(keyFromName("600"), -1);
}

TEST(SettingsLocale, JapaneseForJapaneseAndUnsetOrPosixLocalesElseEnglish) {
    // Unset, empty, C and POSIX locales, with or without an encoding, choose Japanese like ja; any
    // other language prefix gives English.
    const std::pair<const char*, Language> cases[] = {
        {nullptr, Language::Japanese},      {"", Language::Japanese},
        {"C", Language::Japanese},          {"POSIX", Language::Japanese},
        {"C.UTF-8", Language::Japanese},    {"ja_JP.UTF-8", Language::Japanese},
        {"ja", Language::Japanese},         {"en_GB.UTF-8", Language::English},
        {"de_DE.UTF-8", Language::English}, {"fr", Language::English},
    };
    for (auto [locale, language] : cases)
        EXPECT_EQ(languageOfLocale(locale), language) << (locale ? locale : "(unset)");
}

// A scratch folder per test.
class SettingsFile : public ScratchFolderTest {
  protected:
    SettingsFile() : ScratchFolderTest("hanemari_settings_", true) {}
    // A regular file counts 1 and anything else 100, and the lock file is not counted, so true
    // means exactly one regular file and no folder or leftover beside it.
    static bool onlyFile(const fs::path& folder) {
        int n = 0;
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != ".settings.ini.lock") n += e.is_regular_file() ? 1 : 100;
        return n == 1;
    }
    // Saves `s` as changed from the defaults over the file at `path`.
    static bool save(const std::string& path, Settings s, std::string& error) {
        // doc and base are local, so whatever saveSettingsFile writes back into them is thrown
        // away.
        SettingsDocument doc;
        Settings base;
        return saveSettingsFile(path, doc, base, s, error);
    }
};

TEST_F(SettingsFile, MissingFileMeansDefaultsAndSavingMakesTheFolders) {
    // Neither a nor b exists yet, so the save has to create both folders.
    const std::string path = (dir / "a" / "b" / "settings.ini").string();
    Settings s;
    SettingsDocument doc;
    EXPECT_EQ(loadSettingsFile(path, s, doc), SettingsFileState::Missing);
    EXPECT_EQ(s, Settings{});
    s.effectsVolume = 4;
    std::string error;
    Settings base;
    ASSERT_TRUE(saveSettingsFile(path, doc, base, s, error)) << error;
    // A successful save sets base to what was written, so a later save compares against the file
    // as it now stands.
    EXPECT_EQ(base, s);
    Settings back;
    ASSERT_EQ(loadSettingsFile(path, back, doc), SettingsFileState::Read);
    EXPECT_EQ(back, s);
    EXPECT_TRUE(onlyFile(dir / "a" / "b"));  // no temporary file left behind
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeFailsAndWritesNothing) {
    // A regular file stands where a folder must go, so creating that folder fails.
    std::ofstream(dir / "not_a_folder") << "x";
    Settings s;
    s.musicVolume = 1;
    std::string error;
    EXPECT_FALSE(save((dir / "not_a_folder" / "settings.ini").string(), s, error));
    EXPECT_NE(error.find("not_a_folder"), std::string::npos) << error;
    // The blocking file still holds its single byte: the failed save left it alone.
    EXPECT_EQ(slurp(dir / "not_a_folder"), "x");
}

TEST_F(SettingsFile, AReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path path = dir / "settings.ini";
    std::ofstream(path) << "[sound]\nmusic_volume = 3\n";
    // With no write permission on the folder, nothing in it can be created, renamed or removed;
    // the old file's own mode is left as it was.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    Settings s;
    s.musicVolume = 8;
    std::string error;
    EXPECT_FALSE(save(path.string(), s, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(path), "[sound]\nmusic_volume = 3\n");
}

TEST_F(SettingsFile, AFullDiskKeepsTheOldFileWhole) {
    const fs::path path = dir / "settings.ini";
    const std::string old = "[sound]\nmusic_volume = 3\n";
    std::ofstream(path) << old;
    // The file size limit stands in for a full disk: writes beyond it fail with EFBIG.
    FullDisk full(16);
    // If the limit did not take effect the save would succeed and the test would prove nothing, so
    // it stops here.
    ASSERT_TRUE(full.limited());
    Settings s;
    s.musicVolume = 8;
    std::string error;
    const bool saved = save(path.string(), s, error);
    // The limit comes off before the checks; the new text, "[sound]\nmusic_volume = 8\n", is 25
    // bytes, past the 16 allowed.
    full.lift();
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("settings.ini"), std::string::npos) << error;
    EXPECT_EQ(slurp(path), old);
    // Nothing partly written is left next to the old file.
    EXPECT_TRUE(onlyFile(dir));
}

// Two windows of the game on one settings file, each with what it read at its start: each
// save writes only what its window changed over what the file holds by then.
TEST_F(SettingsFile, TwoWindowsKeepEachOthersChanges) {
    const fs::path path = dir / "settings.ini";
    const struct {
        const char* name;
        std::string old;
        std::function<void(Settings&)> a, b;  // each window's change, A's saved first
        std::string expected;
    } cases[] = {
        {"different keys", "[sound]\nmusic_volume = 3\n", [](Settings& s) { s.musicVolume = 9; },
         [](Settings& s) { s.effectsVolume = 9; },
         "[sound]\nmusic_volume = 9\neffects_volume = 9\n"},
        {"different sections, comments kept", "; mine\n[window]\nscale = 2\n",
         [](Settings& s) { s.bindings[GkJump] = 29; }, [](Settings& s) { s.fullscreen = true; },
         "; mine\n[window]\nscale = 2\nfullscreen = true\n\n[keys]\njump = Z\n"},
        {"one key both changed: the later wins", "", [](Settings& s) { s.musicVolume = 1; },
         [](Settings& s) { s.musicVolume = 2; }, "[sound]\nmusic_volume = 2\n"},
    };
    // The file is reset for each case; an empty old means there is no file at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (!c.old.empty()) std::ofstream(path) << c.old;
        Settings a, b, baseA, baseB;
        SettingsDocument docA, docB;
        // Both windows read the same starting file before either one saves.
        loadSettingsFile(path.string(), a, docA);
        loadSettingsFile(path.string(), b, docB);
        baseA = a;
        baseB = b;
        c.a(a);
        c.b(b);
        std::string error;
        ASSERT_TRUE(saveSettingsFile(path.string(), docA, baseA, a, error)) << error;
        // In "different keys", B's save finds A's music_volume = 9 already in the file and adds
        // only effects_volume, because B's base still holds what B read at the start.
        ASSERT_TRUE(saveSettingsFile(path.string(), docB, baseB, b, error)) << error;
        EXPECT_EQ(slurp(path), c.expected);
        // B now holds A's change too, so its next save does not take it back.
        Settings back;
        SettingsDocument doc;
        loadSettingsFile(path.string(), back, doc);
        EXPECT_EQ(b, back);
    }
}

TEST_F(SettingsFile, WarningsNameTheFileAndLine) {
    const fs::path path = dir / "settings.ini";
    std::ofstream(path) << "[sound]\nmusic_volume = 12\neffects_volume = 2\n";
    Settings s;
    SettingsDocument doc;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(loadSettingsFile(path.string(), s, doc), SettingsFileState::Read);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "hanemari: warning: " + path.string() +
                       ":2: music_volume: a volume is a whole number from 0 to 10\n");
    // A bad line does not stop the lines after it from applying.
    EXPECT_EQ(s.effectsVolume, 2);
}

// Anything else is refused, and a refused file is the player's still: the caller never saves
// over it (the game runs on defaults and says that changes are not saved).
TEST_F(SettingsFile, OnlyAPlainFileOfAFewKilobytesIsReadAndTheRestSaySo) {
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);  // with no writer: must not block
    fs::create_directory(dir / "folder.ini");
    // 25 bytes of settings plus 70000 semicolons give the 70025 bytes reported, past the 65536
    // limit; the valid start is not enough to get the file read.
    std::ofstream(dir / "big.ini") << "[sound]\nmusic_volume = 3\n" << std::string(70000, ';');
    // Two links pointing at each other never resolve, which gives the too-many-levels error.
    fs::create_symlink("loop_b.ini", dir / "loop_a.ini");
    fs::create_symlink("loop_a.ini", dir / "loop_b.ini");
    std::ofstream(dir / "locked.ini") << "[sound]\nmusic_volume = 3\n";
    // Owner write only: opening the file to read fails unless the test runs as root.
    fs::permissions(dir / "locked.ini", fs::perms::owner_write);
    const bool root = geteuid() == 0;  // reads it all the same
    const std::string refused =
        "; defaults apply, and changes are not saved so that the file "
        "stays as it is\n";
    const struct {
        const char* name;
        SettingsFileState state;
        std::string err;  // standard error, after "hanemari: warning: cannot read 'PATH': "
    } cases[] = {
        {"missing.ini", SettingsFileState::Missing, ""},
        {"fifo.ini", SettingsFileState::Refused, "not a regular file (a FIFO)" + refused},
        {"folder.ini", SettingsFileState::Refused, "not a regular file (a directory)" + refused},
        {"big.ini", SettingsFileState::Refused,
         "70025 bytes, more than the limit of 65536 bytes" + refused},
        {"loop_a.ini", SettingsFileState::Refused, "Too many levels of symbolic links" + refused},
        {"locked.ini", root ? SettingsFileState::Read : SettingsFileState::Refused,
         root ? "" : "Permission denied" + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        Settings s;
        SettingsDocument doc;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loadSettingsFile(path, s, doc), c.state);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err,
                  c.err.empty() ? "" : "hanemari: warning: cannot read '" + path + "': " + c.err);
        if (c.state != SettingsFileState::Read) {
            // A file that is refused or missing leaves every setting at its default.
            EXPECT_EQ(s, Settings{});
        }
    }
    // The refused link is still a link afterwards, not replaced by a file.
    EXPECT_TRUE(fs::is_symlink(dir / "loop_a.ini"));
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHome) {
    // The environment is shared by the whole process, so the old values are copied into strings,
    // since setenv may invalidate what getenv returned, and they are put back at the end.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string keepConfig = savedConfig ? savedConfig : "",
                      keepHome = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    setenv("HOME", "/home/p", 1);
    // An absolute XDG_CONFIG_HOME has hanemari/settings.ini appended to it.
    EXPECT_EQ(defaultSettingsPath(), "/cfg/hanemari/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as XDG says
    EXPECT_EQ(defaultSettingsPath(), "/home/p/.config/hanemari/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set there is no path, and an empty string is returned.
    EXPECT_EQ(defaultSettingsPath(), "");
    // Only variables that were set before are restored; any that were unset stay unset after the
    // unsetenv calls above.
    if (savedConfig) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
    if (savedHome) setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
