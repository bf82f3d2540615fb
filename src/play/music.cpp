// Replacing and releasing the looping track.
#include "play/music.h"

#include "media/media.h"
#include "play/game_state.h"

void stopAndReleaseMusic(World& w) {
    if (!w.quiet) stopSound(w.currentMusic);
    // Only a handle other than titleMusic and -1 is released and reset to -1; stopping titleMusic
    // leaves currentMusic holding it.
    if (w.currentMusic != w.titleMusic && w.currentMusic != -1) {
        if (!w.quiet) deleteSound(w.currentMusic, 0);
        w.currentMusic = -1;
    }
}

void replaceMusic(World& w, const char* path) {
    // Runs before the load so the old handle is released rather than overwritten.
    stopAndReleaseMusic(w);
    if (w.quiet) return;  // no track: currentMusic stays -1
    w.currentMusic = loadSound(path, 3, -1, SoundKind::Music);
    playSound(w.currentMusic, 3, 1);
}
