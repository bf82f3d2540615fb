// Volume steps and the soft limiter of the mixer's output (see limiter.h).
#include "media/limiter.h"

#include <algorithm>
#include <cstdlib>

namespace {

// round(65536 * 10^(-3 * (10 - v) / 20)) for v = 0..10, with 0 silent.
constexpr int32_t kVolumeGains[11] = {0,     2927,  4135,  5841,  8250, 11654,
                                      16462, 23253, 32846, 46396, 65536};

// Q16 per frame. The gain falls from unity to silence in 256 frames (5.8 ms at 44.1 kHz) and
// rises back in 2205 frames (50 ms): quick enough to catch a peak, slow enough not to buzz.
constexpr int32_t kAttackStep = kUnityGain / 256;
constexpr int32_t kReleaseStep = kUnityGain / 2205;

constexpr int32_t kFullScale = 32767;

}  // namespace

int32_t volumeGain(int volume) { return kVolumeGains[std::clamp(volume, 0, 10)]; }

void limitBlock(Limiter& limiter, const int32_t* in, int16_t* out, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kLimiterBlock);
        // The largest gain each frame may have and still fit.
        int32_t gain[kLimiterBlock];
        bool anyOver = false;
        for (size_t i = 0; i < n; ++i) {
            const int64_t peak =
                std::max(std::abs(int64_t(in[2 * i])), std::abs(int64_t(in[2 * i + 1])));
            gain[i] = peak <= kFullScale ? kUnityGain : int32_t((int64_t(kFullScale) << 16) / peak);
            anyOver |= peak > kFullScale;
        }
        if (!anyOver && limiter.gain == kUnityGain) {
            for (size_t i = 0; i < 2 * n; ++i) out[i] = int16_t(in[i]);
        } else {
            // Backwards: the gain is already down when a peak comes.
            for (size_t i = n - 1; i-- > 0;) gain[i] = std::min(gain[i], gain[i + 1] + kAttackStep);
            // Forwards: it rises back slowly, from where the last block left it.
            int32_t g = limiter.gain;
            for (size_t i = 0; i < n; ++i) {
                g = std::min(gain[i], g + kReleaseStep);
                gain[i] = g;
            }
            limiter.gain = std::min(g, kUnityGain);
            for (size_t i = 0; i < n; ++i)
                for (size_t c = 0; c < 2; ++c) {
                    const int64_t s = in[2 * i + c];
                    out[2 * i + c] = int16_t(gain[i] >= kUnityGain ? s : (s * gain[i]) >> 16);
                }
        }
        in += 2 * n;
        out += 2 * n;
        frames -= n;
    }
}
