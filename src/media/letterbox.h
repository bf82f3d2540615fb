// Whole-number scaling of the 640 x 480 picture: the window's first size and where the picture
// sits inside a window of any size. Pure arithmetic, in pixels of the output.
#pragma once

struct PictureRect {
    int x, y, width, height;
};

// The largest whole scale s >= 1 such that s * (pictureWidth x pictureHeight) fits the usable
// area (area w x h, already without panels and a margin for the window frame).
int largestWholeScale(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// The picture at the largest whole scale that fits an output of outputWidth x outputHeight,
// centred with black bars; at least scale 1 (then cropped by the output) when the output is
// smaller than the picture.
PictureRect letterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);
