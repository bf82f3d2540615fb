// What the desktop backend's files share: the one SDL window (window.cpp opens it; events.cpp
// reads its focus and mouse).
#pragma once

#include <SDL.h>

namespace sdl {
extern SDL_Window* window;
}
