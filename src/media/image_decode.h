// Image files to and from plain RGBA pixels: PNG through libpng, JPEG through libjpeg.
// No SDL here, so the decoders can be tested and fuzzed on bytes alone.
// Images wider or taller than kMaxImageSide (8192) pixels, or whose pixels would pass the
// memory the caller allows, are refused before any pixel memory is allocated: a hostile header
// cannot make us reserve gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMaxImageSide = 8192;
// Every image the game loads is drawn at most 640 x 480 on screen: all of them together fit in
// 64 MB of pixels (the game's own take 2.4 MB), and no image file is larger than that.
constexpr size_t kMaxImageBytesTotal = 64u * 1024 * 1024;
constexpr uint64_t kMaxImageFileBytes = 64u * 1024 * 1024;
// A progressive JPEG is read scan by scan, each scan a pass over the image: encoders write 2 to
// about 20 (libjpeg's own progression: 6 for grey, 10 for colour). Past this many the file is
// refused, so no file of a few megabytes can make the game decode for minutes.
constexpr int kMaxJpegScans = 100;

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, R G B A, rows top to bottom
};

// Decodes a PNG (any colour type and depth: palette, grey and 16-bit are expanded, alpha kept;
// images without alpha get 255) or a baseline/progressive JPEG, chosen by the file's signature.
// false when the bytes are neither, are damaged or exceed kMaxImageSide.
bool decodeImage(const uint8_t* data, size_t size, RgbaImage& out);
// The same, refusing an image whose pixels need more than `maxPixelBytes`; `why` names the
// reason of a failure (the decoder's own message for a damaged file).
bool decodeImageWithin(const uint8_t* data, size_t size, size_t maxPixelBytes, RgbaImage& out,
                       std::string& why);
bool decodePng(const uint8_t* data, size_t size, RgbaImage& out);
bool decodeJpeg(const uint8_t* data, size_t size, RgbaImage& out);

// Reads a whole regular file of at most kMaxImageFileBytes; false when it cannot be read.
bool readFileBytes(const char* path, std::vector<uint8_t>& out);
// Reads and decodes an image file within `maxPixelBytes`; false with `why` (unreadable, not a
// regular file, too large, not a PNG or JPEG, damaged).
bool loadImageFile(const char* path, size_t maxPixelBytes, RgbaImage& out, std::string& why);

// Writes `rgba` (width * height * 4 bytes) as an 8-bit RGB PNG (alpha dropped: a screen has none),
// through a temporary file renamed into place. false with errno set; what was at `path` before
// is then left as it was. With `onlyNew` a file at `path` is never replaced: false with EEXIST.
bool writePngRgb(const char* path, const uint8_t* rgba, int width, int height,
                 bool onlyNew = false);
