// A picture laid over the game's in the window only (a menu, a hint, a note): panels and lines
// of text in canvas pixels, made by whoever registered with the kit (responder.h) and drawn by
// the kit. The canvas, the trace and --screenshot never see it.
#pragma once

#include <cstdint>

constexpr int kOverlayTextSize = 20;  // pixels, the game's own text size
constexpr int kMaxOverlayTexts = 24;

struct OverlayRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct OverlayText {
    int x = 0, y = 0;
    const char* text = "";  // points into static strings or the owner's buffer
    uint32_t colour = 0;    // 0xRRGGBB
};
struct Overlay {
    bool dim = false;  // the game's picture at half brightness beneath
    int panelCount = 0;
    OverlayRect panels[2];  // filled in the panel colour with a dark border
    bool highlight = false;
    OverlayRect highlightRect;
    int textCount = 0;
    OverlayText texts[kMaxOverlayTexts];
    char buffer[kMaxOverlayTexts][160];  // texts made up on the spot (values, key names)
};

// Dims `pixels` (a 640 x 480 canvas) and fills the panels; texts are the caller's to draw.
void paintOverlay(uint32_t* pixels, const Overlay& overlay);
