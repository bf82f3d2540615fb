// Voices of the sound generator: one note of one instrument rendered to mono samples at
// 44.1 kHz. Everything is deterministic: noise comes from a seed the caller derives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100;

enum class Wave { Pulse, Triangle, Sine, Noise, Pluck, Fm, Kick, Snare, Hat };

// An instrument: a wave with its envelope, filter, placement and sends. Times in seconds,
// frequencies in Hz, pitch depths in semitones, levels linear.
struct Instrument {
    std::string name;
    Wave wave = Wave::Pulse;
    double gain = 0.5;
    double pan = 0.0;  // -1 left .. +1 right
    // ADSR: attack and decay times, sustain level, release time after the gate closes.
    double attack = 0.005, decay = 0.1, sustain = 1.0, release = 0.05;
    double duty = 0.5;    // pulse width, 0..1
    double detune = 0.0;  // cents between two unison oscillators; 0 = one oscillator
    double cutoff = 0.0;  // one-pole low-pass corner; 0 = open
    double vibDepth = 0.0, vibRate = 5.0, vibDelay = 0.25;
    double ring = 1.0;     // pluck: time to fall by 60 dB; drums: decay time
    double bright = 0.5;   // pluck: 0 dull .. 1 bright; noise drums: tone mix
    double pickPos = 0.0;  // pluck: pluck position along the string (0 = off), adds hollowness
    double ratio = 2.0, index = 2.0, indexDecay = 0.5;  // FM: modulator ratio, depth, fall time
    double sweep = 0.0;  // kick: start pitch as a multiple of the note; 0 = none
    double steps = 0.0;  // quantise the wave to this many levels (a retro triangle); 0 = off
    double reverb = 0.0, echo = 0.0;  // send levels into the track's reverb and echo
};

// Pitch over time for one note: a glide from `freq` to `freqEnd` and an optional arpeggio
// that steps through `arp` semitone offsets every `arpStep` seconds.
struct Pitch {
    double freq = 440.0;
    double freqEnd = 0.0;  // 0 = no glide
    std::vector<double> arp;
    double arpStep = 0.05;
};

// Applies `key=value` to an instrument; returns an error text, empty on success.
std::string setInstrumentParam(Instrument& inst, const std::string& key, const std::string& value);
// Parses a wave name ("pulse", "tri", "pluck", ...); false when unknown.
bool parseWave(const std::string& name, Wave& wave);

// Renders one note: `gate` seconds held, then the release. `velocity` 0..1 scales the note;
// the instrument's gain and pan are applied by the mixer, not here.
std::vector<float> renderNote(const Instrument& inst, const Pitch& pitch, double gate,
                              double velocity, uint32_t seed);

// Small deterministic generator for noise and pluck excitation.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return (next() >> 8) * (2.0 / 16777216.0) - 1.0; }  // -1..1
};

uint32_t hashSeed(const std::string& text, uint32_t extra);

}  // namespace soundgen
