// Runs the built game as a child process for the end-to-end tests and the demo checks.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally (a signal)
    std::string out, err;
};

// Runs `exe` with `args` in the folder `cwd`, standard input empty, and collects its output;
// a process still running after two minutes is killed (exitCode -1).
ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& cwd);

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
