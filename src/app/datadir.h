// Where the game's data (image/, BGM/, SE/) lives: the working directory when it has them,
// else next to the executable (the build tree), else the installed data directory.
#pragma once

#include <string>
#include <vector>

struct DataDirSearch {
    bool found = false;
    std::string dir;                 // the first place holding all three folders
    std::vector<std::string> tried;  // every place looked at, in order
};

// True when `dir` holds the folders image/, BGM/ and SE/.
bool hasGameData(const std::string& dir);

// `explicitDir` (--datadir) is the only place tried when not empty. Otherwise: `workingDir`,
// then the folder of `exePath`, then that folder joined with `installRelative` (the data
// directory relative to the installed executable's folder, "../share/games/hanemari").
DataDirSearch findDataDir(const std::string& explicitDir, const std::string& workingDir,
                          const std::string& exePath, const std::string& installRelative);
