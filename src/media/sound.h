// The kit's sound part (sound.cpp): loadSound, playSound, stopSound and deleteSound of
// media.h live there; the kit's start and end call these.
#pragma once

struct MediaOptions;

// initMedia: opens the audio device (or none: headless or muted). A missing device is not an
// error: one warning line, and every sound call goes on silently.
void initSound(const MediaOptions& options);
// shutdownMedia: stops and releases every handle and closes the device.
void shutdownSound();
