// Fixtures of the kit's tests: image files made in memory, and the kit started headless with
// traces on, whose pictures are read back through writeScreenshot.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/image_decode.h"
#include "media/media.h"

namespace fs = std::filesystem;

struct PngSpec {
    int colourType;  // PNG_COLOR_TYPE_*
    int depth;       // bits per channel
    bool interlaced;
    std::vector<uint8_t> rows;  // raw rows as libpng expects them for that type and depth
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
};

// A 2 x 2 PNG in memory.
std::vector<uint8_t> makePng(const PngSpec& spec);
// An RGBA8 PNG of any size from RGBA pixels.
std::vector<uint8_t> makeRgbaPng(int w, int h, const std::vector<uint8_t>& rgba);
std::vector<uint8_t> solidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A w x h JPEG of one colour (quality 95), or greyscale when `grey`.
std::vector<uint8_t> makeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool grey = false);
// A progressive w x h JPEG of flat mid-grey, written by hand: its DC scan, then `acScans`
// copies of one AC scan (each a pass over every block), coded with Huffman table `acTable`
// (only table 0 is defined).
std::vector<uint8_t> flatProgressiveJpeg(int w, int h, int acScans, int acTable = 0);
// A PNG whose header claims width x height, with a valid CRC, and nothing after it.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height);
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes);

// A presented picture read back, RGBA.
struct Shot {
    RgbaImage image;
    const uint8_t* at(int x, int y) const {
        return &image.pixels[(size_t(y) * image.width + x) * 4];
    }
};

// The kit started headless (seed 42, traces and drawing traces on) in a fresh temporary folder.
class Kit : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override;
    void TearDown() override;
    void start(const MediaOptions& options);
    void restart(const MediaOptions& options);
    // Writes `bytes` to the folder as `name` and loads it as an image.
    int load(const char* name, const std::vector<uint8_t>& bytes);
    // Presents the back buffer and reads back what was presented.
    Shot present();
};

void expectRgb(const uint8_t* px, int r, int g, int b, int tolerance = 1);

// The ink of a drawn line: bounding box of pixels brighter than `threshold` and the brightest.
struct Ink {
    int left = 9999, top = 9999, right = -1, bottom = -1, brightest = 0;
};
Ink inkOf(const Shot& shot, int threshold = 64);
