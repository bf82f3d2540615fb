// Per-pass instrumentation chosen on the command line.
#pragma once

#include <cstdint>

struct RunInstruments {
    int64_t maxFrames = -1;  // --frames: stop after this many passes; -1 runs until closed
};

void setInstruments(const RunInstruments& config);
