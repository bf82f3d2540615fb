// The data-folder search over small folder trees: the installed data first, the working
// directory and the folder beside the executable only for a binary in its build tree, and
// --datadir alone when given.
#include "app/datadir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each test gets its own fresh folder under /tmp: mkdtemp fills in the XXXXXX in place, and a null
// return stops the test in SetUp before anything is made.
struct DataDir : ::testing::Test {
    fs::path root;
    void SetUp() override {
        char tmpl[] = "/tmp/hanemari-datadir-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    // A folder with the given data subfolders.
    std::string make(const std::string& rel, const std::vector<std::string>& subs) {
        fs::create_directories(root / rel);
        for (const std::string& s : subs) fs::create_directories(root / rel / s);
        return (root / rel).string();
    }
};

// The third argument is the executable, so the folder beside it is root/prefix/games, and that
// folder joined with "../share/games/hanemari" is root/prefix/share/games/hanemari, the installed
// place each tried list starts with; whether prefix/games holds all three folders decides whether
// it counts as a build tree.
TEST_F(DataDir, SearchesInOrderAndStopsAtTheFirstComplete) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> folders;
        const char* expect;  // relative to root; nullptr = not found
        std::vector<std::string> tried;
    };
    const std::vector<std::string> all = {"image", "BGM", "SE"};
    const std::string installed = "prefix/share/games/hanemari";
    const Case cases[] = {
        {"installed data wins over stray folders in the working directory",
         {{"cwd", all}, {installed, all}},
         installed.c_str(),
         {installed}},
        {"an installed binary never reads the working directory",
         {{"cwd", all}, {"prefix/games", {}}},
         nullptr,
         {installed}},
        {"a build tree reads the working directory first",
         {{"cwd", all}, {"prefix/games", all}},
         "cwd",
         {installed, "cwd"}},
        {"a build tree falls back to its own data",
         {{"cwd", {}}, {"prefix/games", all}},
         "prefix/games",
         {installed, "cwd", "prefix/games"}},
        {"a folder missing is no data",
         {{"cwd", {"image", "BGM"}}, {"prefix/games", {"SE"}}, {installed, {"image"}}},
         nullptr,
         {installed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is emptied between cases, so folders made for one case cannot complete the data
        // in the next.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& [rel, subs] : c.folders) make(rel, subs);
        // No explicit folder is given here, so the search goes through the installed place, the
        // working directory and the executable's folder.
        const DataDirSearch s =
            findDataDir("", (root / "cwd").string(), (root / "prefix/games/hanemari").string(),
                        "../share/games/hanemari");
        EXPECT_EQ(s.found, c.expect != nullptr);
        if (c.expect) {
            EXPECT_EQ(fs::path(s.dir), root / c.expect);
        }
        std::vector<std::string> expectTried;
        // The expected paths are joined onto root the same way the search joins them, because the
        // tried lists are compared as strings.
        for (const std::string& rel : c.tried) expectTried.push_back((root / rel).string());
        EXPECT_EQ(s.tried, expectTried);
    }
}

TEST_F(DataDir, AnUnknownExecutableLeavesOnlyTheExplicitFolder) {
    make("cwd", {"image", "BGM", "SE"});
    // With no executable path there is no installed place or build tree, so even a complete
    // working directory is never tried.
    const DataDirSearch s = findDataDir("", (root / "cwd").string(), "", "../share/games/hanemari");
    EXPECT_FALSE(s.found);
    EXPECT_TRUE(s.tried.empty());
}

TEST_F(DataDir, AnExplicitFolderIsTheOnlyPlaceTried) {
    make("cwd", {"image", "BGM", "SE"});
    const std::string empty = make("elsewhere", {});
    // A given folder is the only one tried, whether it is empty or complete.
    DataDirSearch s = findDataDir(empty, (root / "cwd").string(), "", "");
    EXPECT_FALSE(s.found);
    EXPECT_EQ(s.tried, std::vector<std::string>{empty});

    const std::string full = make("data", {"image", "BGM", "SE"});
    s = findDataDir(full, (root / "cwd").string(), "", "");
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.dir, full);
}

TEST_F(DataDir, AFileNamedLikeAFolderIsNoData) {
    make("d", {"image", "BGM"});
    {
        // SE is made as a plain file, so the data counts only when each name is a folder.
        std::FILE* f = std::fopen((root / "d/SE").c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    EXPECT_FALSE(hasGameData((root / "d").string()));
}

}  // namespace
