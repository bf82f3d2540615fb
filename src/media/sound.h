// The kit's sound part (sound.cpp): loadSound, playSound, stopSound and deleteSound of
// media.h live there; the kit's start and end call these.
#pragma once

struct MediaOptions;

// initMedia: starts opening the audio device (or none: headless or muted) beside the rest of
// start-up. A missing device is not an error: one warning line, and every sound call goes on
// silently.
void initSound(const MediaOptions& options);
// Waits until the device is open or known to be missing (shutdownSound, tests).
void waitForSoundDevice();
// shutdownMedia: stops and releases every handle and closes the device.
void shutdownSound();
// presentFrame, each frame: opens the sounds whose files have arrived since (the browser), and
// starts the music the game asked for meanwhile.
void soundFrame();
