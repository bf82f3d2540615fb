// The canvas scaled to any size with sharp pixel edges: every output pixel is the average of the
// canvas pixels it covers, so inside a canvas pixel the colour is exact and an edge between two
// of them is blended over at most one output pixel. Plain 32-bit pixels, no SDL.
#pragma once

#include <cstdint>
#include <vector>

// One output column or row: the canvas pixel it starts in, and how much of it (0 to 256) the
// next canvas pixel takes.
struct ScaleTap {
    uint16_t source;
    uint16_t weight;
};

// The taps for one output size, and two rows of the canvas already scaled across. Made when the
// size changes (the only allocation), used for every frame at that size.
struct PictureScaler {
    int width = 0, height = 0;
    std::vector<ScaleTap> columns, rows;
    std::vector<uint16_t> columnWeights;  // each column's weight for each of its 4 bytes
    std::vector<uint32_t> scaledRows[2];
    std::vector<uint32_t> gathered[2];  // a row's two canvas pixels for each column
    int scaledSource[2] = {-1, -1};     // the canvas row each holds
};

// Sets `scaler` up for an output of width x height (at least 1 x 1) from a canvas of
// canvasWidth x canvasHeight. Larger than the canvas: coverage as above; smaller: each output
// pixel mixes the two canvas pixels nearest its centre.
void prepareScaler(PictureScaler& scaler, int width, int height, int canvasWidth, int canvasHeight);

// Writes `canvas` (0xFFRRGGBB, canvasWidth pixels to a row, as prepared) scaled into `out`
// (`pitch` pixels to a row, its top-left at out[0]).
void scalePicture(const uint32_t* canvas, int canvasWidth, uint32_t* out, int pitch,
                  PictureScaler& scaler);
