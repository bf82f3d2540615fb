// Text lines drawn by the headless kit: ink where drawn and at its size, its colour, and lines
// prepared ahead drawing exactly as lines rendered when drawn.
#include <vector>

#include "media/kit_internal.h"
#include "media/media.h"
#include "media_fixture.h"

namespace {

TEST_F(Kit, JapaneseTextPutsInkWhereDrawnAtItsSize) {
    for (int size : {20, 64}) {
        SCOPED_TRACE(size);
        setTextSize(size);
        clearFrame();
        drawText(100, 200, "跳鞠譚", makeColor(255, 255, 255), 0);
        Ink ink = inkOf(present());
        ASSERT_GE(ink.right, 0) << "no ink at all";
        // Three full-width characters inside the line's box, kanji about 0.8 to 1.0 of the size.
        EXPECT_GE(ink.left, 100);
        EXPECT_GE(ink.top, 200);
        EXPECT_LE(ink.right, 100 + 3 * size);
        EXPECT_LE(ink.bottom, 200 + size);
        EXPECT_GE(ink.bottom - ink.top + 1, size * 8 / 10);
        EXPECT_GE(ink.right - ink.left + 1, 3 * size * 8 / 10);
        EXPECT_EQ(ink.brightest, 255);
    }
}

TEST_F(Kit, TextIsDrawnInItsColour) {
    setTextSize(64);
    clearFrame();
    drawText(10, 10, "■", makeColor(40, 200, 120), 0);
    Shot shot = present();
    Ink ink = inkOf(shot, 30);
    ASSERT_GE(ink.right, 0);
    expectRgb(shot.at((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), 40, 200, 120);
}

TEST_F(Kit, PreparedLinesDrawAsLinesRenderedWhenDrawn) {
    // Prepared now, queued and rendered in spare time, queued and never reached: all the same.
    auto pixelsOf = [this](const char* text) {
        setTextSize(20);
        clearFrame();
        drawText(100, 100, text, makeColor(255, 255, 255), 0);
        Shot shot = present();
        return shot.image.pixels;
    };
    const std::vector<uint8_t> fresh = pixelsOf("音楽室");
    restart({.headless = true});
    prepareText(20, "音楽室", makeColor(255, 255, 255));
    EXPECT_EQ(pixelsOf("音楽室"), fresh);
    restart({.headless = true});
    prepareTextLater(20, "音楽室", makeColor(255, 255, 255));
    prepareTextLater(20, "ゲーム", makeColor(255, 255, 255));
    EXPECT_TRUE(kit::prepareQueuedText());
    EXPECT_TRUE(kit::prepareQueuedText());
    EXPECT_FALSE(kit::prepareQueuedText());
    EXPECT_EQ(pixelsOf("音楽室"), fresh);
    restart({.headless = true});
    prepareTextLater(20, "音楽室", makeColor(255, 255, 255));
    EXPECT_EQ(pixelsOf("音楽室"), fresh);
    EXPECT_NE(pixelsOf("ゲーム"), fresh);
}

}  // namespace
