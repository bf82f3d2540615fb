// The mixer's output stage on small blocks: sums that fit pass bit for bit, sums beyond full
// scale never clip and are reduced around their peak only, and the volume steps.
#include "media/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Interleaved stereo sums: a sine of `amplitude` with a period of 64 frames, both channels.
std::vector<int32_t> sine(size_t frames, double amplitude) {
    std::vector<int32_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = int32_t(std::lround(amplitude * std::sin(i * 2 * M_PI / 64)));
    return s;
}

std::vector<int16_t> limited(Limiter& limiter, const std::vector<int32_t>& in) {
    std::vector<int16_t> out(in.size());
    limitBlock(limiter, in.data(), out.data(), in.size() / 2);
    return out;
}

TEST(Limiter, SumsThatFitComeOutBitForBit) {
    for (double amplitude : {0.0, 1000.0, 32767.0}) {
        Limiter limiter;
        const std::vector<int32_t> in = sine(4096, amplitude);
        const std::vector<int16_t> out = limited(limiter, in);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << amplitude;
        EXPECT_EQ(limiter.gain, kUnityGain);
    }
}

struct OverCase {
    const char* name;
    double amplitude;  // of the loud middle stretch
};

TEST(Limiter, LoudSumsNeverClipAndOnlyTheirNeighbourhoodIsTouched) {
    const OverCase cases[] = {{"just over", 33000},
                              {"three full voices", 3 * 32767.0},
                              {"nine full voices", 9 * 32767.0}};
    for (const OverCase& c : cases) {
        // Quiet, then 512 loud frames starting at frame 2048, then quiet for 8192 frames.
        std::vector<int32_t> in = sine(2048 + 512 + 8192, 8000);
        const std::vector<int32_t> loud = sine(512, c.amplitude);
        std::copy(loud.begin(), loud.end(), in.begin() + 2 * 2048);
        Limiter limiter;
        const std::vector<int16_t> out = limited(limiter, in);
        // Nothing pinned at full scale: the loudest sample is scaled, not clamped.
        int clipped = 0, largest = 0;
        for (int16_t s : out) {
            clipped += s == 32767 || s == -32768;
            largest = std::max(largest, std::abs(int(s)));
        }
        EXPECT_LE(clipped, 2) << c.name;
        EXPECT_GT(largest, 30000) << c.name;
        // Before the attack ramp (256 frames) the quiet part is untouched, and so it is again
        // after the release (2205 frames).
        for (size_t i = 0; i < 2 * (2048 - 256); ++i)
            ASSERT_EQ(out[i], in[i]) << c.name << " " << i;
        for (size_t i = 2 * (2048 + 512 + 2300); i < in.size(); ++i)
            ASSERT_EQ(out[i], in[i]) << c.name << " " << i;
        EXPECT_EQ(limiter.gain, kUnityGain) << c.name;
    }
}

TEST(Limiter, TheGainCarriesOverIntoTheNextBlock) {
    Limiter limiter;
    limited(limiter, sine(1024, 60000));  // ends loud
    EXPECT_LT(limiter.gain, kUnityGain / 2 + kUnityGain / 8);
    const std::vector<int32_t> quiet = sine(1024, 8000);
    const std::vector<int16_t> out = limited(limiter, quiet);
    // Still quieter at the start of the next block, rising back.
    EXPECT_LT(std::abs(out[2 * 16]), std::abs(quiet[2 * 16]));
    EXPECT_GT(limiter.gain, kUnityGain / 2);
}

TEST(Volume, StepsAreThreeDecibelsAndTheEndsAreSilenceAndUnity) {
    EXPECT_EQ(volumeGain(0), 0);
    EXPECT_EQ(volumeGain(10), kUnityGain);
    EXPECT_EQ(volumeGain(11), kUnityGain);
    EXPECT_EQ(volumeGain(-1), 0);
    for (int v = 1; v < 10; ++v)
        EXPECT_NEAR(20 * std::log10(double(volumeGain(v + 1)) / volumeGain(v)), 3.0, 0.01) << v;
}

}  // namespace
