// The data-folder search over small folder trees: working directory first, then the build
// tree beside the executable, then the install layout; --datadir alone when given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/datadir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from mkdtemp, and TearDown removes it with everything in it.
struct DataDir : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array.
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

TEST_F(DataDir, SearchesInOrderAndStopsAtTheFirstComplete) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> folders;
        const char* expect;  // relative to root; nullptr = not found
        size_t tried;
    };
    const std::vector<std::string> all = {"image", "BGM", "SE"};
    // The last case spreads the three subfolders over all candidates, which shows they must all be
    // in one folder to count.
    const Case cases[] = {
        {"working directory wins", {{"cwd", all}, {"prefix/bin", all}}, "cwd", 1},
        {"build tree beside the executable", {{"cwd", {}}, {"prefix/bin", all}}, "prefix/bin", 2},
        {"installed data", {{"cwd", {}}, {"prefix/bin", {}}, {"prefix/share/hanemari", all}},
         "prefix/share/hanemari", 3},
        {"a folder missing is no data",
         {{"cwd", {"image", "BGM"}}, {"prefix/bin", {"SE"}}, {"prefix/share/hanemari", {"image"}}},
         nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the tree from nothing, so folders from an earlier case cannot satisfy a later
        // one.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& [rel, subs] : c.folders) make(rel, subs);
        // The install path is relative to the executable's folder: prefix/bin plus
        // ../share/hanemari.
        const DataDirSearch s = findDataDir("", (root / "cwd").string(),
                                            (root / "prefix/bin/hanemari").string(),
                                            "../share/hanemari");
        EXPECT_EQ(s.found, c.expect != nullptr);
        if (c.expect) {
            EXPECT_EQ(fs::path(s.dir), root / c.expect);
        }
        ASSERT_EQ(s.tried.size(), c.tried);
        if (c.tried == 3) {
            // fs::path equality compares elements without resolving .., so the third path tried
            // must come back normalized.
            EXPECT_EQ(fs::path(s.tried[2]), root / "prefix/share/hanemari");
        }
    }
}

// Even with complete data in the working directory, an explicit folder is the only place searched.
TEST_F(DataDir, AnExplicitFolderIsTheOnlyPlaceTried) {
    make("cwd", {"image", "BGM", "SE"});
    const std::string empty = make("elsewhere", {});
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
    { std::FILE* f = std::fopen((root / "d/SE").c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    // A regular file named SE does not stand in for the SE folder.
    EXPECT_FALSE(hasGameData((root / "d").string()));
}

}  // namespace
