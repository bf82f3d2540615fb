// The mixer's output stage: volume gains and a look-ahead limiter that brings a sum of voices
// beyond 16-bit full scale back under it smoothly instead of clipping. Plain integer code
// shared by every backend; a block whose sum fits is passed through bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kUnityGain = 65536;  // gains are Q16: 65536 leaves a sample as it is

// The gain of a volume step 0..10: 10 is unity, each step below 3 dB quieter, 0 silent.
int32_t volumeGain(int volume);

struct Limiter {
    int32_t gain = kUnityGain;  // Q16, carried from one block to the next
};

// Up to this many frames are looked ahead: the gain starts falling this early before a peak.
constexpr size_t kLimiterBlock = 1024;

// Turns `frames` interleaved stereo sums into 16-bit samples. Where a sum would pass full
// scale the gain falls to just what fits, ramping down ahead of the peak (within the block)
// and back up over about 50 ms; wherever the gain is unity the sum is copied unchanged.
void limitBlock(Limiter& limiter, const int32_t* in, int16_t* out, size_t frames);
