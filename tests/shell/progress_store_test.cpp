// The progress store: files written and read back, damaged files refused whole and left on
// disk, what a clear changes, where the folder is, and saving that never loses the old file
// when the disk fills up or the writer is killed halfway.
#include "shell/progress_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "../support/full_disk.h"
#include "../support/scratch_folder.h"
#include "media/record/demo.h"

namespace fs = std::filesystem;

namespace {

Progress with(std::initializer_list<std::pair<int, StageProgress>> stages) {
    Progress p;
    for (const auto& [stage, value] : stages) p.stages[stage] = value;
    return p;
}

TEST(ProgressText, EveryProgressReadsBackAsWritten) {
    const Progress cases[] = {
        Progress{},
        with({{0, {true, 0}}}),  // cleared before any time was kept
        with({{1, {true, 2345}}}),
        with({{0, {true, 1}}, {1, {true, 60}}, {2, {true, 3600}}, {3, {true, kMaxClearSteps}}}),
    };
    for (const Progress& p : cases) {
        const std::string text = formatProgress(p);
        SCOPED_TRACE(text);
        Progress back;
        ProgressError error;
        ASSERT_TRUE(parseProgress(text, back, error)) << error.line << ": " << error.message;
        EXPECT_EQ(back, p);
    }
}

TEST(ProgressText, TheFileSaysItsVersionAndEachTimeInStepsAndAsShown) {
    EXPECT_EQ(formatProgress(with({{1, {true, 2345}}})),
              "; hanemari: the stages cleared and the best clear time of each, in steps of the "
              "game\n; (60 a second). The game rewrites this file when a stage is cleared.\n"
              "[progress]\nversion = 1\n\n[stage2]\ncleared = yes\nbest_steps = 2345\n"
              "; best time 0:39.08\n");
}

TEST(ProgressText, WhatAPersonMightWriteIsRead) {
    const struct {
        const char* name;
        const char* text;
        Progress expected;
    } cases[] = {
        {"CRLF lines, spaces, tabs and comments",
         "# mine\r\n[progress]\r\n\tversion=1  \r\n[stage4]\r\n; note\r\ncleared = yes\r\n"
         "best_steps =  90\r\n",
         with({{3, {true, 90}}})},
        {"a stage not cleared yet", "[progress]\nversion = 1\n[stage1]\ncleared = no\n",
         Progress{}},
        {"no newline at the end", "[progress]\nversion = 1\n[stage3]\ncleared = yes",
         with({{2, {true, 0}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Progress p;
        ProgressError error;
        ASSERT_TRUE(parseProgress(c.text, p, error)) << error.line << ": " << error.message;
        EXPECT_EQ(p, c.expected);
    }
}

TEST(ProgressText, ADamagedFileIsRefusedWholeNamingTheLine) {
    const std::string head = "[progress]\nversion = 1\n";
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"empty", "", 0},
        {"comments only", "; nothing\n", 0},
        {"cut inside the header", "[progr", 1},
        {"cut inside a key", head + "[stage1]\ncleared = yes\nbest_st", 5},
        {"cut inside a section name", head + "[stage1]\ncleared = yes\n[sta", 5},
        {"version 2", "[progress]\nversion = 2\n", 2},
        {"version 0", "[progress]\nversion = 0\n", 2},
        {"version in words", "[progress]\nversion = one\n", 2},
        {"version twice", head + "version = 1\n", 3},
        {"no version", "[progress]\n[stage1]\ncleared = yes\n", 2},
        {"a stage before the version", "[stage1]\ncleared = yes\n[progress]\nversion = 1\n", 1},
        {"negative steps", head + "[stage1]\ncleared = yes\nbest_steps = -5\n", 5},
        {"no steps", head + "[stage1]\ncleared = yes\nbest_steps = 0\n", 5},
        {"letters in steps", head + "[stage1]\ncleared = yes\nbest_steps = 12x\n", 5},
        {"steps past a day", head + "[stage1]\ncleared = yes\nbest_steps = 5184001\n", 5},
        {"steps past 64 bits",
         head + "[stage1]\ncleared = yes\nbest_steps = 99999999999999999999999\n", 5},
        {"empty steps", head + "[stage1]\ncleared = yes\nbest_steps =\n", 5},
        {"cleared neither yes nor no", head + "[stage1]\ncleared = 1\n", 4},
        {"a time for a stage never cleared", head + "[stage2]\nbest_steps = 50\n", 3},
        {"a time for a stage not cleared", head + "[stage2]\ncleared = no\nbest_steps = 50\n", 3},
        {"stage 0", head + "[stage0]\n", 3},
        {"a stage past the table", head + "[stage" + std::to_string(kStageCount + 1) + "]\n", 3},
        {"a stage twice", head + "[stage1]\ncleared = yes\n[stage1]\n", 5},
        {"a key twice", head + "[stage1]\ncleared = yes\ncleared = no\n", 5},
        {"an unknown key", head + "[stage1]\ncoins = 3\n", 4},
        {"an unknown section", head + "[player]\n", 3},
        {"a value before any section", "version = 1\n", 1},
        {"a line of nothing known", head + "hello\n", 3},
        {"bytes of another file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Progress p = with({{0, {true, 7}}});
        ProgressError error;
        EXPECT_FALSE(parseProgress(c.text, p, error));
        EXPECT_EQ(error.line, c.line) << error.message;
        EXPECT_FALSE(error.message.empty());
        EXPECT_EQ(p, Progress{});  // nothing half believed
    }
}

TEST(ProgressClear, AClearKeepsTheShortestTime) {
    const struct {
        const char* name;
        StageProgress before;
        int stage;
        int32_t steps;
        StageProgress after;
        ClearOutcome outcome;
    } cases[] = {
        {"first clear", {}, 1, 500, {true, 500}, {true, true, 0}},
        {"faster", {true, 500}, 1, 499, {true, 499}, {false, true, 500}},
        {"as fast", {true, 500}, 1, 500, {true, 500}, {false, false, 500}},
        {"slower", {true, 500}, 1, 900, {true, 500}, {false, false, 500}},
        {"cleared before times were kept", {true, 0}, 1, 900, {true, 900}, {false, true, 0}},
        {"no steps", {true, 500}, 1, 0, {true, 500}, {}},
        {"past a day", {}, 1, kMaxClearSteps + 1, {}, {}},
        {"a stage past the table", {}, kStageCount, 10, {}, {}},
        {"a negative stage", {}, -1, 10, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Progress p;
        p.stages[1] = c.before;
        const Progress untouched = p;
        const ClearOutcome o = recordClear(p, c.stage, c.steps);
        EXPECT_EQ(p.stages[1], c.after);
        if (c.stage != 1) {
            EXPECT_EQ(p, untouched);
        }
        EXPECT_EQ(o.firstClear, c.outcome.firstClear);
        EXPECT_EQ(o.newBest, c.outcome.newBest);
        EXPECT_EQ(o.previousBest, c.outcome.previousBest);
    }
}

// Sets environment variables for one test and puts them back after it.
class Environment {
  public:
    void set(const char* name, const char* value) {
        if (!saved.count(name)) {
            const char* old = std::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved;
};

TEST(ProgressFolder, FollowsXdgDataHomeWhenAbsoluteElseHome) {
    const struct {
        const char* data;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/me", "/data/hanemari"},
        {"relative/data", "/home/me", "/home/me/.local/share/hanemari"},
        {"", "/home/me", "/home/me/.local/share/hanemari"},
        {nullptr, "/home/me", "/home/me/.local/share/hanemari"},
        {"/data", nullptr, "/data/hanemari"},
        {nullptr, "relative/home", ""},
        {"relative", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data ? c.data : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        Environment env;
        env.set("XDG_DATA_HOME", c.data);
        env.set("HOME", c.home);
        EXPECT_EQ(defaultProgressFolder(), c.folder);
    }
}

class ProgressFile : public ScratchFolderTest {
  protected:
    ProgressFile() : ScratchFolderTest("hanemari_progress_", true) {}
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> list;
        for (auto& e : fs::directory_iterator(folder)) list.push_back(e.path().filename());
        std::sort(list.begin(), list.end());
        return list;
    }
    // A store over `dir` whose file holds `old`, read as it must be.
    ProgressStore storeOver(const std::string& old) {
        std::ofstream(dir / "progress.ini", std::ios::binary) << old;
        ProgressStore store;
        openProgress(store, dir.string());
        return store;
    }
};

TEST_F(ProgressFile, AMissingFileIsMadeWithItsFoldersAndReadBack) {
    const fs::path folder = dir / "share" / "hanemari";
    ProgressStore store;
    openProgress(store, folder.string());
    EXPECT_EQ(store.state, ProgressFileState::Missing);
    recordClear(store.progress, 2, 1234);
    std::string error;
    ASSERT_TRUE(saveProgress(store, error)) << error;
    EXPECT_EQ(names(folder), std::vector<std::string>{"progress.ini"});  // no temporary left
    ProgressStore back;
    openProgress(back, folder.string());
    EXPECT_EQ(back.state, ProgressFileState::Read);
    EXPECT_EQ(back.progress, store.progress);
}

TEST_F(ProgressFile, NoFolderKeepsNothing) {
    ProgressStore store;
    openProgress(store, "");
    EXPECT_EQ(store.state, ProgressFileState::NoFolder);
    recordClear(store.progress, 0, 10);
    std::string error;
    EXPECT_FALSE(saveProgress(store, error));
    EXPECT_FALSE(error.empty());
}

// A file that cannot be read is left exactly as it was, said once on standard error; only a
// clear (a record the player would not want lost) moves it aside, under a name of its own.
TEST_F(ProgressFile, ARefusedFileIsLeftAsItIsUntilAClearKeepsItAside) {
    const std::string valid = formatProgress(with({{0, {true, 100}}}));
    const struct {
        const char* name;
        std::string text;
        const char* warning;  // a part of the one line on standard error
    } cases[] = {
        {"truncated", valid.substr(0, valid.size() - 30), "progress.ini:8: "},
        {"a bad number", "[progress]\nversion = 1\n[stage1]\ncleared = yes\nbest_steps = x\n",
         "progress.ini:5: best_steps is not a number"},
        {"a newer version", "[progress]\nversion = 2\n", "version 2, which this game does not"},
        {"huge", valid + std::string(kMaxProgressBytes, ';'), "more than the limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::testing::internal::CaptureStderr();
        ProgressStore store = storeOver(c.text);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.state, ProgressFileState::Refused);
        EXPECT_EQ(store.progress, Progress{});
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(slurp(dir / "progress.ini"), c.text);

        // A damaged file of an earlier run already aside: the next name is taken.
        std::ofstream(dir / "progress.ini.damaged") << "earlier";
        recordClear(store.progress, 3, 77);
        std::string error;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(saveProgress(store, error)) << error;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(names(dir), (std::vector<std::string>{"progress.ini", "progress.ini.damaged",
                                                        "progress.ini.damaged-2"}));
        EXPECT_EQ(slurp(dir / "progress.ini.damaged"), "earlier");
        EXPECT_EQ(slurp(dir / "progress.ini.damaged-2"), c.text);
        ProgressStore back;
        openProgress(back, dir.string());
        EXPECT_EQ(back.progress, store.progress);
        EXPECT_EQ(store.state, ProgressFileState::Read);
    }
}

TEST_F(ProgressFile, AFolderOrFifoInItsPlaceIsNeverMovedNorWrittenOver) {
    fs::create_directory(dir / "progress.ini");
    ProgressStore store;
    ::testing::internal::CaptureStderr();
    openProgress(store, dir.string());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a regular file"),
              std::string::npos);
    EXPECT_EQ(store.state, ProgressFileState::Refused);
    recordClear(store.progress, 0, 5);
    std::string error;
    EXPECT_FALSE(saveProgress(store, error));
    EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
    EXPECT_EQ(names(dir), std::vector<std::string>{"progress.ini"});
    EXPECT_TRUE(fs::is_directory(dir / "progress.ini"));
}

// The file size limit stands in for a full disk: writes past it fail with EFBIG.
TEST_F(ProgressFile, AFullDiskKeepsTheOldFileWhole) {
    const std::string old = formatProgress(with({{0, {true, 100}}}));
    ProgressStore store = storeOver(old);
    ASSERT_EQ(store.state, ProgressFileState::Read);
    recordClear(store.progress, 1, 200);
    recordClear(store.progress, 2, 300);
    FullDisk full(64);
    ASSERT_TRUE(full.limited());
    std::string error;
    const bool saved = saveProgress(store, error);
    Demo demo;
    appendSnapshot(demo, 1);
    for (int i = 0; i < 100; ++i) appendSnapshot(demo, uint8_t(i & 2));
    std::string demoError;
    const bool demoSaved = saveBestDemo(dir.string(), 1, demo, demoError);
    full.lift();
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("progress.ini"), std::string::npos) << error;
    EXPECT_FALSE(demoSaved);
    EXPECT_EQ(slurp(dir / "progress.ini"), old);
    EXPECT_EQ(names(dir), (std::vector<std::string>{"best", "progress.ini"}));
    EXPECT_TRUE(fs::is_empty(dir / "best"));
}

// The writer killed in the middle of its write (the file size signal's default action ends
// it there, as a kill would) leaves the old file whole and readable.
TEST_F(ProgressFile, AWriterKilledHalfwayLeavesTheOldFile) {
    const std::string old = formatProgress(with({{0, {true, 100}}}));
    ProgressStore store = storeOver(old);
    ASSERT_EQ(store.state, ProgressFileState::Read);
    for (int s = 0; s < kStageCount; ++s) recordClear(store.progress, s, 1000 + s);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        std::string error;
        saveProgress(store, error);
        _exit(0);  // not reached: the write past the limit ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(slurp(dir / "progress.ini"), old);
    ProgressStore back;
    openProgress(back, dir.string());
    EXPECT_EQ(back.state, ProgressFileState::Read);
    EXPECT_EQ(back.progress, with({{0, {true, 100}}}));
    // What the killed writer left is its temporary file only, which the next save passes by.
    std::string error;
    ASSERT_TRUE(saveProgress(back, error)) << error;
}

TEST_F(ProgressFile, TheBestRunIsADemoBesideTheProgress) {
    Demo demo;
    demo.hasSeed = true;
    demo.seed = 42;
    for (int i = 0; i < 300; ++i) appendSnapshot(demo, uint8_t(i / 50));
    std::string error;
    ASSERT_TRUE(saveBestDemo(dir.string(), 2, demo, error)) << error;
    EXPECT_EQ(names(dir / "best"), std::vector<std::string>{"stage3.demo"});
    Demo back;
    DemoError demoError;
    ASSERT_TRUE(parseDemo(slurp(dir / "best" / "stage3.demo"), back, demoError))
        << demoError.message;
    EXPECT_EQ(formatDemo(back), formatDemo(demo));
    EXPECT_FALSE(saveBestDemo("", 2, demo, error));
}

}  // namespace
