// PNG and JPEG decoding to RGBA (no SDL): every PNG kind, JPEG colour and grey, and damaged
// or absurd files refused.
#include "media/image_decode.h"

#include "media_fixture.h"

namespace {

// Checks the decoder that turns PNG and JPEG bytes into RGBA, on files built in memory by the
// fixture's `makePng`, `makeJpeg`, `flatProgressiveJpeg` and `pngHeaderOnly`. Each test walks a
// table of cases under `SCOPED_TRACE`, so a failure names its case. `decodeImage` gives only
// success or failure, while `decodeImageWithin` also takes a byte budget and reports a reason
// string. Every image that decodes must come out as 4 bytes per pixel, row by row, and every
// refused one must leave `pixels` empty.
struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<uint8_t> expected;  // 2 x 2 RGBA
};

// Each case is a 2 x 2 image. For "grey 1-bit", row 0 is 0x40 (bits 0,1: black then white) and row
// 1 is 0x80 (white then black). In the tRNS case, only palette index 0 has an alpha entry (0), so
// index 1 stays opaque. At 16 bits, a sample of 0x8000 comes out as 128.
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
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = makePng(c.spec);
        RgbaImage image;
        // ASSERT stops only this case's iteration, so a decode failure skips the size checks that
        // would read an empty image.
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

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
        // JPEG is lossy, so each channel may be off by up to 4. Alpha must be exactly 255, because
        // JPEG carries no alpha.
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            EXPECT_NEAR(image.pixels[i], c.r, 4);
            EXPECT_NEAR(image.pixels[i + 1], c.g, 4);
            EXPECT_NEAR(image.pixels[i + 2], c.b, 4);
            ASSERT_EQ(image.pixels[i + 3], 255);
        }
    }
}

// A progressive JPEG is refused from its header when its pixels would pass the budget, before
// any scan is read (the scans after it are damaged here: read first, they would be the
// reason), and refused past 100 scans, however small the picture; up to 100 it decodes.
TEST(ImageDecode, ProgressiveJpegsAreBoundedByHeaderAndScanCount) {
    // Needs the pixel budget: 4096 x 4096 x 4 bytes is 64 MB, over a 16 MB limit, and 8192 x 8192
    // x 4 is 256 MB, over 64 MB.
    constexpr size_t kMB = 1 << 20;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t limit;
        const char* why;  // null: decodes
    } cases[] = {
        {"100 scans", flatProgressiveJpeg(16, 16, 99), 64 * kMB, nullptr},
        {"101 scans", flatProgressiveJpeg(16, 16, 100), 64 * kMB,
         "a progressive JPEG of more than 100 scans; at most 100 are read"},
        {"10,000 scans", flatProgressiveJpeg(64, 64, 10000), 64 * kMB,
         "a progressive JPEG of more than 100 scans; at most 100 are read"},
        {"4096 x 4096 over the budget", flatProgressiveJpeg(4096, 4096, 1, 1), 16 * kMB,
         "4096 x 4096 pixels need 64.0 MB, more than the 16.0 MB left for images"},
        {"8192 x 8192 over the budget", flatProgressiveJpeg(8192, 8192, 1, 1), 64 * kMB,
         "8192 x 8192 pixels need 256.0 MB, more than the 64.0 MB left for images"},
        {"within the budget, damaged", flatProgressiveJpeg(64, 64, 1, 1), 64 * kMB,
         "damaged JPEG: Huffman table 0x01 was not defined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage image;
        std::string why;
        const bool ok = decodeImageWithin(c.bytes.data(), c.bytes.size(), c.limit, image, why);
        // The one case that decodes is 16 x 16, which is why the size check below is fixed at that
        // size. Only the first byte of each pixel (red) is compared with 128.
        if (!c.why) {
            ASSERT_TRUE(ok) << why;
            ASSERT_EQ(image.pixels.size(), 16u * 16 * 4);
            for (size_t i = 0; i < image.pixels.size(); i += 4)
                ASSERT_EQ(image.pixels[i], 128) << "at byte " << i;
        } else {
            // Beyond the failure itself, the reason string must match word for word.
            EXPECT_FALSE(ok);
            EXPECT_EQ(why, c.why);
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

TEST(ImageDecode, DamagedOrAbsurdFilesAreRefused) {
    std::vector<uint8_t> png = makeRgbaPng(8, 8, solidRgba(8, 8, 1, 2, 3, 4));
    std::vector<uint8_t> jpeg = makeJpeg(64, 64, 10, 20, 30);
    std::vector<uint8_t> badCrc = png;
    // 8 signature bytes + 4 length + 4 type + 13 IHDR data = 29, so this flips the first byte of
    // the IHDR CRC.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage image;
        // A refused file must not leave a partly filled `pixels` behind, whether it is empty, cut
        // short, corrupted or of an absurd size.
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

}  // namespace
