// Whole-number scale, fill and letterbox arithmetic for the window.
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

PictureRect fillRect(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return {0, 0, 0, 0};
    // 64-bit products: a picture side times an output side passes 2^31 past 46k pixels.
    const long long ow = outputWidth, oh = outputHeight, pw = pictureWidth, ph = pictureHeight;
    int width = outputWidth, height = outputHeight;
    // The side the output is short on sets the scale; the other is rounded to the nearest
    // pixel, so the shape is off by less than one pixel.
    if (ow * ph >= oh * pw)
        width = int(std::min(ow, (oh * pw + ph / 2) / ph));
    else
        height = int(std::min(oh, (ow * ph + pw / 2) / pw));
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

PictureRect pictureRect(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight,
                        bool wholePixels) {
    return wholePixels ? letterbox(outputWidth, outputHeight, pictureWidth, pictureHeight)
                       : fillRect(outputWidth, outputHeight, pictureWidth, pictureHeight);
}

bool pictureSpot(const PictureRect& rect, int pictureWidth, int pictureHeight, int x, int y,
                 int& pictureX, int& pictureY) {
    const long long dx = (long long)x - rect.x, dy = (long long)y - rect.y;
    if (rect.width <= 0 || rect.height <= 0 || dx < 0 || dy < 0 || dx >= rect.width ||
        dy >= rect.height)
        return false;
    pictureX = int(dx * pictureWidth / rect.width);
    pictureY = int(dy * pictureHeight / rect.height);
    return true;
}
