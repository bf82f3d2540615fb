// What the desktop backend's files share: the one SDL window (window.cpp opens it; events.cpp
// reads its focus and mouse), and what the backend's tests look at.
#pragma once

#include <SDL.h>

namespace sdl {
extern SDL_Window* window;
// window.cpp: the canvas pixel (640 x 480) under the window point (x, y) (SDL's mouse
// coordinates), through the picture's place in the window; false in the bars beside it.
bool canvasPoint(int x, int y, int& canvasX, int& canvasY);
// events.cpp: game controllers open now (for the backend's tests).
int openPadCount();
}  // namespace sdl
