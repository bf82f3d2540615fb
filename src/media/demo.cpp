// Demo parsing and writing; see demo.h for the format.
#include "media/demo.h"

#include <cstring>
#include <utility>

#include "media/media.h"

// Bit i of a keys byte stands for the key code kDemoKeyCodes[i] and is written as
// kDemoKeyNames[i], so the two tables must list the keys in the same order; seven keys fit in the
// uint8_t that holds a set of them.
const int kDemoKeyCodes[kDemoKeyCount] = {KeyEnter, KeyZ, KeyC, KeyUp, KeyDown, KeyLeft, KeyRight};
const char* const kDemoKeyNames[kDemoKeyCount] = {"enter", "z", "c", "up", "down", "left", "right"};

namespace {

// The largest run length: parseDemo refuses a larger COUNT and appendSnapshot starts a new run on
// reaching it, so every count fits the uint32_t of a run.
constexpr uint32_t kMaxCount = 1000000000;

// Returns false so that a caller can report and stop in one statement, `return fail(...)`.
bool fail(DemoError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// Turns "-" into the empty set, or names joined by '+' into their bits, e.g. "z+left" gives bit 1
// | bit 5 = 0x22. An unknown name, an empty piece ("z+", "+z") or a name given twice ("z+z")
// fails.
bool parseKeys(std::string_view s, uint8_t& keys) {
    keys = 0;
    if (s == "-") return true;
    while (true) {
        // With no '+' left, find gives npos, substr takes the rest as the last name, and the check
        // after it ends the loop.
        size_t plus = s.find('+');
        std::string_view name = s.substr(0, plus);
        int found = -1;
        for (int i = 0; i < kDemoKeyCount; ++i)
            if (name == kDemoKeyNames[i]) found = i;
        if (found < 0 || (keys & (1u << found))) return false;
        keys |= static_cast<uint8_t>(1u << found);
        if (plus == std::string_view::npos) return true;
        s.remove_prefix(plus + 1);
    }
}

}  // namespace

// A decimal number from 0 to `max`: digits only, no sign, no spaces.
bool parseDecimal(std::string_view s, uint64_t max, uint64_t& out) {
    // No uint64_t value needs more than 20 digits; leading zeros also count towards the 20.
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Catches overflow before it happens, since v * 10 + d <= max exactly when v <= (max - d)
        // / 10; with max 1000000000, v = 100000000 takes d = 0 (giving 1000000000) but not d = 1.
        if (v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// Reads the text line by line. The first line must be the exact header, blank and '#' lines are
// skipped anywhere after it, an optional single seed line must come before any data line, and each
// other line is one run. `out` is reset first, and on failure it keeps the runs read so far;
// error.line counts from 1.
bool parseDemo(std::string_view text, Demo& out, DemoError& error) {
    out = Demo{};
    int lineNo = 0;
    bool sawData = false;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack its '\n'. A final newline leaves the text empty, so it adds no
        // extra line.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        // Files with CRLF line ends are read the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (lineNo == 1) {
            if (line != "hanemari-demo 1")
                return fail(error, 1,
                            line.starts_with("hanemari-demo ")
                                ? "unsupported demo version; expected 'hanemari-demo 1'"
                                : "not a demo file; expected 'hanemari-demo 1' on the first line");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        // A bare "seed" is taken here, so it gets the seed message rather than the data-line one.
        // "seedx 5" is not a seed line and fails as data.
        if (line == "seed" || line.starts_with("seed ")) {
            if (sawData) return fail(error, lineNo, "'seed' after the first data line");
            if (out.hasSeed) return fail(error, lineNo, "a second 'seed' line");
            // "seed " followed by nothing leaves an empty string, which parseDecimal refuses.
            if (line.size() < 5 || !parseDecimal(line.substr(5), UINT64_MAX, out.seed))
                return fail(error, lineNo, "seed must be a decimal integer from 0 to 2^64-1");
            out.hasSeed = true;
            continue;
        }
        // Only the first space separates COUNT from KEYS: "3  z" leaves " z", and parseKeys
        // refuses it.
        size_t space = line.find(' ');
        uint64_t count = 0;
        if (space == std::string_view::npos || !parseDecimal(line.substr(0, space), kMaxCount, count) ||
            count == 0)
            return fail(error, lineNo, "expected 'COUNT KEYS' with COUNT from 1 to 1000000000");
        uint8_t keys = 0;
        if (!parseKeys(line.substr(space + 1), keys))
            return fail(error, lineNo,
                        "KEYS must be '-' or names from enter, z, c, up, down, left, right joined by '+'");
        // Equal neighbouring lines stay separate runs here; only appendSnapshot merges them.
        out.runs.push_back({keys, static_cast<uint32_t>(count)});
        sawData = true;
    }
    // lineNo stays 0 only for empty text. A file holding just the header is a valid demo with no
    // runs.
    if (lineNo == 0) return fail(error, 1, "empty file; expected 'hanemari-demo 1'");
    return true;
}

// Key names are written in bit order, so "left+z" read back is written as "z+left". Only the
// listed key bits are written.
std::string formatDemo(const Demo& demo) {
    std::string s = "hanemari-demo 1\n";
    if (demo.hasSeed) s += "seed " + std::to_string(demo.seed) + "\n";
    for (const DemoRun& run : demo.runs) {
        s += std::to_string(run.count) + ' ';
        if (run.keys == 0) {
            s += '-';
        } else {
            bool first = true;
            for (int i = 0; i < kDemoKeyCount; ++i) {
                if (!(run.keys & (1u << i))) continue;
                if (!first) s += '+';
                s += kDemoKeyNames[i];
                first = false;
            }
        }
        s += '\n';
    }
    return s;
}

// Snapshots A, A, B give the runs {A,2},{B,1}. A run that has reached kMaxCount is not grown
// further; the next equal snapshot starts a new run.
void appendSnapshot(Demo& demo, uint8_t keys) {
    if (!demo.runs.empty() && demo.runs.back().keys == keys && demo.runs.back().count < kMaxCount)
        ++demo.runs.back().count;
    else
        demo.runs.push_back({keys, 1});
}

// The cursor holds a run index and how many snapshots of that run were handed out. The loop skips
// spent runs. With runs {A,2},{B,1}, the calls give A, A, B, then false, and `keys` is left
// unchanged at the end.
bool nextSnapshot(const Demo& demo, DemoCursor& cursor, uint8_t& keys) {
    while (cursor.run < demo.runs.size() && cursor.used >= demo.runs[cursor.run].count) {
        ++cursor.run;
        cursor.used = 0;
    }
    if (cursor.run >= demo.runs.size()) return false;
    keys = demo.runs[cursor.run].keys;
    ++cursor.used;
    return true;
}

// The snapshot is indexed by key code, and nonzero means down; keys outside the table are ignored.
uint8_t demoKeysOf(const uint8_t snapshot[256]) {
    uint8_t keys = 0;
    for (int i = 0; i < kDemoKeyCount; ++i)
        if (snapshot[kDemoKeyCodes[i]]) keys |= static_cast<uint8_t>(1u << i);
    return keys;
}

// The inverse of demoKeysOf: every entry is cleared, then the entry of each key in `keys` is set
// to 1.
void expandDemoKeys(uint8_t keys, uint8_t snapshot[256]) {
    std::memset(snapshot, 0, 256);
    for (int i = 0; i < kDemoKeyCount; ++i)
        if (keys & (1u << i)) snapshot[kDemoKeyCodes[i]] = 1;
}
