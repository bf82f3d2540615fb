// Enemies: not yet in play.
#include "play/play.h"

void resetEnemies() {}
void updateEnemies() {}
