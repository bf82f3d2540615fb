// The browser's text atlas format: lines written by the desktop tool come back unchanged, and a
// damaged or cut atlas is refused instead of read past its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/web/text_atlas_format.h"

namespace {

// One atlas line as the test writes it; zero is compared against the reader's zeroPixel.
struct Line {
    int size;
    uint32_t colour, zero;
    std::string text;
    int width, height;
};

// Writes one line as the reader expects it: size, colour, zero and text length in fields of width
// 2, 4, 4 and 2, then the text bytes, width and height, then width*height alpha bytes.
void putLine(std::vector<uint8_t>& out, const Line& l) {
    putTextAtlasU(out, uint32_t(l.size), 2);
    putTextAtlasU(out, l.colour, 4);
    putTextAtlasU(out, l.zero, 4);
    putTextAtlasU(out, uint32_t(l.text.size()), 2);
    out.insert(out.end(), l.text.begin(), l.text.end());
    putTextAtlasU(out, uint32_t(l.width), 2);
    putTextAtlasU(out, uint32_t(l.height), 2);
    // Each pixel's alpha depends on both its index and the size, so a read that is off by a byte
    // or mixes lines fails. For size 64, pixel 1 is 101.
    for (int i = 0; i < l.width * l.height; ++i) out.push_back(uint8_t(i * 37 + l.size));
}

// The magic, then each line in order, with nothing after the last.
std::vector<uint8_t> atlasOf(const std::vector<Line>& lines) {
    std::vector<uint8_t> out(kTextAtlasMagic, kTextAtlasMagic + kTextAtlasMagicSize);
    for (const Line& l : lines) putLine(out, l);
    return out;
}

// The three lines are multi-byte text, a non-zero zero value, and an empty line with a 0x0 image
// and no alpha bytes.
const std::vector<Line> kLines = {
    {64, 0x000000, 0x00000000, "跳鞠譚", 3, 2},
    {20, 0xffffff, 0x00ffffff, "Music Room", 5, 1},
    {20, 0x123456, 0, "", 0, 0},
};

}  // namespace

TEST(TextAtlas, LinesComeBackThroughPackingAndReading) {
    std::vector<uint8_t> packed, bytes;
    ASSERT_TRUE(packTextAtlas(atlasOf(kLines), packed));
    ASSERT_TRUE(unpackTextAtlas(packed, bytes));
    TextAtlasReader reader{bytes.data(), bytes.size(), 0};
    TextAtlasEntry e;
    for (const Line& l : kLines) {
        ASSERT_TRUE(reader.next(e)) << l.text;
        EXPECT_EQ(e.size, l.size);
        EXPECT_EQ(e.colour, l.colour);
        EXPECT_EQ(e.zeroPixel, l.zero);
        EXPECT_EQ(e.text, l.text);
        ASSERT_EQ(e.width, l.width);
        ASSERT_EQ(e.height, l.height);
        for (int i = 0; i < l.width * l.height; ++i)
            EXPECT_EQ(e.alpha[i], uint8_t(i * 37 + l.size)) << l.text << " pixel " << i;
    }
    EXPECT_FALSE(reader.next(e));
    // The reader ended exactly at the last byte.
    EXPECT_TRUE(reader.complete());
}

TEST(TextAtlas, DamagedAtlasesAreRefused) {
    const std::vector<uint8_t> whole = atlasOf(kLines);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Five bytes past the magic hold the size and three of the four colour bytes.
    std::vector<Case> cases = {
        {"cut inside a line's pixels", {whole.begin(), whole.end() - 1}},
        {"cut inside a header", {whole.begin(), whole.begin() + kTextAtlasMagicSize + 5}},
        {"wrong magic", whole},
        {"empty", {}},
    };
    // The wrong-magic case starts as a copy of whole, so its first byte is changed here.
    cases[2].bytes[0] = 'X';
    for (const Case& c : cases) {
        TextAtlasReader reader{c.bytes.data(), c.bytes.size(), 0};
        TextAtlasEntry e;
        // Whatever lines parse before the damage are read and dropped. Only complete() decides the
        // case.
        while (reader.next(e)) {
        }
        EXPECT_FALSE(reader.complete()) << c.what;
    }
    std::vector<uint8_t> packed, bytes;
    ASSERT_TRUE(packTextAtlas(whole, packed));
    packed[packed.size() / 2] ^= 0xff;
    EXPECT_FALSE(unpackTextAtlas(packed, bytes)) << "a flipped byte in the zlib stream";
    EXPECT_FALSE(unpackTextAtlas({1, 2}, bytes)) << "shorter than its size field";
}
