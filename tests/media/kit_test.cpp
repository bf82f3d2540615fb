// The kit's start and end: a kit that is not running fails its present and ignores calls. And
// where F12 keeps its pictures, from whatever environment the game is started in.
#include <cstdlib>
#include <fstream>
#include <optional>

#include "media/kit_internal.h"
#include "media/media.h"
#include "media_fixture.h"

namespace {

TEST_F(Kit, KitThatIsNotRunningFailsPresentAndIgnoresCalls) {
    shutdownMedia();
    EXPECT_EQ(presentFrame(), -1);
    EXPECT_EQ(clearFrame(), -1);
    EXPECT_EQ(loadImage("whatever.png", 0), -1);
    EXPECT_NE(pumpMessages(), 0);
    EXPECT_FALSE(writeScreenshot((dir / "x.png").c_str()));
    MediaOptions options;
    options.headless = true;
    start(options);
}

// HOME and the XDG values as the XDG rules read them: absolute paths only, `$HOME` only as a
// whole first component, a quoted value only with its closing quote; no folder at all (and the
// reason why) rather than one relative to wherever the game runs; xdg-user-dirs' file only
// within the bound every input has.
TEST(PicturesFolder, TakesOnlyAbsoluteWellFormedValues) {
    const fs::path tmp = fs::temp_directory_path() / ("hm_pictures_" + std::to_string(getpid()));
    fs::create_directories(tmp / "cfg");
    fs::create_directories(tmp / "home" / ".config");
    const std::string cfg = (tmp / "cfg").string(), home = (tmp / "home").string();
    const struct {
        std::optional<std::string> home, config, picturesEnv;
        std::string userDirs;  // the line in $XDG_CONFIG_HOME/user-dirs.dirs ("" = no file)
        std::string dir;       // "" = no folder
        std::string why;
    } cases[] = {
        {"/h", cfg, {}, "", "/h/Pictures/hanemari", ""},
        {{}, cfg, {}, "", "", "HOME is not set"},
        {"", cfg, {}, "", "", "HOME is not set"},
        {"relhome", cfg, {}, "", "", "HOME is not an absolute path ('relhome')"},
        {"/h", cfg, {}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/h/Bilder/hanemari", ""},
        {"/h", cfg, {}, "XDG_PICTURES_DIR=\"$HOME/Bilder", "/h/Pictures/hanemari", ""},
        {"/h", cfg, {}, "XDG_PICTURES_DIR=\"$HOMEevil\"", "/h/Pictures/hanemari", ""},
        {"/h", cfg, {}, "XDG_PICTURES_DIR=\"pics\"", "/h/Pictures/hanemari", ""},
        {"/h",
         cfg,
         {},
         "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"",
         "/h/My \"Pics\"/hanemari",
         ""},
        {{}, cfg, {}, "XDG_PICTURES_DIR=\"/srv/pics\"", "/srv/pics/hanemari", ""},
        {{}, cfg, {}, "XDG_PICTURES_DIR=\"$HOME/Pics\"", "", "HOME is not set"},
        {"/h", cfg, "/env/pics", "XDG_PICTURES_DIR=\"/srv/pics\"", "/env/pics/hanemari", ""},
        {"/h", cfg, "env/pics", "", "/h/Pictures/hanemari", ""},
        // A file far beyond what xdg-user-dirs writes is not read at all.
        {"/h",
         cfg,
         {},
         "XDG_PICTURES_DIR=\"/srv/pics\"\n" + std::string(70000, '#'),
         "/h/Pictures/hanemari",
         ""},
        // A relative XDG_CONFIG_HOME is ignored: the file under HOME is read.
        {home, "cfg", {}, "", home + "/Bilder/hanemari", ""},
    };
    std::ofstream(tmp / "home" / ".config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"};
    std::optional<std::string> before[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) before[i] = v;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)") + " / " + c.userDirs.substr(0, 80));
        put("HOME", c.home);
        put("XDG_CONFIG_HOME", c.config);
        put("XDG_PICTURES_DIR", c.picturesEnv);
        fs::remove(tmp / "cfg" / "user-dirs.dirs");
        if (!c.userDirs.empty())
            std::ofstream(tmp / "cfg" / "user-dirs.dirs") << c.userDirs << "\n";
        std::string dir, why;
        EXPECT_EQ(picturesFolder(dir, why), !c.dir.empty());
        EXPECT_EQ(c.dir.empty() ? why : dir, c.dir.empty() ? c.why : c.dir);
    }
    for (int i = 0; i < 3; ++i) put(names[i], before[i]);
    fs::remove_all(tmp);
}

}  // namespace
