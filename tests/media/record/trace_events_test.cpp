// The kit's trace events: every traced call listed in order with its arguments as passed.
#include <string>

#include "media/media.h"
#include "media_fixture.h"

namespace {

// Each call is one bracketed list, joined by commas. Arguments appear as passed, negative or
// over-large ones unchanged, a quote in the text is escaped, and the image handle shows as its
// name, or null for -1.
TEST_F(Kit, TraceListsCallsInOrderAsPassed) {
    int white = load("white.png", makeRgbaPng(2, 2, solidRgba(2, 2, 255, 255, 255, 255)));
    // A file that does not exist is still traced, with its path as given.
    loadImage("./image/none.png", 0);
    clearFrame();
    drawImage(-3, 4, white, 1);
    drawImage(5, 6, -1, 0);
    setTextSize(64);
    drawText(1, 2, "音\"楽", makeColor(1, 2, 3), 0);
    setBrightness(300, -5, 7);
    uint64_t state = 7;
    // The drawn value is kept because the random event records the limit and the result.
    int r = randomUpTo(state, 10);
    presentFrame();
    std::string expected = "[\"loadImage\",\"" + (dir / "white.png").string() +
                           "\"],[\"loadImage\",\"./image/none.png\"],[\"clearFrame\"],"
                           "[\"drawImage\",\"white\",-3,4,1],[\"drawImage\",null,5,6,0],"
                           "[\"setTextSize\",64],[\"drawText\",1,2,\"音\\\"楽\",[1,2,3]],"
                           "[\"setBrightness\",300,-5,7],[\"random\",10," +
                           std::to_string(r) + "],[\"presentFrame\"]";
    EXPECT_EQ(takeTraceEvents(), expected);
    // Taking the events empties the list.
    EXPECT_EQ(takeTraceEvents(), "");
}

}  // namespace
