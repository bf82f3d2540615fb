// What the desktop backend's files share: the one SDL window (window.cpp opens it; events.cpp
// reads its focus and mouse), and what the backend's tests look at.
#pragma once

#include <SDL.h>

namespace sdl {
extern SDL_Window* window;
// events.cpp: game controllers open now (for the backend's tests).
int openPadCount();
}  // namespace sdl
