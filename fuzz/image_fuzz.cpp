// Fuzzes the PNG and JPEG decoders: any bytes must decode to a consistent image or be refused,
// without a crash, a leak or undefined behaviour, and never past the size limit.
#include <cstdint>
#include <cstdlib>

#include "media/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RgbaImage image;
    if (!decodeImage(data, size, image)) return 0;
    if (image.width <= 0 || image.height <= 0 || image.width > static_cast<int>(kMaxImageSide) ||
        image.height > static_cast<int>(kMaxImageSide) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        std::abort();
    return 0;
}
