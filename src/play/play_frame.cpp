// The Play screen's frame. Stage play is still to come: for now a chosen stage shows a
// black screen until the window is closed.
#include "play/play.h"

bool playFrame() { return false; }
