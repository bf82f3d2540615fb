// The software picture alone: how each kind of sprite lands (copy, visible runs, mixing,
// colour scaling), clipping at the edges, which pixels a frame's clear must still fill, and the
// whole-number scaling into a window.
#include "media/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Every case starts from this opaque grey, so a pixel a draw or clear should have left alone still
// reads as kGrey afterwards and can be told apart from the white, black or sprite colours written.
constexpr uint32_t kGrey = 0xff404040u;  // what the canvas holds before each case

// The width is cast to size_t before the multiply, so the pixel count is worked out in size_t
// rather than int.
std::vector<uint32_t> freshCanvas() {
    return std::vector<uint32_t>(size_t(kCanvasWidth) * kCanvasHeight, kGrey);
}

// Pixels are stored row after row, so (x, y) sits at y * kCanvasWidth + x; there is no bounds
// check, and callers must keep x and y inside the canvas.
uint32_t at(const std::vector<uint32_t>& c, int x, int y) {
    return c[size_t(y) * kCanvasWidth + x];
}

// A 3 x 1 sprite: opaque red, half-transparent green (alpha 128), fully transparent blue.
Sprite mixedSprite() { return makeSprite(3, 1, {0xffff0000u, 0x8000ff00u, 0x000000ffu}); }

// Opaque means every alpha is 0xff. Binary means only 0 and 0xff occur and at least one 0. Any
// alpha in between makes it Partial. Spans count runs of pixels whose alpha is not zero: in the
// last case pixels 0 and 2..3 are visible, which gives two runs.
TEST(Canvas, SpritesAreClassifiedByTheirAlpha) {
    struct Case {
        std::vector<uint32_t> argb;
        SpriteAlpha alpha;
        size_t spans;
    } cases[] = {
        {{0xff000001u, 0xff000002u}, SpriteAlpha::Opaque, 1},
        {{0xff000001u, 0x00000002u}, SpriteAlpha::Binary, 1},
        {{0x00000001u, 0x00000002u}, SpriteAlpha::Binary, 0},
        {{0x01000001u, 0xff000002u}, SpriteAlpha::Partial, 1},
        {{0xff000001u, 0x00000000u, 0xff000003u, 0xfe000004u}, SpriteAlpha::Partial, 2},
    };
    for (const Case& c : cases) {
        Sprite s = makeSprite(int(c.argb.size()), 1, c.argb);
        EXPECT_EQ(s.alpha, c.alpha);
        EXPECT_EQ(s.spans.size(), c.spans);
    }
    // Two sprites built from identical pixels still get different ids.
    EXPECT_NE(makeSprite(1, 1, {0}).id, makeSprite(1, 1, {0}).id);
}

TEST(Canvas, EachKindOfDrawLandsAsItShould) {
    // The default Modulate leaves colours as they are, as the copy case shows; half scales each
    // channel by 128.
    const Modulate full{}, half{128, 128, 128};
    struct Case {
        const char* what;
        bool blend;
        Modulate mod;
        uint32_t expected[3];
    } cases[] = {
        // Copied: alpha ignored, every pixel lands opaque.
        {"copy", false, full, {0xffff0000u, 0xff00ff00u, 0xff0000ffu}},
        // Blended: 255 replaces, 128 mixes (0xff * 128 + 0x40 * 127, / 255, rounded), 0 keeps.
        {"blend", true, full, {0xffff0000u, 0xff20a020u, kGrey}},
        // Colours scaled first (255 * 128 / 255 = 128), then drawn the same way.
        {"copy, half bright", false, half, {0xff800000u, 0xff008000u, 0xff000080u}},
        {"blend, half bright", true, half, {0xff800000u, 0xff206020u, kGrey}},
    };
    const Sprite sprite = mixedSprite();
    for (const Case& c : cases) {
        std::vector<uint32_t> canvas = freshCanvas();
        drawSprite(canvas.data(), sprite, 10, 20, c.blend, c.mod);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(at(canvas, 10 + i, 20), c.expected[i]) << c.what << ", pixel " << i;
        // The pixel right of the 3 x 1 footprint and the one below it stay grey, so nothing is
        // written past the sprite.
        EXPECT_EQ(at(canvas, 13, 20), kGrey) << c.what;
        EXPECT_EQ(at(canvas, 10, 21), kGrey) << c.what;
    }
}

// Each sprite is drawn once over a fresh canvas, and the whole canvas is checked against one white
// rectangle. Example: the square at (-2, -3) spans x -2..1 and y -3..0, so only x 0..1 of row 0
// lands.
TEST(Canvas, DrawsAreClippedAtEveryEdge) {
    // A 4 x 4 opaque white square; each case names the canvas pixels it must leave white.
    const Sprite square = makeSprite(4, 4, std::vector<uint32_t>(16, 0xffffffffu));
    const Sprite holed =
        makeSprite(4, 4,
                   {0xffffffffu, 0, 0, 0xffffffffu, 0xffffffffu, 0, 0, 0xffffffffu, 0xffffffffu, 0,
                    0, 0xffffffffu, 0xffffffffu, 0, 0, 0xffffffffu});
    struct Case {
        const Sprite* sprite;
        int x, y;
        int whiteLeft, whiteTop, whiteRight, whiteBottom;  // inclusive; right < left: none
    } cases[] = {
        {&square, -2, -3, 0, 0, 1, 0},
        {&square, 638, 478, 638, 478, 639, 479},
        {&square, -4, 0, 0, 0, -1, -1},
        {&square, 640, 0, 0, 0, -1, -1},
        {&square, 0, 480, 0, 0, -1, -1},
        {&square, INT_MIN, INT_MIN, 0, 0, -1, -1},
        {&square, INT_MAX, INT_MAX, 0, 0, -1, -1},
        {&holed, -3, 0, 0, 0, 0, 3},          // only its right column shows
        {&holed, 637, 10, 637, 10, 637, 13},  // only its left column shows
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> canvas = freshCanvas();
        // Blending is on, so the holed sprite's transparent middle columns leave grey. At x = -3
        // only its column 3 falls on x = 0. The INT_MIN and INT_MAX cases must draw nothing and
        // not wrap around when the size is added.
        drawSprite(canvas.data(), *c.sprite, c.x, c.y, true, Modulate{});
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x) {
                const bool white =
                    x >= c.whiteLeft && x <= c.whiteRight && y >= c.whiteTop && y <= c.whiteBottom;
                // ASSERT stops at the first wrong pixel instead of reporting hundreds of thousands
                // of them.
                ASSERT_EQ(at(canvas, x, y), white ? 0xffffffffu : kGrey)
                    << "drawn at " << c.x << "," << c.y << ": pixel " << x << "," << y;
            }
    }
}

// Coverage records, for each row, how far from the left edge copies have filled it without a gap.
// clearUncovered then paints kCanvasBlack only from that reach onward. With tiles at -16 and 16, x
// 0..15 and 16..47 join up, so the reach is 48.
TEST(Canvas, ClearFillsOnlyWhatTheCopiesLeave) {
    const Sprite tile = makeSprite(32, 32, std::vector<uint32_t>(32 * 32, 0xff112233u));
    const Sprite holed = makeSprite(2, 1, {0xff000000u, 0});
    struct Draw {
        const Sprite* sprite;
        int x, y;
        bool blend;
    };
    struct Case {
        const char* what;
        std::vector<Draw> draws;
        int row;
        // Tiles drawn right to left do not join up: the reach grows only from the left edge, in
        // the order the draws come.
        int reach;  // the row's pixels from here on are cleared
    } cases[] = {
        {"nothing drawn", {}, 0, 0},
        {"two tiles side by side, the first half off the left edge",
         {{&tile, -16, 0, true}, {&tile, 16, 0, true}},
         5,
         48},
        {"a gap stops the reach", {{&tile, 0, 0, true}, {&tile, 40, 0, true}}, 5, 32},
        {"drawn right to left: only the first reaches",
         {{&tile, 32, 0, true}, {&tile, 0, 0, true}},
         5,
         32},
        {"below the tiles", {{&tile, 0, 0, true}}, 32, 0},
        {"a blended sprite with holes covers nothing", {{&holed, 0, 0, true}}, 0, 0},
        {"copied, the same sprite covers its width", {{&holed, 0, 0, false}}, 0, 2},
        {"a whole-screen picture", {{&tile, 0, 0, false}}, 31, 32},
    };
    for (const Case& c : cases) {
        Coverage coverage;
        startCoverage(coverage);
        // A sprite with transparent holes counts as covering nothing when blended, but covers its
        // full width when copied, because a copy lands every pixel opaque.
        for (const Draw& d : c.draws) addCoverage(coverage, *d.sprite, d.x, d.y, d.blend);
        std::vector<uint32_t> canvas = freshCanvas();
        clearUncovered(canvas.data(), coverage);
        for (int x = 0; x < kCanvasWidth; ++x)
            ASSERT_EQ(at(canvas, x, c.row), x < c.reach ? kGrey : kCanvasBlack)
                << c.what << ": pixel " << x;
    }
    // A picture as large as the canvas leaves nothing to clear.
    const Sprite screen =
        makeSprite(kCanvasWidth, kCanvasHeight,
                   std::vector<uint32_t>(size_t(kCanvasWidth) * kCanvasHeight, 0xff010203u));
    // A copied sprite the size of the canvas sets the reach of every row to the full width, so the
    // clear leaves the canvas exactly as it was.
    Coverage coverage;
    startCoverage(coverage);
    addCoverage(coverage, screen, 0, 0, false);
    std::vector<uint32_t> canvas = freshCanvas();
    clearUncovered(canvas.data(), coverage);
    EXPECT_EQ(canvas, freshCanvas());
}

// drawSprite and clearUncovered, given a pitch and a scale, must write into an already scaled
// picture the same pixels that working at scale 1 and then scaling would give.
TEST(Canvas, DrawingIntoAScaledPictureEqualsDrawingThenScaling) {
    // Over a picture with a different colour in every pixel, so mixing reads the right one.
    std::vector<uint32_t> start(size_t(kCanvasWidth) * kCanvasHeight);
    // Each pixel gets its own colour from its index, so a blend that read a neighbouring source
    // pixel would show up as a mismatch.
    for (size_t i = 0; i < start.size(); ++i) start[i] = kCanvasBlack | uint32_t(i * 2654435761u);
    const Sprite mixed = mixedSprite();
    const Sprite opaque = makeSprite(2, 2, {0xff010203u, 0xff040506u, 0xff070809u, 0xff0a0b0cu});
    struct Case {
        const Sprite* sprite;
        int x, y;
        bool blend;
        Modulate mod;
    } cases[] = {
        {&mixed, 10, 20, true, {}},
        {&mixed, 10, 20, false, {}},
        {&mixed, -1, 0, true, {}},
        {&mixed, 638, 479, true, {}},
        {&mixed, 5, 5, true, {128, 64, 32}},
        {&opaque, 0, 0, true, {}},
        {&opaque, 639, 479, false, {10, 20, 30}},
    };
    for (int scale : {2, 3}) {
        // Five spare pixels per row make the pitch differ from width * scale, so a draw that steps
        // rows by the wrong amount is caught.
        const int pitch = kCanvasWidth * scale + 5;
        for (const Case& c : cases) {
            std::vector<uint32_t> once = start;
            drawSprite(once.data(), *c.sprite, c.x, c.y, c.blend, c.mod);
            // Both buffers start at zero, so the padding columns must stay zero in both.
            std::vector<uint32_t> expected(size_t(pitch) * kCanvasHeight * scale, 0);
            scaleCanvas(once.data(), expected.data(), pitch, scale);
            std::vector<uint32_t> scaled(expected.size(), 0);
            scaleCanvas(start.data(), scaled.data(), pitch, scale);
            drawSprite(scaled.data(), *c.sprite, c.x, c.y, c.blend, c.mod, pitch, scale);
            ASSERT_EQ(scaled, expected) << "scale " << scale << " at " << c.x << "," << c.y;
        }
        Coverage coverage;
        startCoverage(coverage);
        addCoverage(coverage, opaque, 0, 0, false);
        std::vector<uint32_t> once = start;
        clearUncovered(once.data(), coverage);
        std::vector<uint32_t> expected(size_t(pitch) * kCanvasHeight * scale, 0);
        scaleCanvas(once.data(), expected.data(), pitch, scale);
        std::vector<uint32_t> scaled(expected.size(), 0);
        scaleCanvas(start.data(), scaled.data(), pitch, scale);
        clearUncovered(scaled.data(), coverage, pitch, scale);
        EXPECT_EQ(scaled, expected) << "clear at scale " << scale;
    }
}

// Each source pixel becomes a scale x scale block. Example: at scale 3, output (5, 4) reads source
// (1, 1).
TEST(Canvas, ScalingRepeatsEveryPixelInBothDirections) {
    std::vector<uint32_t> canvas = freshCanvas();
    // Marking opposite corners checks that the first and the last blocks land at the right places.
    canvas[0] = 0xff0000ffu;                                         // top-left
    canvas[size_t(kCanvasHeight) * kCanvasWidth - 1] = 0xffff0000u;  // bottom-right
    for (int scale : {1, 2, 3}) {
        const int pitch = kCanvasWidth * scale + 7;  // wider than the picture, as a window may be
        std::vector<uint32_t> out(size_t(pitch) * kCanvasHeight * scale, 0);
        scaleCanvas(canvas.data(), out.data(), pitch, scale);
        for (int y = 0; y < kCanvasHeight * scale; ++y)
            for (int x = 0; x < pitch; ++x) {
                // Columns at or beyond kCanvasWidth * scale are padding and must keep the zero
                // they started with.
                const uint32_t want = x >= kCanvasWidth * scale
                                          ? 0
                                          : canvas[size_t(y / scale) * kCanvasWidth + x / scale];
                ASSERT_EQ(out[size_t(y) * pitch + x], want)
                    << "scale " << scale << ", pixel " << x << "," << y;
            }
    }
}

}  // namespace
