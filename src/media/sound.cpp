// The kit's sound: not yet playing anything.
#include "media/sound.h"

#include "media/media.h"

void initSound(const MediaOptions&) {}
void shutdownSound() {}
int loadSound(const char*, int, int) { return -1; }
int playSound(int, int, int) { return 0; }
int stopSound(int) { return 0; }
int deleteSound(int, int) { return 0; }
