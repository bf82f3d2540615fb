// Mixing: notes into a stereo loop whose tails wrap to its start, reverb and echo run
// until they repeat with the loop, and every sound brought to one loudness.
#pragma once

#include <vector>

#include "score.h"

namespace soundgen {

struct Stereo {
    std::vector<float> left, right;
};

struct Levels {
    double rms = 0.0;   // over both channels, full scale = 1
    double peak = 0.0;  // largest absolute sample
};

// The common loudness: every track's RMS is brought to kMusicRms (times its level), effects
// to kEffectRms over their sounding part; peaks above kKnee bend softly towards kCeiling,
// which leaves room for the MP3 encoder's overshoot.
constexpr double kMusicRms = 0.13;   // -17.7 dBFS
constexpr double kEffectRms = 0.18;  // -14.9 dBFS
constexpr double kKnee = 0.6;
constexpr double kCeiling = 0.84;  // -1.5 dBFS

// One loop of the score, exactly score.lengthSamples long; played end to start it has no
// seam because every sound that outlasts the loop continues at its beginning.
Stereo renderScore(const Score& score);
Stereo renderEffect(const Effect& effect);
Levels measure(const Stereo& sound);

}  // namespace soundgen
