// Mixing of scores and effects, reverb and echo, and loudness normalisation.
#include "mix.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

// A small Schroeder-Moorer reverb: eight damped combs and four all-passes per channel, the
// right channel's delays a little longer for width. Delays in samples at 44.1 kHz.
class Reverb {
  public:
    // size becomes each comb's feedback and damp the weight of its low-pass. Each right-channel
    // delay is 23 samples longer than the left one: the first comb is 1116 samples on the left and
    // 1139 on the right.
    Reverb(double size, double damp) : feedback_(size), damp_(damp) {
        static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int kPasses[4] = {556, 441, 341, 225};
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < 8; ++i) combs_[ch][i].buf.assign(kCombs[i] + 23 * ch, 0.0f);
            for (int i = 0; i < 4; ++i) passes_[ch][i].buf.assign(kPasses[i] + 23 * ch, 0.0f);
        }
    }

    // The mono input feeds the comb banks of both channels. Only the differing delay lengths make
    // the two outputs differ.
    void process(float in, float& outL, float& outR) {
        float out[2];
        for (int ch = 0; ch < 2; ++ch) {
            double acc = 0.0;
            for (Comb& c : combs_[ch]) {
                float y = c.buf[c.idx];
                // A one-pole low-pass sits in each comb's feedback path. The larger damp_, the
                // more of the previous store is kept and the faster high frequencies die away.
                c.store = static_cast<float>(y * (1.0 - damp_) + c.store * damp_);
                // The input enters each comb scaled by 0.03, which keeps the sum of eight
                // recirculating combs small.
                c.buf[c.idx] = static_cast<float>(in * 0.03 + c.store * feedback_);
                if (++c.idx == c.buf.size()) c.idx = 0;
                // The combs run in parallel and are summed. The all-passes below then run in
                // series on that sum.
                acc += y;
            }
            for (Pass& p : passes_[ch]) {
                float b = p.buf[p.idx];
                float y = static_cast<float>(-acc + b);
                // The all-pass stores its input plus half the delayed sample and outputs the
                // delayed sample minus its input.
                p.buf[p.idx] = static_cast<float>(acc + b * 0.5);
                if (++p.idx == p.buf.size()) p.idx = 0;
                acc = y;
            }
            out[ch] = static_cast<float>(acc);
        }
        outL = out[0];
        outR = out[1];
    }

  private:
    struct Comb {
        std::vector<float> buf;
        size_t idx = 0;
        float store = 0.0f;
    };
    struct Pass {
        std::vector<float> buf;
        size_t idx = 0;
    };
    Comb combs_[2][8];
    Pass passes_[2][4];
    double feedback_, damp_;
};

// Equal-power panning, 1 in both channels at the centre.
void panGains(double pan, double gain, double& l, double& r) {
    // Pan -1..1 maps to an angle of 0..π/2. The √2 factor lifts cos(π/4) = 0.707 to 1, so pan 0
    // with gain 1 gives l = r = 1, while pan -1 gives l ≈ 1.414 and r = 0.
    double angle = (pan + 1.0) * 0.7853981633974483;
    l = gain * std::cos(angle) * 1.4142135623730951;
    r = gain * std::sin(angle) * 1.4142135623730951;
}

void softLimit(std::vector<float>& v, double gain) {
    for (float& s : v) {
        double x = s * gain, a = std::abs(x);
        // Samples below kKnee pass unchanged. Above it, tanh bends the excess so the magnitude
        // approaches kCeiling but never reaches it: a = 1.0 gives 0.6 + 0.24·tanh(0.4/0.24) ≈ 0.6
        // + 0.24·0.931 ≈ 0.823.
        if (a > kKnee) a = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
        s = static_cast<float>(x < 0 ? -a : a);
    }
}

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// RMS of the part that sounds: 10 ms windows quieter than 1/1000 of the loudest are left out,
// so that a short effect in a longer file is judged by its sound, not by its silence.
double soundingRms(const Stereo& s) {
    // A window is 441 samples at 44.1 kHz. The last window may be shorter and is averaged over its
    // own length.
    const size_t window = kSampleRate / 100;
    std::vector<double> energies;
    double loudest = 0.0;
    for (size_t b = 0; b < s.left.size(); b += window) {
        size_t e = std::min(b + window, s.left.size());
        double sum = 0.0;
        for (size_t i = b; i < e; ++i) sum += s.left[i] * s.left[i] + s.right[i] * s.right[i];
        energies.push_back(sum / (2.0 * (e - b)));
        loudest = std::max(loudest, energies.back());
    }
    double total = 0.0;
    size_t counted = 0;
    for (double en : energies) {
        // The test is on mean energy, a squared amplitude, so the factor 1e-6 corresponds to the
        // 1/1000 amplitude ratio.
        if (en >= loudest * 1e-6) {
            total += en;
            ++counted;
        }
    }
    // Silent input yields 0, which normalise takes as nothing to do.
    return counted ? std::sqrt(total / counted) : 0.0;
}

void normalise(Stereo& s, double targetRms) {
    double rms = soundingRms(s);
    if (rms <= 0.0) return;
    // The gain is applied inside softLimit, so scaling and bending happen in one pass. Where peaks
    // are bent, the resulting RMS lands a little below the target.
    double gain = targetRms / rms;
    softLimit(s.left, gain);
    softLimit(s.right, gain);
}

}  // namespace

Stereo renderScore(const Score& score) {
    const size_t n = static_cast<size_t>(score.lengthSamples);
    Stereo dry{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    std::vector<float> reverbSend(n, 0.0f), echoSend(n, 0.0f);
    bool anyReverb = false, anyEcho = false;
    for (const NoteEvent& note : score.notes) {
        // note.instrument indexes score.instruments, and parseScore only ever stores indices of
        // instruments it has found.
        const Instrument& inst = score.instruments[note.instrument];
        std::vector<float> v =
            renderNote(inst, note.pitch, static_cast<double>(note.gate) / kSampleRate,
                       note.velocity, note.seed);
        double gl, gr;
        panGains(inst.pan, inst.gain, gl, gr);
        anyReverb |= inst.reverb > 0.0;
        anyEcho |= inst.echo > 0.0;
        // Anything that runs past the loop's end wraps to its start through the at == n reset, so
        // the last bar's tails sound at the beginning.
        size_t at = static_cast<size_t>(note.start) % n;
        for (float x : v) {
            dry.left[at] += static_cast<float>(x * gl);
            dry.right[at] += static_cast<float>(x * gr);
            // The sends are taken after gain but before panning, so reverb and echo receive a mono
            // signal.
            reverbSend[at] += static_cast<float>(x * inst.gain * inst.reverb);
            echoSend[at] += static_cast<float>(x * inst.gain * inst.echo);
            if (++at == n) at = 0;
        }
    }

    // Reverb and echo first run over the loop's last few seconds (as many as their tails
    // last) and then over the whole loop, which is kept: its start so holds the tail of its
    // own end, and the joint is seamless.
    const size_t echoDelay =
        static_cast<size_t>(std::llround(score.echoBeats * 60.0 / score.tempo * kSampleRate));
    // This is the number of samples until the repeats fall to 1e-4 (-80 dB). A delay of 11025 with
    // feedback 0.5 gives ln(1e-4)/ln(0.5) ≈ 13.3 repeats, about 146,500 samples. With zero
    // feedback there is a single repeat, one delay long.
    double echoTail = score.echoFeedback > 0.0
                          ? echoDelay * std::log(1e-4) / std::log(score.echoFeedback)
                          : echoDelay;
    // The warm-up lasts at least 4 s, for the reverb, and longer when the echo tail needs more.
    const size_t warmUp =
        static_cast<size_t>(std::max(4.0 * kSampleRate, anyEcho ? echoTail : 0.0));
    Reverb reverb(score.reverbSize, score.reverbDamp);
    std::vector<float> echoL(echoDelay, 0.0f), echoR(echoDelay, 0.0f);
    size_t echoIdx = 0;
    for (size_t step = 0; step < warmUp + n; ++step) {
        // The first warmUp steps run over the loop's last warmUp samples, wrapping more than once
        // if warmUp exceeds n, and step warmUp lands on index 0. With n = 1000 and warmUp = 300,
        // step 0 reads index 700 and step 300 reads index 0.
        size_t i = (step + n - warmUp % n) % n;
        float wl = 0.0f, wr = 0.0f;
        if (anyReverb) reverb.process(reverbSend[i], wl, wr);
        if (anyEcho) {  // ping-pong: each repeat crosses to the other side
            float yl = echoL[echoIdx], yr = echoR[echoIdx];
            // The left line takes the new input plus the fed-back right repeat, and the right line
            // takes the left repeat. Repeats therefore start on the left and then alternate sides.
            echoL[echoIdx] = static_cast<float>(echoSend[i] + yr * score.echoFeedback);
            echoR[echoIdx] = static_cast<float>(yl * score.echoFeedback);
            if (++echoIdx == echoDelay) echoIdx = 0;
            wl += yl;
            wr += yr;
        }
        // Output from the warm-up is discarded, so each loop sample receives wet signal exactly
        // once.
        if (step >= warmUp) {
            dry.left[i] += wl;
            dry.right[i] += wr;
        }
    }
    // levelDb is relative to kMusicRms: -3 gives a target of 0.13·0.708 ≈ 0.092.
    normalise(dry, kMusicRms * dbToGain(score.levelDb));
    return dry;
}

Stereo renderEffect(const Effect& fx) {
    const size_t n = static_cast<size_t>(fx.lengthSamples);
    Stereo out{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    std::vector<float> reverbSend(n, 0.0f);
    for (size_t k = 0; k < fx.layers.size(); ++k) {
        const EffectLayer& layer = fx.layers[k];
        std::vector<float> v = renderNote(layer.instrument, layer.pitch, layer.dur, layer.velocity,
                                          hashSeed(fx.name, static_cast<uint32_t>(k)));
        double gl, gr;
        panGains(layer.instrument.pan, layer.instrument.gain, gl, gr);
        // The layer start is rounded to samples. Samples falling past the effect's length are cut,
        // not wrapped as in renderScore.
        size_t at = static_cast<size_t>(std::llround(layer.at * kSampleRate));
        for (size_t i = 0; i < v.size() && at + i < n; ++i) {
            out.left[at + i] += static_cast<float>(v[i] * gl);
            out.right[at + i] += static_cast<float>(v[i] * gr);
            reverbSend[at + i] +=
                static_cast<float>(v[i] * layer.instrument.gain * layer.instrument.reverb);
        }
    }
    // Every effect uses the same fixed room, and the reverb always runs. Its ring past n is lost,
    // which the fade below accounts for.
    Reverb reverb(0.7, 0.5);
    for (size_t i = 0; i < n; ++i) {
        float wl, wr;
        reverb.process(reverbSend[i], wl, wr);
        out.left[i] += wl;
        out.right[i] += wr;
    }
    // The file ends in silence: a 20 ms fade cuts whatever still rings at the end.
    const size_t fade = std::min(n, static_cast<size_t>(kSampleRate / 50));
    // The gain falls from just under 1 at 20 ms before the end (882 samples at 44.1 kHz) to 0 at
    // the last sample, since i counts backwards from the end.
    for (size_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / fade;
        out.left[n - 1 - i] *= g;
        out.right[n - 1 - i] *= g;
    }
    normalise(out, kEffectRms * dbToGain(fx.levelDb));
    return out;
}

Levels measure(const Stereo& s) {
    Levels lv;
    double sum = 0.0;
    for (size_t i = 0; i < s.left.size(); ++i) {
        sum += s.left[i] * s.left[i] + s.right[i] * s.right[i];
        lv.peak = std::max({lv.peak, static_cast<double>(std::abs(s.left[i])),
                            static_cast<double>(std::abs(s.right[i]))});
    }
    // Unlike soundingRms, this counts silence too, so it reports what the file really holds.
    lv.rms = s.left.empty() ? 0.0 : std::sqrt(sum / (2.0 * s.left.size()));
    return lv;
}

}  // namespace soundgen
