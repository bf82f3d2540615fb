// Scores and effect sheets: the text sources of the game's music and sound effects, parsed
// into notes on an exact sample timeline.
//
// A score is a list of lines: `tempo 132` (quarter notes a minute), `meter 4` (quarter
// notes a bar), `bars 16` (the loop's length), `level -1.5` (dB against the common
// loudness), `reverb size=0.8 damp=0.4`, `echo beats=0.75 feedback=0.35`,
// `inst NAME WAVE key=value...`, `def NAME text` (a phrase used as $NAME) and
// `NAME: notes` or `NAME.2: notes` (a part played by instrument NAME; lines add up).
// Notes: c d e f g a b with + or # (sharp) and - (flat), then a length (1 2 4 8 16 32, or
// 3 6 12 24 for triplets) and dots; r is a rest; ^len lengthens the note or rest before it;
// oN < > set the octave; lN the default length; vN the velocity 0..15; qN the held part of
// each note in eighths; {c e g}4 a chord; [ ... ]N repeats; | checks that a bar ends there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

namespace soundgen {

constexpr int kTicksPerWhole = 1536;  // divisible by 3 and by 2^9: triplets and 64ths
constexpr int kTicksPerQuarter = kTicksPerWhole / 4;

struct NoteEvent {
    int instrument;
    int64_t start;  // samples from the loop's start
    int64_t gate;   // samples held before the release
    Pitch pitch;
    double velocity;
    uint32_t seed;
};

struct Score {
    int tempo = 120;
    int beatsPerBar = 4;
    int bars = 0;
    double levelDb = 0.0;
    double reverbSize = 0.75, reverbDamp = 0.4;
    double echoBeats = 0.75, echoFeedback = 0.35;
    int64_t lengthSamples = 0;  // exact length of one loop
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> notes;
};

// Parses a score; on failure returns false with "line N: what" in `error`.
bool parseScore(const std::string& text, Score& score, std::string& error);

// One sound effect: layers of single notes over a fixed length.
struct EffectLayer {
    Instrument instrument;
    Pitch pitch;
    double at = 0.0;   // start, seconds
    double dur = 0.1;  // gate, seconds
    double velocity = 1.0;
};

struct Effect {
    std::string name;  // the file stem, UTF-8
    int64_t lengthSamples = 0;
    double levelDb = 0.0;
    std::vector<EffectLayer> layers;
};

// Parses an effect sheet: `[name]` starts an effect, `length SECONDS`, `level DB`, and
// `layer WAVE at=.. dur=.. f=HZ|NOTE to=HZ|NOTE arp=0,4,7 step=.. vel=.. key=value...`.
bool parseEffects(const std::string& text, std::vector<Effect>& effects, std::string& error);

// Frequency of a note name such as "a4" or "c+5"; false when it is not one.
bool noteFrequency(const std::string& name, double& freq);

}  // namespace soundgen
