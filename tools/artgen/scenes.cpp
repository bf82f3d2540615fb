// Composed pictures. The backgrounds are painted at 320 x 240 "art pixels" and doubled, so they
// share the chunky pixels of the 32 x 32 tiles and sprites.
#include "scenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

Rgba hex(uint32_t rgb, uint8_t a = 255) {
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a};
}

Rgba shade(Rgba c, double f) {
    auto ch = [f](uint8_t v) { return uint8_t(std::clamp(std::lround(v * f), 0L, 255L)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// The ball's thread colour at (u, v) in the unit disc, seen from above its pole. `simple` drops
// the fine threads that would only blur at icon sizes of a few dozen pixels.
Rgba temariPattern(double u, double v, bool simple) {
    double r = std::hypot(u, v);
    if (r < (simple ? 0.16 : 0.11)) return hex(0xf7cf56);  // gold knot at the pole
    if (!simple && r > 0.90) return r > 0.95 ? hex(0x2b1d2e) : hex(0xe8b33c);  // gold obi
    double theta = std::atan2(v, u) + kPi / 2;
    auto axisDistance = [theta](int petals, double offset) {
        double step = 2 * kPi / petals;
        double t = std::fmod(theta - offset + 8 * kPi, step);
        return std::min(t, step - t);
    };
    // Eight long petals alternating vermilion and gold, eight short green ones between them.
    double phi = axisDistance(8, 0);
    double width = (kPi / 8) * (simple ? 1.1 : 0.95) *
                   (r < 0.45 ? (r - 0.08) / 0.37 : ((simple ? 0.97 : 0.88) - r) / 0.43);
    if (width > 0 && phi < width) {
        int petal = int(std::lround((theta + 8 * kPi) / (kPi / 4))) % 2;
        double band = simple ? std::min(1.0, phi / width + 0.34) : phi / width;
        if (petal == 0)
            return band < 0.34 ? hex(0xfbf6ea) : band < 0.67 ? hex(0xf3a6b8) : hex(0xd6472f);
        return band < 0.34 ? hex(0xfff0a0) : band < 0.67 ? hex(0xf7cf56) : hex(0xf08a3c);
    }
    if (simple) return hex(0x34497e);
    double phi2 = axisDistance(8, kPi / 8);
    double width2 = (kPi / 8) * 0.8 * (r < 0.5 ? (r - 0.3) / 0.2 : (0.72 - r) / 0.22);
    if (width2 > 0 && phi2 < width2) return phi2 / width2 < 0.5 ? hex(0xa8d080) : hex(0x3f7040);
    // Indigo ground thread, faintly striped the way it was wound.
    double stripe = 0.5 + 0.5 * std::sin(theta * 40 + r * 6);
    return mix(hex(0x34497e), hex(0x2a3c6c), stripe * 0.6);
}

// Paints a ground of washi paper: `base` with soft clouds of fibre and a few long fibres.
void paintWashi(Canvas& c, Rgba base, uint64_t seed, double strength) {
    Random rng(seed);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            double n = tiledNoise(seed, x / 9.0, y / 9.0, 1 << 20) * 0.6 +
                       tiledNoise(seed + 1, x / 3.0, y / 3.0, 1 << 20) * 0.4;
            c.at(x, y) = shade(base, 1.0 + (n - 0.5) * strength);
        }
    int fibres = c.width * c.height / 300;
    for (int i = 0; i < fibres; ++i) {
        double x = rng.unit() * c.width, y = rng.unit() * c.height;
        double a = rng.unit() * kPi, len = 3 + rng.unit() * 7;
        Rgba f = rng.unit() < 0.5 ? shade(base, 1.0 + strength * 0.5)
                                  : shade(base, 1.0 - strength * 0.4);
        for (int s = 0; s < int(len); ++s)
            blendPixel(c, int(x + std::cos(a) * s), int(y + std::sin(a) * s * 0.5), f, 0.55);
    }
}

void disc(Canvas& c, double cx, double cy, double radius, Rgba colour) {
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= radius) blendPixel(c, x, y, colour);
        }
}

// A band of golden mist, the cloud bands of old picture scrolls: a rounded bar with an outline.
void mistBand(Canvas& c, int x, int y, int w, int h) {
    Rgba fill = hex(0xf6e3a4, 235), edge = hex(0xd9b964);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            double r = h / 2.0;
            double dx =
                xx < x + r ? x + r - xx - 0.5 : (xx >= x + w - r ? xx + 0.5 - (x + w - r) : 0);
            double dy = yy + 0.5 - (y + r);
            double d = std::hypot(dx, dy);
            if (d > r) continue;
            blendPixel(c, xx, yy, d > r - 1.2 ? edge : fill);
        }
}

// Dotted arc of a bounce, a parabola from (x0, y0) to (x1, y1) rising `height` above y0,
// its dots alternating vermilion and gold like the ball's threads.
void bounceTrail(Canvas& c, double x0, double y0, double x1, double y1, double height) {
    const int dots = 14;
    for (int i = 1; i < dots; ++i) {
        double t = double(i) / dots;
        double x = x0 + (x1 - x0) * t;
        double y = y0 + (y1 - y0) * t - 4 * height * t * (1 - t);
        fillRect(c, int(x), int(y), 2, 2, i % 2 ? hex(0xd6472f, 210) : hex(0xe8b33c, 230));
    }
}

// Cherry petals drifting in the margins; `keepOut` holds the rectangles (art pixels) where
// the menus draw text.
void petals(Canvas& c, uint64_t seed, int count, const std::vector<std::array<int, 4>>& keepOut) {
    Random rng(seed);
    for (int placed = 0, tries = 0; placed < count && tries < count * 50; ++tries) {
        int x = int(rng.unit() * (c.width - 3)), y = int(rng.unit() * 200);
        bool clear = std::none_of(keepOut.begin(), keepOut.end(), [&](const std::array<int, 4>& r) {
            return x + 3 > r[0] && x < r[2] && y + 2 > r[1] && y < r[3];
        });
        if (!clear) continue;
        bool tilt = rng.unit() < 0.5;
        blendPixel(c, x + (tilt ? 0 : 1), y, hex(0xf3a6b8));
        blendPixel(c, x + 1, y + (tilt ? 0 : 1), hex(0xf3a6b8));
        blendPixel(c, x + (tilt ? 1 : 0), y + 1, hex(0xd46a8a));
        ++placed;
    }
}

}  // namespace

Canvas renderTemari(int size) {
    const bool simple = size < 40;
    Canvas out(size, size);
    const int ss = 4;  // supersamples per axis
    const double lx = -0.45, ly = -0.6, lz = 0.66;
    double outline = std::min(0.12, (simple ? 1.1 : 1.6) / (size / 2.0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    double u = ((x + (sx + 0.5) / ss) / size) * 2 - 1;
                    double v = ((y + (sy + 0.5) / ss) / size) * 2 - 1;
                    double d = std::hypot(u, v);
                    if (d > 1) continue;
                    Rgba c;
                    if (d > 1 - outline) {
                        c = hex(0x2b1d2e);
                    } else {
                        // Scale the pattern so it stays inside the outline, then light the sphere.
                        double k = 1 / (1 - outline);
                        c = temariPattern(u * k, v * k, simple);
                        double nz = std::sqrt(std::max(0.0, 1 - d * d));
                        double lambert = std::max(0.0, u * lx + v * ly + nz * lz);
                        c = shade(c, 0.62 + 0.5 * lambert);
                        double spec = std::pow(std::max(0.0, lambert), 24);
                        c = mix(c, hex(0xffffff), std::min(0.7, spec));
                    }
                    r += c.r, g += c.g, b += c.b, cover += 1;
                }
            if (cover == 0) continue;
            out.at(x, y) = {uint8_t(std::lround(r / cover)), uint8_t(std::lround(g / cover)),
                            uint8_t(std::lround(b / cover)),
                            uint8_t(std::lround(255.0 * cover / (ss * ss)))};
        }
    return out;
}

Canvas renderIcon(int size) {
    // A one-pixel margin at the larger sizes keeps the ball's edge off the icon's border.
    int margin = size >= 32 ? size / 32 : 0;
    Canvas out(size, size);
    blit(out, renderTemari(size - 2 * margin), margin, margin);
    return out;
}

Canvas renderMaskableIcon(int size) {
    Canvas out(size, size, Rgba{0x2b, 0x1d, 0x2e, 0xff});
    // A ball of 64 % of the side reaches 0.64 * sqrt(2) / 2 = 45 % of it from the middle in the
    // corners of its box, within the 40 % radius launchers keep, since the ball is round.
    const int ball = size * 64 / 100;
    blit(out, renderTemari(ball), (size - ball) / 2, (size - ball) / 2);
    return out;
}

Canvas renderLettering(const Canvas& lettering) {
    const Rgba letter = hex(0xd6472f), dot = hex(0xf7cf56);
    const int m = 3;  // art pixels around the letters: the outline and the shadow below it
    const int w = lettering.width + 2 * m, h = lettering.height + 2 * m;
    auto is = [&](Rgba colour, int x, int y) {
        x -= m, y -= m;
        return lettering.contains(x, y) && lettering.at(x, y) == colour;
    };
    // The outline: every pixel next to a letter's, corners included.
    auto outlined = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (is(letter, x + dx, y + dy)) return true;
        return false;
    };
    Canvas c(w, h);
    // A soft shadow one pixel right and two down, then the ink outline over it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (outlined(x - 1, y - 2)) c.at(x, y) = hex(0x2b1d2e, 110);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (outlined(x, y)) c.at(x, y) = hex(0x2b1d2e);
    // Vermilion lacquer, darker toward the baseline, with a pale gleam along each top edge.
    int top = h, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is(letter, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!is(letter, x, y)) continue;
            const double t = double(y - top) / std::max(1, bottom - top);
            Rgba fill = t < 0.5 ? letter : t < 0.8 ? hex(0xb8372a) : hex(0x93291f);
            if (!is(letter, x, y - 1)) fill = hex(0xf3a6b8);
            c.at(x, y) = fill;
        }
    // The dot of the i is a little temari ball filling the dot's box.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is(dot, x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 >= 0) {
        const int size = std::max(x1 - x0, y1 - y0) + 1;
        blit(c, renderTemari(size), x0, y0);
    }
    return scaleUp(c, 2);
}

Canvas composeTitle(const ArtSet& art) {
    const int W = 320, H = 240;  // art pixels; the picture is doubled at the end
    Canvas c(W, H);
    // Dawn sky, pale blue above fading to warm cream at the hills, with washi fibres.
    paintWashi(c, hex(0xf5eedc), 0x7469746c65ull, 0.05);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double t = std::clamp(y / 170.0, 0.0, 1.0);
            Rgba sky = mix(hex(0xd7e7ee), hex(0xf8ecd6), t);
            c.at(x, y) = mix(c.at(x, y), sky, 0.55);
        }
    // A pale rising sun behind the game's name (drawn at 220, 40 in screen pixels).
    disc(c, 158, 46, 44, hex(0xf7d6c0));
    disc(c, 158, 46, 38, hex(0xf9dfcc));
    // Golden mist in the margins, clear of the menu texts.
    mistBand(c, -10, 118, 62, 12);
    mistBand(c, 6, 138, 40, 10);
    mistBand(c, 268, 70, 64, 12);
    mistBand(c, 284, 92, 44, 10);
    // Far hills: two soft ranges; the near one stays below the menu texts in the middle.
    for (int layer = 0; layer < 2; ++layer) {
        Rgba hill = layer == 0 ? hex(0xc4d3dc) : hex(0xa9bccb);
        for (int x = 0; x < W; ++x) {
            double edge = std::pow(std::abs(x - 160) / 160.0, 2.0);  // higher toward the sides
            double n = tiledNoise(0x68696c6cull + layer, x / (layer ? 22.0 : 35.0), 0, 1 << 20);
            int top = int((layer == 0 ? 176 : 190) - edge * (layer ? 34 : 60) - n * 16);
            for (int y = std::max(0, top); y < H; ++y) c.at(x, y) = hill;
        }
    }
    // A pagoda on the right-hand hills and a torii on the left, far off.
    blit(c, art.at("pagoda"), 284, 118);
    blit(c, art.at("torii"), 10, 160);
    // The ground: a run of the game's own floor tiles.
    const Canvas& floor = art.at("floor1");
    for (int x = 0; x < W; x += 32) blit(c, floor, x, 208);
    // A lantern hanging in each upper corner.
    const Canvas& lantern = art.at("lantern");
    for (int lx : {20, W - 20 - lantern.width}) {
        fillRect(c, lx + lantern.width / 2, 0, 1, 10, hex(0x2b1d2e));
        blit(c, lantern, lx, 10);
    }
    // Petals everywhere but behind the texts of the title, the stage select and the results.
    petals(c, 0x706574616cull, 70, {{50, 10, 310, 170}});
    // The bouncing temari ball and the arcs of its last bounces.
    bounceTrail(c, 124, 206, 84, 206, 26);
    bounceTrail(c, 84, 206, 38, 96, 54);
    blit(c, renderTemari(44), 14, 58);
    // The cast: the player leaping at a lantern yokai, an umbrella yokai hopping, the boss
    // spitting fire.
    blit(c, art.at("zako1"), 142, 176);
    blit(c, art.at("zako3"), 190, 140);
    blit(c, art.at("boss"), 248, 144);
    blit(c, art.at("fire"), 222, 170);
    blit(c, art.at("charactor"), 96, 160);
    return scaleUp(c, 2);
}

Canvas composeMusicBack(const ArtSet& art) {
    const int W = 320, H = 240;
    Canvas c(W, H);
    paintWashi(c, hex(0xf6efdf), 0x6d75736963ull, 0.045);
    // A thin vermilion rule between the track list and the commentary (screen y 300..310).
    fillRect(c, 5, 151, 310, 1, hex(0xd6472f, 150));
    // The right margin beside the track list: a temari on its thread and a lantern below it.
    fillRect(c, 298, 0, 1, 22, hex(0x2b1d2e));
    blit(c, renderTemari(20), 289, 22);
    const Canvas& lantern = art.at("lantern");
    fillRect(c, 298, 42, 1, 52, hex(0x2b1d2e, 160));
    blit(c, lantern, 298 - lantern.width / 2, 94);
    // Golden mist low in the right corner and a few petals beside the list.
    mistBand(c, 262, 235, 80, 10);
    petals(c, 0x6d7573696370ull, 12, {{0, 0, 282, 240}, {282, 0, 320, 122}, {0, 150, 320, 240}});
    return scaleUp(c, 2);
}

Canvas composePreview(const ArtSet& art, const std::string& mapText) {
    std::vector<std::string> rows;
    std::istringstream in(mapText);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    size_t cols = 0;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    Canvas c(int(cols) * 32, int(rows.size()) * 32, hex(0));
    struct Sprite {
        const Canvas* image;
        int x, y;
    };
    std::vector<Sprite> sprites;
    Canvas left = mirrorX(art.at("charactor"));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < cols; ++x) {
            char ch = x < rows[y].size() ? rows[y][x] : '.';
            int px = int(x) * 32, py = int(y) * 32;
            const char* tile = ch == '1'   ? "floor1"
                               : ch == '3' ? "husuma"
                               : ch == '4' ? "icefloor"
                                           : nullptr;
            if (tile) {
                blit(c, art.at(tile), px, py);
                continue;
            }
            blit(c, art.at("back"), px, py);
            if (ch == '2') blit(c, art.at("floor2"), px, py);
            const char* sprite = ch == 'P'   ? "charactor"
                                 : ch == 'a' ? "zako1"
                                 : ch == 'b' ? "zako2"
                                 : ch == 'c' ? "zako3"
                                 : ch == 'B' ? "boss"
                                 : ch == 'f' ? "fire"
                                             : nullptr;
            if (sprite) sprites.push_back({&art.at(sprite), px, py});
            if (ch == 'p') sprites.push_back({&left, px, py});
        }
    for (const auto& s : sprites) blit(c, *s.image, s.x, s.y);
    return c;
}

}  // namespace artgen
