// What happens at the end of every frame-loop pass: the pass counter and --frames.
// (The trace and screenshots hang off the same point.)
#include "app/instrument.h"

#include "app/game_loop.h"
#include "media/media.h"

namespace {
RunInstruments instruments;
int64_t passes = 0;
}  // namespace

void setInstruments(const RunInstruments& config) { instruments = config; passes = 0; }

void endOfPass() {
    ++passes;
    if (instruments.maxFrames >= 0 && passes >= instruments.maxFrames) requestClose();
}
