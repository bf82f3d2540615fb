// The generated images as the game finds them in the build's image/ folder: present, decoded by
// the game's own loader, with the sizes and alpha the drawing code relies on; seamless tiles,
// readable text areas, desktop icons, deterministic generation, the art parser's error reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/image_decode.h"
#include "pixel_art.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, 4 bytes per pixel
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Reads a file through the game's own image loader (the kit decodes with this at start-up).
bool decodeFile(const fs::path& path, Picture& out) {
    std::vector<uint8_t> bytes;
    RgbaImage image;
    if (!readFileBytes(path.c_str(), bytes) || !decodeImage(bytes.data(), bytes.size(), image))
        return false;
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.pixels);
    return true;
}

Picture load(const std::string& name) {
    fs::path path = fs::path(HANEMARI_IMAGE_DIR) / name;
    Picture p;
    EXPECT_TRUE(decodeFile(path, p)) << path << " does not decode with the game's loader";
    return p;
}

// Relative luminance (sRGB, 0..1) of a pixel.
double luminance(const uint8_t* p) {
    auto lin = [](uint8_t v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

enum class Alpha { Opaque, Holes, Sprite };

struct ImageCase {
    const char* file;
    int width, height;  // exact size; for fire the largest allowed
    bool atMost;
    Alpha alpha;
};

const ImageCase kImages[] = {
    {"back.png", 32, 32, false, Alpha::Opaque},
    {"floor1.png", 32, 32, false, Alpha::Opaque},
    {"floor2.png", 32, 32, false, Alpha::Holes},
    {"icefloor.png", 32, 32, false, Alpha::Opaque},
    {"husuma.png", 32, 32, false, Alpha::Opaque},
    {"charactor.png", 32, 32, false, Alpha::Sprite},
    {"charactor2.png", 32, 32, false, Alpha::Sprite},
    {"zako1.png", 32, 32, false, Alpha::Sprite},
    {"zako2.png", 32, 32, false, Alpha::Sprite},
    {"zako3.png", 32, 32, false, Alpha::Sprite},
    {"boss.png", 64, 64, false, Alpha::Sprite},
    {"fire.png", 32, 32, true, Alpha::Sprite},
    {"title.jpg", 640, 480, false, Alpha::Opaque},
    {"musicback.jpg", 640, 480, false, Alpha::Opaque},
    {"logo_en.png", 308, 80, false, Alpha::Sprite},  // drawn at (162, 34), above the help lines
};

TEST(ArtImages, EveryImageDecodesWithTheSizeAndAlphaTheGameDrawsWith) {
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.file);
        Picture p = load(c.file);
        if (c.atMost) {
            EXPECT_LE(p.width, c.width);
            EXPECT_LE(p.height, c.height);
            EXPECT_GE(p.width, 8);
            EXPECT_GE(p.height, 8);
        } else {
            EXPECT_EQ(p.width, c.width);
            EXPECT_EQ(p.height, c.height);
        }
        size_t clear = 0, solid = 0, n = size_t(p.width) * p.height;
        for (size_t i = 0; i < n; ++i) {
            clear += p.rgba[i * 4 + 3] == 0;
            solid += p.rgba[i * 4 + 3] == 255;
        }
        switch (c.alpha) {
            case Alpha::Opaque:
                EXPECT_EQ(solid, n) << "a tile or background must cover its whole area";
                break;
            case Alpha::Holes:  // a block over back: mostly solid, with see-through parts
                EXPECT_GT(clear, 0u);
                EXPECT_GT(solid, n / 2);
                break;
            case Alpha::Sprite:  // a figure on a transparent ground
                EXPECT_GT(clear, n / 5);
                EXPECT_GT(solid, n / 5);
                for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}})
                    EXPECT_EQ(p.at(x, y)[3], 0) << "corner " << x << "," << y;
                break;
        }
    }
}

TEST(ArtImages, ThePlayerFacesRightAndLeft) {
    Picture right = load("charactor.png"), left = load("charactor2.png");
    ASSERT_EQ(right.width, left.width);
    ASSERT_EQ(right.height, left.height);
    bool mirrored = true;
    for (int y = 0; y < right.height; ++y)
        for (int x = 0; x < right.width; ++x)
            mirrored &=
                std::equal(right.at(x, y), right.at(x, y) + 4, left.at(right.width - 1 - x, y));
    EXPECT_TRUE(mirrored) << "charactor2 should be charactor seen from the other side";
    EXPECT_NE(right.rgba, left.rgba) << "a symmetric player would not show which way it faces";
}

TEST(ArtImages, ZakoKindsAreDistinctAtAGlance) {
    // Different kinds must differ in their dominant colour, not just in detail.
    auto meanColour = [](const Picture& p) {
        double sum[3] = {0, 0, 0}, count = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y)[3] == 255) {
                    for (int c = 0; c < 3; ++c) sum[c] += p.at(x, y)[c];
                    count += 1;
                }
        return std::vector<double>{sum[0] / count, sum[1] / count, sum[2] / count};
    };
    std::vector<std::vector<double>> means;
    for (const char* f : {"zako1.png", "zako2.png", "zako3.png"})
        means.push_back(meanColour(load(f)));
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            double d = std::hypot(means[i][0] - means[j][0], means[i][1] - means[j][1],
                                  means[i][2] - means[j][2]);
            EXPECT_GT(d, 40) << "zako" << i + 1 << " and zako" << j + 1 << " look alike";
        }
}

// Mean colour step across the wrap-around edge versus the steps between neighbouring columns
// (or rows) inside the tile: a seam is a join stronger than any line the tile draws itself.
struct SeamSteps {
    double edge, strongestInside;
};
SeamSteps seamSteps(const Picture& p, bool vertical) {
    int along = vertical ? p.height : p.width, across = vertical ? p.width : p.height;
    auto px = [&](int a, int b) { return vertical ? p.at(b, a) : p.at(a, b); };
    auto step = [&](int a0, int a1) {
        double s = 0;
        for (int b = 0; b < across; ++b)
            for (int c = 0; c < 3; ++c) s += std::abs(px(a0, b)[c] - px(a1, b)[c]);
        return s / (across * 3);
    };
    double inside = 0;
    for (int a = 0; a + 1 < along; ++a) inside = std::max(inside, step(a, a + 1));
    return {step(along - 1, 0), inside};
}

TEST(ArtImages, RepeatedTilesJoinWithoutSeams) {
    // back fills every empty cell of the screen; floor1 runs along the ground and up walls.
    for (const char* file : {"back.png", "floor1.png"}) {
        Picture p = load(file);
        for (bool vertical : {false, true}) {
            SeamSteps s = seamSteps(p, vertical);
            EXPECT_LE(s.edge, 1.1 * s.strongestInside + 2)
                << file << (vertical ? " top/bottom" : " left/right") << " edge step " << s.edge
                << " vs strongest inside " << s.strongestInside;
        }
    }
}

struct TextArea {
    const char* file;
    int x0, y0, x1, y1;  // screen rectangle where black text is drawn
};

TEST(ArtImages, BlackTextAreasAreLightAndCalm) {
    const TextArea kAreas[] = {
        {"title.jpg", 220, 40, 412, 104},      // the game's name, size 64
        {"title.jpg", 200, 150, 560, 190},     // help lines; stage select heading
        {"title.jpg", 120, 170, 500, 190},     // stage select help
        {"title.jpg", 250, 240, 400, 320},     // menu entries and cursor
        {"musicback.jpg", 10, 0, 560, 300},    // heading, help, track list
        {"musicback.jpg", 10, 310, 630, 470},  // commentary
    };
    for (const TextArea& a : kAreas) {
        SCOPED_TRACE(std::string(a.file) + " " + std::to_string(a.x0) + "," + std::to_string(a.y0));
        Picture p = load(a.file);
        std::vector<double> lum;
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x) lum.push_back(luminance(p.at(x, y)));
        std::sort(lum.begin(), lum.end());
        double dark = lum[lum.size() / 50];  // 2nd percentile: a dark detail would land here
        double contrast = (dark + 0.05) / 0.05;
        EXPECT_GE(contrast, 7.0) << "black text would not read over luminance " << dark;
        double spread = lum[lum.size() * 98 / 100] - dark;
        EXPECT_LE(spread, 0.35) << "background too busy behind text";
    }
}

TEST(ArtIcons, EveryThemeSizeIsASquareIconWithTransparentCorners) {
    for (int n : {16, 24, 32, 48, 64, 128, 256}) {
        std::string dim = std::to_string(n) + "x" + std::to_string(n);
        fs::path path = fs::path(HANEMARI_ICON_DIR) / "hicolor" / dim / "apps" / "hanemari.png";
        SCOPED_TRACE(path.string());
        Picture p;
        ASSERT_TRUE(decodeFile(path, p));
        EXPECT_EQ(p.width, n);
        EXPECT_EQ(p.height, n);
        EXPECT_EQ(p.at(0, 0)[3], 0);
        EXPECT_EQ(p.at(n / 2, n / 2)[3], 255);
    }
}

std::vector<char> bytesOf(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(ArtGenerator, SameSourcesGiveByteIdenticalFiles) {
    fs::path base = fs::temp_directory_path() / ("artgen_test_" + std::to_string(::getpid()));
    fs::path a = base / "a", b = base / "b";
    for (const fs::path& dir : {a, b}) {
        std::string cmd =
            std::string("'") + ARTGEN_EXE + "' '" + ARTGEN_SOURCES + "' '" + dir.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a)) {
        if (!entry.is_regular_file()) continue;
        fs::path other = b / fs::relative(entry.path(), a);
        EXPECT_EQ(bytesOf(entry.path()), bytesOf(other)) << fs::relative(entry.path(), a);
        ++files;
    }
    EXPECT_EQ(files, 15u + 7u) << "fifteen images and seven icons";
    fs::remove_all(base);
}

TEST(ArtParser, RejectsBrokenSourcesNamingFileAndLine) {
    artgen::Palette palette = artgen::parsePalette(". 00000000\nk 2b1d2e\n", "palette.txt");
    struct Case {
        const char* text;
        const char* message;
    };
    const Case kCases[] = {
        {"art\n..k\n.k\n", "t.txt:3: row is 2 wide, the first row 3"},
        {"art\n..k\n.Qk\n", "t.txt:3: colour 'Q' is not in the palette"},
        {"colors\n  Q 12345\nart\nQ\n", "t.txt:2: expected '<char> <RRGGBB[AA]>'"},
        {"# nothing but a comment\n", "t.txt:1: no 'art' grid"},
        {"pixels\n..\n", "t.txt:1: expected 'colors' or 'art'"},
    };
    for (const Case& c : kCases) {
        try {
            artgen::parseArt(c.text, palette, "t.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const artgen::ArtError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A local colour overrides the shared palette, and '.' stays transparent.
    artgen::Canvas ok = artgen::parseArt("colors\n  k ff000080\nart\n.k\n", palette, "t.txt");
    ASSERT_EQ(ok.width, 2);
    EXPECT_EQ(ok.at(0, 0).a, 0);
    EXPECT_EQ(ok.at(1, 0), (artgen::Rgba{255, 0, 0, 128}));
}

}  // namespace
