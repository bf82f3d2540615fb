// The kit's output sound format: what the mixer mixes and the audio device plays, and what
// every decoder (MP3 streams, whole WAV sounds) converts its file to.
#pragma once

constexpr int kMixRate = 44100;    // output frames per second
constexpr int kMixChannels = 2;    // stereo
constexpr int kMixFrameBytes = 4;  // one stereo frame of signed 16-bit samples
