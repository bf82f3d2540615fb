// The progress file: a strict reader (a file this game did not write is refused whole), its
// writer, and saving it and the best runs' demos the way every output is saved.
#include "shell/progress_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/files/decimal.h"
#include "media/files/file_lock.h"
#include "media/files/input_file.h"
#include "media/files/output_file.h"
#include "media/record/demo.h"
#include "shell/settings.h"
#include "shell/stage_timer.h"

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool fail(ProgressError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// Where the reader stands: which section, and what it has seen so far.
struct Reader {
    Progress& out;
    int line = 0;
    int stage = -1;  // the [stageN] section being read (0-based); -1 in [progress] or none
    bool inProgress = false;
    bool sawProgress = false;
    int version = 0;
    bool sawStage[kStageCount] = {};
    bool sawCleared = false, sawBest = false;
    int sectionLine = 0;
};

// The end of a stage's section: a time is only kept for a stage that was cleared.
bool closeStage(Reader& r, ProgressError& error) {
    if (r.stage >= 0 && r.out.stages[r.stage].bestSteps > 0 && !r.out.stages[r.stage].cleared)
        return fail(error, r.sectionLine, "a best time for a stage that was never cleared");
    return true;
}

bool readSection(Reader& r, std::string_view name, ProgressError& error) {
    if (!closeStage(r, error)) return false;
    r.sectionLine = r.line;
    r.stage = -1;
    r.inProgress = false;
    if (name == "progress") {
        if (r.sawProgress) return fail(error, r.line, "[progress] twice");
        r.sawProgress = r.inProgress = true;
        return true;
    }
    uint64_t number = 0;
    if (!name.starts_with("stage") || !parseDecimal(name.substr(5), kStageCount, number) ||
        number < 1)
        return fail(error, r.line, "unknown section [" + std::string(name) + "]");
    if (r.version == 0) return fail(error, r.line, "a stage before the file's version");
    r.stage = static_cast<int>(number) - 1;
    if (r.sawStage[r.stage]) {
        std::string what = "[";  // appended: GCC 12 warns -Wrestrict on "[" + std::string
        what.append(name).append("] twice");
        return fail(error, r.line, what);
    }
    r.sawStage[r.stage] = true;
    r.sawCleared = r.sawBest = false;
    return true;
}

bool readValue(Reader& r, std::string_view key, std::string_view value, ProgressError& error) {
    const std::string k(key);
    if (r.inProgress && key == "version") {
        uint64_t v = 0;
        if (r.version != 0) return fail(error, r.line, "version twice");
        if (!parseDecimal(value, 1000000, v) || v < 1)
            return fail(error, r.line, "the version is not a number");
        if (v != kProgressVersion)
            return fail(error, r.line,
                        "version " + std::to_string(v) + ", which this game does not read");
        r.version = static_cast<int>(v);
        return true;
    }
    if (r.stage >= 0 && key == "cleared") {
        if (r.sawCleared) return fail(error, r.line, "cleared twice");
        r.sawCleared = true;
        if (value != "yes" && value != "no") return fail(error, r.line, "cleared is not yes or no");
        r.out.stages[r.stage].cleared = value == "yes";
        return true;
    }
    if (r.stage >= 0 && key == "best_steps") {
        uint64_t steps = 0;
        if (r.sawBest) return fail(error, r.line, "best_steps twice");
        r.sawBest = true;
        if (!parseDecimal(value, kMaxClearSteps, steps) || steps < 1)
            return fail(
                error, r.line,
                "best_steps is not a number of steps from 1 to " + std::to_string(kMaxClearSteps));
        r.out.stages[r.stage].bestSteps = static_cast<int32_t>(steps);
        return true;
    }
    if (!r.inProgress && r.stage < 0) return fail(error, r.line, "a value outside any section");
    return fail(error, r.line, "unknown key '" + k + "'");
}

bool readLine(Reader& r, std::string_view line, ProgressError& error) {
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') {
        if (line.back() != ']') return fail(error, r.line, "a section name without its ']'");
        return readSection(r, line.substr(1, line.size() - 2), error);
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(error, r.line, "neither a section nor a value");
    return readValue(r, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)), error);
}

// Makes the rename of a file in `dir` reach the disk with the folder.
void syncFolder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Opens `path` as every output is (see output_file.h) and writes all of `text` to it; the file
// lands when committed.
bool openWhole(const std::string& path, const std::string& text, OutputFile& out,
               std::string& error) {
    const std::string dir = folderOf(path);
    if (!makeFolders(dir))
        return error = "cannot make '" + dir + "': " + std::strerror(errno), false;
    std::string why;
    if (!openOutput(path, out, why)) return error = "cannot write '" + path + "': " + why, false;
    writeOutputBytes(out, text.data(), text.size());
    return true;
}

// What stands at a path that cannot be read as a progress file, for the message that keeps it.
const char* kindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "the damaged";
    if (S_ISLNK(st.st_mode)) return "the link";
    if (S_ISDIR(st.st_mode)) return "the folder";
    if (S_ISFIFO(st.st_mode)) return "the FIFO";
    return "the special file";
}

bool keptAside(const std::string& path, const std::string& aside, const struct stat& st) {
    std::fprintf(stderr, "hanemari: %s '%s' is kept as '%s'; a new progress file is started\n",
                 kindOf(st), path.c_str(), aside.c_str());
    syncFolder(folderOf(path));
    return true;
}

// Moves whatever stands at `path` (a damaged file, a folder, a FIFO, a link to anything: the
// entry itself, never what a link names) to the first free name of PATH.damaged,
// PATH.damaged-2, ..., never over anything already there: nothing is destroyed nor rewritten.
// A file gone meanwhile leaves nothing to keep.
bool setAside(const std::string& path, std::string& error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ||
               (error = "cannot look at '" + path + "': " + std::strerror(errno), false);
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".damaged";
        if (n > 1) aside.append("-").append(std::to_string(n));
        if (link(path.c_str(), aside.c_str()) == 0) {
            if (unlink(path.c_str()) != 0)
                return error = "cannot move '" + path + "' aside: " + std::strerror(errno), false;
            return keptAside(path, aside, st);
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return true;
        // A folder, or a file system without hard links (the browser's): a rename, once the
        // name is free.
        struct stat taken;
        if (lstat(aside.c_str(), &taken) == 0) continue;
        if (errno == ENOENT && rename(path.c_str(), aside.c_str()) == 0)
            return keptAside(path, aside, st);
        return error = "cannot keep '" + path + "' aside: " + std::strerror(errno), false;
    }
    return error = "cannot keep '" + path + "' aside: every .damaged name is taken", false;
}

// The file as it stands now, for a save to merge with: false when anything stands there that
// is not a progress file this game reads (it is to be kept aside).
bool readAgain(const std::string& path, Progress& out) {
    out = Progress{};
    std::vector<uint8_t> bytes;
    std::string why;
    errno = 0;
    if (!readRegularFile(path.c_str(), kMaxProgressBytes, bytes, why)) return errno == ENOENT;
    ProgressError error;
    return parseProgress(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, error);
}

// How long a save waits for another window's save to end, milliseconds.
constexpr int kLockWaitMs = 2000;

}  // namespace

bool parseProgress(std::string_view text, Progress& out, ProgressError& error) {
    out = Progress{};
    Progress read;
    Reader r{read};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++r.line;
        if (!readLine(r, text.substr(start, end - start), error)) return false;
        start = end + 1;
    }
    if (!closeStage(r, error)) return false;
    if (r.version == 0) return fail(error, 0, "no version: not a progress file");
    out = read;
    return true;
}

std::string formatProgress(const Progress& progress) {
    std::string text =
        "; hanemari: the stages cleared and the best clear time of each, in steps of the game\n"
        "; (60 a second). The game rewrites this file when a stage is cleared.\n"
        "[progress]\nversion = " +
        std::to_string(kProgressVersion) + "\n";
    for (int s = 0; s < kStageCount; ++s) {
        const StageProgress& p = progress.stages[s];
        if (!p.cleared && p.bestSteps == 0) continue;
        text += "\n[stage" + std::to_string(s + 1) + "]\ncleared = ";
        text += p.cleared ? "yes\n" : "no\n";
        if (p.bestSteps > 0) {
            char time[kTimeTextSize];
            formatStageTime(p.bestSteps, time);
            text += "best_steps = " + std::to_string(p.bestSteps) + "\n; best time " + time + "\n";
        }
    }
    return text;
}

ClearOutcome recordClear(Progress& progress, int stage, int32_t steps) {
    ClearOutcome outcome;
    if (stage < 0 || stage >= kStageCount || steps < 1 || steps > kMaxClearSteps) return outcome;
    StageProgress& p = progress.stages[stage];
    outcome.firstClear = !p.cleared;
    outcome.previousBest = p.bestSteps;
    outcome.newBest = p.bestSteps == 0 || steps < p.bestSteps;
    p.cleared = true;
    if (outcome.newBest) p.bestSteps = steps;
    return outcome;
}

std::string defaultProgressFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/hanemari";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/hanemari";
    return {};
}

std::string progressFilePath(const std::string& folder) { return folder + "/progress.ini"; }

std::string bestDemoPath(const std::string& folder, int stage) {
    return folder + "/best/stage" + std::to_string(stage + 1) + ".demo";
}

void openProgress(ProgressStore& store, const std::string& folder) {
    store.folder = folder;
    store.progress = Progress{};
    if (folder.empty()) {
        store.state = ProgressFileState::NoFolder;
        return;
    }
    const std::string path = progressFilePath(folder);
    std::vector<uint8_t> bytes;
    std::string why;
    errno = 0;
    if (!readRegularFile(path.c_str(), kMaxProgressBytes, bytes, why)) {
        if (errno == ENOENT) {
            store.state = ProgressFileState::Missing;
            return;
        }
        std::fprintf(stderr,
                     "hanemari: warning: cannot read '%s': %s; it is left as it is until a "
                     "stage is cleared, which keeps it aside and starts a new one\n",
                     path.c_str(), why.c_str());
        store.state = ProgressFileState::Refused;
        return;
    }
    ProgressError error;
    Progress read;
    if (!parseProgress(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       read, error)) {
        std::string where = path;
        if (error.line > 0) where.append(":").append(std::to_string(error.line));
        std::fprintf(stderr,
                     "hanemari: warning: %s: %s; the file is not read and is left as it is "
                     "until a stage is cleared, which keeps it aside and starts a new one\n",
                     where.c_str(), error.message.c_str());
        store.state = ProgressFileState::Refused;
        return;
    }
    store.progress = read;
    store.state = ProgressFileState::Read;
}

Progress mergeProgress(const Progress& a, const Progress& b) {
    Progress m;
    for (int s = 0; s < kStageCount; ++s) {
        const StageProgress &x = a.stages[s], &y = b.stages[s];
        m.stages[s].cleared = x.cleared || y.cleared;
        m.stages[s].bestSteps = x.bestSteps == 0   ? y.bestSteps
                                : y.bestSteps == 0 ? x.bestSteps
                                                   : std::min(x.bestSteps, y.bestSteps);
    }
    return m;
}

bool saveProgress(ProgressStore& store, const BestRuns& runs, bool written[kStageCount],
                  std::string& error) {
    for (int s = 0; s < kStageCount; ++s) written[s] = false;
    if (store.state == ProgressFileState::NoFolder)
        return error = "no folder to keep progress in (neither XDG_DATA_HOME nor HOME is set)",
               false;
    if (!makeFolders(store.folder))
        return error = "cannot make '" + store.folder + "': " + std::strerror(errno), false;
    const std::string path = progressFilePath(store.folder);
    FileLock lock;
    if (!lockFile(lockPathFor(path), kLockWaitMs, lock))
        return error = "another window of the game is writing '" + path + "'", false;
    // What other windows kept since this one read the file is merged in, never written over.
    Progress disk;
    if (!readAgain(path, disk) && !setAside(path, error)) return false;
    const Progress merged = mergeProgress(disk, store.progress);
    // A best run is written only by the window whose run holds the merged best, so the demo
    // always replays the time the file names.
    OutputFile demos[kStageCount];
    OutputFile* outputs[kStageCount + 1];
    size_t count = 0;
    bool ok = true;
    for (int s = 0; s < kStageCount && ok; ++s) {
        const int32_t mine = store.progress.stages[s].bestSteps;
        if (!runs[s] || mine == 0 || mine != merged.stages[s].bestSteps ||
            (disk.stages[s].bestSteps != 0 && disk.stages[s].bestSteps <= mine))
            continue;
        ok = openWhole(bestDemoPath(store.folder, s), formatDemo(*runs[s]), demos[s], error);
        if (ok) outputs[count++] = &demos[s];
        written[s] = ok;
    }
    // The progress last: it names the times of the demos before it.
    OutputFile file;
    if (ok && openWhole(path, formatProgress(merged), file, error)) {
        outputs[count++] = &file;
        size_t failed = 0;
        std::string why;
        if (commitOutputs(outputs, count, failed, why)) {
            syncFolder(folderOf(bestDemoPath(store.folder, 0)));
            syncFolder(store.folder);
            store.progress = merged;
            store.state = ProgressFileState::Read;
            return true;
        }
        error = "cannot write '" + outputs[failed]->path + "': " + why;
    }
    for (size_t i = 0; i < count; ++i) abandonOutput(*outputs[i]);
    for (int s = 0; s < kStageCount; ++s) written[s] = false;
    return false;
}
