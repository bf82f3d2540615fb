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

// `a` with `w`/256 of `b`, each channel rounded to nearest; the two outer channels together in
// one multiply (each sum stays within its 16 bits).
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xff00ffu) * v + (b & 0xff00ffu) * w + 0x800080u) >> 8) & 0xff00ffu;
    const uint32_t g = (((a & 0xff00u) * v + (b & 0xff00u) * w + 0x8000u) >> 8) & 0xff00u;
    return 0xff000000u | rb | g;
}

// Canvas row `source` scaled across, from the scaler's two-row cache. Output rows go down, so
// the row replaced is the one higher up.
const uint32_t* scaledRow(const uint32_t* canvas, int canvasWidth, PictureScaler& s, int source) {
    for (int k = 0; k < 2; ++k)
        if (s.scaledSource[k] == source) return s.scaledRows[k].data();
    const int k = s.scaledSource[0] < s.scaledSource[1] ? 0 : 1;
    const uint32_t* in = canvas + size_t(source) * size_t(canvasWidth);
    uint32_t* row = s.scaledRows[k].data();
    for (int x = 0; x < s.width; ++x) {
        const ScaleTap t = s.columns[size_t(x)];
        row[x] = t.weight ? mix(in[t.source], in[t.source + 1], t.weight) : in[t.source];
    }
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
        for (int x = 0; x < s.width; ++x) out[x] = mix(upper[x], lower[x], t.weight);
    }
}
