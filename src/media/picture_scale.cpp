// Area-weighted scaling of the canvas: tables of taps per output column and row, then each
// canvas row scaled across once and neighbouring scaled rows mixed down. Weights are in 256ths.
#include "media/picture_scale.h"

#include <algorithm>
#include <cstring>

namespace {

// The taps along one axis: `out` output pixels from `in` canvas pixels.
void makeTaps(std::vector<ScaleTap>& taps, int out, int in) {
    taps.resize(size_t(out));
    const long long o = out, n = in;
    for (long long i = 0; i < o; ++i) {
        long long source = 0, weight = 0;
        if (o >= n) {
            // Output pixel i covers canvas [i*n/o, (i+1)*n/o), at most two canvas pixels; counted
            // in 1/o of a canvas pixel.
            const long long start = i * n, end = start + n;
            source = start / o;
            const long long boundary = (source + 1) * o;
            if (end > boundary) weight = ((end - boundary) * 256 + n / 2) / n;
        } else {
            // Its centre, (i + 1/2) * n/o - 1/2 canvas pixels, counted in 1/(2o).
            const long long centre = (2 * i + 1) * n - o;
            source = centre / (2 * o);
            weight = ((centre % (2 * o)) * 256 + o) / (2 * o);
        }
        if (source >= n - 1) source = n - 1, weight = 0;
        taps[size_t(i)] = {uint16_t(source), uint16_t(weight)};
    }
}

// The mixes below go byte by byte (each channel, and an alpha of 255 stays 255), rounded to
// nearest, in blocks of 16 bytes: a whole number of vector lanes the compiler turns into vector
// multiplies even where it adds no code for leftovers (-O2). The rest goes one by one.
constexpr int kBlock = 16;

inline uint8_t mixByte(uint8_t a, uint8_t b, unsigned w) {
    return uint8_t((a * (256 - w) + b * w + 128) >> 8);
}

// `out` = `a` with `w`/256 of `b`, `bytes` long.
void mixRows(const uint8_t* __restrict a, const uint8_t* __restrict b, unsigned w,
             uint8_t* __restrict out, int bytes) {
    int i = 0;
    for (; i + kBlock <= bytes; i += kBlock)
        for (int j = 0; j < kBlock; ++j) out[i + j] = mixByte(a[i + j], b[i + j], w);
    for (; i < bytes; ++i) out[i] = mixByte(a[i], b[i], w);
}

// The same with a weight for every byte.
void mixColumns(const uint8_t* __restrict a, const uint8_t* __restrict b,
                const uint16_t* __restrict w, uint8_t* __restrict out, int bytes) {
    int i = 0;
    for (; i + kBlock <= bytes; i += kBlock)
        for (int j = 0; j < kBlock; ++j) out[i + j] = mixByte(a[i + j], b[i + j], w[i + j]);
    for (; i < bytes; ++i) out[i] = mixByte(a[i], b[i], w[i]);
}

const uint8_t* bytesOf(const uint32_t* p) { return reinterpret_cast<const uint8_t*>(p); }
uint8_t* bytesOf(uint32_t* p) { return reinterpret_cast<uint8_t*>(p); }

// Canvas row `source` scaled across, from the scaler's two-row cache: each output pixel's two
// canvas pixels gathered, then mixed by the column's weight. Output rows go down, so the row
// replaced is the one higher up.
const uint32_t* scaledRow(const uint32_t* canvas, int canvasWidth, PictureScaler& s, int source) {
    for (int k = 0; k < 2; ++k)
        if (s.scaledSource[k] == source) return s.scaledRows[k].data();
    const int k = s.scaledSource[0] < s.scaledSource[1] ? 0 : 1;
    const uint32_t* in = canvas + size_t(source) * size_t(canvasWidth);
    uint32_t* first = s.gathered[0].data();
    uint32_t* second = s.gathered[1].data();
    for (int x = 0; x < s.width; ++x) {
        const ScaleTap t = s.columns[size_t(x)];
        first[x] = in[t.source];
        second[x] = in[t.source + (t.weight != 0)];
    }
    uint32_t* row = s.scaledRows[k].data();
    mixColumns(bytesOf(first), bytesOf(second), s.columnWeights.data(), bytesOf(row), s.width * 4);
    s.scaledSource[k] = source;
    return row;
}

}  // namespace

void prepareScaler(PictureScaler& s, int width, int height, int canvasWidth, int canvasHeight) {
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    makeTaps(s.columns, s.width, canvasWidth);
    makeTaps(s.rows, s.height, canvasHeight);
    for (std::vector<uint32_t>& row : s.scaledRows) row.assign(size_t(s.width), 0);
    for (std::vector<uint32_t>& row : s.gathered) row.assign(size_t(s.width), 0);
    s.columnWeights.resize(size_t(s.width) * 4);
    for (size_t x = 0; x < size_t(s.width); ++x)
        std::fill_n(s.columnWeights.begin() + long(x * 4), 4, s.columns[x].weight);
    s.scaledSource[0] = s.scaledSource[1] = -1;
}

void scalePicture(const uint32_t* canvas, int canvasWidth, uint32_t* out, int pitch,
                  PictureScaler& s) {
    // The cache is only good for one picture.
    s.scaledSource[0] = s.scaledSource[1] = -1;
    for (int y = 0; y < s.height; ++y, out += pitch) {
        const ScaleTap t = s.rows[size_t(y)];
        const uint32_t* upper = scaledRow(canvas, canvasWidth, s, t.source);
        if (!t.weight) {
            std::memcpy(out, upper, size_t(s.width) * 4);
            continue;
        }
        const uint32_t* lower = scaledRow(canvas, canvasWidth, s, t.source + 1);
        mixRows(bytesOf(upper), bytesOf(lower), t.weight, bytesOf(out), s.width * 4);
    }
}
