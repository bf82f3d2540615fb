// Where the 640 x 480 picture sits in a window of any size: filling it at any scale, or at the
// largest whole scale only, and the window's first size. Pure arithmetic, in pixels of the
// output.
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

// The largest rectangle of the picture's shape that fits the output, centred: the picture fills
// the output's height or its width, at whatever scale that takes (below 1 too). Empty for an
// empty output.
PictureRect fillRect(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);

// The player's choice between the two: fillRect, or letterbox with `wholePixels`.
PictureRect pictureRect(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight,
                        bool wholePixels);

// The picture's pixel under the output's pixel (x, y), with the picture of pictureWidth x
// pictureHeight shown scaled into `rect`: false for a point in the bars beside it (or an empty
// rectangle). Each picture pixel answers for the output pixels its scaled square covers.
bool pictureSpot(const PictureRect& rect, int pictureWidth, int pictureHeight, int x, int y,
                 int& pictureX, int& pictureY);
