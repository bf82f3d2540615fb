// The music room: the eight tracks, their commentary and a looping player.
#include "screens/screens.h"

void stepMusicRoom() {}
void drawMusicRoomText() {}
