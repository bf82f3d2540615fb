// Texts that name game keys: fixed words and key words, where a key word is the game's own
// word for a key ("エンター", "Up/Down") while the player keeps the default key, and the name
// of the key they bound (as the pause menu's Controls page names it) once they bind another.
#pragma once

#include <cstdint>

#include "media/media.h"

constexpr int kKeyLineWords = 5;
constexpr int kKeyLineSize = 160;  // bytes of a composed line, the terminating zero included

struct KeyWord {
    const char* text = nullptr;  // as written while the default keys are bound
    // The game keys it names (KeyEnter, ...), 0 for none: a fixed word. A word naming two keys
    // ("上下") becomes both keys' names joined by kKeyJoiner once either is rebound.
    int keys[2] = {0, 0};
};
struct KeyLine {
    KeyWord words[kKeyLineWords];  // in reading order; the unused ones have no text
};
constexpr const char* kKeyJoiner = "/";

// `line` as the player's bindings make it, written into `out` (cut short at a whole character
// if it would not fit); returns `out`.
const char* composeKeyLine(const KeyLine& line, char (&out)[kKeyLineSize]);
// For a renderer that draws only the lines prepared ahead: prepares at `size` in `colour` each
// word of `line` as written and the joiner, from which (with the characters of the key names)
// any binding's line is put together. `language`: the one whose screens show the line.
void prepareKeyLineWords(const KeyLine& line, int size, uint32_t colour, Language language);
