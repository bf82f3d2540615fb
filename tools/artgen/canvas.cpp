// Drawing primitives for the generator: blending, blitting, whole-number scaling, noise.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace artgen {

// Source-over compositing with straight alpha: coverage (clamped to 0..1) scales the source alpha,
// and off-canvas points or zero resulting alpha leave the pixel untouched. Since a > 0 here, oa is
// positive and the division in ch is defined; e.g. alpha 128 at full coverage over an opaque pixel
// gives oa = 1.
void blendPixel(Canvas& dst, int x, int y, Rgba c, double coverage) {
    if (!dst.contains(x, y)) return;
    double a = c.a / 255.0 * std::clamp(coverage, 0.0, 1.0);
    if (a <= 0.0) return;
    Rgba& d = dst.at(x, y);
    double da = d.a / 255.0;
    double oa = a + da * (1.0 - a);
    auto ch = [&](uint8_t s, uint8_t t) {
        return uint8_t(std::lround((s * a + t * da * (1.0 - a)) / oa));
    };
    d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255.0))};
}

// Fully opaque source pixels are copied and clear ones skipped; partial ones blend, and blendPixel
// drops any that fall outside dst.
void blit(Canvas& dst, const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            const Rgba& c = src.at(sx, sy);
            if (c.a == 255 && dst.contains(x + sx, y + sy))
                dst.at(x + sx, y + sy) = c;
            else if (c.a > 0)
                blendPixel(dst, x + sx, y + sy, c);
        }
}

// Nearest-neighbour enlargement: each source pixel becomes a factor × factor block, so with factor
// 2 output x = 5 reads source x = 2.
Canvas scaleUp(const Canvas& src, int factor) {
    Canvas out(src.width * factor, src.height * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = src.at(x / factor, y / factor);
    return out;
}

Canvas mirrorX(const Canvas& src) {
    Canvas out(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) out.at(x, y) = src.at(src.width - 1 - x, y);
    return out;
}

void fillRect(Canvas& dst, int x, int y, int w, int h, Rgba c) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) blendPixel(dst, xx, yy, c);
}

// Per-channel linear interpolation, alpha included; t = 0 gives a and t = 1 gives b.
Rgba mix(Rgba a, Rgba b, double t) {
    auto ch = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (q - p) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Each call advances state by a fixed step and scrambles it, so a given seed always yields the
// same sequence.
uint64_t Random::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, giving a value in [0, 1).
double Random::unit() { return double(next() >> 11) / double(1ull << 53); }

namespace {
double lattice(uint64_t seed, int x, int y) {
    Random r(seed ^ (uint64_t(uint32_t(x)) << 32 | uint32_t(y)) * 0x2545F4914F6CDD1Dull);
    return r.unit();
}
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
}  // namespace

// Value noise: the four surrounding lattice values are blended with smoothstep weights. Lattice
// coordinates wrap modulo period (which must be positive), so -1 with period 8 maps to 7 and the
// noise repeats every period units.
double tiledNoise(uint64_t seed, double x, double y, int period) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = smooth(x - x0), fy = smooth(y - y0);
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    double a = lattice(seed, wrap(x0), wrap(y0)), b = lattice(seed, wrap(x0 + 1), wrap(y0));
    double c = lattice(seed, wrap(x0), wrap(y0 + 1)), d = lattice(seed, wrap(x0 + 1), wrap(y0 + 1));
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

}  // namespace artgen
