// Painting an overlay's panels: the game's picture dimmed beneath, pale panels with a dark
// border, and the highlighted row; and its see-through images. The texts on them are drawn by
// the frame (frame.cpp).
#include "media/overlay.h"

#include <algorithm>

#include "media/canvas.h"

namespace {
// Paints an overlay onto the 640 x 480 canvas. When asked, it first halves the game's picture,
// then fills each panel over its border and puts the highlight on top. paintSeeThrough separately
// blends a straight-alpha image in at a given opacity.
constexpr uint32_t kPanelColour = 0xfff4e6c8u;
constexpr uint32_t kBorderColour = 0xff3c2814u;
constexpr uint32_t kHighlightColour = 0xffe0c890u;
}  // namespace

void paintOverlay(uint32_t* pixels, const Overlay& o) {
    // Shifting halves each channel, and the 0x7f7f7f mask drops the bit that slid in from the
    // channel above (0x00ff80 becomes 0x007f40); the alpha byte comes from kCanvasBlack.
    if (o.dim)
        for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
            pixels[i] = kCanvasBlack | ((pixels[i] >> 1) & 0x7f7f7fu);
    auto fill = [pixels](OverlayRect r, uint32_t colour) {
        const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, kCanvasWidth);
        const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, kCanvasHeight);
        for (int y = y0; y < y1; ++y)
            std::fill(pixels + y * kCanvasWidth + x0, pixels + y * kCanvasWidth + x1, colour);
    };
    for (int i = 0; i < o.panelCount; ++i) {
        const OverlayRect& r = o.panels[i];
        // The border is filled two pixels wider on every side first, so the panel painted over it
        // leaves a 2-pixel frame.
        fill({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, kBorderColour);
        fill(r, kPanelColour);
    }
    if (o.highlight) fill(o.highlightRect, kHighlightColour);
}

void paintSeeThrough(uint32_t* pixels, const uint32_t* argb, int width, int height, int x, int y,
                     int opacity) {
    const int x0 = std::max(x, 0), x1 = std::min(x + width, kCanvasWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + height, kCanvasHeight);
    for (int py = y0; py < y1; ++py) {
        // Starts at the image's column x0 - x and row py - y, skipping whatever clipping cut off.
        const uint32_t* src = argb + size_t(py - y) * size_t(width) + (x0 - x);
        uint32_t* dst = pixels + py * kCanvasWidth + x0;
        for (int px = x0; px < x1; ++px, ++src, ++dst) {
            // The pixel's alpha scaled by opacity and rounded: alpha 255 at opacity 128 gives 128.
            const uint32_t a = ((*src >> 24) * uint32_t(opacity) + 127) / 255;
            if (a == 0) continue;
            auto mix = [a](uint32_t s, uint32_t d, int shift) {
                const uint32_t cs = (s >> shift) & 0xff, cd = (d >> shift) & 0xff;
                return ((cs * a + cd * (255 - a) + 127) / 255) << shift;
            };
            *dst = kCanvasBlack | mix(*src, *dst, 16) | mix(*src, *dst, 8) | mix(*src, *dst, 0);
        }
    }
}
