// Images: loadImage decodes a PNG or JPEG file into a sprite; drawImage queues it in the frame
// at the brightness setBrightness chose.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "media/files/input_file.h"
#include "media/image_decode.h"
#include "media/kit_internal.h"
#include "media/platform.h"
#include "media/record/trace_events.h"

using namespace kit;

namespace {

// Handles that loadImage returns are indexes into this deque, in load order; releaseImages empties
// it, and from then on imageSprite and drawImage treat every earlier handle as invalid.
std::deque<Sprite> images;  // a deque: queued commands point into it while images are added
std::vector<std::string> imageStems;  // for the trace

}  // namespace

void kit::releaseImages() {
    images.clear();
    imageStems.clear();
}

int loadImage(const char* path, int) {
    if (traceEventsOn) addTraceEvent("[\"loadImage\"," + jsonString(path ? path : "") + "]");
    if (!running || !path) return -1;
    platform::awaitFile(path);
    // Each sprite pixel is one uint32_t, so argb.size() * 4 bytes; the min keeps the budget from
    // wrapping below zero, e.g. with 60 MB held the next file may use at most 4 MB.
    size_t held = 0;  // pixel bytes of the images already loaded
    for (const Sprite& sprite : images) held += sprite.argb.size() * 4;
    RgbaImage image;
    std::string why;
    if (!loadImageFile(path, kMaxImageBytesTotal - std::min(held, kMaxImageBytesTotal), image,
                       why)) {
        warnAssetFailure("image", path, why);
        return -1;
    }
    // Multiplied in size_t so a large width times height cannot overflow int.
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint32_t> argb(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        // RGBA bytes become 0xAARRGGBB words: R 0x10, G 0x20, B 0x30, A 0xFF give 0xFF102030.
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    images.push_back(makeSprite(image.width, image.height, std::move(argb)));
    imageStems.emplace_back(pathStem(path));
    // The handle is the new sprite's index, which stays valid until releaseImages.
    return static_cast<int>(images.size() - 1);
}

uint32_t makeColor(int r, int g, int b) {
    // Each component is clamped to 0..255 and packed as 0xRRGGBB with no alpha: makeColor(300, -5,
    // 128) gives 0xFF0080.
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

const Sprite* kit::imageSprite(int image) {
    return image >= 0 && size_t(image) < images.size() ? &images[size_t(image)] : nullptr;
}

int drawImage(int x, int y, int image, int transparent) {
    bool valid = image >= 0 && size_t(image) < images.size();
    if (traceEventsOn && traceDrawsOn) {
        std::string stem = valid ? jsonString(imageStems[size_t(image)]) : "null";
        addTraceEvent("[\"drawImage\"," + stem + "," + std::to_string(x) + "," + std::to_string(y) +
                      "," + std::to_string(transparent) + "]");
    }
    // Handle -1 (a failed loadImage) draws nothing and still reports success; any other invalid
    // handle, or a call before initMedia, returns -1.
    if (!running || !valid) return image == -1 ? 0 : -1;
    queueSprite(images[size_t(image)], x, y, transparent != 0);
    return 0;
}

int setBrightness(int r, int g, int b) {
    if (traceEventsOn)
        addTraceEvent("[\"setBrightness\"," + std::to_string(r) + "," + std::to_string(g) + "," +
                      std::to_string(b) + "]");
    // Only clamped and stored here; queueSprite applies it to sprites queued after this call.
    auto c = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    brightness[0] = c(r);
    brightness[1] = c(g);
    brightness[2] = c(b);
    return 0;
}
