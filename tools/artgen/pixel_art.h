// Reads the hand-drawn pixel art: a shared palette file and text grids, one character per pixel.
// A palette line is "<char> <RRGGBB or RRGGBBAA> [# note]"; an art file may add or override
// colours in a "colors" section before its "art" section. Errors name the file and line.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "canvas.h"

namespace artgen {

using Palette = std::map<char, Rgba>;

struct ArtError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Palette parsePalette(const std::string& text, const std::string& fileName);
// Parses one art file against `base`; every row must have the same width.
Canvas parseArt(const std::string& text, const Palette& base, const std::string& fileName);

std::string readTextFile(const std::string& path);
Palette loadPalette(const std::string& path);
Canvas loadArt(const std::string& path, const Palette& base);

}  // namespace artgen
