// RIFF WAVE headers: the chunks are walked, never trusted past the bytes that are there, so
// the size of a sound is known, and every declared size true, before SDL reads the file.
#include "media/wav_info.h"

#include <algorithm>

namespace {

uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kMsAdpcm = 2, kImaAdpcm = 0x11;

}  // namespace

bool readWavInfo(const uint8_t* data, size_t size, WavInfo& info) {
    info = WavInfo{};
    if (size < 12 || u32(data) != u32(reinterpret_cast<const uint8_t*>("RIFF")) ||
        u32(data + 8) != u32(reinterpret_cast<const uint8_t*>("WAVE")))
        return false;
    uint16_t blockAlign = 0, framesPerBlock = 0;
    bool haveFormat = false;
    for (size_t at = 12; size - at >= 8;) {
        const uint8_t* chunk = data + at;
        const uint64_t declared = u32(chunk + 4);
        const uint64_t present = std::min<uint64_t>(declared, size - at - 8);
        if (u32(chunk) == u32(reinterpret_cast<const uint8_t*>("fmt ")) && present >= 16) {
            info.format = u16(chunk + 8);
            info.channels = u16(chunk + 10);
            info.rate = u32(chunk + 12);
            blockAlign = u16(chunk + 20);
            // ADPCM: the frames a block decodes to follow the extension's size.
            if (present >= 20) framesPerBlock = u16(chunk + 26);
            haveFormat = true;
        } else if (u32(chunk) == u32(reinterpret_cast<const uint8_t*>("data")) && haveFormat) {
            if (info.channels == 0 || info.rate == 0 || blockAlign == 0) return false;
            const bool adpcm = info.format == kMsAdpcm || info.format == kImaAdpcm;
            // A last block cut short still decodes to at most a whole block's frames.
            info.frames = adpcm ? (present + blockAlign - 1) / blockAlign * framesPerBlock
                                : present / blockAlign;
            return true;
        }
        at += 8 + declared + (declared & 1);  // chunks are padded to an even size
        if (at > size) break;
    }
    return false;
}

void clampWavChunks(uint8_t* data, size_t size) {
    for (size_t at = 12; size >= 12 && size - at >= 8;) {
        uint8_t* chunk = data + at;
        const uint64_t declared = u32(chunk + 4), present = size - at - 8;
        if (declared > present)
            for (int i = 0; i < 4; ++i) chunk[4 + i] = uint8_t(present >> (8 * i));
        if (u32(chunk) == u32(reinterpret_cast<const uint8_t*>("data")) || declared >= present)
            break;
        at += 8 + declared + (declared & 1);
    }
}

uint64_t wavMemoryBytes(const WavInfo& info, int rate) {
    if (info.rate == 0) return 0;
    const uint64_t converted = (info.frames * uint64_t(rate) + info.rate - 1) / info.rate * 4;
    const uint64_t widened = info.frames * info.channels * 2;
    return std::max(converted, widened);
}
