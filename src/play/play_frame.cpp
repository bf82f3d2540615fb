// The Play screen's frame. Stage play, enemies and the boss are still to come: for now a
// chosen stage shows a black screen until the window is closed.
#include "play/play.h"

bool playFrame() { return false; }
void resetEnemies() {}
