// The software picture: the 640 x 480 canvas every drawing call ends in, the sprites drawn into
// it and the whole-number scaling into a window's pixels. Plain 32-bit pixels and no SDL, so a
// tile costs a few row copies and all of it can be tested and benchmarked alone.
#pragma once

#include <cstdint>
#include <vector>

// Canvas pixels are 0xFFRRGGBB: the layout of SDL's RGB888 and ARGB8888 window surfaces, so
// showing the picture is a row copy. Sprite pixels are 0xAARRGGBB with straight alpha.
constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;
constexpr uint32_t kCanvasBlack = 0xff000000u;

enum class SpriteAlpha : uint8_t {
    Opaque,   // every alpha 255: drawing it transparent is a plain copy
    Binary,   // alphas 0 and 255 only: the visible runs are copied
    Partial,  // some alpha in between (antialiased text): blended pixel by pixel
};

struct SpriteSpan {
    uint16_t x, length;  // pixels of one row whose alpha is not 0
};

struct Sprite {
    int width = 0, height = 0;
    uint32_t id = 0;  // unique for the run: frames are compared by it, never by address
    SpriteAlpha alpha = SpriteAlpha::Opaque;
    std::vector<uint32_t> argb;      // width * height, row after row
    std::vector<uint32_t> rowSpans;  // height + 1 indexes into spans
    std::vector<SpriteSpan> spans;   // the runs of each row, left to right
};

// Classifies the alpha, finds the visible runs and gives the sprite a fresh id.
Sprite makeSprite(int width, int height, std::vector<uint32_t> argb);

struct Modulate {
    uint8_t r = 255, g = 255, b = 255;  // each colour component times value / 255
    bool operator==(const Modulate&) const = default;
};

// Draws `sprite` with its top-left at (x, y), clipped to the canvas. With `blend` its alpha
// decides (0 keeps the canvas, 255 replaces it, between mixes); without, every pixel lands
// opaque. `mod` scales the sprite's colours before that. `out` is the canvas, or a picture
// already scaled by `scale` with `pitch` pixels to a row (a window's pixels): the result equals
// drawing at scale 1 and then scaling.
void drawSprite(uint32_t* out, const Sprite& sprite, int x, int y, bool blend, Modulate mod,
                int pitch = kCanvasWidth, int scale = 1);

// How far from the left edge, row by row, a frame's copies (draws that replace pixels without
// reading them) cover the canvas without a gap: a clear at the frame's start need only fill
// the rest. Draws are seen in order; one that starts beyond a row's reach does not extend it.
struct Coverage {
    int16_t reach[kCanvasHeight];
};
void startCoverage(Coverage& coverage);
void addCoverage(Coverage& coverage, const Sprite& sprite, int x, int y, bool blend);
// Fills with black every pixel the copies leave uncovered (in a picture like drawSprite's).
void clearUncovered(uint32_t* out, const Coverage& coverage, int pitch = kCanvasWidth,
                    int scale = 1);

// Writes the canvas into `out` (pitch in pixels) scaled by `scale` in both directions, its
// top-left at out[0]. `out` must hold 640 * scale by 480 * scale pixels.
void scaleCanvas(const uint32_t* canvas, uint32_t* out, int pitch, int scale);
