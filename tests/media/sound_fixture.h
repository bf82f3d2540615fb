// Small sound files made on the spot for the kit's sound tests and benchmarks: tones encoded
// to MP3 with libmp3lame (with LAME's info tag, as the lame tool writes it) or written as WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// 44100 * 16 / 1024 Hz: one period is exactly 64 frames, so two plays of the same tone that
// start on 1024-frame output blocks are always in phase and sum exactly.
constexpr double kToneHz = 689.0625;

// One stretch of the signal: a sine of `hz` (0: silence) at `amplitude` (16-bit units).
struct Segment {
    double hz;
    double amplitude;
    int frames;
};

// The signal as interleaved 16-bit samples with `channels` channels at `rate`.
std::vector<int16_t> synthesize(const std::vector<Segment>& segments, int channels, int rate);
// Encodes the signal to an MP3 file at 128 kbps (fast quality); false on failure.
bool writeMp3(const std::string& path, const std::vector<Segment>& segments, int channels = 2,
              int rate = 44100, int quality = 5);
bool writeWav(const std::string& path, const std::vector<Segment>& segments, int channels = 2,
              int rate = 44100);
bool writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);

// A fresh directory under the system's temporary folder, removed with everything in it.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

}  // namespace fixture
