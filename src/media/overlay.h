// A picture laid over the game's in the window only (a menu, a hint, a note): panels and lines
// of text in canvas pixels, made by whoever registered with the kit (responder.h) and drawn by
// the kit. The canvas, the trace and --screenshot never see it.
#pragma once

#include <cstdint>

constexpr int kOverlayTextSize = 20;  // pixels, the game's own text size
constexpr int kMaxOverlayTexts = 48;  // a time is a line per character

struct OverlayRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct OverlayText {
    int x = 0, y = 0;
    const char* text = "";  // points into static strings or the owner's buffer
    uint32_t colour = 0;    // 0xRRGGBB
};
// One of the game's images (a handle from loadImage) laid over the picture see-through.
struct OverlayImage {
    int x = 0, y = 0;  // top-left, canvas pixels
    int image = -1;
    uint8_t opacity = 255;  // 0 invisible .. 255 as the game draws it
};
struct Overlay {
    bool dim = false;  // the game's picture at half brightness beneath
    int panelCount = 0;
    OverlayRect panels[2];  // filled in the panel colour with a dark border
    bool highlight = false;
    OverlayRect highlightRect;
    int imageCount = 0;  // drawn before the texts
    OverlayImage images[1];
    int textCount = 0;
    OverlayText texts[kMaxOverlayTexts];
    char buffer[kMaxOverlayTexts][160];  // texts made up on the spot (values, key names)
};

// Dims `pixels` (a 640 x 480 canvas) and fills the panels; images and texts are the caller's.
void paintOverlay(uint32_t* pixels, const Overlay& overlay);
// Blends `argb` (width x height, 0xAARRGGBB straight alpha) into the canvas `pixels` with its
// top-left at (x, y), every alpha scaled by opacity / 255; clipped to the canvas.
void paintSeeThrough(uint32_t* pixels, const uint32_t* argb, int width, int height, int x, int y,
                     int opacity);
