// Where the picture sits in a window of any size, filling it or at whole scales only, and the
// first window scale that fits the desktop.
#include "media/letterbox.h"

#include <gtest/gtest.h>

namespace {

TEST(Letterbox, WholeScalesCentredWithBars) {
    const struct {
        int outW, outH;
        PictureRect expected;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},         {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}},    // 16:9 full HD: 2x with side bars
        {2560, 1440, {320, 0, 1920, 1440}},    // 3x exactly in height
        {3840, 2160, {640, 120, 2560, 1920}},  // 4K: 4x
        {1279, 959, {319, 239, 640, 480}},     // one pixel short of 2x
        {1281, 961, {0, 0, 1280, 960}},        // odd leftover: extra bar pixel right/bottom
        {800, 2000, {80, 760, 640, 480}},      // tall window: bars above and below
        {600, 400, {-20, -40, 640, 480}},      // smaller than the picture: 1x, cropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        PictureRect r = letterbox(c.outW, c.outH, 640, 480);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// The player's two choices side by side: filling the output at 4:3 (any scale, centred), or
// the largest whole scale with bars.
TEST(Letterbox, FillOrWholePixelsForEachOutput) {
    const struct {
        int outW, outH;
        PictureRect fill, whole;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}, {0, 0, 1280, 960}},
        {1366, 768, {171, 0, 1024, 768}, {363, 144, 640, 480}},    // fullscreen on a laptop
        {1920, 1080, {240, 0, 1440, 1080}, {320, 60, 1280, 960}},  // full HD
        {1920, 969, {314, 0, 1292, 969}, {320, 4, 1280, 960}},     // a maximised browser
        {1536, 730, {281, 0, 973, 730}, {448, 125, 640, 480}},     // the same screen at 125 %
        {1024, 768, {0, 0, 1024, 768}, {192, 144, 640, 480}},
        {800, 1280, {0, 340, 800, 600}, {80, 400, 640, 480}},  // portrait: fills the width
        {1281, 961, {0, 0, 1281, 961}, {0, 0, 1280, 960}},     // rounded to the nearest pixel
        {821, 462, {102, 0, 616, 462}, {90, -9, 640, 480}},    // below 1x: fill shrinks
        {2, 1, {0, 0, 1, 1}, {-319, -239, 640, 480}},
        {0, 0, {0, 0, 0, 0}, {-320, -240, 640, 480}},  // minimised
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        for (bool whole : {false, true}) {
            const PictureRect r = pictureRect(c.outW, c.outH, 640, 480, whole);
            const PictureRect& e = whole ? c.whole : c.fill;
            EXPECT_EQ(r.x, e.x) << (whole ? "whole" : "fill");
            EXPECT_EQ(r.y, e.y) << (whole ? "whole" : "fill");
            EXPECT_EQ(r.width, e.width) << (whole ? "whole" : "fill");
            EXPECT_EQ(r.height, e.height) << (whole ? "whole" : "fill");
        }
    }
}

TEST(Letterbox, FirstWindowScaleFitsTheDesktop) {
    const struct {
        int w, h, scale;
    } cases[] = {{1024, 720, 1},  {1280, 1024, 2}, {1920, 1032, 2}, {2560, 1400, 2},
                 {2560, 1440, 3}, {3840, 2100, 4}, {500, 300, 1},   {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(largestWholeScale(c.w, c.h, 640, 480), c.scale) << c.w << "x" << c.h;
}

}  // namespace
