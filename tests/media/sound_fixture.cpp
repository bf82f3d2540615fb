// Tone fixtures for the sound tests: libmp3lame for MP3, a plain RIFF writer for WAV.
#include "sound_fixture.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fixture {

// Each segment restarts its sine at phase zero, and every frame's value is copied into all
// `channels` slots, so the result is interleaved with identical channels.
std::vector<int16_t> synthesize(const std::vector<Segment>& segments, int channels, int rate) {
    std::vector<int16_t> out;
    for (const Segment& s : segments) {
        for (int i = 0; i < s.frames; ++i) {
            // A zero or negative `hz` yields silence; at kToneHz and 44100 Hz the argument
            // advances 2π every 64 frames.
            double v = s.hz > 0 ? s.amplitude * std::sin(2 * M_PI * s.hz * i / rate) : 0.0;
            for (int c = 0; c < channels; ++c) out.push_back(int16_t(std::lround(v)));
        }
    }
    return out;
}

bool writeMp3(const std::string& path, const std::vector<Segment>& segments, int channels, int rate,
              int quality) {
    std::vector<int16_t> pcm = synthesize(segments, channels, rate);
    // One frame holds one sample per channel.
    int frames = int(pcm.size()) / channels;
    lame_t lame = lame_init();
    if (!lame) return false;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, quality);
    lame_set_bWriteVbrTag(lame, 1);  // the info tag that makes gapless loops possible
    bool ok = lame_init_params(lame) >= 0;
    // LAME's worst case for encoded output is 1.25 × samples + 7200 bytes; the extra 16384 leaves
    // room for the flush. For 44100 frames that is 55125 + 7200 + 16384 = 78709 bytes.
    std::vector<unsigned char> mp3(size_t(frames) * 5 / 4 + 7200 + 16384);
    int n = 0;
    if (ok) {
        // The mono path passes the same buffer as both left and right input.
        n = channels == 2 ? lame_encode_buffer_interleaved(lame, pcm.data(), frames, mp3.data(),
                                                           int(mp3.size()))
                          : lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, mp3.data(),
                                               int(mp3.size()));
        ok = n >= 0;
    }
    if (ok) {
        // The flush writes after the first `n` bytes, into whatever capacity remains.
        int tail = lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n);
        ok = tail >= 0;
        // A negative flush result adds nothing to the length.
        n += std::max(tail, 0);
    }
    if (ok) {
        // The stream opens with a placeholder frame; the tag holds the real delay and padding.
        unsigned char tag[8192];
        // The tag is written over the first `tagSize` bytes, so it must not be longer than the
        // stream itself.
        size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
        ok = tagSize > 0 && tagSize <= size_t(n);
        if (ok) std::copy(tag, tag + tagSize, mp3.begin());
    }
    // The encoder is closed on every path before the file is written.
    lame_close(lame);
    return ok && writeBytes(path, std::string(reinterpret_cast<char*>(mp3.data()), size_t(n)));
}

bool writeWav(const std::string& path, const std::vector<Segment>& segments, int channels,
              int rate) {
    std::vector<int16_t> pcm = synthesize(segments, channels, rate);
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes per 16-bit sample.
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    // The header is 44 bytes, and the RIFF size counts everything after its first 8. For stereo at
    // 44100 Hz, the byte rate is 176400 and the block align is 4.
    std::string w = "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) +
                    u16(uint16_t(channels)) + u32(uint32_t(rate)) +
                    u32(uint32_t(rate * channels * 2)) + u16(uint16_t(channels * 2)) + u16(16) +
                    "data" + u32(dataBytes);
    w.append(reinterpret_cast<const char*>(pcm.data()), dataBytes);
    return writeBytes(path, w);
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // The stream's state reports both an open failure and a write failure.
    return bool(f);
}

std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "hanemari-sound-XXXXXX").string();
    // `mkdtemp` fills in the XXXXXX in place; if it fails, `path` stays empty.
    if (char* made = mkdtemp(pattern.data())) path = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // An empty path removes nothing, and the error_code overload keeps the destructor from
    // throwing.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

}  // namespace fixture
