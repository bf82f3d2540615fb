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

// A click maps to the picture's pixel it lands on, through bars, whole scales and fills; a
// click in a bar (or past the picture's last pixel) lands on none.
TEST(Letterbox, OutputPointsToPicturePixels) {
    struct Case {
        const char* what;
        int outputWidth, outputHeight;
        bool wholePixels;
        int x, y;
        bool onPicture;
        int pictureX, pictureY;
    };
    const Case cases[] = {
        // 1366 x 768 with whole pixels: 640 x 480 at (363, 144), bars all round.
        {"top-left pixel", 1366, 768, true, 363, 144, true, 0, 0},
        {"bottom-right pixel", 1366, 768, true, 1002, 623, true, 639, 479},
        {"left bar", 1366, 768, true, 362, 300, false, 0, 0},
        {"right bar", 1366, 768, true, 1003, 300, false, 0, 0},
        {"top bar", 1366, 768, true, 500, 143, false, 0, 0},
        {"bottom bar", 1366, 768, true, 500, 624, false, 0, 0},
        {"outside the window", 1366, 768, true, -5, -5, false, 0, 0},
        // Filling it: 1024 x 768 at (171, 0), 1.6 output pixels a picture pixel.
        {"fill, top-left", 1366, 768, false, 171, 0, true, 0, 0},
        {"fill, middle", 1366, 768, false, 683, 384, true, 320, 240},
        {"fill, last of the first pixel", 1366, 768, false, 172, 1, true, 0, 0},
        {"fill, first of the second", 1366, 768, false, 173, 2, true, 1, 1},
        {"fill, bottom-right", 1366, 768, false, 1194, 767, true, 639, 479},
        {"fill, left bar", 1366, 768, false, 170, 10, false, 0, 0},
        {"fill, right bar", 1366, 768, false, 1195, 10, false, 0, 0},
        // Twice the picture, no bars.
        {"2x, a pixel's second row", 1280, 960, true, 3, 5, true, 1, 2},
        // Smaller than the picture: filling shrinks it, whole pixels crop it at scale 1.
        {"half size", 320, 240, false, 319, 239, true, 638, 478},
        {"cropped", 320, 240, true, 0, 0, true, 160, 120},
        {"cropped, last pixel shown", 320, 240, true, 319, 239, true, 479, 359},
        {"empty window", 0, 0, false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        const PictureRect rect =
            pictureRect(c.outputWidth, c.outputHeight, 640, 480, c.wholePixels);
        int px = -1, py = -1;
        const bool on = pictureSpot(rect, 640, 480, c.x, c.y, px, py);
        EXPECT_EQ(on, c.onPicture) << c.what;
        if (on && c.onPicture) {
            EXPECT_EQ(px, c.pictureX) << c.what;
            EXPECT_EQ(py, c.pictureY) << c.what;
        }
    }
}
