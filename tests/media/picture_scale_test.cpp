// The canvas scaled to any size: whole scales give the plain repeated pixels, an edge between
// two canvas pixels lands where it belongs and blends over at most one output pixel by how much
// of that pixel each side covers, channels never bleed into each other, and nothing is written
// past the picture's width.
#include "media/picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "media/canvas.h"

namespace {

constexpr uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu;

std::vector<uint32_t> scaled(const std::vector<uint32_t>& canvas, int width, int height,
                             int pitch = 0) {
    if (pitch == 0) pitch = width;
    PictureScaler scaler;
    prepareScaler(scaler, width, height, kCanvasWidth, kCanvasHeight);
    std::vector<uint32_t> out(size_t(pitch) * size_t(height), 0x12345678u);
    scalePicture(canvas.data(), kCanvasWidth, out.data(), pitch, scaler);
    return out;
}

TEST(PictureScale, WholeScalesRepeatEachPixel) {
    std::vector<uint32_t> canvas(size_t(kCanvasWidth) * kCanvasHeight);
    uint32_t seed = 1;
    for (uint32_t& p : canvas) p = 0xff000000u | ((seed = seed * 1103515245u + 12345u) >> 8);
    for (int scale : {1, 2, 3}) {
        const int w = kCanvasWidth * scale, h = kCanvasHeight * scale;
        std::vector<uint32_t> expected(size_t(w) * size_t(h));
        scaleCanvas(canvas.data(), expected.data(), w, scale);
        EXPECT_TRUE(scaled(canvas, w, h) == expected) << "scale " << scale;
    }
}

// One edge across the picture: canvas pixels before `edge` (columns, or rows when `down`) black,
// from it on white. Going along the output: black, at most one grey, then white, turning where
// the edge falls; scaling up, each pixel is as light as the share of it beyond the edge.
TEST(PictureScale, AnEdgeBlendsOverAtMostOneOutputPixelWhereItFalls) {
    const struct {
        int width, height;
    } sizes[] = {{1024, 768},  {1440, 1080}, {1292, 969}, {973, 730}, {641, 481},
                 {2000, 1500}, {616, 462},   {320, 240},  {500, 375}};
    for (const auto& size : sizes)
        for (bool down : {false, true})
            for (int edge : {1, 7, 100, 239, 479, 639}) {
                const int inSide = down ? kCanvasHeight : kCanvasWidth;
                const int outSide = down ? size.height : size.width;
                if (edge >= inSide) continue;
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                             (down ? " rows, edge " : " columns, edge ") + std::to_string(edge));
                std::vector<uint32_t> canvas(size_t(kCanvasWidth) * kCanvasHeight);
                for (int y = 0; y < kCanvasHeight; ++y)
                    for (int x = 0; x < kCanvasWidth; ++x)
                        canvas[size_t(y * kCanvasWidth + x)] =
                            (down ? y : x) >= edge ? kWhite : kBlack;
                const std::vector<uint32_t> out = scaled(canvas, size.width, size.height);
                // The line along the output through its middle, and every line the same.
                std::vector<uint32_t> line;
                for (int i = 0; i < outSide; ++i)
                    line.push_back(down ? out[size_t(i * size.width + size.width / 2)]
                                        : out[size_t(size.height / 2 * size.width + i)]);
                for (int j = 0; j < (down ? size.width : size.height); j += 37) {
                    for (int i = 0; i < outSide; ++i) {
                        ASSERT_EQ(down ? out[size_t(i * size.width + j)]
                                       : out[size_t(j * size.width + i)],
                                  line[size_t(i)]);
                    }
                }
                int firstNotBlack = -1, greys = 0;
                for (int i = 0; i < outSide; ++i) {
                    const uint32_t p = line[size_t(i)];
                    ASSERT_EQ(p >> 24, 0xffu);
                    // A grey: the three channels equal.
                    ASSERT_EQ(p & 0xff, (p >> 8) & 0xff);
                    ASSERT_EQ(p & 0xff, (p >> 16) & 0xff);
                    if (i > 0) {
                        ASSERT_GE(p & 0xff, line[size_t(i - 1)] & 0xff) << i;
                    }
                    if (p != kBlack && firstNotBlack < 0) firstNotBlack = i;
                    greys += p != kBlack && p != kWhite;
                }
                EXPECT_LE(greys, 1);
                // The edge in output pixels: edge * outSide / inSide.
                const double at = double(edge) * outSide / inSide;
                EXPECT_NEAR(firstNotBlack, at, 1.0);
                if (outSide >= inSide) {
                    // Each output pixel by the share of it beyond the edge.
                    for (int i = 0; i < outSide; ++i) {
                        const double share = std::clamp(i + 1 - at, 0.0, 1.0);
                        ASSERT_NEAR(double(line[size_t(i)] & 0xff), 255.0 * share, 1.0) << i;
                    }
                }
            }
}

// Magenta and green mixed: each channel blends on its own (red equals blue, red and green add
// up to full), whatever the weight.
TEST(PictureScale, ChannelsBlendApart) {
    std::vector<uint32_t> canvas(size_t(kCanvasWidth) * kCanvasHeight);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            canvas[size_t(y * kCanvasWidth + x)] = (x + y) % 2 ? 0xffff00ffu : 0xff00ff00u;
    for (const auto& [w, h] : {std::pair{1024, 768}, {1292, 969}, {500, 375}}) {
        const std::vector<uint32_t> out = scaled(canvas, w, h);
        int mixed = 0;
        for (uint32_t p : out) {
            const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
            ASSERT_EQ(r, b) << w;
            ASSERT_NEAR(r + g, 255, 1) << w;
            mixed += r != 0 && r != 255;
        }
        EXPECT_GT(mixed, 0) << w;
    }
}

TEST(PictureScale, NothingIsWrittenPastThePicturesWidth) {
    const std::vector<uint32_t> canvas(size_t(kCanvasWidth) * kCanvasHeight, kWhite);
    const int w = 1292, h = 969, pitch = w + 5;
    const std::vector<uint32_t> out = scaled(canvas, w, h, pitch);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(out[size_t(y * pitch + x)], kWhite);
        for (int x = w; x < pitch; ++x) ASSERT_EQ(out[size_t(y * pitch + x)], 0x12345678u);
    }
}

}  // namespace
