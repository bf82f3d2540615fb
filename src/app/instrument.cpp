// What happens at the end of every frame-loop pass: the trace line, the screenshots due after
// this pass, the pass counter and --frames.
#include "app/instrument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/game_loop.h"
#include "app/options.h"
#include "app/trace.h"
#include "media/files/output_file.h"
#include "media/media.h"

namespace {
// The installed configuration; setInstruments replaces it whole, so a second call drops the
// earlier trace and screenshots.
RunInstruments instruments;
// One flag per screenshot request, at the same index as instruments.screenshots; only
// setInstruments resizes it, and screenshotFailures relies on that.
std::vector<bool> shotDone;
std::vector<std::string> shotErrors;
int64_t passes = 0;
}  // namespace

void setInstruments(const RunInstruments& config) {
    instruments = config;
    shotDone.assign(instruments.screenshots.size(), false);
    shotErrors.clear();
    passes = 0;
}

int64_t passesEnded() { return passes; }

void endOfPass() {
    if (instruments.trace) {
        const std::string line = traceLine(world, passes, takeTraceEvents());
        writeOutputText(*instruments.trace, line.data(), line.size());
    }
    for (size_t i = 0; i < instruments.screenshots.size(); ++i) {
        const ScreenshotRequest& shot = instruments.screenshots[i];
        // Compared before the increment below, so frame 0 is the end of the first pass; two
        // requests for one frame each write their file.
        if (shot.frame != passes) continue;
        shotDone[i] = true;
        // Cleared first so that a failed write that sets no errno is reported as EIO, not as a
        // code left over from an earlier call.
        errno = 0;
        if (!writeScreenshot(shot.path.c_str()))
            shotErrors.push_back("cannot write the screenshot of frame " +
                                 std::to_string(shot.frame) + " to '" + shot.path +
                                 "': " + std::strerror(errno ? errno : EIO));
    }
    ++passes;
    // With --frames 3, the passes numbered 0, 1 and 2 run, and the end of the third asks the kit
    // to close.
    if (instruments.maxFrames >= 0 && passes >= instruments.maxFrames) requestClose();
}

std::vector<std::string> screenshotFailures() {
    std::vector<std::string> out = shotErrors;
    for (size_t i = 0; i < instruments.screenshots.size(); ++i)
        if (!shotDone[i])
            out.push_back("no screenshot written to '" + instruments.screenshots[i].path +
                          "': the run ended after " + std::to_string(passes) +
                          " frames, before frame " +
                          std::to_string(instruments.screenshots[i].frame) + " ended");
    return out;
}
