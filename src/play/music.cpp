// Replacing and releasing the looping track.
#include "play/music.h"

#include "media/media.h"
#include "play/game_state.h"

void stopAndReleaseMusic() {
    stopSound(currentMusic);
    if (currentMusic != titleMusic && currentMusic != -1) {
        deleteSound(currentMusic, 0);
        currentMusic = -1;
    }
}

void replaceMusic(const char* path) {
    stopAndReleaseMusic();
    currentMusic = loadSound(path, 3, -1, SoundKind::Music);
    playSound(currentMusic, 3, 1);
}
