// The kit's calls as a World makes them: the played World's reach the kit, a quiet World's
// (a simulation beside it) go nowhere, so a second World never draws, sounds or traces.
// Its random numbers come from its own generator state either way.
#pragma once

#include "media/media.h"
#include "play/game_state.h"

inline void drawImage(const World& w, int x, int y, int image, int transparent) {
    if (!w.quiet) drawImage(x, y, image, transparent);
}
inline void drawText(const World& w, int x, int y, const char* text, uint32_t colour,
                     uint32_t edgeColour) {
    if (!w.quiet) drawText(x, y, text, colour, edgeColour);
}
inline void setTextSize(const World& w, int size) {
    if (!w.quiet) setTextSize(size);
}
inline void playSound(const World& w, int handle, int mode, int fromStart) {
    if (!w.quiet) playSound(handle, mode, fromStart);
}
inline void stopSound(const World& w, int handle) {
    if (!w.quiet) stopSound(handle);
}
inline void setBrightness(const World& w, int r, int g, int b) {
    if (!w.quiet) setBrightness(r, g, b);
}
// 0..max from the World's own generator; the played World's draw is traced as the kit's.
inline int randomUpTo(World& w, int max) {
    return w.quiet ? drawRandom(w.random, max) : randomUpTo(w.random, max);
}
