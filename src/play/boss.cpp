// The boss fight: not yet in play.
#include "play/play.h"

void stepDoorFade() {}
bool updateBoss() { return false; }
void updateFireballs() {}
