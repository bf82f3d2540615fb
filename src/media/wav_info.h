// What a WAV file's header says about its sound, read before anything is decoded: how many
// sample frames it holds at which rate, so the memory its conversion takes is known first.
#pragma once

#include <cstddef>
#include <cstdint>

struct WavInfo {
    uint16_t format = 0;  // the fmt chunk's format tag: 1 PCM, 2 MS ADPCM, 0x11 IMA ADPCM...
    uint16_t channels = 0;
    uint32_t rate = 0;    // sample frames per second
    uint64_t frames = 0;  // sample frames in the data chunk (the bytes present, not claimed)
};

// Reads the fmt and data chunks of a RIFF WAVE file held in `data`. false when there is no
// such pair or it describes no sound (no channels, rate 0, a block size of 0).
bool readWavInfo(const uint8_t* data, size_t size, WavInfo& info);

// Cuts each chunk's declared size, up to the data chunk's, to the bytes that follow it in the
// file: a WAV reader allocates a chunk by the size it declares (4 GB for a 13 KB file).
void clampWavChunks(uint8_t* data, size_t size);

// Bytes the sound takes once converted to interleaved signed 16-bit stereo at `rate`, and
// while it is read before that (compressed and 8-bit samples are widened to 16 bits first):
// the larger of the two.
uint64_t wavMemoryBytes(const WavInfo& info, int rate);
