// Where the game's data (image/, BGM/, SE/) lives. An installed game reads only its installed
// data, so folders that happen to lie in the working directory never replace it; a game run
// from its build tree (its data generated beside it) reads the working directory first.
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

// `explicitDir` (--datadir) is the only place tried when not empty. Otherwise: the installed
// data, the folder of `exePath` joined with `installRelative` ("../share/games/hanemari"); then,
// only when the executable's own folder holds the data (a build tree), `workingDir` and that
// folder. An empty `exePath` (the executable cannot be located) leaves nothing to try.
DataDirSearch findDataDir(const std::string& explicitDir, const std::string& workingDir,
                          const std::string& exePath, const std::string& installRelative);
