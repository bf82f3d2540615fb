// Demo files on disk: the bounded, piecewise reader and the streaming recorder (demo_io.h).
#include "media/record/demo_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "media/files/decimal.h"
#include "media/files/input_file.h"
#include "media/files/output_file.h"

namespace {

constexpr uint32_t kMaxRunCount = 1000000000;
constexpr size_t kMaxLineBytes = 65536;  // far beyond any line the format can need

// ---- Recording -------------------------------------------------------------------------------

// The run in progress and where its line goes. Two copies, switched with one store, so a
// signal handler always sees a consistent one.
struct RunState {
    uint64_t offset;  // where the line of this run starts in the file
    uint32_t count;   // 0: no run yet
    uint8_t keys;
};
RunState states[2];
volatile sig_atomic_t current = 0;
volatile sig_atomic_t active = 0;
// The recording ended whole and waits for the app to put it in place: a signal before that
// puts it in place itself.
volatile sig_atomic_t ended = 0;
OutputFile* file = nullptr;
bool seekable = false;  // a temporary file: the run in progress can be written ahead
bool failed = false;
uint64_t snapshots = 0;
uint64_t headerBytes = 0;  // the header and seed lines: nothing recorded while a run starts here
bool versionTwo = false;   // the header says 2: an action line may follow
timespec lastFlush{};
// Copies for the signal handler, which must not touch std::string.
char tempPath[PATH_MAX];
char targetPath[PATH_MAX];
int fd = -1;

// "COUNT KEYS\n" into `out` (at least 64 bytes); its length. Async-signal-safe.
size_t formatRun(char* out, uint32_t count, uint8_t keys) {
    char digits[12];
    size_t n = 0, len = 0;
    do digits[n++] = char('0' + count % 10);
    while ((count /= 10) != 0);
    while (n > 0) out[len++] = digits[--n];
    out[len++] = ' ';
    if (keys == 0) out[len++] = '-';
    bool first = true;
    for (int i = 0; i < kDemoKeyCount; ++i) {
        if (!(keys & (1u << i))) continue;
        if (!first) out[len++] = '+';
        for (const char* c = kDemoKeyNames[i]; *c; ++c) out[len++] = *c;
        first = false;
    }
    out[len++] = '\n';
    return len;
}

// Writes a whole buffer at `offset` (or appended, for a file that cannot seek). Async-signal-safe.
bool putAt(int to, const char* data, size_t size, uint64_t offset, bool atOffset) {
    while (size > 0) {
        const ssize_t n = atOffset ? pwrite(to, data, size, off_t(offset)) : write(to, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

void noteFailure() {
    if (!failed && file && !file->error) file->error = errno;
    failed = true;
}

bool writeRun(const RunState& s) {
    if (failed || s.count == 0) return !failed;
    char line[64];
    const size_t len = formatRun(line, s.count, s.keys);
    if (!putAt(fd, line, len, s.offset, seekable)) noteFailure();
    return !failed;
}

double secondsSince(const timespec& t) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - t.tv_sec) + double(now.tv_nsec - t.tv_nsec) / 1e9;
}

void copyPath(char* to, const std::string& from) {
    const size_t n = from.size() < PATH_MAX - 1 ? from.size() : PATH_MAX - 1;
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

void say(const char* text) {
    const ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

bool processAlive(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

}  // namespace

bool readDemoFile(const std::string& path, Demo& out, DemoError& error, std::string& why) {
    out = Demo{};
    why.clear();
    uint64_t size = 0;
    const int in = openRegularFile(path.c_str(), kMaxDemoBytes, size, why);
    if (in < 0) return false;
    DemoParser parser{&out};
    std::string line;  // the line being assembled across pieces
    char buf[65536];
    uint64_t total = 0;
    bool ok = true;
    while (ok) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            close(in);
            return false;
        }
        if (n == 0) break;
        total += uint64_t(n);
        if (total > kMaxDemoBytes) {
            why = "it grew past the limit of " + byteCountText(kMaxDemoBytes) + " while read";
            close(in);
            return false;
        }
        std::string_view piece(buf, size_t(n));
        while (ok && !piece.empty()) {
            const size_t nl = piece.find('\n');
            line.append(piece.substr(0, nl));
            piece.remove_prefix(nl == std::string_view::npos ? piece.size() : nl + 1);
            if (line.size() > kMaxLineBytes) {
                error.line = parser.lineNo + 1;
                error.message = "line longer than " + std::to_string(kMaxLineBytes) + " bytes";
                ok = false;
            } else if (nl != std::string_view::npos) {
                ok = parseDemoLine(parser, line, error);
                line.clear();
            }
        }
    }
    close(in);
    if (ok && !line.empty()) ok = parseDemoLine(parser, line, error);
    return ok && finishDemo(parser, error);
}

void startRecording(OutputFile& output, uint64_t seed) {
    file = &output;
    fd = output.fd;
    failed = false;
    snapshots = 0;
    seekable = !output.temp.empty();
    copyPath(tempPath, output.temp);
    copyPath(targetPath, output.target);
    // A recording without actions stays version 1, readable by every build; the first action
    // turns the version digit to 2 in place. A stream cannot be written again, so one is version
    // 2 from the start.
    versionTwo = !seekable;
    const std::string header = std::string(versionTwo ? "hanemari-demo 2" : "hanemari-demo 1") +
                               "\nseed " + std::to_string(seed) + "\n";
    if (!putAt(fd, header.data(), header.size(), 0, seekable)) noteFailure();
    headerBytes = header.size();
    states[0] = {header.size(), 0, 0};
    states[1] = states[0];
    current = 0;
    clock_gettime(CLOCK_MONOTONIC, &lastFlush);
    ended = 0;
    active = 1;
}

void recordSnapshot(uint8_t keys) {
    if (!active) return;
    ++snapshots;
    RunState& s = states[current];
    if (s.count > 0 && s.keys == keys && s.count < kMaxRunCount) {
        ++s.count;
        // The run in progress is written ahead once a second: a line that only grows when
        // written again at the same place, so the file stays a valid demo throughout.
        if (seekable && secondsSince(lastFlush) >= 1.0) {
            writeRun(s);
            clock_gettime(CLOCK_MONOTONIC, &lastFlush);
        }
        return;
    }
    uint64_t next = s.offset;
    if (s.count > 0) {
        char line[64];
        next += formatRun(line, s.count, s.keys);
        writeRun(s);
    }
    const int other = 1 - current;
    states[other] = {next, 1, keys};
    current = other;
}

void recordAction(uint8_t code) {
    if (!active) return;
    if (!versionTwo) {
        // One byte, written before any action line exists: the file is a valid demo of one
        // version or the other at every moment.
        constexpr uint64_t kVersionDigit = 14;  // "hanemari-demo 1"
        if (!failed && !putAt(fd, "2", 1, kVersionDigit, true)) noteFailure();
        versionTwo = true;
    }
    const RunState& s = states[current];
    uint64_t next = s.offset;
    if (s.count > 0) {
        char line[64];
        next += formatRun(line, s.count, s.keys);
        writeRun(s);
    }
    const std::string line = "action " + std::to_string(code) + "\n";
    if (!failed && !putAt(fd, line.data(), line.size(), next, seekable)) noteFailure();
    // The run before the action is closed: the next snapshot starts a line after it.
    const int other = 1 - current;
    states[other] = {next + line.size(), 0, 0};
    current = other;
}

bool endRecording() {
    if (!active) return true;
    writeRun(states[current]);
    // One store hands the file from the running recording to the finished one, so a signal
    // sees one of the two whatever the moment.
    ended = failed ? 0 : 1;
    active = 0;
    return !failed;
}

void releaseRecording() {
    ended = 0;
    active = 0;
    file = nullptr;
}

uint64_t recordedSnapshots() { return snapshots; }

namespace {

Demo session;
bool sessionKept = false;
uint64_t sessionSnapshots = 0;  // in `session`, where its next action stands

void dropSession() {
    sessionKept = false;
    session = Demo{};
}

}  // namespace

void startSessionRecording(uint64_t seed) {
    session = Demo{};
    session.hasSeed = true;
    session.seed = seed;
    sessionSnapshots = 0;
    sessionKept = true;
}

void keepSessionSnapshot(uint8_t keys) {
    if (!sessionKept) return;
    appendSnapshot(session, keys);
    ++sessionSnapshots;
    if (session.runs.size() + session.actions.size() > kMaxSessionRuns) dropSession();
}

void keepSessionAction(uint8_t code) {
    if (!sessionKept) return;
    session.actions.push_back({sessionSnapshots, code});
    if (session.runs.size() + session.actions.size() > kMaxSessionRuns) dropSession();
}

const Demo* sessionRecording() { return sessionKept ? &session : nullptr; }

void saveRecordingAtSignal() {
    const bool running = active != 0;
    if (!running && !ended) return;
    active = 0;
    ended = 0;
    const RunState s = states[current];
    // Nothing played yet: the old file is worth more.
    if (failed || (s.count == 0 && s.offset == headerBytes)) return;
    if (running && s.count > 0) {
        char line[64];
        const size_t len = formatRun(line, s.count, s.keys);
        if (!putAt(fd, line, len, s.offset, seekable)) return;
    }
    if (!tempPath[0]) return;  // a device or a FIFO, written in place
    // The app may have closed the file already (EBADF): its own sync came first then.
    if (fsync(fd) != 0 && errno != EBADF && errno != EINVAL) return;
    // Marked as kept before it moves: removing the unfinished outputs never takes it.
    if (file) keepOutputAtSignal(*file);
    if (rename(tempPath, targetPath) == 0) {
        say("hanemari: the run recorded so far is saved in '");
        say(targetPath);
        say("'\n");
    } else if (errno != ENOENT) {
        say("hanemari: the run recorded so far is kept in '");
        say(tempPath);
        say("'\n");
    }
}

std::vector<std::string> unfinishedRecordings(const std::string& target) {
    std::vector<std::string> found;
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1, 200);
    const std::string prefix = "." + name + ".";
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        std::string_view entry = e->d_name;
        if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) continue;
        std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
        middle = middle.substr(0, middle.find('-'));
        uint64_t pid = 0;
        if (!parseDecimal(middle, 4194304, pid) || processAlive(long(pid))) continue;
        const std::string full = (slash == std::string::npos ? "" : dir) + std::string(entry);
        // Through the checked reader, as every input: a FIFO or a device under such a name is
        // refused at once, never read and never made the controlling terminal; a file past the
        // demo limit could not be replayed, so it is not offered.
        char head[16] = {};
        uint64_t size = 0;
        std::string why;
        const int in = openRegularFile(full.c_str(), kMaxDemoBytes, size, why);
        if (in < 0) continue;
        const ssize_t n = read(in, head, 15);
        close(in);
        if (n == 15 && (std::memcmp(head, "hanemari-demo 1", 15) == 0 ||
                        std::memcmp(head, "hanemari-demo 2", 15) == 0))
            found.push_back(full);
    }
    closedir(d);
    return found;
}
