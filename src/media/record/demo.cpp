// Demo parsing and writing; see demo.h for the format.
#include "media/record/demo.h"

#include <cstring>
#include <utility>

#include "media/files/decimal.h"
#include "media/media.h"

// Index i here is bit i of a DemoRun's keys, and demoKeysOf and expandDemoKeys map between bits
// and scan codes through this table, so reordering it changes what every stored bit means.
const int kDemoKeyCodes[kDemoKeyCount] = {KeyEnter, KeyZ, KeyC, KeyUp, KeyDown, KeyLeft, KeyRight};
// Names are in the same order as the codes; formatRunLine writes a run's keys in this order, so
// bits 0 and 3 become "enter+up".
const char* const kDemoKeyNames[kDemoKeyCount] = {"enter", "z", "c", "up", "down", "left", "right"};

namespace {

// The largest COUNT a line may hold and the largest a merged run may reach; it fits the uint32_t
// count of a DemoRun.
constexpr uint32_t kMaxCount = 1000000000;

// Always returns false, so each check can report with a single return fail(...).
bool fail(DemoError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// Turns a KEYS field into bits: "-" gives 0, and "z+up" sets bits 1 and 3, giving 0x0A.
// parseDemoLine calls it only after keysProblem found nothing wrong, so its false result is not
// relied on there.
bool parseKeys(std::string_view s, uint8_t& keys) {
    keys = 0;
    if (s == "-") return true;
    while (true) {
        size_t plus = s.find('+');
        std::string_view name = s.substr(0, plus);
        int found = -1;
        for (int i = 0; i < kDemoKeyCount; ++i)
            if (name == kDemoKeyNames[i]) found = i;
        if (found < 0 || (keys & (1u << found))) return false;
        keys |= static_cast<uint8_t>(1u << found);
        if (plus == std::string_view::npos) return true;
        // Drops the name and its '+'; the last name has no '+' and ends the loop one line above.
        s.remove_prefix(plus + 1);
    }
}

// Text from the file as a message quotes it: control bytes (a NUL would end the message where
// it is printed) as \xNN, the rest as it is.
std::string shown(std::string_view s) {
    std::string out;
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x20 to 0x7e and every byte from 0x80 up are kept, so UTF-8 text passes through
        // unchanged.
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
            continue;
        }
        // Two hex digits from the high and low nibble, so a tab (0x09) becomes \x09.
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

// Why a KEYS field is not one, or empty when it is.
std::string keysProblem(std::string_view s) {
    // Spacing is checked before any name, so "z  up" gets the spacing message rather than an
    // unknown-key one.
    if (s.empty()) return "KEYS missing after COUNT; use '-' for no key";
    if (s.find(' ') != std::string_view::npos || s.find('\t') != std::string_view::npos)
        return "extra space in 'COUNT KEYS'; COUNT and KEYS are separated by exactly one space";
    // parseDemoLine has already stripped a final CR, so a CR found here sits inside the line.
    if (s.find('\r') != std::string_view::npos) return "a CR in the middle of a line";
    uint8_t seen = 0;
    while (true) {
        const size_t plus = s.find('+');
        const std::string_view name = s.substr(0, plus);
        // "z++c", "+z" and "z+" each yield an empty name here.
        if (name.empty()) return "empty key name before or after '+'";
        if (name == "-") return "'-' stands alone: it means no key down";
        int found = -1;
        for (int i = 0; i < kDemoKeyCount; ++i)
            if (name == kDemoKeyNames[i]) found = i;
        if (found < 0)
            return "unknown key '" + shown(name) +
                   "'; keys are enter, z, c, up, down, left, right (lower case)";
        if (seen & (1u << found)) return "key '" + shown(name) + "' named twice";
        seen |= static_cast<uint8_t>(1u << found);
        // An empty string tells the caller the field is valid.
        if (plus == std::string_view::npos) return {};
        s.remove_prefix(plus + 1);
    }
}

}  // namespace

// Each call handles the next line, with lineNo counting up from 1 across calls. The header must
// come first, and seed lines must come before any data line. Action lines are placed by the
// snapshots counted so far, which is also how formatDemo places them.
bool parseDemoLine(DemoParser& p, std::string_view line, DemoError& error) {
    ++p.lineNo;
    // Only one final CR is removed, so CR LF files read like LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (p.lineNo == 1) {
        // A UTF-8 byte order mark, as some editors write, is not part of the text.
        if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        // This runs after the UTF-8 mark is removed, and only on the first line, where a UTF-16
        // mark would appear.
        if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF"))
            return fail(error, 1, "UTF-16 text; a demo file is UTF-8 (or ASCII)");
    }
    // Spaces and tabs at a line's end are invisible in an editor and harmless.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    const int lineNo = p.lineNo;
    Demo& out = *p.out;

    if (lineNo == 1) {
        if (line == "hanemari-demo 1" || line == "hanemari-demo 2") {
            // The last character is '1' or '2', giving version 1 or 2.
            out.version = line.back() - '0';
            return true;
        }
        // With CR-only line ends the whole file arrives as one line, so a CR is left inside it.
        if (line.find('\r') != std::string_view::npos)
            return fail(error, 1,
                        "lines end in CR alone (old Mac line ends); a demo's lines end in LF "
                        "or CR LF");
        // substr(14, 20) quotes at most 20 bytes after "hanemari-demo ".
        if (line.starts_with("hanemari-demo "))
            return fail(error, 1,
                        "unsupported demo version '" + shown(line.substr(14, 20)) +
                            "'; this game reads 'hanemari-demo 1' and 'hanemari-demo 2'");
        return fail(error, 1, "not a demo file; expected 'hanemari-demo 1' on the first line");
    }
    // Blank and comment lines still advance lineNo, so messages give the editor's line numbers,
    // but they add no data.
    if (line.empty() || line[0] == '#') return true;
    // "seed" alone is caught here so it gets the seed message rather than a COUNT one; the size
    // check then rejects it.
    if (line == "seed" || line.starts_with("seed ")) {
        if (p.sawData) return fail(error, lineNo, "'seed' after the first data line");
        if (out.hasSeed) return fail(error, lineNo, "a second 'seed' line");
        if (line.size() < 5 || !parseDecimal(line.substr(5), UINT64_MAX, out.seed))
            return fail(error, lineNo, "seed must be a decimal integer from 0 to 2^64-1");
        out.hasSeed = true;
        return true;
    }
    if (line == "action" || line.starts_with("action ")) {
        if (out.version < 2)
            return fail(error, lineNo,
                        "an 'action' line needs a version 2 demo ('hanemari-demo 2' on the "
                        "first line)");
        uint64_t code = 0;
        // A size below 7 means "action" alone. Code 0 is refused because nextAction returns 0 for
        // no action due.
        if (line.size() < 7 || !parseDecimal(line.substr(7), kMaxDemoAction, code) || code == 0)
            return fail(
                error, lineNo,
                "action must be a decimal integer from 1 to " + std::to_string(kMaxDemoAction));
        // The action's `at` is the count of snapshots in every earlier data line, so it falls
        // between them exactly where it stood in the file.
        out.actions.push_back({p.snapshots, static_cast<uint8_t>(code), lineNo});
        p.sawData = true;
        return true;
    }
    if (line[0] == ' ' || line[0] == '\t')
        return fail(error, lineNo, "space at the start of the line; expected 'COUNT KEYS'");
    // find_first_of stops at either a space or a tab, so a tab separator gets its own message
    // below.
    const size_t space = line.find_first_of(" \t");
    const std::string_view countText = line.substr(0, space);
    uint64_t count = 0;
    if (!parseDecimal(countText, UINT64_MAX, count) || count == 0 || count > kMaxCount) {
        // This tells "0" or "2000000000" apart from text such as "abc", which gets the general
        // format message.
        const bool digits = !countText.empty() &&
                            countText.find_first_not_of("0123456789") == std::string_view::npos;
        return fail(error, lineNo,
                    digits ? "COUNT must be from 1 to 1000000000"
                           : "expected 'COUNT KEYS' with COUNT from 1 to 1000000000");
    }
    if (space == std::string_view::npos || line[space] == '\t')
        return fail(error, lineNo,
                    space == std::string_view::npos
                        ? "KEYS missing after COUNT; use '-' for no key"
                        : "a tab between COUNT and KEYS; they are separated by one space");
    const std::string_view keysText = line.substr(space + 1);
    uint8_t keys = 0;
    // "-" alone means no keys; keysProblem rejects a "-" that appears within a list.
    if (keysText != "-") {
        const std::string problem = keysProblem(keysText);
        if (!problem.empty()) return fail(error, lineNo, problem);
        parseKeys(keysText, keys);
    }
    // Neighbouring runs of the same keys are one run: memory follows the runs, not the lines.
    if (!out.runs.empty() && out.runs.back().keys == keys &&
        out.runs.back().count + count <= kMaxCount)
        out.runs.back().count += static_cast<uint32_t>(count);
    else
        out.runs.push_back({keys, static_cast<uint32_t>(count)});
    // This counts every data line's COUNT whether or not it merged into a run, and it positions
    // later actions.
    p.snapshots += count;
    p.sawData = true;
    return true;
}

bool finishDemo(const DemoParser& p, DemoError& error) {
    // lineNo 0 means parseDemoLine never saw a line; a file holding only the header is a valid
    // demo with no snapshots.
    if (p.lineNo == 0) return fail(error, 1, "empty file; expected 'hanemari-demo 1'");
    return true;
}

bool parseDemo(std::string_view text, Demo& out, DemoError& error) {
    // Starts from a fresh Demo, so nothing from an earlier use of `out` stays.
    out = Demo{};
    DemoParser parser{&out};
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        // With no '\n' left, the rest is the last line; a final '\n' empties the text, so no empty
        // line follows it.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!parseDemoLine(parser, line, error)) return false;
    }
    return finishDemo(parser, error);
}

namespace {

// Writes one "COUNT KEYS" line: the keys in table order joined by '+', or "-" when none is down.
void formatRunLine(std::string& s, uint64_t count, uint8_t keys) {
    s += std::to_string(count) + ' ';
    if (keys == 0) {
        s += '-';
    } else {
        bool first = true;
        for (int i = 0; i < kDemoKeyCount; ++i) {
            if (!(keys & (1u << i))) continue;
            if (!first) s += '+';
            s += kDemoKeyNames[i];
            first = false;
        }
    }
    s += '\n';
}

}  // namespace

std::string formatDemo(const Demo& demo) {
    // Version 1 while there is no action, so such a demo stays readable by every build.
    const int version = demo.actions.empty() ? demo.version : 2;
    std::string s = "hanemari-demo " + std::to_string(version) + "\n";
    if (demo.hasSeed) s += "seed " + std::to_string(demo.seed) + "\n";
    uint64_t written = 0;  // snapshots in the lines so far
    size_t action = 0;
    // Writes every pending action whose `at` is at or before `written`, in stored order, so
    // actions sharing an `at` stay together.
    auto actionsDue = [&]() {
        for (; action < demo.actions.size() && demo.actions[action].at <= written; ++action)
            s += "action " + std::to_string(demo.actions[action].code) + "\n";
    };
    for (const DemoRun& run : demo.runs) {
        actionsDue();
        // A run an action falls inside is written as two lines around it.
        uint64_t left = run.count;
        // A run of 10 starting at written 0, with an action at 4, becomes "4 KEYS", the action,
        // then "6 KEYS"; parsing merges the two lines back into one run.
        while (action < demo.actions.size() && demo.actions[action].at < written + left) {
            const uint64_t before = demo.actions[action].at - written;
            formatRunLine(s, before, run.keys);
            written += before;
            left -= before;
            actionsDue();
        }
        formatRunLine(s, left, run.keys);
        written += left;
    }
    // Actions past the last snapshot, in case the demo ends with one.
    for (; action < demo.actions.size(); ++action)
        s += "action " + std::to_string(demo.actions[action].code) + "\n";
    return s;
}

// A run already at kMaxCount is left full, and the snapshot starts a new run with the same keys.
void appendSnapshot(Demo& demo, uint8_t keys) {
    if (!demo.runs.empty() && demo.runs.back().keys == keys && demo.runs.back().count < kMaxCount)
        ++demo.runs.back().count;
    else
        demo.runs.push_back({keys, 1});
}

// Skips runs already used up, then takes one snapshot; `taken` counts across all runs for
// nextAction.
bool nextSnapshot(const Demo& demo, DemoCursor& cursor, uint8_t& keys) {
    while (cursor.run < demo.runs.size() && cursor.used >= demo.runs[cursor.run].count) {
        ++cursor.run;
        cursor.used = 0;
    }
    if (cursor.run >= demo.runs.size()) return false;
    keys = demo.runs[cursor.run].keys;
    ++cursor.used;
    ++cursor.taken;
    return true;
}

// Gives out at most one action per call, so it is called until 0 to drain actions sharing an `at`.
// An action with `at` 0 is due before the first snapshot is taken.
int nextAction(const Demo& demo, DemoCursor& cursor) {
    if (cursor.action >= demo.actions.size() || demo.actions[cursor.action].at > cursor.taken)
        return 0;
    return demo.actions[cursor.action++].code;
}

// Any nonzero entry counts as a key down.
uint8_t demoKeysOf(const uint8_t snapshot[256]) {
    uint8_t keys = 0;
    for (int i = 0; i < kDemoKeyCount; ++i)
        if (snapshot[kDemoKeyCodes[i]]) keys |= static_cast<uint8_t>(1u << i);
    return keys;
}

void expandDemoKeys(uint8_t keys, uint8_t snapshot[256]) {
    // Every key outside the seven reads as up.
    std::memset(snapshot, 0, 256);
    for (int i = 0; i < kDemoKeyCount; ++i)
        if (keys & (1u << i)) snapshot[kDemoKeyCodes[i]] = 1;
}
