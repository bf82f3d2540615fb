// Whole-number scale and letterbox arithmetic for the window.
#include "media/letterbox.h"

#include <algorithm>

int largestWholeScale(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return 1;
    return std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
}

PictureRect letterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
    int scale = largestWholeScale(outputWidth, outputHeight, pictureWidth, pictureHeight);
    int width = pictureWidth * scale;
    int height = pictureHeight * scale;
    // Integer halves: an odd leftover puts the extra pixel of bar on the right / bottom.
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}
