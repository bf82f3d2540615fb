// Demo files: the keyboard snapshots a run read, one per read, stored as runs of equal
// snapshots ("hanemari-demo 1", an optional "seed N", then "COUNT KEYS" lines), and in version
// 2 the game actions the menus asked for ("action CODE" between them). Pure C++: parsed and
// written here, replayed and recorded by the kit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The seven keys a demo can hold, in bit order, with their names in the file.
constexpr int kDemoKeyCount = 7;
extern const int kDemoKeyCodes[kDemoKeyCount];          // scan codes (media.h Key*)
extern const char* const kDemoKeyNames[kDemoKeyCount];  // "enter", "z", "c", "up", ...

struct DemoRun {
    uint8_t keys;    // bit i set: key kDemoKeyCodes[i] down
    uint32_t count;  // consecutive snapshots, 1..1000000000
};

// A game action (an opaque code the game defines, 1..kMaxDemoAction) and where it came: once
// `at` snapshots had been read. Actions are kept in the order they came; several may share `at`.
constexpr int kMaxDemoAction = 255;
struct DemoAction {
    uint64_t at;
    uint8_t code;
    int line = 0;  // of the file it was read from, for messages; 0 when not read from a file
};

struct Demo {
    int version = 1;  // of the file read; a demo with actions is written as version 2
    bool hasSeed = false;
    uint64_t seed = 0;
    std::vector<DemoRun> runs;
    std::vector<DemoAction> actions;
};

struct DemoError {
    int line = 0;         // 1-based line of the problem; 0 for the file as a whole
    std::string message;  // what is wrong, without the file name
};

// Parses a whole demo file. false with `error` filled when the text is not a valid demo.
// Neighbouring lines with the same keys become one run (the same snapshots).
bool parseDemo(std::string_view text, Demo& out, DemoError& error);

// The same, a line at a time (a file read in pieces): each line without its '\n'.
struct DemoParser {
    Demo* out;
    int lineNo = 0;
    bool sawData = false;
    uint64_t snapshots = 0;  // in the data lines so far
};
bool parseDemoLine(DemoParser& parser, std::string_view line, DemoError& error);
bool finishDemo(const DemoParser& parser, DemoError& error);
// The file text of a demo (runs written as they stand, split only where an action stands).
std::string formatDemo(const Demo& demo);

// Appends one snapshot, merging it into the last run when equal.
void appendSnapshot(Demo& demo, uint8_t keys);

// Walks a demo one snapshot at a time, and its actions as the snapshots before them are read.
struct DemoCursor {
    size_t run = 0;
    uint32_t used = 0;   // snapshots taken from runs[run]
    uint64_t taken = 0;  // snapshots taken in all
    size_t action = 0;   // the next action not yet given out
};
// The next snapshot's key bits; false when the demo is exhausted.
bool nextSnapshot(const Demo& demo, DemoCursor& cursor, uint8_t& keys);
// The code of the next action once every snapshot before it has been taken (the action is
// then given out), else 0.
int nextAction(const Demo& demo, DemoCursor& cursor);

// Key bits of a 256-entry keyboard snapshot, and back.
uint8_t demoKeysOf(const uint8_t snapshot[256]);
void expandDemoKeys(uint8_t keys, uint8_t snapshot[256]);
