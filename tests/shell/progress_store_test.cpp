// The progress store: files written and read back, damaged files refused whole and left on
// disk, what a clear changes, where the folder is, saving that never loses the old file (nor
// lets it and its demo disagree) when the disk fills up or the writer is killed halfway, and
// two windows on one folder merging their clears.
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
#include <functional>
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
        return opened();
    }
    ProgressStore opened() {
        ProgressStore store;
        openProgress(store, dir.string());
        return store;
    }
    // Saves the store with the best runs given (by stage), quietly; what the save wrote.
    struct Saved {
        bool ok;
        std::string error;
        bool written[kStageCount];
    };
    static Saved save(ProgressStore& store,
                      std::initializer_list<std::pair<int, const Demo*>> runs = {}) {
        BestRuns best = {};
        for (const auto& [stage, run] : runs) best[stage] = run;
        Saved saved{};
        ::testing::internal::CaptureStderr();
        saved.ok = saveProgress(store, best, saved.written, saved.error);
        ::testing::internal::GetCapturedStderr();
        return saved;
    }
    // A run of `steps` snapshots marked by `keys`, as the best demo of a clear.
    static Demo runOf(int steps, uint8_t keys) {
        Demo demo;
        demo.hasSeed = true;
        demo.seed = keys;
        for (int i = 0; i < steps; ++i) appendSnapshot(demo, uint8_t(i % 7 == 0 ? keys : 0));
        return demo;
    }
    Progress onDisk() {
        ProgressStore back = opened();
        EXPECT_EQ(back.state, ProgressFileState::Read);
        return back.progress;
    }
    std::string bestDemo(int stage) { return slurp(bestDemoPath(dir.string(), stage)); }
};

TEST_F(ProgressFile, AMissingFileIsMadeWithItsFoldersAndReadBack) {
    const fs::path folder = dir / "share" / "hanemari";
    ProgressStore store;
    openProgress(store, folder.string());
    EXPECT_EQ(store.state, ProgressFileState::Missing);
    recordClear(store.progress, 2, 1234);
    const Saved saved = save(store);
    ASSERT_TRUE(saved.ok) << saved.error;
    // No temporary left; the lock file stays for the next save.
    EXPECT_EQ(names(folder), (std::vector<std::string>{".progress.ini.lock", "progress.ini"}));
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
    const Saved saved = save(store);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("neither XDG_DATA_HOME nor HOME"), std::string::npos);
}

// Whatever stands where the file should be and cannot be read as one is left exactly as it was,
// said once on standard error; only a clear (a record the player would not want lost) moves it
// aside, under a name of its own, as it is (a link stays a link, a folder a folder), and starts
// a new file.
TEST_F(ProgressFile, ARefusedFileIsLeftAsItIsUntilAClearKeepsItAside) {
    const std::string valid = formatProgress(with({{0, {true, 100}}}));
    const std::string damaged = valid.substr(0, valid.size() - 30);
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;  // puts it at the path
        const char* warning;                        // a part of the one line on standard error
        const char* aside;                          // a part of the line that says where it went
    } cases[] = {
        {"truncated", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << damaged; },
         "progress.ini:8: ", "the damaged '"},
        {"a bad number",
         [](const fs::path& p) {
             std::ofstream(p)
                 << "[progress]\nversion = 1\n[stage1]\ncleared = yes\nbest_steps = x\n";
         },
         "progress.ini:5: best_steps is not a number", "the damaged '"},
        {"a newer version",
         [](const fs::path& p) { std::ofstream(p) << "[progress]\nversion = 2\n"; },
         "version 2, which this game does not", "the damaged '"},
        {"huge",
         [&](const fs::path& p) {
             std::ofstream(p) << valid + std::string(kMaxProgressBytes, ';');
         },
         "more than the limit", "the damaged '"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file",
         "the folder '"},
        {"a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, "not a regular file",
         "the FIFO '"},
        {"a link to a damaged file",
         [&](const fs::path& p) {
             std::ofstream(p.parent_path() / "elsewhere.ini") << damaged;
             fs::create_symlink("elsewhere.ini", p);
         },
         "progress.ini:8: ", "the link '"},
        {"a link loop", [](const fs::path& p) { fs::create_symlink("progress.ini", p); },
         "Too many levels of symbolic links", "the link '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "progress.ini";
        c.make(file);
        const auto before = fs::symlink_status(file).type();
        ::testing::internal::CaptureStderr();
        ProgressStore store = opened();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.state, ProgressFileState::Refused);
        EXPECT_EQ(store.progress, Progress{});
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        EXPECT_NE(err.find("keeps it aside and starts a new one"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(fs::symlink_status(file).type(), before);

        // A damaged file of an earlier run already aside: the next name is taken.
        std::ofstream(dir / "progress.ini.damaged") << "earlier";
        recordClear(store.progress, 3, 77);
        std::string error;
        bool written[kStageCount];
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(saveProgress(store, {}, written, error)) << error;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string(c.aside) + file.string() + "' is kept as '" +
                            file.string() + ".damaged-2'"),
                  std::string::npos)
            << said;
        EXPECT_EQ(slurp(dir / "progress.ini.damaged"), "earlier");
        EXPECT_EQ(fs::symlink_status(dir / "progress.ini.damaged-2").type(), before);
        if (fs::exists(dir / "elsewhere.ini")) {
            EXPECT_EQ(slurp(dir / "elsewhere.ini"), damaged);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(onDisk(), store.progress);
        EXPECT_EQ(store.state, ProgressFileState::Read);
    }
}

// Two windows of the game on one folder, each with the store it read at its start: every save
// reads the file again and merges, so neither loses what the other kept, and the best demo is
// always the run of the time the file names.
TEST_F(ProgressFile, TwoStoresOnOneFolderMergeTheirClears) {
    const Demo runA = runOf(1442, 1), runB = runOf(1432, 2), runC = runOf(1350, 4);
    struct Step {
        char who;  // 'a' or 'b'
        int stage;
        int32_t steps;
        const Demo* run;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        Progress expected;
        std::map<int, const Demo*> demos;  // by stage
    } cases[] = {
        {"different stages",
         {{'b', 1, 1350, &runC}, {'a', 0, 1442, &runA}},
         with({{0, {true, 1442}}, {1, {true, 1350}}}),
         {{0, &runA}, {1, &runC}}},
        {"the same stage, faster then slower",
         {{'b', 0, 1432, &runB}, {'a', 0, 1442, &runA}},
         with({{0, {true, 1432}}}),
         {{0, &runB}}},
        {"the same stage, slower then faster",
         {{'a', 0, 1442, &runA}, {'b', 0, 1432, &runB}},
         with({{0, {true, 1432}}}),
         {{0, &runB}}},
        {"the same time: the first demo stays",
         {{'a', 0, 1432, &runA}, {'b', 0, 1432, &runB}},
         with({{0, {true, 1432}}}),
         {{0, &runA}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ProgressStore a = opened(), b = opened();
        for (const Step& step : c.steps) {
            ProgressStore& store = step.who == 'a' ? a : b;
            recordClear(store.progress, step.stage, step.steps);
            const Saved saved = save(store, {{step.stage, step.run}});
            ASSERT_TRUE(saved.ok) << saved.error;
        }
        EXPECT_EQ(onDisk(), c.expected);
        EXPECT_EQ((c.steps.back().who == 'a' ? a : b).progress, c.expected)
            << "the last to save holds both";
        for (int s = 0; s < kStageCount; ++s) {
            const auto demo = c.demos.find(s);
            EXPECT_EQ(bestDemo(s), demo == c.demos.end() ? "" : formatDemo(*demo->second)) << s;
        }
    }
}

// Windows saving at the same moment take turns: each clear is in the file at the end.
TEST_F(ProgressFile, SavesAtTheSameMomentTakeTurns) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(dir);
        fs::create_directories(dir);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int s = 0; s < kStageCount; ++s) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                ProgressStore store = opened();
                recordClear(store.progress, s, 100 + s);
                const Demo run = runOf(100 + s, uint8_t(1 << s));
                char byte;
                while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
                }
                _exit(save(store, {{s, &run}}).ok ? 0 : 1);
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]);  // every child starts its save now
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        Progress all;
        for (int s = 0; s < kStageCount; ++s) all.stages[s] = {true, 100 + s};
        EXPECT_EQ(onDisk(), all);
        for (int s = 0; s < kStageCount; ++s)
            EXPECT_EQ(bestDemo(s), formatDemo(runOf(100 + s, uint8_t(1 << s)))) << s;
    }
}

// A file refused at the start and put right by another window meanwhile is merged, not moved.
TEST_F(ProgressFile, ARefusedFileReplacedMeanwhileIsMerged) {
    ProgressStore store = storeOver("[progress]\nversion = 1\n[stage9]\n");
    ASSERT_EQ(store.state, ProgressFileState::Refused);
    std::ofstream(dir / "progress.ini", std::ios::trunc)
        << formatProgress(with({{2, {true, 500}}}));
    recordClear(store.progress, 0, 900);
    const Saved saved = save(store);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(onDisk(), with({{0, {true, 900}}, {2, {true, 500}}}));
    EXPECT_FALSE(fs::exists(dir / "progress.ini.damaged"));
}

// The file size limit stands in for a full disk: writes past it fail with EFBIG. The demo and
// the file that names its time land together or not at all.
TEST_F(ProgressFile, AFullDiskKeepsTheOldFilesWholeAndInAgreement) {
    const std::string old = formatProgress(with({{0, {true, 1442}}}));
    const Demo oldRun = runOf(1442, 1), newRun = runOf(1432, 2);
    const struct {
        const char* name;
        rlim_t limit;  // bytes
        bool withRun;
    } cases[] = {
        {"nothing fits", 64, true},
        {"the file fits, its demo does not", 1024, true},
        {"no demo, and the file does not fit", 64, false},
    };
    ASSERT_LT(formatProgress(with({{0, {true, 1432}}})).size(), 1024u);
    ASSERT_GT(formatDemo(newRun).size(), 1024u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir / "best");
        std::ofstream(dir / "best" / "stage1.demo") << formatDemo(oldRun);
        ProgressStore store = storeOver(old);
        ASSERT_EQ(store.state, ProgressFileState::Read);
        recordClear(store.progress, 0, 1432);
        recordClear(store.progress, 2, 300);
        FullDisk full(c.limit);
        ASSERT_TRUE(full.limited());
        const Saved saved = c.withRun ? save(store, {{0, &newRun}}) : save(store);
        full.lift();
        EXPECT_FALSE(saved.ok);
        EXPECT_NE(saved.error.find(c.limit == 64 && !c.withRun ? "progress.ini" : "stage1.demo"),
                  std::string::npos)
            << saved.error;
        EXPECT_EQ(slurp(dir / "progress.ini"), old);
        EXPECT_EQ(bestDemo(0), formatDemo(oldRun));
        EXPECT_EQ(names(dir),
                  (std::vector<std::string>{".progress.ini.lock", "best", "progress.ini"}));
        EXPECT_EQ(names(dir / "best"), std::vector<std::string>{"stage1.demo"});
        EXPECT_FALSE(saved.written[0]);
        // Room again: the same store saves all it holds.
        const Saved again = save(store, {{0, &newRun}});
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(onDisk(), with({{0, {true, 1432}}, {2, {true, 300}}}));
        EXPECT_EQ(bestDemo(0), formatDemo(newRun));
    }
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
        bool written[kStageCount];
        saveProgress(store, {}, written, error);
        _exit(0);  // not reached: the write past the limit ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(slurp(dir / "progress.ini"), old);
    ProgressStore back = opened();
    EXPECT_EQ(back.state, ProgressFileState::Read);
    EXPECT_EQ(back.progress, with({{0, {true, 100}}}));
    // What the killed writer left is its temporary file only, and the lock it held went with
    // it: the next save passes both by.
    const Saved saved = save(back);
    ASSERT_TRUE(saved.ok) << saved.error;
}

TEST_F(ProgressFile, TheBestRunIsADemoBesideTheProgress) {
    const Demo demo = runOf(300, 5);
    ProgressStore store = opened();
    recordClear(store.progress, 2, 300);
    const Saved saved = save(store, {{2, &demo}});
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.written[2]);
    EXPECT_EQ(names(dir / "best"), std::vector<std::string>{"stage3.demo"});
    Demo back;
    DemoError demoError;
    ASSERT_TRUE(parseDemo(bestDemo(2), back, demoError)) << demoError.message;
    EXPECT_EQ(formatDemo(back), formatDemo(demo));

    // A folder where the demo goes: it is named, and neither the demo nor the file changes.
    const std::string before = slurp(dir / "progress.ini");
    fs::create_directory(dir / "best" / "stage1.demo");
    recordClear(store.progress, 0, 100);
    const Saved refused = save(store, {{0, &demo}});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("cannot write '" + (dir / "best" / "stage1.demo").string() +
                                 "': it is a directory"),
              std::string::npos)
        << refused.error;
    EXPECT_EQ(slurp(dir / "progress.ini"), before);
}

}  // namespace
