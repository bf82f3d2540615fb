// An RGBA picture in memory and the few drawing operations the generator composes with.
// Colours are 8-bit straight (not premultiplied) RGBA; coordinates are whole pixels, y down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace artgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row-major, width * height

    Canvas() = default;
    Canvas(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    Rgba& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Source-over blend of `c` onto the pixel at (x, y), scaled by `coverage` in 0..1; outside is
// ignored.
void blendPixel(Canvas& dst, int x, int y, Rgba c, double coverage = 1.0);
// Draws `src` with its top-left corner at (x, y), alpha-blended, clipped to `dst`.
void blit(Canvas& dst, const Canvas& src, int x, int y);
// Each pixel becomes a factor x factor block: pixel art stays crisp.
Canvas scaleUp(const Canvas& src, int factor);
Canvas mirrorX(const Canvas& src);
void fillRect(Canvas& dst, int x, int y, int w, int h, Rgba c);
// Linear interpolation of two colours, t in 0..1.
Rgba mix(Rgba a, Rgba b, double t);

// A small deterministic generator (SplitMix64) so that the same seed always paints the same
// texture.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next();
    double unit();  // 0 <= u < 1
};

// Smooth value noise that wraps with the given period in both axes (period in lattice cells),
// so textures built from it tile without seams. Returns 0..1.
double tiledNoise(uint64_t seed, double x, double y, int period);

}  // namespace artgen
