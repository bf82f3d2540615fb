// Image files to and from plain RGBA pixels: PNG through libpng, JPEG through libjpeg.
// No SDL here, so the decoders can be tested and fuzzed on bytes alone.
// Images wider or taller than kMaxImageSide (8192) pixels are refused before any pixel memory
// is allocated: a hostile header cannot make us reserve gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMaxImageSide = 8192;

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, R G B A, rows top to bottom
};

// Decodes a PNG (any colour type and depth: palette, grey and 16-bit are expanded, alpha kept;
// images without alpha get 255) or a baseline/progressive JPEG, chosen by the file's signature.
// false when the bytes are neither, are damaged or exceed kMaxImageSide.
bool decodeImage(const uint8_t* data, size_t size, RgbaImage& out);
bool decodePng(const uint8_t* data, size_t size, RgbaImage& out);
bool decodeJpeg(const uint8_t* data, size_t size, RgbaImage& out);

// Reads a whole file; false when it cannot be opened or read.
bool readFileBytes(const char* path, std::vector<uint8_t>& out);

// Writes `rgba` (width * height * 4 bytes) as an 8-bit RGB PNG (alpha dropped: a screen has none).
bool writePngRgb(const char* path, const uint8_t* rgba, int width, int height);
