// Fixtures of the kit's tests: image files made in memory by libpng and libjpeg, and the
// headless kit the drawing tests read back through screenshots.
#include "media_fixture.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// libpng write callback: appends each block libpng emits to the vector passed as the io pointer in
// png_set_write_fn, so the whole file builds up in memory and no flush function is needed.
void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

// A 2 x 2 PNG in memory.
std::vector<uint8_t> makePng(const PngSpec& spec) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    // Width and height are fixed at 2, so spec.rows must hold exactly two rows of equal length;
    // the row size is taken as half its length further down.
    png_set_IHDR(png, info, 2, 2, spec.depth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are written only when given, and both must be set before png_write_info so
    // they land ahead of the image data.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // With interlace handling on, libpng expects every row again on each of the seven Adam7 passes
    // and picks out that pass's pixels itself, which is why full rows are repeated per pass.
    if (spec.interlaced) png_set_interlace_handling(png);
    // Example: an RGB 8-bit spec holds 12 bytes of rows, so each row is 6 bytes and row 1 starts
    // at byte 6.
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
    // rgba must hold at least w * h * 4 bytes; row y starts at y * w * 4.
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<uint8_t*>(&rgba[size_t(y) * w * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> solidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px;
    // Gives w * h copies of the one pixel, four bytes each; a zero or negative size gives an empty
    // vector.
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    return px;
}

// A w x h JPEG of one colour (quality 95), or greyscale when `grey`.
std::vector<uint8_t> makeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool grey) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and keeps mem and size current; the bytes
    // are copied out and the buffer freed after the compressor is destroyed.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    // Components and colour space must be set before jpeg_set_defaults, which reads in_color_space
    // to choose its defaults.
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row;
    // Every scanline is identical, so one row is built once and handed over for each line; grey
    // mode uses only r.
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

namespace {

// Entropy-coded bits, most significant first, 0xFF followed by a stuffed 0x00, padded with 1s.
struct BitWriter {
    std::vector<uint8_t> out;
    // value collects pending bits and count says how many (0 to 7); out holds finished bytes with
    // stuffing already applied.
    uint32_t value = 0;
    int count = 0;
    // Shifts the bits in from bit length-1 down to bit 0; each full byte is emitted, and a 0xff is
    // followed by 0x00 so a decoder does not take it for a marker.
    void put(uint32_t bits, int length) {
        for (int i = length - 1; i >= 0; --i) {
            value = value << 1 | (bits >> i & 1);
            if (++count == 8) {
                out.push_back(uint8_t(value));
                if (value == 0xff) out.push_back(0);
                value = 0;
                count = 0;
            }
        }
    }
    std::vector<uint8_t> finish() {
        // Pads the partial byte with 1 bits: with count 3 it puts the five bits 11111, so the
        // padded byte also passes through the stuffing rule.
        if (count) put((1u << (8 - count)) - 1, 8 - count);
        return out;
    }
};

// Writes 0xff, the marker, a big-endian length that counts its own two bytes plus the body, then
// the body.
void appendSegment(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& body) {
    out.insert(out.end(),
               {0xff, marker, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)});
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> flatProgressiveJpeg(int w, int h, int acScans, int acTable) {
    // 8 x 8 blocks, rounded up each way: 20 x 10 pixels give 3 * 2 = 6 blocks.
    const int blocks = (w + 7) / 8 * ((h + 7) / 8);
    std::vector<uint8_t> out = {0xff, 0xd8};
    // Quantisation table segment: the first byte selects 8-bit entries and table 0, then 64
    // entries of 1.
    std::vector<uint8_t> quant(65, 1);
    quant[0] = 0;
    appendSegment(out, 0xdb, quant);
    // Progressive frame header: 8-bit samples, big-endian height and width, one component with id
    // 1, sampling 1 x 1, quantisation table 0.
    appendSegment(out, 0xc2,
                  {8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 1, 1, 0x11, 0});
    // DC: the one code '0', a difference of 0. AC: 4-bit codes for the runs EOB0 .. EOB14.
    std::vector<uint8_t> dcTable(18, 0), acCodes(17, 0);
    // One code of length 1, for the single symbol 0 held in the last byte; the leading 0 marks DC
    // table 0.
    dcTable[1] = 1;
    // 0x10 marks AC table 0; its 15 length-4 codes are assigned canonically from 0000, so the
    // symbol r << 4 gets code r.
    acCodes[0] = 0x10;
    acCodes[4] = 15;
    for (int r = 0; r < 15; ++r) acCodes.push_back(uint8_t(r << 4));
    appendSegment(out, 0xc4, dcTable);
    appendSegment(out, 0xc4, acCodes);
    BitWriter dc;
    // One 0 bit per block, the DC code for a difference of 0, so every block keeps a DC of 0.
    for (int i = 0; i < blocks; ++i) dc.put(0, 1);
    appendSegment(out, 0xda, {1, 1, 0, 0, 0, 0});
    for (uint8_t b : dc.finish()) out.push_back(b);
    BitWriter ac;
    // Every block is coded as part of an end-of-band run; category r covers runs 2^r to 2^(r+1)-1,
    // and r extra bits give run - 2^r. Example: 12 blocks give r = 3, code 0011, then the bits
    // 100. The 32767 cap keeps r at most 14, the highest category defined.
    for (int left = blocks; left > 0;) {
        const int run = std::min(left, 32767);
        int r = 0;
        while ((2 << r) <= run) ++r;
        ac.put(uint32_t(r), 4);
        ac.put(uint32_t(run - (1 << r)), r);
        left -= run;
    }
    std::vector<uint8_t> scan;
    // AC scan over coefficients 1 to 63; acTable becomes the whole table-selector byte, so a
    // nonzero value names a table this stream never defines.
    appendSegment(scan, 0xda, {1, 1, uint8_t(acTable), 1, 63, 0});
    for (uint8_t b : ac.finish()) scan.push_back(b);
    for (int i = 0; i < acScans; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xff, 0xd9});
    return out;
}

// A PNG whose header claims width x height, with a valid CRC, and nothing after it.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    // PNG signature, then the IHDR data length 13, big-endian.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) chunk.push_back(uint8_t(v >> s));
    // Bit depth 8 and colour type 6 (RGBA), then the compression, filter and interlace methods,
    // all 0.
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    // A chunk CRC covers the type and data but not the length, so it is taken over chunk alone.
    uLong crc = crc32(0, chunk.data(), uInt(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
    return out;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An ASSERT returns only from this helper; the caller carries on and its own checks fail
    // instead.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void Kit::SetUp() {
    // The folder is named after the process id, so test processes running at once do not share
    // files.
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

void Kit::TearDown() {
    shutdownMedia();
    fs::remove_all(dir);
}

void Kit::start(const MediaOptions& options) {
    configureMedia(options);
    ASSERT_EQ(initMedia(), 0);
    // Drains the events traced while starting, so a test's first takeTraceEvents holds only its
    // own calls.
    takeTraceEvents();
}

void Kit::restart(const MediaOptions& options) {
    shutdownMedia();
    start(options);
}

int Kit::load(const char* name, const std::vector<uint8_t>& bytes) {
    writeFile(dir / name, bytes);
    // The file lands in the fixture folder, so the path loadImage sees and traces is the full
    // folder path.
    return loadImage((dir / name).c_str(), 0);
}

// Every call overwrites the same shot.png. The checks use EXPECT, so a failing step is reported
// and the shot is still returned, possibly empty.
Shot Kit::present() {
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

void expectRgb(const uint8_t* px, int r, int g, int b, int tolerance) {
    EXPECT_NEAR(px[0], r, tolerance);
    EXPECT_NEAR(px[1], g, tolerance);
    EXPECT_NEAR(px[2], b, tolerance);
}

// A pixel's brightness is its largest channel. brightest covers every pixel, but the box grows
// only over pixels above threshold; with none, right stays -1, which callers test. Example: at
// threshold 64, (10, 80, 0) counts and (64, 64, 64) does not.
Ink inkOf(const Shot& shot, int threshold) {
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
