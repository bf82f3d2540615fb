// The whole set of images: which source makes which file, the sizes the game relies on, and the
// writing of image/ and icons/ under an output directory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "canvas.h"

namespace artgen {

// Every tile and sprite of assets/art, by file stem, plus the motifs the backgrounds use.
using ArtSet = std::map<std::string, Canvas>;

// Loads palette.txt, tiles/, sprites/ and motifs/ under `sourceDir`; checks every size the game
// relies on. Throws ArtError or std::runtime_error with the file at fault.
ArtSet loadArtSet(const std::string& sourceDir);

// Writes the fourteen images to `outDir`/image/ and the icons to `outDir`/icons/hicolor/NxN/apps/.
void generateAll(const std::string& sourceDir, const std::string& outDir);

// The icon sizes of the desktop theme, in pixels.
inline const std::vector<int> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

}  // namespace artgen
