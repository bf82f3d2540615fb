// Voices of the sound generator: pulse, triangle, sine, noise, a Karplus-Strong plucked
// string, two-operator FM and three drums, each shaped by an ADSR envelope.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Envelope level at `t` seconds into a note whose gate closes at `gate` seconds.
double envelopeAt(const Instrument& in, double t, double gate) {
    // While the gate is open the level rises linearly over attack, then falls from 1 to sustain
    // along a squared curve over decay. With attack 0.005, decay 0.1, sustain 0.5 and u = 0.055, u
    // becomes 0.05 after the attack, rest is 0.5 and the level is 0.5 + 0.5 * 0.25 = 0.625. A zero
    // attack or decay skips its branch for u >= 0, so neither divides by zero.
    auto held = [&](double u) {
        if (u < in.attack) return u / in.attack;
        u -= in.attack;
        if (u < in.decay) {
            double rest = 1.0 - u / in.decay;
            return in.sustain + (1.0 - in.sustain) * rest * rest;
        }
        return in.sustain;
    };
    // The release starts from whatever level held() reached when the gate closed, so a note cut
    // during its attack releases from below 1 instead of jumping.
    if (t < gate) return held(t);
    double after = t - gate;
    // A zero release or a time past the release gives silence; this also keeps the division below
    // away from zero.
    if (in.release <= 0.0 || after >= in.release) return 0.0;
    double rest = 1.0 - after / in.release;
    // The fall is squared, so halfway through the release the level is a quarter of the gate
    // level.
    return held(gate) * rest * rest;
}

// Band-limiting correction for a step in a naive pulse (polyBLEP); `t` is the phase since
// the step in cycles, `dt` the phase increment per sample.
double polyBlep(double t, double dt) {
    // Within one sample after a step, t is scaled to 0..1 and the correction runs from -1 to 0;
    // within one sample before the wrap, it runs from 0 to 1. Together they round off the jump of
    // 2 at the discontinuity.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The naive pulse rises at phase 0, so that correction is added. It falls at duty, so that
// correction is subtracted, with its phase measured from duty and wrapped into 0..1.
double pulseSample(double phase, double dt, double duty) {
    double y = phase < duty ? 1.0 : -1.0;
    y += polyBlep(phase, dt);
    double fall = phase - duty;
    if (fall < 0.0) fall += 1.0;
    y -= polyBlep(fall, dt);
    // The naive pulse averages 2 * duty - 1; a duty of 0.25 gives -0.5, which is subtracted here.
    return y - (2.0 * duty - 1.0);  // no DC, whatever the width
}

// sin(2 pi phase) from a table with linear interpolation: accurate to about 1e-6, much
// cheaper than the library's sine for hundreds of thousands of notes.
double sineOf(double phase) {
    constexpr int kSize = 4096;
    // The table is built once, on the first call. Its extra entry at kSize lets table[i + 1] be
    // read for the last interval.
    static const std::vector<double> table = [] {
        std::vector<double> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = std::sin(kTwoPi * i / kSize);
        return t;
    }();
    // The phase is wrapped into 0..1 first, so negative or large phases, such as FM's modulated
    // one, index correctly.
    double x = (phase - std::floor(phase)) * kSize;
    int i = static_cast<int>(x);
    double f = x - i;
    return table[i] + f * (table[i + 1] - table[i]);
}

// Pitch at each sample: the glide as a per-sample ratio, the arpeggio's step and the
// vibrato's swing, computed once per note where they do not change.
struct PitchTrack {
    const Pitch& p;
    const Instrument& in;
    // glide is a running multiplier, multiplied by glideRatio once per call until glideEnd, so the
    // pitch moves by equal semitones per second.
    double glide = 1.0, glideRatio = 1.0;
    size_t glideEnd = 0;
    std::vector<double> arpRatio;

    PitchTrack(const Pitch& pitch, const Instrument& inst, double gate) : p(pitch), in(inst) {
        if (p.freqEnd > 0.0 && gate > 0.0) {
            // After glideEnd steps the product reaches freqEnd / freq. A glide from 440 to 880 Hz
            // over 0.5 s gives glideEnd 22050 and a ratio of 2^(1/22050). The max keeps a gate
            // shorter than one sample from dividing by zero.
            glideEnd = static_cast<size_t>(gate * kSampleRate);
            glideRatio = std::pow(p.freqEnd / p.freq, 1.0 / std::max<size_t>(glideEnd, 1));
        }
        // Offsets become frequency ratios once per note: 0, 4, 7 give 1, about 1.26 and about
        // 1.498.
        for (double semis : p.arp) arpRatio.push_back(std::pow(2.0, semis / 12.0));
    }

    // glide is advanced on each call, so at() must be called with i = 0, 1, 2, ... in order. After
    // glideEnd the release keeps the end pitch.
    double at(size_t i) {
        double f = p.freq * glide;
        if (i < glideEnd) glide *= glideRatio;
        double t = static_cast<double>(i) / kSampleRate;
        // The arpeggio cycles through its ratios: with arpStep 0.05, t = 0.12 uses entry 2 modulo
        // the count.
        if (!arpRatio.empty() && p.arpStep > 0.0)
            f *= arpRatio[static_cast<size_t>(t / p.arpStep) % arpRatio.size()];
        if (in.vibDepth > 0.0 && t >= in.vibDelay) {
            // Vibrato fades in over 0.15 s after vibDelay. vibRate is in Hz because sineOf takes
            // cycles, and the depth in semitones becomes a ratio through exp2.
            double ramp = std::min((t - in.vibDelay) / 0.15, 1.0);
            f *= std::exp2(ramp * in.vibDepth * sineOf(in.vibRate * t) / 12.0);
        }
        return f;
    }
};

void renderPluck(const Instrument& in, double freq, std::vector<float>& out, Rng& rng) {
    // A string of L samples with an averaging loop filter and a first-order all-pass for the
    // fractional rest of the period, so that the pitch is exact.
    double period = kSampleRate / freq;
    // The averaging filter delays by s samples and the all-pass by about frac, so length + s +
    // frac equals the period. At 440 Hz with bright 0.5, the period is about 100.23, s = 0.29,
    // length = 99 and frac is about 0.94, giving c of about 0.03.
    double s = 0.5 - 0.42 * std::clamp(in.bright, 0.0, 1.0);  // loop filter delay, samples
    // Subtracting 0.5 before the floor keeps frac between 0.5 and 1.5; very high notes are held to
    // at least 2 samples.
    int length = std::max(2, static_cast<int>(std::floor(period - s - 0.5)));
    double frac = period - s - length;
    double c = (1.0 - frac) / (1.0 + frac);
    // After ring seconds (ring * freq periods) the string has fallen by 10^-3, which is 60 dB.
    // With ring 1 at 440 Hz, gain is about 0.984 per pass.
    double gain = std::pow(10.0, -3.0 / (std::max(in.ring, 0.01) * freq));  // per period

    std::vector<double> line(length);
    double smooth = 0.0, mean = 0.0;
    // The excitation is low-passed noise; a larger pole keeps more of the high harmonics.
    double pole = 0.15 + 0.8 * std::clamp(in.bright, 0.0, 1.0);  // excitation brightness
    for (int i = 0; i < length; ++i) {
        smooth += pole * (rng.uniform() - smooth);
        line[i] = smooth;
    }
    if (in.pickPos > 0.0) {  // plucking off-centre cancels the harmonics with a node there
        int shift = std::max(1, static_cast<int>(in.pickPos * length));
        std::vector<double> copy = line;
        // Subtracting a copy shifted by the pick position makes a comb. The shift is at least 1,
        // so any pickPos above 0 has an effect; pickPos 0.5 on 99 samples shifts by 49.
        for (int i = 0; i < length; ++i) line[i] = copy[i] - copy[(i + shift) % length];
    }
    for (double v : line) mean += v;
    mean /= length;
    // The line loses its mean and is scaled to a peak of 1. Starting peak at 1e-9 avoids dividing
    // by zero on an all-zero line.
    double peak = 1e-9;
    for (double& v : line) {
        v -= mean;
        peak = std::max(peak, std::abs(v));
    }
    for (double& v : line) v /= peak;

    double prev = 0.0, apIn = 0.0, apOut = 0.0;
    int idx = 0;
    // Each sample is read from the line, then replaced by its filtered, all-passed and damped
    // value, which is read again length samples later. The output is the unfiltered read.
    for (float& o : out) {
        double x = line[idx];
        double lp = (1.0 - s) * x + s * prev;
        prev = x;
        // The first-order all-pass, y = c*x + x[n-1] - c*y[n-1], adds the fractional delay.
        double ap = c * lp + apIn - c * apOut;
        apIn = lp;
        apOut = ap;
        line[idx] = ap * gain;
        if (++idx == length) idx = 0;
        o = static_cast<float>(x);
    }
}

}  // namespace

uint32_t hashSeed(const std::string& text, uint32_t extra) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char ch : text) h = (h ^ ch) * 16777619u;
    h = (h ^ extra) * 16777619u;
    h ^= h >> 15;
    // Zero is mapped to 1, so the result is never zero.
    return h ? h : 1u;
}

bool parseWave(const std::string& name, Wave& wave) {
    static const struct {
        const char* name;
        Wave wave;
    } kWaves[] = {{"pulse", Wave::Pulse}, {"tri", Wave::Triangle}, {"sine", Wave::Sine},
                  {"noise", Wave::Noise}, {"pluck", Wave::Pluck},  {"fm", Wave::Fm},
                  {"kick", Wave::Kick},   {"snare", Wave::Snare},  {"hat", Wave::Hat}};
    for (const auto& w : kWaves) {
        if (name == w.name) {
            wave = w.wave;
            return true;
        }
    }
    return false;
}

std::string setInstrumentParam(Instrument& in, const std::string& key, const std::string& value) {
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    // strtod must consume the whole text, so inputs such as "0.5x" and "" are rejected.
    if (value.empty() || *end != '\0') return "bad number '" + value + "' for " + key;
    static const struct {
        const char* key;
        // Each entry holds a pointer to a member, so one table can set any double field. Ranges
        // are inclusive.
        double Instrument::*field;
        double lo, hi;
    } kParams[] = {
        {"gain", &Instrument::gain, 0, 4},         {"pan", &Instrument::pan, -1, 1},
        {"a", &Instrument::attack, 0, 10},         {"d", &Instrument::decay, 0, 30},
        {"s", &Instrument::sustain, 0, 1},         {"r", &Instrument::release, 0, 30},
        {"duty", &Instrument::duty, 0.01, 0.99},   {"detune", &Instrument::detune, 0, 100},
        {"cutoff", &Instrument::cutoff, 0, 20000}, {"vib", &Instrument::vibDepth, 0, 12},
        {"vibrate", &Instrument::vibRate, 0, 30},  {"vibdelay", &Instrument::vibDelay, 0, 10},
        {"ring", &Instrument::ring, 0.001, 30},    {"bright", &Instrument::bright, 0, 1},
        {"pick", &Instrument::pickPos, 0, 0.5},    {"ratio", &Instrument::ratio, 0, 32},
        {"index", &Instrument::index, 0, 50},      {"indexdecay", &Instrument::indexDecay, 0, 30},
        {"sweep", &Instrument::sweep, 0, 32},      {"steps", &Instrument::steps, 0, 256},
        {"reverb", &Instrument::reverb, 0, 2},     {"echo", &Instrument::echo, 0, 2},
    };
    for (const auto& p : kParams) {
        if (key == p.key) {
            if (v < p.lo || v > p.hi) return key + " out of range: " + value;
            in.*p.field = v;
            return "";
        }
    }
    return "unknown parameter '" + key + "'";
}

std::vector<float> renderNote(const Instrument& in, const Pitch& pitch, double gate,
                              double velocity, uint32_t seed) {
    double total = gate + in.release;
    // Room for the gate and the release, rounded up: gate 1 s with release 0.5 s gives 66150
    // samples.
    size_t count = static_cast<size_t>(std::ceil(total * kSampleRate));
    std::vector<float> out(count, 0.0f);
    Rng rng(seed);
    const double dt = 1.0 / kSampleRate;

    if (in.wave == Wave::Pluck) {
        // Pluck uses only the start frequency; glide, arpeggio and vibrato do not reach it.
        renderPluck(in, pitch.freq, out, rng);
    } else {
        // The second oscillator starts at a seed-dependent phase: seed 12345 gives 0.345.
        double phase[2] = {0.0, static_cast<double>(seed % 1000) / 1000.0};
        double modPhase = 0.0, held = 0.0, holdPhase = 1.0, prevNoise = 0.0;
        int voices = in.detune > 0.0 ? 2 : 1;
        double spread[2] = {1.0, 1.0};
        if (voices == 2) {
            // Each oscillator sits half the detune away from the note, so detune 10 gives -5 and
            // +5 cents.
            spread[0] = std::pow(2.0, -0.5 * in.detune / 1200.0);
            spread[1] = std::pow(2.0, 0.5 * in.detune / 1200.0);
        }
        // Exponential falls as per-sample factors: drums fall by 60 dB over `ring`, the FM
        // depth by 1/e over `indexDecay`, the kick's pitch bend by 1/e over 30 ms.
        const double ringFall = std::exp(-6.9 * dt / in.ring);
        // An indexDecay of 0 keeps the FM depth constant.
        const double indexFall = in.indexDecay > 0.0 ? std::exp(-dt / in.indexDecay) : 1.0;
        const double bendFall = std::exp(-dt / 0.03), bodyFall = std::exp(-dt / 0.045);
        double ringAmp = 1.0, depth = in.index, bend = 1.0, body = 1.0;
        PitchTrack track(pitch, in, gate);
        for (size_t i = 0; i < count; ++i) {
            double f = track.at(i);
            double y = 0.0;
            switch (in.wave) {
                case Wave::Pulse:
                case Wave::Triangle:
                case Wave::Sine:
                    for (int v = 0; v < voices; ++v) {
                        double step = f * spread[v] * dt;
                        double p = phase[v];
                        if (in.wave == Wave::Pulse) y += pulseSample(p, step, in.duty);
                        if (in.wave == Wave::Triangle) y += 4.0 * std::abs(p - 0.5) - 1.0;
                        if (in.wave == Wave::Sine) y += sineOf(p);
                        p += step;
                        phase[v] = p - std::floor(p);
                    }
                    // Averaging keeps two detuned voices at the level of one.
                    y /= voices;
                    break;
                case Wave::Noise:  // white noise held at a rate set by the pitch: low = rumble
                    // holdPhase starts at 1, so the first sample draws a value. There are four new
                    // values per pitch cycle, so a 100 Hz note draws 400 a second.
                    holdPhase += f * 4.0 * dt;
                    if (holdPhase >= 1.0) {
                        holdPhase -= std::floor(holdPhase);
                        held = rng.uniform();
                    }
                    y = held;
                    break;
                case Wave::Fm:
                    // The depth is in radians and is divided by 2π to turn it into cycles for
                    // sineOf.
                    y = sineOf(phase[0] + depth * sineOf(modPhase) / kTwoPi);
                    depth *= indexFall;
                    phase[0] += f * dt;
                    phase[0] -= std::floor(phase[0]);
                    modPhase += f * in.ratio * dt;
                    modPhase -= std::floor(modPhase);
                    break;
                case Wave::Kick: {
                    // The kick starts at sweep times the note and bends down toward it: sweep 4
                    // starts at 4x and is about 2.1x after 30 ms. A sweep of 1 or less does not
                    // bend.
                    double mult = in.sweep > 1.0 ? 1.0 + (in.sweep - 1.0) * bend : 1.0;
                    bend *= bendFall;
                    y = sineOf(phase[0]) * ringAmp;
                    phase[0] += f * mult * dt;
                    phase[0] -= std::floor(phase[0]);
                    break;
                }
                case Wave::Snare: {
                    double noise = rng.uniform();
                    double tone = sineOf(phase[0]) * body;
                    body *= bodyFall;
                    phase[0] += f * dt;
                    phase[0] -= std::floor(phase[0]);
                    // bright weighs noise against a tone body that falls with a 45 ms time
                    // constant; both then fall with ringAmp.
                    y = (in.bright * noise + (1.0 - in.bright) * tone) * ringAmp;
                    break;
                }
                case Wave::Hat: {  // differenced noise keeps only the hiss
                    double noise = rng.uniform();
                    // The difference of successive noise values is a first-order high-pass. Its
                    // range is -2..2, so it is halved.
                    y = 0.5 * (noise - prevNoise) * ringAmp;
                    prevNoise = noise;
                    break;
                }
                case Wave::Pluck:
                    break;
            }
            // ringAmp advances for every wave, but only the drums read it.
            ringAmp *= ringFall;
            out[i] = static_cast<float>(y);
        }
    }

    // A one-pole low-pass coefficient; a cutoff of 0 gives 1, so state follows the input exactly.
    double lowpass = in.cutoff > 0.0 ? 1.0 - std::exp(-kTwoPi * in.cutoff * dt) : 1.0;
    double state = 0.0;
    // steps 16 gives levels 8, rounding to multiples of 1/8: 17 values from -1 to 1.
    double levels = in.steps >= 2.0 ? in.steps / 2.0 : 0.0;
    for (size_t i = 0; i < count; ++i) {
        double y = out[i];
        if (levels > 0.0) y = std::round(y * levels) / levels;
        state += lowpass * (y - state);
        // Quantising comes before the filter, and the envelope and velocity are applied last, so
        // the envelope's smooth fade is never quantised.
        out[i] = static_cast<float>(state * envelopeAt(in, i * dt, gate) * velocity);
    }
    return out;
}

}  // namespace soundgen
