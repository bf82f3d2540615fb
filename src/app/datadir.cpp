// The search for the game's data folders: --datadir alone, else the installed data, else (for
// a binary in its build tree) the working directory and the build tree.
#include "app/datadir.h"

#include <filesystem>

namespace fs = std::filesystem;

bool hasGameData(const std::string& dir) {
    std::error_code ec;
    for (const char* sub : {"image", "BGM", "SE"})
        if (!fs::is_directory(fs::path(dir) / sub, ec)) return false;
    return true;
}

DataDirSearch findDataDir(const std::string& explicitDir, const std::string& workingDir,
                          const std::string& exePath, const std::string& installRelative) {
    DataDirSearch search;
    std::vector<std::string> places;
    if (!explicitDir.empty()) {
        places.push_back(explicitDir);
    } else if (!exePath.empty()) {
        const fs::path exeDir = fs::path(exePath).parent_path();
        if (!installRelative.empty())
            places.push_back((exeDir / installRelative).lexically_normal().string());
        if (hasGameData(exeDir.string())) {
            places.push_back(workingDir);
            places.push_back(exeDir.string());
        }
    }
    for (const std::string& place : places) {
        search.tried.push_back(place);
        if (hasGameData(place)) {
            search.found = true;
            search.dir = place;
            return search;
        }
    }
    return search;
}
