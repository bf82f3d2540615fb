// The text atlases shipped with the browser build, one per language: every line the game
// prepares for that language (and those every language shows) as its alpha, the rest of its
// pixels being the line's colour. Written by web/text_atlas.cpp on the desktop, read by the
// browser's font (font.cpp). Little-endian, zlib-compressed as a whole:
//   "HMTA1\n", then per line: u16 size, u32 colour (0xRRGGBB), u32 zeroPixel, u16 text bytes,
//   the UTF-8 text, u16 width, u16 height, width * height alpha bytes.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/media.h"

// In the data folder, by Language.
constexpr int kTextLanguages = 2;
constexpr const char* kTextAtlasFiles[kTextLanguages] = {"text_atlas_ja.bin", "text_atlas_en.bin"};
inline const char* textAtlasFile(Language language) { return kTextAtlasFiles[int(language)]; }
constexpr char kTextAtlasMagic[] = "HMTA1\n";
constexpr size_t kTextAtlasMagicSize = 6;

struct TextAtlasEntry {
    int size = 0;
    uint32_t colour = 0, zeroPixel = 0;
    std::string text;
    int width = 0, height = 0;
    const uint8_t* alpha = nullptr;  // width * height bytes inside the reader's buffer
};

struct TextAtlasReader {
    const uint8_t* data;
    size_t size;
    size_t at;
    bool failed = false;

    bool take(void* out, size_t n) {
        if (failed || size - at < n) return failed = true, false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    uint32_t u(size_t n) {
        uint8_t b[4] = {};
        take(b, n);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    // The next line; false at the end or on damage (complete() tells which).
    bool next(TextAtlasEntry& e) {
        if (at == 0) {
            char magic[kTextAtlasMagicSize];
            if (!take(magic, sizeof magic) || std::memcmp(magic, kTextAtlasMagic, sizeof magic))
                return failed = true, false;
        }
        if (at == size) return false;
        e.size = int(u(2));
        e.colour = u(4);
        e.zeroPixel = u(4);
        const size_t textBytes = u(2);
        if (failed || size - at < textBytes) return failed = true, false;
        e.text.assign(reinterpret_cast<const char*>(data + at), textBytes);
        at += textBytes;
        e.width = int(u(2));
        e.height = int(u(2));
        const size_t pixels = size_t(e.width) * size_t(e.height);
        if (failed || size - at < pixels) return failed = true, false;
        e.alpha = data + at;
        at += pixels;
        return true;
    }
    bool complete() const { return !failed && at == size; }
};

inline void putTextAtlasU(std::vector<uint8_t>& out, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The compressed file: the unpacked size as u32, then zlib's stream.
inline bool packTextAtlas(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
    uLongf packed = compressBound(uLong(bytes.size()));
    out.assign(4 + packed, 0);
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(bytes.size() >> (8 * i));
    if (compress2(out.data() + 4, &packed, bytes.data(), uLong(bytes.size()), 9) != Z_OK)
        return false;
    out.resize(4 + packed);
    return true;
}

inline bool unpackTextAtlas(const std::vector<uint8_t>& packed, std::vector<uint8_t>& bytes) {
    if (packed.size() < 4) return false;
    const uLongf size = uLongf(packed[0]) | uLongf(packed[1]) << 8 | uLongf(packed[2]) << 16 |
                        uLongf(packed[3]) << 24;
    if (size > (64u << 20)) return false;  // far beyond any atlas: damaged
    bytes.assign(size, 0);
    uLongf got = size;
    return uncompress(bytes.data(), &got, packed.data() + 4, uLong(packed.size() - 4)) == Z_OK &&
           got == size;
}
