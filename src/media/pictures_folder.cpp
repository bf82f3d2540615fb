// Where the player's screenshots go: the XDG pictures folder as the environment and
// xdg-user-dirs' file name it, read by the XDG rules, with a folder of the game's own inside.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "media/files/input_file.h"
#include "media/responder.h"

namespace {

// The home folder: $HOME when it is an absolute path; false with the reason otherwise (a
// relative one would put the pictures wherever the game happens to run).
bool homeFolder(std::string& home, std::string& why) {
    const char* env = std::getenv("HOME");
    if (!env || !*env) return why = "HOME is not set", false;
    if (env[0] != '/')
        return why = std::string("HOME is not an absolute path ('") + env + "')", false;
    home = env;
    return true;
}

// The value of XDG_PICTURES_DIR in xdg-user-dirs' file (`XDG_PICTURES_DIR="$HOME/Pictures"` or
// an absolute path, backslash escapes undone); false when the line is missing or is none of
// these (no closing quote, `$HOMEx`, relative), as xdg-user-dirs itself ignores it. The file is
// read like any other input: only a regular file within a bound, so a FIFO or a device put in
// its place is passed over at once instead of holding F12.
bool userDirsPictures(const std::string& file, const std::string& home, bool homeKnown,
                      std::string& dir) {
    constexpr uint64_t kMaxUserDirsBytes = 65536;  // the tool writes a few hundred bytes
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readRegularFile(file.c_str(), kMaxUserDirsBytes, bytes, why)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    bool found = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view l = text.substr(start, end - start);
        start = end + 1;
        if (!l.starts_with(key)) continue;
        std::string value;
        bool closed = false;
        // A NUL ends the line's text, as it would for any C reader of the file.
        for (size_t k = key.size(); k < l.size() && l[k] != '\0' && !closed; ++k) {
            if (l[k] == '"')
                closed = true;
            else if (l[k] == '\\' && k + 1 < l.size() && l[k + 1] != '\0')
                value += l[++k];
            else
                value += l[k];
        }
        if (!closed) continue;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (!homeKnown) continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/') continue;
        dir = value;
        found = true;
    }
    return found;
}

}  // namespace

bool picturesFolder(std::string& dir, std::string& why) {
    dir.clear();
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') dir = env;
    std::string home;
    const bool homeKnown = homeFolder(home, why);
    if (dir.empty()) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config && config[0] == '/')
            userDirsPictures(std::string(config) + "/user-dirs.dirs", home, homeKnown, dir);
        else if (homeKnown)
            userDirsPictures(home + "/.config/user-dirs.dirs", home, homeKnown, dir);
    }
    if (dir.empty() && !homeKnown) return false;
    if (dir.empty()) dir = home + "/Pictures";
    dir += "/hanemari";
    return true;
}
