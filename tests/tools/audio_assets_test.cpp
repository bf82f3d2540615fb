// The generated music and sound effects: the score notation and the loop renderer on small
// fixtures, then every file in BGM/ and SE/ decoded as the game decodes it (its own MP3 streams
// on libmpg123) for its length, loudness, headroom and seamless loop, and generation repeated
// to prove it gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "media/mp3_stream.h"
#include "mix.h"
#include "score.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- The score notation ---------------------------------------------------------------

constexpr const char* kHeader = "tempo 60\nmeter 4\nbars 1\ninst p pulse\n";
// At 60 a quarter note lasts 1 s = 44100 samples, which quarters and thirds divide exactly.
constexpr int64_t kQuarter = 44100;

TEST(ScoreNotation, PlacesNotesOnExactSamples) {
    struct Case {
        const char* part;
        std::vector<int64_t> starts;  // samples
        std::vector<int64_t> gates;   // samples held, q8 = the whole length
        std::vector<double> freqs;    // Hz
    };
    const Case cases[] = {
        {"q8 o4 a4 a8. a16 a2",
         {0, kQuarter, kQuarter * 7 / 4, 2 * kQuarter},
         {kQuarter, kQuarter * 3 / 4, kQuarter / 4, 2 * kQuarter},
         {440, 440, 440, 440}},
        {"q8 o4 a4 ^8 r8 a2", {0, 2 * kQuarter}, {kQuarter * 3 / 2, 2 * kQuarter}, {440, 440}},
        {"q4 o5 c+2 d-2", {0, 2 * kQuarter}, {kQuarter, kQuarter}, {554.365, 554.365}},
        {"q8 o4 {a >a}2 l12 [c]3 r4",
         {0, 0, 2 * kQuarter, 2 * kQuarter + kQuarter / 3, 2 * kQuarter + 2 * kQuarter / 3},
         {2 * kQuarter, 2 * kQuarter, kQuarter / 3, kQuarter / 3, kQuarter / 3},
         {440, 880, 261.626, 261.626, 261.626}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Score score;
        std::string error;
        ASSERT_TRUE(parseScore(std::string(kHeader) + "p: " + c.part + " |\n", score, error))
            << error;
        EXPECT_EQ(score.lengthSamples, 4 * kQuarter);
        ASSERT_EQ(score.notes.size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(score.notes[i].start, c.starts[i]) << "note " << i;
            EXPECT_EQ(score.notes[i].gate, c.gates[i]) << "note " << i;
            EXPECT_NEAR(score.notes[i].pitch.freq, c.freqs[i], 0.01) << "note " << i;
        }
    }
}

TEST(ScoreNotation, PhrasesExpandInsideParts) {
    Score score;
    std::string error;
    ASSERT_TRUE(parseScore(std::string(kHeader) + "def X c8 d8\np: [$X]2 $X $X |\n", score, error))
        << error;
    EXPECT_EQ(score.notes.size(), 8u);
}

TEST(ScoreNotation, RejectsMistakesWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"p: c2 c4 |\n", "line 5: bar check failed in part p: bar 1 has 1152 ticks"},
        {"p: c2\n", "part p lasts 768 ticks, the loop 1536"},
        {"q: c1\n", "line 5: unknown instrument 'q'"},
        {"p: c5\n", "line 5: length 5"},
        {"p: $Y\n", "line 5: unknown phrase $Y"},
        {"p: [c2\n", "line 5: '[' without ']'"},
        {"p: {c e\n", "line 5: '{' without '}'"},
        {"p: x1\n", "line 5: unexpected 'x'"},
        {"p: o9 c1\n", "line 5: bad octave '9'"},
        {"inst z saw\n", "line 5: expected a wave"},
        {"inst z sine gain=loud\n", "line 5: bad number 'loud' for gain"},
        {"inst z sine pan=2\n", "line 5: pan out of range: 2"},
        {"inst p sine\n", "line 5: instrument p twice"},
    };
    for (const auto& c : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(parseScore(std::string(kHeader) + c.text, score, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(EffectSheet, ReadsLayersAndRejectsMistakes) {
    std::vector<Effect> fx;
    std::string error;
    ASSERT_TRUE(parseEffects("[跳]\nlength 0.5\nlayer pulse at=0.1 dur=0.2 f=a4 to=880 arp=0,7\n",
                             fx, error))
        << error;
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].name, "跳");
    EXPECT_EQ(fx[0].lengthSamples, 22050);
    ASSERT_EQ(fx[0].layers.size(), 1u);
    EXPECT_DOUBLE_EQ(fx[0].layers[0].pitch.freq, 440.0);
    EXPECT_DOUBLE_EQ(fx[0].layers[0].pitch.freqEnd, 880.0);
    EXPECT_EQ(fx[0].layers[0].pitch.arp, (std::vector<double>{0, 7}));

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"length 1\n", "line 1: expected [name] first"},
        {"[a]\nlayer sine\n", "effect a needs a length and a layer"},
        {"[a]\nlength 1\nlayer sine f=h9\n", "line 3: bad f 'h9'"},
        {"[a]\nlength 1\nlayer sine dur=0\n", "line 3: bad at or dur"},
        {"[a]\nlength 20\n", "line 2: length out of range"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(parseEffects(c.text, fx, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

// ---- The loop renderer ------------------------------------------------------------------

TEST(LoopRender, TailsWrapToTheStartAndPeaksStayBelowTheCeiling) {
    // One bar whose last note rings a second past the loop's end, with reverb and echo.
    Score score;
    std::string error;
    ASSERT_TRUE(
        parseScore("tempo 120\nbars 1\necho beats=0.5 feedback=0.5\n"
                   "inst p pulse gain=2 r=1.0 reverb=1 echo=1\n"
                   "p: r2. q8 a4 |\n",
                   score, error))
        << error;
    Stereo loop = renderScore(score);
    ASSERT_EQ(loop.left.size(), static_cast<size_t>(score.lengthSamples));
    // The first half of the bar holds no note of its own: what sounds there is the last
    // note's release and its echoes carried over the wrap.
    double early = 0.0;
    for (size_t i = 0; i < 4410; ++i) early = std::max(early, double(std::abs(loop.left[i])));
    EXPECT_GT(early, 0.01);
    // And the seam is no bigger a step than the signal makes elsewhere.
    double step = std::abs(loop.left.front() - loop.left.back());
    double largest = 0.0;
    for (size_t i = 1; i < loop.left.size(); ++i)
        largest = std::max(largest, double(std::abs(loop.left[i] - loop.left[i - 1])));
    EXPECT_LE(step, largest);
    Levels lv = measure(loop);
    EXPECT_LT(lv.peak, kCeiling + 1e-6);
    EXPECT_GT(lv.rms, 0.3 * kMusicRms);
}

// ---- The generated files ----------------------------------------------------------------

// Tracks loop for as long as a screen lasts; jingles play once in the game but loop in the
// music room; effects play once.
enum class Kind { Track, Jingle, Effect };

struct SoundFile {
    const char* path;    // under the build directory
    const char* source;  // the score, or the effect's name in effects.sfx
    Kind kind;
    bool loops() const { return kind != Kind::Effect; }
};

const SoundFile kFiles[] = {
    {"BGM/music00.mp3", "music00.score", Kind::Track},
    {"BGM/music01.mp3", "music01.score", Kind::Track},
    {"BGM/music02.mp3", "music02.score", Kind::Track},
    {"BGM/music03.mp3", "music03.score", Kind::Track},
    {"BGM/music04.mp3", "music04.score", Kind::Track},
    {"BGM/music05.mp3", "music05.score", Kind::Track},
    {"BGM/music06.mp3", "music06.score", Kind::Jingle},
    {"BGM/music07.mp3", "music07.score", Kind::Jingle},
    {"SE/ジャンプ音.mp3", "ジャンプ音", Kind::Effect},
    {"SE/ボス撃破音.mp3", "ボス撃破音", Kind::Effect},
    {"SE/襖開閉音.mp3", "襖開閉音", Kind::Effect},
    {"SE/決定音.mp3", "決定音", Kind::Effect},
    {"SE/雑魚踏みつけ音.mp3", "雑魚踏みつけ音", Kind::Effect},
    {"SE/自機やられ音.mp3", "自機やられ音", Kind::Effect},
    {"SE/選択音.mp3", "選択音", Kind::Effect},
};

void PrintTo(const SoundFile& f, std::ostream* os) { *os << f.path; }

// The length its source asks for, in sample frames.
int64_t intendedFrames(const SoundFile& f) {
    const fs::path dir = HANEMARI_AUDIO_SOURCE_DIR;
    std::string error;
    if (f.loops()) {
        Score score;
        if (!parseScore(readFile(dir / f.source), score, error)) return -1;
        return score.lengthSamples;
    }
    std::vector<Effect> effects;
    if (!parseEffects(readFile(dir / "effects.sfx"), effects, error)) return -1;
    for (const Effect& fx : effects)
        if (fx.name == f.source) return fx.lengthSamples;
    return -1;
}

class GeneratedSound : public ::testing::TestWithParam<SoundFile> {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(mp3DecoderAvailable()); }
};

TEST_P(GeneratedSound, DecodesToItsLengthAudibleUnclippedAndSeamless) {
    const SoundFile& f = GetParam();
    const fs::path path = fs::path(HANEMARI_BUILD_DIR) / f.path;
    ASSERT_TRUE(fs::exists(path)) << path;
    // Read to its end as a voice plays it: 44.1 kHz stereo, block by block.
    std::string why;
    mpg123_handle* decoder = openDecoder(path.c_str(), true, why);
    ASSERT_NE(decoder, nullptr) << path << ": " << why;
    std::vector<int16_t> pcm;
    int16_t block[1024 * 2];
    for (size_t got; (got = readMp3(decoder, block, 1024)) > 0;)
        pcm.insert(pcm.end(), block, block + got * 2);
    closeMp3(decoder);
    const int64_t frames = static_cast<int64_t>(pcm.size() / 2);

    const int64_t intended = intendedFrames(f);
    ASSERT_GT(intended, 0) << "source of " << f.path;
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(intended), 0.02 * intended);
    // With LAME's info tag the decoder drops the encoder's delay and padding exactly; without
    // it about 2,000 frames of silence surround the sound and every loop gaps.
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(intended), 8.0);
    // A track may be decoded whole into memory, so it stays within 30 to 75 s; a jingle
    // lasts a few seconds.
    const double seconds = static_cast<double>(intended) / 44100;
    if (f.kind == Kind::Track) {
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 75.0);
    } else if (f.kind == Kind::Jingle) {
        EXPECT_GE(seconds, 2.0);
        EXPECT_LE(seconds, 10.0);
    }

    double sum = 0.0;
    int peak = 0;
    for (int16_t s : pcm) {
        sum += double(s) * s;
        peak = std::max(peak, std::abs(int(s)));
    }
    double rmsDb = 20.0 * std::log10(std::sqrt(sum / pcm.size()) / 32768.0);
    EXPECT_GT(rmsDb, f.loops() ? -24.0 : -30.0) << "too quiet";
    EXPECT_LT(peak, 32000) << "at or near full scale";

    if (f.loops() && frames > 2) {
        // Played end to start, the step from the last frame to the first must be no bigger
        // than the steps the music itself makes (its 99.9th percentile).
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<int> steps;
            for (int64_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(pcm[2 * i + ch] - pcm[2 * (i - 1) + ch]));
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
            int usual = steps[steps.size() * 999 / 1000];
            int seam = std::abs(pcm[ch] - pcm[2 * (frames - 1) + ch]);
            EXPECT_LE(seam, std::max(usual, 64)) << "channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFiles, GeneratedSound, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<SoundFile>& info) {
                             std::string name = "n";
                             name += std::to_string(info.index);
                             return name;
                         });

TEST(Generation, GivesTheSameBytesEveryTime) {
    const fs::path base = fs::temp_directory_path() / ("soundgen_test_" + std::to_string(getpid()));
    const fs::path first = base / "a", second = base / "b";
    for (const fs::path& out : {first, second}) {
        std::string cmd = std::string("'") + SOUNDGEN_PATH + "' '" + HANEMARI_AUDIO_SOURCE_DIR +
                          "' '" + out.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const SoundFile& f : kFiles) {
        std::string a = readFile(first / f.path), b = readFile(second / f.path);
        EXPECT_FALSE(a.empty()) << f.path;
        EXPECT_TRUE(a == b) << f.path << " differs between runs";
    }
    fs::remove_all(base);
}

}  // namespace
