// fork + exec with the child's standard output and error captured through temporary files.
#include "run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {
std::string readAll(std::FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}
}  // namespace

ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& cwd) {
    ProcessResult result;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (!out || !err) return result;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // A game that never ends (a demo that fails to run out, a close that is never seen) is
    // killed after two minutes so the test fails instead of hanging.
    int status = 0;
    for (int waited = 0; pid > 0; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (waited == 120 * 100) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    if (pid > 0 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = readAll(out);
    result.err = readAll(err);
    return result;
}
