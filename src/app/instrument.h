// Per-pass instrumentation chosen on the command line: the trace, screenshots and --frames,
// all run from endOfPass (game_loop.h) at the end of every frame-loop pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ScreenshotRequest;  // app/options.h
struct OutputFile;         // media/files/output_file.h

struct RunInstruments {
    int64_t maxFrames = -1;                      // --frames: close after this many passes; -1 never
    OutputFile* trace = nullptr;                 // --trace: one JSON line per pass
    std::vector<ScreenshotRequest> screenshots;  // --screenshot, any order
};

// Installs the instruments and counts passes from 0 again.
void setInstruments(const RunInstruments& config);
// Frame-loop passes ended so far (the next trace line's `frame`).
int64_t passesEnded();
// One line per screenshot that was not written (the run ended first, or the write failed).
std::vector<std::string> screenshotFailures();
