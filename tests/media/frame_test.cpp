// The headless kit's frames read back through screenshots: alpha and copies, clipping, the
// back buffer kept until cleared, repeated and changed frames, JPEG, brightness, and handles of -1.
#include <vector>

#include "media/media.h"
#include "media_fixture.h"

namespace {

TEST_F(Kit, PngAlphaBlendsWhenTransparentAndCopiesOtherwise) {
    // Left column opaque red, middle half-transparent green, right fully transparent blue.
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; ++y) px.insert(px.end(), {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0});
    int sprite = load("sprite.png", makeRgbaPng(3, 4, px));
    int white = load("white.png", makeRgbaPng(8, 8, solidRgba(8, 8, 255, 255, 255, 255)));
    ASSERT_GE(sprite, 0);
    ASSERT_GE(white, 0);

    clearFrame();
    drawImage(10, 10, white, 0);
    drawImage(10, 10, sprite, 1);
    drawImage(30, 10, white, 0);
    drawImage(30, 10, sprite, 0);
    Shot shot = present();
    // Blended over white.
    expectRgb(shot.at(10, 10), 255, 0, 0);
    expectRgb(shot.at(11, 10), 127, 255, 127, 2);
    expectRgb(shot.at(12, 10), 255, 255, 255);
    // Copied: alpha ignored, every pixel lands as stored.
    expectRgb(shot.at(30, 10), 255, 0, 0);
    expectRgb(shot.at(31, 10), 0, 255, 0);
    expectRgb(shot.at(32, 10), 0, 0, 255);
    // Untouched back buffer is black.
    expectRgb(shot.at(100, 100), 0, 0, 0);
}

TEST_F(Kit, DrawingIsClippedAtEveryEdge) {
    int white = load("white.png", makeRgbaPng(8, 8, solidRgba(8, 8, 255, 255, 255, 255)));
    clearFrame();
    drawImage(-4, -4, white, 1);     // top-left corner: 4 x 4 visible
    drawImage(636, 476, white, 0);   // bottom-right corner: 4 x 4 visible
    drawImage(-100, 100, white, 0);  // wholly outside
    drawImage(700, 100, white, 0);
    Shot shot = present();
    expectRgb(shot.at(0, 0), 255, 255, 255);
    expectRgb(shot.at(3, 3), 255, 255, 255);
    expectRgb(shot.at(4, 4), 0, 0, 0);
    expectRgb(shot.at(639, 479), 255, 255, 255);
    expectRgb(shot.at(635, 475), 0, 0, 0);
    expectRgb(shot.at(0, 100), 0, 0, 0);
    expectRgb(shot.at(639, 100), 0, 0, 0);
}

TEST_F(Kit, BackBufferKeepsItsPictureUntilCleared) {
    // Drawing after a present without clearing adds to the picture just shown, as on one buffer.
    int white = load("white.png", makeRgbaPng(8, 8, solidRgba(8, 8, 255, 255, 255, 255)));
    clearFrame();
    drawImage(0, 0, white, 0);
    present();
    drawImage(20, 0, white, 0);
    Shot shot = present();
    expectRgb(shot.at(4, 4), 255, 255, 255);
    expectRgb(shot.at(24, 4), 255, 255, 255);
    EXPECT_EQ(presentFrame(), 0);  // presented again untouched: still both
    clearFrame();
    shot = present();
    expectRgb(shot.at(4, 4), 0, 0, 0);
    expectRgb(shot.at(24, 4), 0, 0, 0);
}

TEST_F(Kit, FramesThatRepeatOrChangeShowWhatWasDrawn) {
    // Unchanged frames are not drawn again: each frame must still show exactly its own drawing,
    // whether it repeats the last one, the one before, or changes only the brightness or a text.
    int white = load("white.png", makeRgbaPng(8, 8, solidRgba(8, 8, 255, 255, 255, 255)));
    struct Frame {
        int x;             // where the white square goes
        int brightness;    // of the square
        const char* text;  // drawn at (300, 200), or null
        int whiteAt;       // where the picture must be white
        int blackAt;       // and black
    } frames[] = {
        {0, 255, nullptr, 4, 24}, {0, 255, nullptr, 4, 24},  {20, 255, nullptr, 24, 4},
        {0, 255, nullptr, 4, 24}, {0, 128, nullptr, -1, 24}, {0, 255, "あ", 4, 24},
        {0, 255, "い", 4, 24},    {0, 255, "あ", 4, 24},     {0, 255, nullptr, 4, 24},
    };
    std::vector<uint8_t> textOf[2];
    for (const Frame& f : frames) {
        clearFrame();
        setBrightness(f.brightness, f.brightness, f.brightness);
        drawImage(f.x, 0, white, 0);
        setBrightness(255, 255, 255);
        setTextSize(20);
        if (f.text) drawText(300, 200, f.text, makeColor(255, 255, 255), 0);
        Shot shot = present();
        if (f.whiteAt >= 0) expectRgb(shot.at(f.whiteAt, 4), 255, 255, 255);
        if (f.whiteAt < 0) expectRgb(shot.at(4, 4), 128, 128, 128);
        expectRgb(shot.at(f.blackAt, 4), 0, 0, 0);
        std::vector<uint8_t> text;  // the text's pixels, or none
        for (int y = 200; y < 220; ++y)
            for (int x = 300; x < 320; ++x) text.push_back(shot.at(x, y)[0]);
        if (!f.text) {
            EXPECT_EQ(text, std::vector<uint8_t>(text.size(), 0)) << "a text stayed";
        } else {
            auto& known = textOf[std::string(f.text) == "あ" ? 0 : 1];
            if (known.empty()) known = text;
            EXPECT_EQ(text, known) << f.text;
        }
    }
    ASSERT_FALSE(textOf[0].empty());
    EXPECT_NE(textOf[0], textOf[1]);
}

TEST_F(Kit, JpegIsDrawn) {
    int background = load("back.jpg", makeJpeg(64, 48, 30, 160, 220));
    ASSERT_GE(background, 0);
    clearFrame();
    drawImage(100, 100, background, 0);
    Shot shot = present();
    expectRgb(shot.at(130, 120), 30, 160, 220, 4);
    expectRgb(shot.at(99, 99), 0, 0, 0);
}

// The ink of a drawn line: bounding box of pixels brighter than `threshold` and the brightest.

TEST_F(Kit, BrightnessScalesImagesAndTextUntilSetAgain) {
    int white = load("white.png", makeRgbaPng(8, 8, solidRgba(8, 8, 255, 255, 255, 255)));
    setTextSize(64);
    setBrightness(128, 64, 300);  // blue clamps to 255
    clearFrame();
    drawImage(0, 0, white, 1);
    drawImage(20, 0, white, 0);
    Shot shot = present();
    expectRgb(shot.at(4, 4), 128, 64, 255);
    expectRgb(shot.at(24, 4), 128, 64, 255);
    clearFrame();
    drawText(100, 100, "■", makeColor(255, 255, 255), 0);
    shot = present();
    Ink ink = inkOf(shot, 30);
    expectRgb(shot.at((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), 128, 64, 255);

    // Still in force in the next frame; then back to full.
    clearFrame();
    drawImage(0, 0, white, 1);
    expectRgb(present().at(4, 4), 128, 64, 255);
    setBrightness(255, 255, 255);
    clearFrame();
    drawImage(0, 0, white, 1);
    expectRgb(present().at(4, 4), 255, 255, 255);
}

TEST_F(Kit, MissingAndDamagedFilesGiveMinusOneAndMinusOneDrawsNothing) {
    writeFile(dir / "garbage.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    std::vector<uint8_t> cut = makeJpeg(64, 64, 1, 2, 3);
    cut.resize(cut.size() / 2);
    writeFile(dir / "cut.jpg", cut);
    for (const char* name : {"absent.png", "garbage.png", "cut.jpg", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadImage((dir / name).c_str(), 0), -1);
    }
    clearFrame();
    EXPECT_EQ(drawImage(0, 0, -1, 0), 0);
    EXPECT_EQ(drawImage(-5, 7, -1, 1), 0);
    Ink ink = inkOf(present(), 0);
    EXPECT_EQ(ink.right, -1) << "a -1 image drew something";
}

}  // namespace
