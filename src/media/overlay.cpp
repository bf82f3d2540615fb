// Painting an overlay's panels: the game's picture dimmed beneath, pale panels with a dark
// border, and the highlighted row. The texts on them are drawn by the frame (frame.cpp).
#include "media/overlay.h"

#include <algorithm>

#include "media/canvas.h"

namespace {
constexpr uint32_t kPanelColour = 0xfff4e6c8u;
constexpr uint32_t kBorderColour = 0xff3c2814u;
constexpr uint32_t kHighlightColour = 0xffe0c890u;
}  // namespace

void paintOverlay(uint32_t* pixels, const Overlay& o) {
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
        fill({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, kBorderColour);
        fill(r, kPanelColour);
    }
    if (o.highlight) fill(o.highlightRect, kHighlightColour);
}
