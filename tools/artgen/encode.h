// Writes canvases as RGBA PNG (libpng) and baseline RGB JPEG (libjpeg). Both encoders are
// run with fixed settings and no time stamps, so equal canvases give byte-identical files.
#pragma once

#include <string>

#include "canvas.h"

namespace artgen {

// Throw std::runtime_error naming the path when the file cannot be written.
void writePng(const std::string& path, const Canvas& image);
// Alpha is ignored; quality 0..100.
void writeJpeg(const std::string& path, const Canvas& image, int quality);

}  // namespace artgen
