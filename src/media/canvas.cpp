// The software picture's blits: opaque copies as row copies, binary alpha as copies of the
// visible runs, partial alpha blended with rounding, colour modulation only when asked for.
#include "media/canvas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<uint32_t> nextSpriteId{1};

// c * m / 255, as SDL's colour modulation computes it.
inline uint32_t modulate(uint32_t argb, Modulate m) {
    const uint32_t r = ((argb >> 16) & 255) * m.r / 255;
    const uint32_t g = ((argb >> 8) & 255) * m.g / 255;
    const uint32_t b = (argb & 255) * m.b / 255;
    return (argb & 0xff000000u) | r << 16 | g << 8 | b;
}

// s over d with alpha a (1..254), rounded to nearest.
inline uint32_t mix(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t na = 255 - a;
    const uint32_t r = (((s >> 16) & 255) * a + ((d >> 16) & 255) * na + 127) / 255;
    const uint32_t g = (((s >> 8) & 255) * a + ((d >> 8) & 255) * na + 127) / 255;
    const uint32_t b = ((s & 255) * a + (d & 255) * na + 127) / 255;
    return kCanvasBlack | r << 16 | g << 8 | b;
}

// Where a sprite pixel s lands over d: copied opaque, or by its alpha (0 keeps d, 255 replaces
// it, between mixes), its colours scaled by mod first.
inline uint32_t landed(uint32_t s, uint32_t d, bool blend, Modulate mod) {
    const uint32_t a = s >> 24;
    if (blend && a == 0) return d;
    if (mod != Modulate{}) s = modulate(s, mod);
    return !blend || a == 255 ? s | kCanvasBlack : mix(s, d, a);
}

// One row piece: n sprite pixels from src onto dst.
inline void drawRun(uint32_t* dst, const uint32_t* src, int n, bool blend, bool plain,
                    Modulate mod) {
    if (plain) {  // opaque pixels, unmodulated: the canvas's own layout already
        if (!blend) {
            for (int i = 0; i < n; ++i) dst[i] = src[i] | kCanvasBlack;
        } else {
            std::memcpy(dst, src, size_t(n) * 4);
        }
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] = landed(src[i], dst[i], blend, mod);
}

// One row piece into a picture scaled by `scale`: sprite pixel i covers out[scale * i] onward.
// Every pixel of a scale x scale block is the same, so mixing reads the block's first.
inline void drawRunScaled(uint32_t* out, const uint32_t* src, int n, int scale, bool blend,
                          bool plain, Modulate mod) {
    if (plain && scale == 2) {  // opaque pixels, unmodulated: doubled as they stand
        for (int i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = src[i] | kCanvasBlack;
        return;
    }
    for (int i = 0; i < n; ++i)
        std::fill_n(out + scale * i, scale, landed(src[i], out[scale * i], blend, mod));
}

// The canvas columns [left, right) and rows [top, bottom) a sprite drawn at (x, y) covers, in
// 64 bits: positions near INT_MAX must not wrap.
struct Clip {
    long long left, right, top, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

Clip clipToCanvas(const Sprite& sprite, int x, int y) {
    return {std::max<long long>(x, 0),
            std::min<long long>((long long)x + sprite.width, kCanvasWidth),
            std::max<long long>(y, 0),
            std::min<long long>((long long)y + sprite.height, kCanvasHeight)};
}

void drawSpriteScaled(uint32_t* out, int pitch, int scale, const Sprite& sprite, int x, int y,
                      bool blend, Modulate mod, const Clip& c) {
    const int sx0 = int(c.left - x), sx1 = int(c.right - x);
    const int n = sx1 - sx0;
    const size_t width = size_t(sprite.width);
    const bool unmodulated = mod == Modulate{};
    const bool copyAll = !blend || sprite.alpha == SpriteAlpha::Opaque;
    const bool plainRows = unmodulated && (!blend || sprite.alpha == SpriteAlpha::Opaque);
    const bool plainRuns = unmodulated && sprite.alpha != SpriteAlpha::Partial;
    for (long long row = c.top; row < c.bottom; ++row) {
        const uint32_t* src = sprite.argb.data() + size_t(row - y) * width + size_t(sx0);
        uint32_t* first = out + size_t(row) * size_t(scale) * size_t(pitch) + c.left * scale;
        if (copyAll) {
            drawRunScaled(first, src, n, scale, false, plainRows, mod);
        } else {
            const uint32_t* rowSpan = &sprite.rowSpans[size_t(row - y)];
            for (uint32_t k = rowSpan[0]; k < rowSpan[1]; ++k) {
                const int a = std::max<int>(sprite.spans[k].x, sx0);
                const int b = std::min<int>(sprite.spans[k].x + sprite.spans[k].length, sx1);
                if (a < b)
                    drawRunScaled(first + (a - sx0) * scale, src + (a - sx0), b - a, scale, true,
                                  plainRuns, mod);
            }
        }
        // The block's other rows: untouched pixels were equal to the first row's already.
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + size_t(k) * size_t(pitch), first, size_t(n) * size_t(scale) * 4);
    }
}

}  // namespace

Sprite makeSprite(int width, int height, std::vector<uint32_t> argb) {
    Sprite s;
    s.width = width > 0 && height > 0 ? width : 0;
    s.height = s.width ? height : 0;
    s.id = nextSpriteId++;
    s.argb = std::move(argb);
    s.argb.resize(size_t(s.width) * size_t(s.height));
    bool partial = false, binary = false;
    s.rowSpans.reserve(size_t(s.height) + 1);
    for (int y = 0; y < s.height; ++y) {
        s.rowSpans.push_back(uint32_t(s.spans.size()));
        const uint32_t* row = &s.argb[size_t(y) * size_t(s.width)];
        for (int x = 0; x < s.width;) {
            if ((row[x] >> 24) == 0) {
                binary = true;
                ++x;
                continue;
            }
            const int start = x;
            while (x < s.width && (row[x] >> 24) != 0) {
                partial = partial || (row[x] >> 24) != 255;
                ++x;
            }
            // Spans hold 16-bit lengths: split longer runs.
            for (int from = start; from < x; from += 65535)
                s.spans.push_back({uint16_t(from), uint16_t(std::min(x - from, 65535))});
        }
    }
    s.rowSpans.push_back(uint32_t(s.spans.size()));
    s.alpha = partial ? SpriteAlpha::Partial : binary ? SpriteAlpha::Binary : SpriteAlpha::Opaque;
    return s;
}

void startCoverage(Coverage& coverage) { std::fill_n(coverage.reach, kCanvasHeight, 0); }

void addCoverage(Coverage& coverage, const Sprite& sprite, int x, int y, bool blend) {
    if (blend && sprite.alpha != SpriteAlpha::Opaque) return;  // reads what is below
    const Clip c = clipToCanvas(sprite, x, y);
    if (c.empty()) return;
    for (long long row = c.top; row < c.bottom; ++row) {
        int16_t& reach = coverage.reach[row];
        if (c.left <= reach && c.right > reach) reach = int16_t(c.right);
    }
}

void clearUncovered(uint32_t* out, const Coverage& coverage, int pitch, int scale) {
    for (int row = 0; row < kCanvasHeight; ++row) {
        const int reach = coverage.reach[row];
        if (reach >= kCanvasWidth) continue;
        for (int k = 0; k < scale; ++k) {
            uint32_t* line = out + (size_t(row) * size_t(scale) + size_t(k)) * size_t(pitch);
            std::fill(line + reach * scale, line + kCanvasWidth * scale, kCanvasBlack);
        }
    }
}

void drawSprite(uint32_t* out, const Sprite& sprite, int x, int y, bool blend, Modulate mod,
                int pitch, int scale) {
    const Clip c = clipToCanvas(sprite, x, y);
    if (c.empty()) return;
    if (scale != 1) return drawSpriteScaled(out, pitch, scale, sprite, x, y, blend, mod, c);
    const int sx0 = int(c.left - x), sx1 = int(c.right - x);  // visible sprite columns
    const int n = sx1 - sx0, rows = int(c.bottom - c.top);
    const size_t width = size_t(sprite.width);
    const uint32_t* src = sprite.argb.data() + size_t(c.top - y) * width + size_t(sx0);
    uint32_t* dst = out + c.top * pitch + c.left;  // where sprite column sx0 lands
    const bool unmodulated = mod == Modulate{};
    if (!blend || sprite.alpha == SpriteAlpha::Opaque) {
        if (unmodulated && sprite.alpha == SpriteAlpha::Opaque) {
            // Most of every frame: tiles and backgrounds, as row copies. A 32-pixel tile row is
            // a fixed-size copy the compiler inlines.
            if (n == 32) {
                for (int r = 0; r < rows; ++r, dst += pitch, src += width)
                    std::memcpy(dst, src, 32 * 4);
            } else {
                for (int r = 0; r < rows; ++r, dst += pitch, src += width)
                    std::memcpy(dst, src, size_t(n) * 4);
            }
            return;
        }
        for (int r = 0; r < rows; ++r, dst += pitch, src += width)
            drawRun(dst, src, n, false, unmodulated, mod);
        return;
    }
    // Only the visible runs of each row; binary alpha copies them, partial alpha mixes.
    const bool plainRuns = unmodulated && sprite.alpha == SpriteAlpha::Binary;
    const uint32_t* rowSpan = &sprite.rowSpans[size_t(c.top - y)];
    for (int r = 0; r < rows; ++r, dst += pitch, src += width, ++rowSpan) {
        for (uint32_t k = rowSpan[0]; k < rowSpan[1]; ++k) {
            const int a = std::max<int>(sprite.spans[k].x, sx0);
            const int b = std::min<int>(sprite.spans[k].x + sprite.spans[k].length, sx1);
            if (a < b) drawRun(dst + (a - sx0), src + (a - sx0), b - a, true, plainRuns, mod);
        }
    }
}

void scaleCanvas(const uint32_t* canvas, uint32_t* out, int pitch, int scale) {
    const int width = kCanvasWidth * scale;
    for (int y = 0; y < kCanvasHeight; ++y) {
        const uint32_t* src = canvas + y * kCanvasWidth;
        uint32_t* first = out + size_t(y) * size_t(scale) * size_t(pitch);
        if (scale == 1) {
            std::memcpy(first, src, kCanvasWidth * 4);
            continue;
        }
        if (scale == 2) {
            for (int x = 0; x < kCanvasWidth; ++x) first[2 * x] = first[2 * x + 1] = src[x];
        } else {
            for (int x = 0; x < kCanvasWidth; ++x) std::fill_n(first + x * scale, scale, src[x]);
        }
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + size_t(k) * size_t(pitch), first, size_t(width) * 4);
    }
}
