// Parser of scores (a compact MML-like notation) and effect sheets.
#include "score.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace soundgen {
namespace {

// Every parsing helper throws this. Only parseScore and parseEffects catch it, adding the line
// number when there is one.
struct ParseError {
    std::string what;
};

// Only spaces, tabs and carriage returns are stripped, so CRLF files parse like LF files. An
// all-blank string gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Empty text, trailing characters and values outside lo..hi (inclusive) are all rejected: "12x"
// for a tempo throws "bad tempo '12x'".
long parseInt(const std::string& s, long lo, long hi, const std::string& what) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < lo || v > hi)
        throw ParseError{"bad " + what + " '" + s + "'"};
    return v;
}

double parseDouble(const std::string& s, const std::string& what) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Any trailing character fails, so "0.5dB" is rejected. The range is left to the caller.
    if (s.empty() || *end != '\0') throw ParseError{"bad " + what + " '" + s + "'"};
    return v;
}

// Splits "key=value" words; throws on a word without '='.
std::vector<std::pair<std::string, std::string>> keyValues(const std::vector<std::string>& w,
                                                           size_t from) {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = from; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        // A word that begins with '=' fails here. An empty value, as in "size=", passes and is
        // left to the caller.
        if (eq == std::string::npos || eq == 0) throw ParseError{"expected key=value: " + w[i]};
        out.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
    }
    return out;
}

int semitoneOf(char letter) {
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    // Callers check that the letter is 'a'..'g' first. The values are semitones above C, so 'a' is
    // 9 and a4 becomes MIDI 12·5 + 9 = 69.
    return kSemis[letter - 'a'];
}

// Equal temperament with MIDI 69 at 440 Hz: 60 (c4) gives about 261.6 Hz.
double midiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Replaces $NAME by its definition and [ ... ]N by N copies, innermost first.
std::string expand(std::string text, const std::map<std::string, std::string>& defs) {
    // Each pass replaces every $NAME once, and names found inside a definition need a further
    // pass. Beyond 17 passes, as with a phrase that refers to itself, expansion stops with an
    // error.
    for (int depth = 0; text.find('$') != std::string::npos; ++depth) {
        if (depth > 16) throw ParseError{"phrases nest too deep"};
        std::string out;
        for (size_t i = 0; i < text.size();) {
            if (text[i] != '$') {
                out += text[i++];
                continue;
            }
            size_t j = i + 1;
            // A name runs over letters, digits and underscores, so "$riff." looks up "riff".
            while (j < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                ++j;
            auto it = defs.find(text.substr(i + 1, j - i - 1));
            if (it == defs.end()) throw ParseError{"unknown phrase " + text.substr(i, j - i)};
            // The spaces keep the body from merging with the text around it.
            out += " " + it->second + " ";
            i = j;
        }
        text = out;
    }
    for (;;) {
        // The first ']' and the nearest '[' before it always form an innermost pair, so "[c
        // [d]3]2" expands the d's first and the whole group last.
        size_t close = text.find(']');
        if (close == std::string::npos) break;
        size_t open = text.rfind('[', close);
        if (open == std::string::npos) throw ParseError{"']' without '['"};
        size_t j = close + 1;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        // The count is 1..64 when digits follow ']', and 2 otherwise: "[c d]" plays c d c d.
        long times = j > close + 1
                         ? parseInt(text.substr(close + 1, j - close - 1), 1, 64, "repeat count")
                         : 2;
        std::string body = text.substr(open + 1, close - open - 1), copies;
        for (long k = 0; k < times; ++k) copies += " " + body + " ";
        // The count's digits are removed together with the brackets.
        text = text.substr(0, open) + copies + text.substr(j);
    }
    // Once every ']' is gone, any '[' left over had no partner.
    if (text.find('[') != std::string::npos) throw ParseError{"'[' without ']'"};
    return text;
}

// What a part remembers between its lines.
struct PartState {
    int instrument = 0;
    int octave = 4;
    int defaultTicks = kTicksPerWhole / 4;
    // Velocity is on a 0..15 scale and is divided by 15 when a note is stored.
    int velocity = 12;
    // A note sounds for gateEighths/8 of its length, so 7 leaves a short gap before the next note.
    int gateEighths = 7;
    int64_t tick = 0;
    // A following '^' lengthens exactly these notes. A rest clears the list, so '^' after r
    // lengthens only the rest.
    std::vector<size_t> lastNotes;  // indices in `ticks` of the last note or chord
    int64_t lastTicks = 0;          // its length so far
};

struct TickNote {
    int instrument;
    // Start and length stay in ticks until all parts are parsed, then become samples.
    int64_t start, length;  // ticks
    int gateEighths;
    double freq, velocity;
    uint32_t seed;
};

class PartParser {
  public:
    // The parser keeps references to the text, state, note list and label, so all of them must
    // outlive run().
    PartParser(const std::string& text, PartState& st, std::vector<TickNote>& notes,
               const std::string& label, int barTicks)
        : s_(text), st_(st), notes_(notes), label_(label), barTicks_(barTicks) {}

    void run() {
        // The comma operator skips whitespace before each test, so trailing spaces end the loop.
        while (skipSpace(), pos_ < s_.size()) {
            char c = lower(s_[pos_++]);
            if (c >= 'a' && c <= 'g') {
                int midi = pitchAfter(c, st_.octave);
                // A single note is handled as a one-note chord.
                addNotes({midi}, lengthTicks());
            } else if (c == 'r') {
                int64_t len = lengthTicks();
                st_.lastNotes.clear();
                st_.lastTicks = len;
                st_.tick += len;
            } else if (c == '^') {
                int64_t len = lengthTicks();
                // A tie lengthens every note of the last note or chord and advances the part's
                // time by the same amount.
                for (size_t i : st_.lastNotes) notes_[i].length += len;
                st_.lastTicks += len;
                st_.tick += len;
            } else if (c == 'o') {
                st_.octave = static_cast<int>(number(0, 8, "octave"));
            } else if (c == '>') {
                if (++st_.octave > 8) throw ParseError{"octave above 8"};
            } else if (c == '<') {
                if (--st_.octave < 0) throw ParseError{"octave below 0"};
            } else if (c == 'l') {
                // 'l' requires digits, so "l." alone is an error. Dots still count: "l4." sets a
                // dotted quarter.
                st_.defaultTicks = static_cast<int>(lengthTicks(true));
            } else if (c == 'v') {
                st_.velocity = static_cast<int>(number(0, 15, "velocity"));
            } else if (c == 'q') {
                st_.gateEighths = static_cast<int>(number(1, 8, "gate"));
            } else if (c == '{') {
                chord();
            } else if (c == '|') {
                // '|' is only a check: the part's time must lie on a bar line, which is
                // beatsPerBar quarters long.
                if (st_.tick % barTicks_ != 0) {
                    throw ParseError{"bar check failed in part " + label_ + ": bar " +
                                     std::to_string(st_.tick / barTicks_ + 1) + " has " +
                                     std::to_string(st_.tick % barTicks_) + " ticks"};
                }
            } else {
                throw ParseError{std::string("unexpected '") + s_[pos_ - 1] + "'"};
            }
        }
    }

  private:
    static char lower(char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    long number(long lo, long hi, const std::string& what) {
        size_t b = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        return parseInt(s_.substr(b, pos_ - b), lo, hi, what);
    }

    // A length in ticks: digits and dots, or the default length when there are none.
    int64_t lengthTicks(bool required = false) {
        int64_t ticks = st_.defaultTicks;
        if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            // The length is a division of the whole note: "8" is kTicksPerWhole/8. A division that
            // does not split the whole evenly is refused.
            long n = number(1, 64, "length");
            if (kTicksPerWhole % n != 0) throw ParseError{"length " + std::to_string(n)};
            ticks = kTicksPerWhole / n;
        } else if (required) {
            throw ParseError{"missing length"};
        }
        int64_t add = ticks;
        // Each dot adds half of the previous addition, so for a quarter of T ticks "4." gives 1.5T
        // and "4.." gives 1.75T. A dot fails once that half would not be a whole number of ticks.
        while (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (add % 2) throw ParseError{"too many dots"};
            add /= 2;
            ticks += add;
        }
        return ticks;
    }

    int pitchAfter(char letter, int octave) {
        int semi = semitoneOf(letter);
        while (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '#' || s_[pos_] == '-'))
            semi += s_[pos_++] == '-' ? -1 : 1;
        // Octave o starts at MIDI 12·(o+1), so c4 is 60. Accidentals add up, so "c++" is d.
        return 12 * (octave + 1) + semi;
    }

    void chord() {
        std::vector<int> midis;
        // Octave moves inside braces change a local copy and end with the chord. Within the chord
        // they accumulate from note to note.
        int octave = st_.octave;
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size()) throw ParseError{"'{' without '}'"};
            char c = lower(s_[pos_++]);
            if (c == '}') break;
            if (c == '>')
                ++octave;
            else if (c == '<')
                --octave;
            else if (c >= 'a' && c <= 'g')
                midis.push_back(pitchAfter(c, octave));
            else
                throw ParseError{std::string("unexpected '") + c + "' in a chord"};
        }
        if (midis.empty()) throw ParseError{"empty chord"};
        addNotes(midis, lengthTicks());
    }

    void addNotes(const std::vector<int>& midis, int64_t len) {
        st_.lastNotes.clear();
        for (int midi : midis) {
            // The range check comes after accidentals and octave: MIDI 12..120, c0 to c9.
            if (midi < 12 || midi > 120) throw ParseError{"note out of range"};
            st_.lastNotes.push_back(notes_.size());
            notes_.push_back({st_.instrument, st_.tick, len, st_.gateEighths, midiToHz(midi),
                              st_.velocity / 15.0,
                              hashSeed(label_, static_cast<uint32_t>(notes_.size()))});
        }
        st_.lastTicks = len;
        st_.tick += len;
    }

    const std::string& s_;
    size_t pos_ = 0;
    PartState& st_;
    std::vector<TickNote>& notes_;
    const std::string& label_;
    int barTicks_;
};

int64_t ticksToSamples(int64_t ticks, int tempo) {
    // samples = ticks / ticksPerQuarter * 60 / tempo * rate, rounded to nearest
    int64_t num = ticks * 60 * kSampleRate * 2;
    int64_t den = static_cast<int64_t>(tempo) * kTicksPerQuarter * 2;
    return (num + den / 2) / den;
}

Instrument parseInstrument(const std::vector<std::string>& w, size_t waveAt) {
    Instrument inst;
    // The word at waveAt must exist and be accepted by parseWave.
    if (w.size() <= waveAt || !parseWave(w[waveAt], inst.wave))
        throw ParseError{"expected a wave: pulse tri sine noise pluck fm kick snare hat"};
    return inst;
}

}  // namespace

// Names such as "a4", "c#5" or "b-3" are accepted: a letter, accidentals, then one octave digit.
// Anything else returns false, so the caller can try a plain number instead; "a4" gives 440.
bool noteFrequency(const std::string& name, double& freq) {
    if (name.size() < 2) return false;
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (letter < 'a' || letter > 'g') return false;
    int semi = semitoneOf(letter);
    size_t i = 1;
    while (i < name.size() && (name[i] == '+' || name[i] == '#' || name[i] == '-'))
        semi += name[i++] == '-' ? -1 : 1;
    // Exactly one digit must end the name, so "a10" returns false.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    freq = midiToHz(12 * (name[i] - '0' + 1) + semi);
    return true;
}

bool parseScore(const std::string& text, Score& score, std::string& error) {
    // The score starts from its defaults. On failure it keeps whatever was parsed before the
    // error.
    score = Score{};
    std::map<std::string, std::string> defs;
    std::map<std::string, PartState> parts;
    std::vector<TickNote> notes;
    std::istringstream in(text);
    int lineNo = 0;
    try {
        for (std::string raw; std::getline(in, raw);) {
            ++lineNo;
            // Everything after the first '#' is dropped, so in score lines a sharp must be written
            // '+'.
            std::string line = trim(raw.substr(0, raw.find('#')));
            if (line.empty()) continue;
            std::vector<std::string> w = words(line);
            size_t colon = line.find(':');
            if (w[0] == "tempo") {
                score.tempo =
                    static_cast<int>(parseInt(w.size() == 2 ? w[1] : "", 30, 300, "tempo"));
            } else if (w[0] == "meter") {
                score.beatsPerBar =
                    static_cast<int>(parseInt(w.size() == 2 ? w[1] : "", 1, 16, "meter"));
            } else if (w[0] == "bars") {
                score.bars = static_cast<int>(parseInt(w.size() == 2 ? w[1] : "", 1, 512, "bars"));
            } else if (w[0] == "level") {
                score.levelDb = parseDouble(w.size() == 2 ? w[1] : "", "level");
            } else if (w[0] == "reverb" || w[0] == "echo") {
                for (auto& [k, v] : keyValues(w, 1)) {
                    double x = parseDouble(v, k);
                    // An unknown key and a value out of its range raise the same error.
                    if (w[0] == "reverb" && k == "size" && x >= 0 && x < 0.98)
                        score.reverbSize = x;
                    else if (w[0] == "reverb" && k == "damp" && x >= 0 && x <= 1)
                        score.reverbDamp = x;
                    else if (w[0] == "echo" && k == "beats" && x > 0 && x <= 8)
                        score.echoBeats = x;
                    else if (w[0] == "echo" && k == "feedback" && x >= 0 && x < 0.95)
                        score.echoFeedback = x;
                    else
                        throw ParseError{"bad " + w[0] + " setting " + k + "=" + v};
                }
            } else if (w[0] == "inst") {
                if (w.size() < 3) throw ParseError{"inst needs a name and a wave"};
                for (const Instrument& other : score.instruments)
                    if (other.name == w[1]) throw ParseError{"instrument " + w[1] + " twice"};
                Instrument inst = parseInstrument(w, 2);
                inst.name = w[1];
                for (auto& [k, v] : keyValues(w, 3)) {
                    std::string err = setInstrumentParam(inst, k, v);
                    if (!err.empty()) throw ParseError{err};
                }
                score.instruments.push_back(inst);
            } else if (w[0] == "def") {
                if (w.size() < 2) throw ParseError{"def needs a name"};
                // The body is the rest of the line after the name, with its spacing kept. The
                // search starts after the "def" keyword.
                size_t at = line.find(w[1], 3) + w[1].size();
                defs[w[1]] = line.substr(at);
            } else if (colon != std::string::npos) {
                std::string label = trim(line.substr(0, colon));
                // The instrument is the label up to its first '.', so "lead.1:" and "lead.2:" are
                // separate parts with separate state, both on instrument lead.
                std::string instName = label.substr(0, label.find('.'));
                int index = -1;
                for (size_t i = 0; i < score.instruments.size(); ++i)
                    if (score.instruments[i].name == instName) index = static_cast<int>(i);
                if (index < 0) throw ParseError{"unknown instrument '" + instName + "'"};
                // A part's state is created on first use. Later lines with the same label continue
                // where the part stopped.
                PartState& st = parts[label];
                st.instrument = index;
                // This runs for every line of a pluck part, so a 'q' set in such a part lasts only
                // to the end of its line.
                if (score.instruments[index].wave == Wave::Pluck) st.gateEighths = 8;
                std::string body = expand(line.substr(colon + 1), defs);
                PartParser(body, st, notes, label, score.beatsPerBar * kTicksPerQuarter).run();
            } else {
                throw ParseError{"unknown line '" + w[0] + "'"};
            }
        }
        lineNo = 0;
        // Clearing lineNo makes the whole-score errors below read without a line number.
        if (score.bars <= 0) throw ParseError{"missing 'bars'"};
        if (parts.empty()) throw ParseError{"no parts"};
        int64_t loopTicks = static_cast<int64_t>(score.bars) * score.beatsPerBar * kTicksPerQuarter;
        for (const auto& [label, st] : parts) {
            // Every part must fill exactly the loop: bars × meter quarters.
            if (st.tick != loopTicks) {
                throw ParseError{"part " + label + " lasts " + std::to_string(st.tick) +
                                 " ticks, the loop " + std::to_string(loopTicks)};
            }
        }
        score.lengthSamples = ticksToSamples(loopTicks, score.tempo);
        for (const TickNote& n : notes) {
            int64_t start = ticksToSamples(n.start, score.tempo);
            int64_t held = n.length * n.gateEighths / 8;
            // The held length is truncated to whole ticks, ticks·gate/8. Converting the start and
            // the end separately keeps each gate consistent with the rounding of its start.
            int64_t gate = ticksToSamples(n.start + held, score.tempo) - start;
            Pitch p;
            p.freq = n.freq;
            // Only the frequency is set; the other pitch fields keep their defaults.
            score.notes.push_back({n.instrument, start, gate, p, n.velocity, n.seed});
        }
    } catch (const ParseError& e) {
        error = lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + e.what : e.what;
        return false;
    }
    return true;
}

bool parseEffects(const std::string& text, std::vector<Effect>& effects, std::string& error) {
    effects.clear();
    std::istringstream in(text);
    int lineNo = 0;
    try {
        for (std::string raw; std::getline(in, raw);) {
            ++lineNo;
            // As in scores, everything after '#' is dropped, so a sharp in a note name such as
            // f=c+5 must be written '+'.
            std::string line = trim(raw.substr(0, raw.find('#')));
            if (line.empty()) continue;
            if (line.front() == '[') {
                // A line "[name]" opens a new effect, and every line up to the next such line
                // belongs to it. "[]" is refused.
                if (line.back() != ']' || line.size() < 3) throw ParseError{"bad effect name"};
                effects.push_back(Effect{});
                effects.back().name = line.substr(1, line.size() - 2);
                continue;
            }
            if (effects.empty()) throw ParseError{"expected [name] first"};
            Effect& fx = effects.back();
            std::vector<std::string> w = words(line);
            if (w[0] == "length") {
                double sec = parseDouble(w.size() == 2 ? w[1] : "", "length");
                if (sec <= 0.0 || sec > 10.0) throw ParseError{"length out of range"};
                // The length must be above 0 and at most 10 s, and is rounded to samples.
                fx.lengthSamples = static_cast<int64_t>(std::llround(sec * kSampleRate));
            } else if (w[0] == "level") {
                fx.levelDb = parseDouble(w.size() == 2 ? w[1] : "", "level");
            } else if (w[0] == "layer") {
                EffectLayer layer;
                layer.instrument = parseInstrument(w, 1);
                for (auto& [k, v] : keyValues(w, 2)) {
                    if (k == "at")
                        layer.at = parseDouble(v, k);
                    else if (k == "dur")
                        layer.dur = parseDouble(v, k);
                    else if (k == "vel")
                        layer.velocity = parseDouble(v, k);
                    else if (k == "step")
                        layer.pitch.arpStep = parseDouble(v, k);
                    else if (k == "f" || k == "to") {
                        double hz = 0.0;
                        // A note name is tried first, then a plain number in Hz, so "f=a4" and
                        // "f=440" give the same pitch.
                        if (!noteFrequency(v, hz)) hz = parseDouble(v, k);
                        if (hz <= 0.0 || hz > 20000.0) throw ParseError{"bad frequency " + v};
                        (k == "f" ? layer.pitch.freq : layer.pitch.freqEnd) = hz;
                    } else if (k == "arp") {
                        // "arp=0,4,7" becomes one number per comma-separated item.
                        std::istringstream steps(v);
                        for (std::string part; std::getline(steps, part, ',');)
                            layer.pitch.arp.push_back(parseDouble(part, "arp step"));
                    } else {
                        // Every other key is an instrument parameter of this layer's own
                        // instrument.
                        std::string err = setInstrumentParam(layer.instrument, k, v);
                        if (!err.empty()) throw ParseError{err};
                    }
                }
                // A start beyond the effect's length is accepted here; rendering simply cuts it.
                if (layer.at < 0.0 || layer.dur <= 0.0) throw ParseError{"bad at or dur"};
                fx.layers.push_back(layer);
            } else {
                throw ParseError{"unknown line '" + w[0] + "'"};
            }
        }
        lineNo = 0;
        for (const Effect& fx : effects) {
            // These checks run after all lines are read, so the order of length and layer lines
            // within an effect does not matter.
            if (fx.lengthSamples <= 0 || fx.layers.empty())
                throw ParseError{"effect " + fx.name + " needs a length and a layer"};
        }
    } catch (const ParseError& e) {
        error = lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + e.what : e.what;
        return false;
    }
    return true;
}

}  // namespace soundgen
