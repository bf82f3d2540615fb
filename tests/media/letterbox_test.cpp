// Whole-number scaling of the picture: where it sits in a window of any size, and the first
// window scale that fits the desktop.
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

TEST(Letterbox, FirstWindowScaleFitsTheDesktop) {
    const struct {
        int w, h, scale;
    } cases[] = {{1024, 720, 1},  {1280, 1024, 2}, {1920, 1032, 2}, {2560, 1400, 2},
                 {2560, 1440, 3}, {3840, 2100, 4}, {500, 300, 1},   {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(largestWholeScale(c.w, c.h, 640, 480), c.scale) << c.w << "x" << c.h;
}

}  // namespace
