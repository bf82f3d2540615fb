// The SDL kit run headless (dummy video driver, software renderer): image decoding, drawing read
// back through writeScreenshot, text, brightness, handles of -1, scaling arithmetic, the random
// generator, and demo replay and recording.
#include "media/media.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/demo.h"
#include "media/image_decode.h"
#include "media/kit_internal.h"
#include "media/letterbox.h"
#include "media/output_file.h"

namespace fs = std::filesystem;

namespace {

// ---- Fixture files ----------------------------------------------------------------------------

struct PngSpec {
    int colourType;  // PNG_COLOR_TYPE_*
    int depth;       // bits per channel
    bool interlaced;
    std::vector<uint8_t> rows;  // raw rows as libpng expects them for that type and depth
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
};

// libpng write callback: appends each emitted block to the vector given as the io pointer.
void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 2 x 2 PNG in memory.
std::vector<uint8_t> makePng(const PngSpec& spec) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, 2, 2, spec.depth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // With interlace handling on, libpng takes every full row on each of the seven Adam7 passes
    // and picks each pass's pixels itself.
    if (spec.interlaced) png_set_interlace_handling(png);
    // Two rows, so each row is half of spec.rows; 12 bytes of RGB8 give 6-byte rows.
    size_t rowBytes = spec.rows.size() / 2;
    int passes = spec.interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < 2; ++y)
            png_write_row(png, const_cast<uint8_t*>(spec.rows.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGBA8 PNG of any size from RGBA pixels.
std::vector<uint8_t> makeRgbaPng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<uint8_t*>(&rgba[size_t(y) * w * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> solidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    return px;
}

// A w x h JPEG of one colour (quality 95), or greyscale when `grey`.
std::vector<uint8_t> makeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool grey = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    // Must be set before jpeg_set_defaults, which reads in_color_space.
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x) {
        if (grey)
            row.push_back(r);
        else
            row.insert(row.end(), {r, g, b});
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    free(mem);
    return out;
}

// A PNG whose header claims width x height, with a valid CRC, and nothing after it.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) chunk.push_back(uint8_t(v >> s));
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    // The CRC covers the chunk type and data, not the length already in out.
    uLong crc = crc32(0, chunk.data(), uInt(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
    return out;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// ---- Decoding (no SDL) ------------------------------------------------------------------------

struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<uint8_t> expected;  // 2 x 2 RGBA
};

// Each case writes a 2 x 2 PNG of one colour type and depth and expects the same four RGBA pixels
// back; grey is copied into all three channels and missing alpha becomes 255.
TEST(ImageDecode, EveryPngKindBecomesRgba) {
    const PngCase cases[] = {
        {"rgba8",
         {PNG_COLOR_TYPE_RGB_ALPHA,
          8,
          false,
          {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6},
          {},
          {}},
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6}},
        {"rgb8 gets opaque alpha",
         {PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
        {"grey8",
         {PNG_COLOR_TYPE_GRAY, 8, false, {0, 50, 100, 255}, {}, {}},
         {0, 0, 0, 255, 50, 50, 50, 255, 100, 100, 100, 255, 255, 255, 255, 255}},
        {"grey + alpha",
         {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {10, 0, 20, 255, 30, 128, 40, 64}, {}, {}},
         {10, 10, 10, 0, 20, 20, 20, 255, 30, 30, 30, 128, 40, 40, 40, 64}},
        {"grey 1-bit",
         {PNG_COLOR_TYPE_GRAY, 1, false, {0x40, 0x80}, {}, {}},
         {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"palette with tRNS",
         {PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 1, 0}, {{200, 0, 0}, {0, 0, 200}}, {0}},
         {200, 0, 0, 0, 0, 0, 200, 255, 0, 0, 200, 255, 200, 0, 0, 0}},
        {"rgba16 scaled to 8",
         {PNG_COLOR_TYPE_RGB_ALPHA,
          16,
          false,
          {255, 255, 0, 0, 0, 0, 255, 255, 128, 0,   0,   0,   0,   0,   0,   0,
           0,   0,   0, 0, 0, 0, 0,   0,   255, 255, 255, 255, 255, 255, 255, 255},
          {},
          {}},
         {255, 0, 0, 255, 128, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255}},
        {"interlaced rgba8",
         {PNG_COLOR_TYPE_RGB_ALPHA,
          8,
          true,
          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
          {},
          {}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    // For "grey 1-bit" the row bytes 0x40 and 0x80 hold the bit pairs 01 and 10, so the pixels
    // decode as black, white, white, black. For "rgba16" the big-endian sample 0x8000 decodes to
    // 128.
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = makePng(c.spec);
        RgbaImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

// Each JPEG is one flat colour of 24 x 16 pixels; compression is lossy, so channels may drift up
// to 4 while alpha must be exactly 255.
TEST(ImageDecode, JpegColourAndGrey) {
    struct Case {
        const char* name;
        bool grey;
        uint8_t r, g, b;
    } cases[] = {{"colour", false, 200, 40, 90}, {"grey", true, 77, 77, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = makeJpeg(24, 16, c.r, c.g, c.b, c.grey);
        RgbaImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        ASSERT_EQ(image.width, 24);
        ASSERT_EQ(image.height, 16);
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            EXPECT_NEAR(image.pixels[i], c.r, 4);
            EXPECT_NEAR(image.pixels[i + 1], c.g, 4);
            EXPECT_NEAR(image.pixels[i + 2], c.b, 4);
            ASSERT_EQ(image.pixels[i + 3], 255);
        }
    }
}

TEST(ImageDecode, DamagedOrAbsurdFilesAreRefused) {
    // The PNG is an 8 x 8 RGBA file; the JPEG is 64 x 64 so that cutting it in half stops it
    // within its scan data.
    std::vector<uint8_t> png = makeRgbaPng(8, 8, solidRgba(8, 8, 1, 2, 3, 4));
    std::vector<uint8_t> jpeg = makeJpeg(64, 64, 10, 20, 30);
    std::vector<uint8_t> badCrc = png;
    // Signature 8 bytes, IHDR length 4, type 4 and data 13 add up to 29, so byte 29 is the first
    // byte of the header CRC.
    badCrc[29] ^= 0xff;  // inside the IHDR CRC
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png cut in its data", std::vector<uint8_t>(png.begin(), png.end() - 20)},
        {"png with a bad header CRC", badCrc},
        {"png of 9000 x 10", pngHeaderOnly(9000, 10)},
        {"png of 10 x 100000", pngHeaderOnly(10, 100000)},
        {"png of 0 x 0", pngHeaderOnly(0, 0)},
        {"jpeg markers only", {0xff, 0xd8, 0xff, 0xd9}},
        {"jpeg cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
    };
    // On every refusal the image must also be left without pixels, not half filled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage image;
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

// ---- Scaling ----------------------------------------------------------------------------------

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
    // Each case fits the 640 x 480 picture into the output at the largest whole scale, at least 1,
    // centred with the odd pixel going right and below. Example: 1920 x 1080 gives scale min(3, 2)
    // = 2, so 1280 x 960 at ((1920-1280)/2, (1080-960)/2) = (320, 60).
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
    // The scale is the smaller whole ratio of desktop to picture, floored at 1: 1920 x 1032 gives
    // min(3, 2) = 2, and 500 x 300 or 0 x 0 still give 1.
    for (const auto& c : cases)
        EXPECT_EQ(largestWholeScale(c.w, c.h, 640, 480), c.scale) << c.w << "x" << c.h;
}

// ---- The kit, headless ------------------------------------------------------------------------

struct Shot {
    RgbaImage image;
    const uint8_t* at(int x, int y) const {
        return &image.pixels[(size_t(y) * image.width + x) * 4];
    }
};

class Kit : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("hanemari_media_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        MediaOptions options;
        options.headless = true;
        options.seedGiven = true;
        options.seed = 42;
        options.traceEvents = true;
        options.traceDraws = true;
        start(options);
    }
    void TearDown() override {
        shutdownMedia();
        fs::remove_all(dir);
    }
    void start(const MediaOptions& options) {
        configureMedia(options);
        ASSERT_EQ(initMedia(), 0);
        takeTraceEvents();
    }
    void restart(const MediaOptions& options) {
        shutdownMedia();
        start(options);
    }
    int load(const char* name, const std::vector<uint8_t>& bytes) {
        writeFile(dir / name, bytes);
        return loadImage((dir / name).c_str(), 0);
    }
    // Presents the back buffer and reads back what was presented.
    Shot present() {
        EXPECT_EQ(presentFrame(), 0);
        fs::path file = dir / "shot.png";
        EXPECT_TRUE(writeScreenshot(file.c_str()));
        std::vector<uint8_t> bytes;
        Shot shot;
        EXPECT_TRUE(readFileBytes(file.c_str(), bytes));
        EXPECT_TRUE(decodePng(bytes.data(), bytes.size(), shot.image));
        EXPECT_EQ(shot.image.width, kScreenWidth);
        EXPECT_EQ(shot.image.height, kScreenHeight);
        return shot;
    }
};

void expectRgb(const uint8_t* px, int r, int g, int b, int tolerance = 1) {
    EXPECT_NEAR(px[0], r, tolerance);
    EXPECT_NEAR(px[1], g, tolerance);
    EXPECT_NEAR(px[2], b, tolerance);
}

// The last argument of drawImage picks the mode: 1 blends by alpha, 0 copies pixels as stored.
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
    // Green at alpha 128 over white: red and blue come to about 255 * 127 / 255 = 127, hence the
    // wider tolerance of 2.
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
    // The 8 x 8 square at (-4, -4) covers only pixels 0 to 3 on each axis, so (4, 4) must stay
    // black.
    drawImage(-4, -4, white, 1);     // top-left corner: 4 x 4 visible
    // At (636, 476) the square covers 636 to 639 and 476 to 479, the last column and row of the
    // 640 x 480 screen.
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
    // The first present shows only the square at the origin; the second adds the one at x = 20
    // with no clearFrame in between.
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
    // Pixels first seen for あ (slot 0) and い (slot 1); every later frame with the same text must
    // match them exactly.
    std::vector<uint8_t> textOf[2];
    for (const Frame& f : frames) {
        clearFrame();
        // The brightness is reset to full right after the square, so only frame 5 (brightness 128)
        // is grey, and text is never dimmed.
        setBrightness(f.brightness, f.brightness, f.brightness);
        drawImage(f.x, 0, white, 0);
        setBrightness(255, 255, 255);
        setTextSize(20);
        if (f.text) drawText(300, 200, f.text, makeColor(255, 255, 255), 0);
        Shot shot = present();
        if (f.whiteAt >= 0) expectRgb(shot.at(f.whiteAt, 4), 255, 255, 255);
        // whiteAt of -1 marks the dimmed frame, whose square must be mid grey instead of white.
        if (f.whiteAt < 0) expectRgb(shot.at(4, 4), 128, 128, 128);
        expectRgb(shot.at(f.blackAt, 4), 0, 0, 0);
        std::vector<uint8_t> text;  // the text's pixels, or none
        // Samples the red channel of the 20 x 20 area at (300, 200) where the text goes.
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
    // The two texts must differ, otherwise comparing against the stored pixels would prove
    // nothing.
    EXPECT_NE(textOf[0], textOf[1]);
}

TEST_F(Kit, JpegIsDrawn) {
    int background = load("back.jpg", makeJpeg(64, 48, 30, 160, 220));
    ASSERT_GE(background, 0);
    clearFrame();
    drawImage(100, 100, background, 0);
    Shot shot = present();
    // (130, 120) lies inside the 64 x 48 picture drawn at (100, 100); the tolerance of 4 allows
    // for JPEG loss.
    expectRgb(shot.at(130, 120), 30, 160, 220, 4);
    expectRgb(shot.at(99, 99), 0, 0, 0);
}

// The ink of a drawn line: bounding box of pixels brighter than `threshold` and the brightest.
struct Ink {
    int left = 9999, top = 9999, right = -1, bottom = -1, brightest = 0;
};
Ink inkOf(const Shot& shot, int threshold = 64) {
    Ink ink;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint8_t* p = shot.at(x, y);
            int v = std::max({p[0], p[1], p[2]});
            ink.brightest = std::max(ink.brightest, v);
            if (v <= threshold) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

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
    // Threshold 30 keeps faint edge pixels in the box, and its centre falls in the solid part of
    // the square, where the colour must be exact.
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
    // Only headless is set; every other option keeps its default.
    restart({.headless = true});
    prepareText(20, "音楽室", makeColor(255, 255, 255));
    EXPECT_EQ(pixelsOf("音楽室"), fresh);
    restart({.headless = true});
    prepareTextLater(20, "音楽室", makeColor(255, 255, 255));
    prepareTextLater(20, "ゲーム", makeColor(255, 255, 255));
    // Two lines are queued, so spare-time preparation reports work twice and then nothing left.
    EXPECT_TRUE(kit::prepareQueuedText());
    EXPECT_TRUE(kit::prepareQueuedText());
    EXPECT_FALSE(kit::prepareQueuedText());
    EXPECT_EQ(pixelsOf("音楽室"), fresh);
    restart({.headless = true});
    prepareTextLater(20, "音楽室", makeColor(255, 255, 255));
    EXPECT_EQ(pixelsOf("音楽室"), fresh);
    // A line never prepared must still differ from 音楽室, which shows the comparison can fail.
    EXPECT_NE(pixelsOf("ゲーム"), fresh);
}

TEST_F(Kit, BrightnessScalesImagesAndTextUntilSetAgain) {
    int white = load("white.png", makeRgbaPng(8, 8, solidRgba(8, 8, 255, 255, 255, 255)));
    setTextSize(64);
    // Red and green become 128 and 64 for both modes of drawImage and for text.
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
    // No setBrightness between frames, so the second frame is still scaled.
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
    // dir / "" gives the folder itself with a trailing separator, so the last case loads a
    // directory.
    for (const char* name : {"absent.png", "garbage.png", "cut.jpg", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadImage((dir / name).c_str(), 0), -1);
    }
    clearFrame();
    // Drawing handle -1 succeeds without drawing, in either mode; threshold 0 then counts any
    // nonzero pixel as ink.
    EXPECT_EQ(drawImage(0, 0, -1, 0), 0);
    EXPECT_EQ(drawImage(-5, 7, -1, 1), 0);
    Ink ink = inkOf(present(), 0);
    EXPECT_EQ(ink.right, -1) << "a -1 image drew something";
}

TEST_F(Kit, TraceListsCallsInOrderAsPassed) {
    // The trace also holds this loadImage, since SetUp drained only events from start-up.
    int white = load("white.png", makeRgbaPng(2, 2, solidRgba(2, 2, 255, 255, 255, 255)));
    loadImage("./image/none.png", 0);
    clearFrame();
    drawImage(-3, 4, white, 1);
    drawImage(5, 6, -1, 0);
    setTextSize(64);
    drawText(1, 2, "音\"楽", makeColor(1, 2, 3), 0);
    // Brightness values are traced as passed, before any clamping; a drawn image is named by its
    // file stem and handle -1 as null.
    setBrightness(300, -5, 7);
    int r = randomUpTo(10);
    presentFrame();
    std::string expected = "[\"loadImage\",\"" + (dir / "white.png").string() +
                           "\"],[\"loadImage\",\"./image/none.png\"],[\"clearFrame\"],"
                           "[\"drawImage\",\"white\",-3,4,1],[\"drawImage\",null,5,6,0],"
                           "[\"setTextSize\",64],[\"drawText\",1,2,\"音\\\"楽\",[1,2,3]],"
                           "[\"setBrightness\",300,-5,7],[\"random\",10," +
                           std::to_string(r) + "],[\"presentFrame\"]";
    EXPECT_EQ(takeTraceEvents(), expected);
    // Taking the trace empties it, so a second take returns an empty string.
    EXPECT_EQ(takeTraceEvents(), "");
}

TEST_F(Kit, RandomIsUniformInRangeAndFollowsTheSeed) {
    EXPECT_EQ(mediaSeed(), 42u);
    std::vector<int> first;
    int counts[11] = {};
    // 11000 draws over the 11 values 0 to 10 average 1000 each; randomUpTo includes its bound, and
    // randomUpTo(0) always gives 0.
    for (int i = 0; i < 11000; ++i) {
        int v = randomUpTo(10);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++counts[v];
        if (i < 50) first.push_back(v);
    }
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);  // every value, roughly equally often
    for (int i = 0; i < 100; ++i) EXPECT_EQ(randomUpTo(0), 0);

    MediaOptions again;
    again.headless = true;
    again.seedGiven = true;
    again.seed = 42;
    restart(again);
    // The same seed after a restart must repeat the first 50 values recorded above.
    for (int v : first) EXPECT_EQ(randomUpTo(10), v);

    again.seed = 43;
    restart(again);
    int same = 0;
    for (int v : first) same += randomUpTo(10) == v;
    // With seed 43 a match is about a 1 in 11 chance per value, so under 25 of 50 allows a wide
    // margin.
    EXPECT_LT(same, 25);
}

TEST_F(Kit, KitThatIsNotRunningFailsPresentAndIgnoresCalls) {
    shutdownMedia();
    EXPECT_EQ(presentFrame(), -1);
    EXPECT_EQ(clearFrame(), -1);
    EXPECT_EQ(loadImage("whatever.png", 0), -1);
    EXPECT_NE(pumpMessages(), 0);
    EXPECT_FALSE(writeScreenshot((dir / "x.png").c_str()));
    MediaOptions options;
    options.headless = true;
    // Started again so that TearDown's shutdownMedia finds a running kit, as in every other test.
    start(options);
}

// ---- Replay and record ------------------------------------------------------------------------

Demo demoOf(std::initializer_list<DemoRun> runs) {
    // Runs pair key bits with a count of snapshots, as the replay test shows: {0, 2} yields two
    // empty snapshots.
    Demo demo;
    demo.hasSeed = true;
    demo.seed = 7;
    demo.runs = runs;
    return demo;
}
constexpr uint8_t kEnterBit = 1, kZBit = 2, kRightBit = 64;

TEST_F(Kit, ReplayFeedsSnapshotsAndClosesWhenExhausted) {
    Demo demo = demoOf({{0, 2}, {kEnterBit | kZBit, 1}, {kRightBit, 1}});
    MediaOptions options;
    options.headless = true;
    options.replay = &demo;
    restart(options);
    const uint8_t expected[] = {0, 0, kEnterBit | kZBit, kRightBit};
    for (uint8_t bits : expected) {
        EXPECT_EQ(pumpMessages(), 0);
        uint8_t keys[256];
        // Filled with 0xcc so that a byte readKeyboard leaves unwritten shows up in the
        // comparison.
        std::memset(keys, 0xcc, sizeof keys);
        readKeyboard(keys);
        uint8_t want[256];
        expandDemoKeys(bits, want);
        EXPECT_EQ(std::memcmp(keys, want, 256), 0) << int(bits);
    }
    // After the four snapshots the demo is exhausted; pumping reports a close and keeps doing so.
    EXPECT_EQ(pumpMessages(), -1);
    EXPECT_EQ(pumpMessages(), -1);
}

TEST_F(Kit, WaitAnyKeyConsumesHeldThenReleasedThenThePress) {
    const struct {
        const char* name;
        Demo demo;
        int consumed;  // snapshots waitAnyKey takes
        int nextBits;  // the snapshot readKeyboard sees afterwards; -1: none left
    } cases[] = {
        {"held, released, pressed", demoOf({{kEnterBit, 2}, {0, 3}, {kZBit, 1}, {0, 1}}), 6, 0},
        {"released at once", demoOf({{0, 1}, {kRightBit, 2}}), 2, kRightBit},
        {"never released", demoOf({{kEnterBit, 3}}), 3, -1},
        {"never pressed again", demoOf({{kEnterBit, 1}, {0, 4}}), 5, -1},
        {"nothing left", demoOf({}), 0, -1},
    };
    // waitAnyKey skips snapshots where the keys are still held, then empty ones, and stops after
    // the first fresh press. Example: held enter 2, empty 3, z 1 gives 6; the trailing empty run
    // is left for readKeyboard.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaOptions options;
        options.headless = true;
        options.replay = &c.demo;
        options.traceEvents = true;
        restart(options);
        waitAnyKey();
        EXPECT_EQ(takeTraceEvents(), "[\"waitAnyKey\"," + std::to_string(c.consumed) + "]");
        if (c.nextBits < 0) {
            EXPECT_EQ(pumpMessages(), -1);
            // Once the kit is closed, waitAnyKey consumes no snapshot.
            waitAnyKey();  // returns at once once closed
            EXPECT_EQ(takeTraceEvents(), "[\"waitAnyKey\",0]");
        } else {
            EXPECT_EQ(pumpMessages(), 0);
            uint8_t keys[256];
            readKeyboard(keys);
            EXPECT_EQ(demoKeysOf(keys), c.nextBits);
        }
    }
}

TEST_F(Kit, RequestCloseEndsPumpAndWait) {
    requestClose();
    EXPECT_EQ(pumpMessages(), -1);
    waitAnyKey();
    EXPECT_EQ(takeTraceEvents(), "[\"waitAnyKey\",0]");
}

TEST_F(Kit, RecordWritesEverySnapshotReadWithTheSeed) {
    Demo demo =
        demoOf({{0, 3}, {kEnterBit, 2}, {0, 1}, {kZBit | kRightBit, 4}, {0, 2}, {kEnterBit, 1}});
    const std::string path = (fs::temp_directory_path() / "hanemari-record-test.demo").string();
    OutputFile file;
    std::string why;
    ASSERT_TRUE(openOutput(path, file, why)) << why;
    MediaOptions options;
    options.headless = true;
    options.replay = &demo;
    options.record = &file;
    options.seedGiven = true;
    options.seed = 987654321;
    restart(options);
    uint8_t keys[256];
    // The first six reads take the runs of 3, 2 and 1; waitAnyKey then takes 4 held, 2 empty and 1
    // press, 7 more, emptying the demo.
    for (int i = 0; i < 6; ++i) readKeyboard(keys);  // 3 up, 2 enter, 1 up
    waitAnyKey();                                    // z+right held 4, released 2, enter 1
    EXPECT_EQ(pumpMessages(), -1);
    // The kit is shut down before the output is committed and read back.
    shutdownMedia();

    ASSERT_TRUE(commitOutput(file, why)) << why;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFileBytes(path.c_str(), bytes));
    const std::string text(bytes.begin(), bytes.end());
    fs::remove(path);
    Demo expected = demo;
    expected.seed = 987654321;
    // The recording matches the replayed runs but carries the seed from the options, 987654321,
    // instead of the demo's 7.
    EXPECT_EQ(text, formatDemo(expected));

    MediaOptions plain;
    plain.headless = true;
    // Started again so that TearDown has a running kit to shut down.
    start(plain);
}

}  // namespace
