// The kit's sound, run on SDL's disk audio driver: what the mixer really put out is read back
// from the driver's file (raw 16-bit stereo at 44.1 kHz, written in real time) and measured.
#include "media/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "media/media.h"
#include "media/record/trace_events.h"
#include "media/sound_mixer.h"
#include "media/wav_info.h"
#include "sound_fixture.h"

namespace {

using fixture::kToneHz;
using fixture::Segment;
using std::chrono::milliseconds;

constexpr int kRate = 44100;
constexpr double kAmplitude = 4000;                 // one voice's tone, 16-bit units
constexpr double kOneVoice = kAmplitude / M_SQRT2;  // its RMS
constexpr long kBlock = 1024;                       // the mixer's output block, frames

int frames(double seconds) { return int(std::lround(seconds * kRate)); }
Segment tone(double seconds) { return {kToneHz, kAmplitude, frames(seconds)}; }
Segment silence(double seconds) { return {0, 0, frames(seconds)}; }

// The mixed output: interleaved stereo frames.
struct Output {
    std::vector<int16_t> samples;
    long size() const { return long(samples.size() / 2); }
    // RMS of both channels over frames [from, to), clipped to the output.
    double rms(long from, long to) const {
        from = std::max(from, 0L);
        to = std::min(to, size());
        if (to <= from) return -1;
        double sum = 0;
        for (long i = from * 2; i < to * 2; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double((to - from) * 2));
    }
    // The first frame at or after `from` whose left sample passes `level`; -1 if none.
    long onset(long from = 0, double level = kAmplitude / 4) const {
        for (long i = std::max(from, 0L); i < size(); ++i)
            if (std::abs(samples[i * 2]) > level) return i;
        return -1;
    }
    // The last frame whose left sample passes `level`; -1 if none.
    long lastSound(double level = kAmplitude / 4) const {
        for (long i = size() - 1; i >= 0; --i)
            if (std::abs(samples[i * 2]) > level) return i;
        return -1;
    }
    // Rising zero crossings of the left channel per second over [from, to).
    double frequency(long from, long to) const {
        int crossings = 0;
        for (long i = from + 1; i < to; ++i)
            if (samples[(i - 1) * 2] < 0 && samples[i * 2] >= 0) ++crossings;
        return crossings * double(kRate) / double(to - from);
    }
};

Output readOutput(const std::string& path) {
    std::string raw = fixture::readBytes(path);
    Output out;
    out.samples.resize(raw.size() / 2);
    std::memcpy(out.samples.data(), raw.data(), out.samples.size() * 2);
    return out;
}

struct DiskAudio : ::testing::Test {
    fixture::TempDir dir;
    std::string outPath = dir.file("out.raw");

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outPath.c_str(), 1);
        initSound(MediaOptions{});
    }
    void TearDown() override {
        shutdownSound();
        setMixVolumes(10, 10);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::string mp3(const std::string& name, const std::vector<Segment>& segments) {
        std::string path = dir.file(name);
        EXPECT_TRUE(fixture::writeMp3(path, segments));
        return path;
    }
    // Frames the driver has written so far (its file is buffered: up to two blocks behind).
    long written() const {
        struct stat st {};
        return stat(outPath.c_str(), &st) == 0 ? long(st.st_size / 4) : 0;
    }
    // Waits until the driver has written `frames` frames in all. It writes in real time at best
    // and slower when the machine is busy, so the tests wait on what was written, never on the
    // clock; false only past a deadline far beyond any such delay.
    bool writtenReaches(long frames) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (written() < frames) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }
    Output finish() {
        shutdownSound();
        return readOutput(outPath);
    }
};

// Three plays of one sound sound together; a fourth restarts the first voice, leaving the
// other two to end where they would have.
TEST_F(DiskAudio, ThreeVoicesSumAndTheFourthPlayRestartsTheFirst) {
    int h = loadSound(mp3("tone.mp3", {tone(1.5)}).c_str(), 3, -1);
    ASSERT_NE(h, -1);
    const long start = written();
    holdSoundCommands(true);  // the three starts fall on the same output frame
    for (int i = 0; i < 3; ++i) playSound(h, 1, 1);
    holdSoundCommands(false);
    ASSERT_TRUE(writtenReaches(start + frames(0.5)));
    long beforeFourth = written();
    playSound(h, 1, 1);
    ASSERT_TRUE(writtenReaches(beforeFourth + frames(1.9)));
    Output out = finish();

    long t0 = out.onset();
    ASSERT_GE(t0, 0) << "nothing sounded";
    long t4 = std::max(beforeFourth, t0);  // the fourth start lies within a few blocks after
    long end0 = t0 + frames(1.5);
    EXPECT_NEAR(out.rms(t0 + frames(0.05), t0 + frames(0.45)), 3 * kOneVoice, 0.06 * 3 * kOneVoice);
    // After the fourth play: still three voices, not four.
    EXPECT_NEAR(out.rms(t4 + 4 * kBlock, end0 - frames(0.05)), 3 * kOneVoice, 0.06 * 3 * kOneVoice);
    // Voices two and three end on time; the restarted first one sounds on alone.
    EXPECT_NEAR(out.rms(end0 + frames(0.05), t4 + frames(1.5) - frames(0.05)), kOneVoice,
                0.08 * kOneVoice);
    long last = out.lastSound();
    EXPECT_GE(last, t4 + frames(1.5) - frames(0.05));
    EXPECT_LE(last, t4 + frames(1.5) + 4 * kBlock);
}

// Music and effects, as the caller names them whatever their paths, each follow their own
// volume; at full volume a voice comes out exactly as decoded, and three loud voices together
// are limited instead of clipped.
TEST_F(DiskAudio, VolumesActOnTheirOwnKindAndLoudSumsAreLimitedNotClipped) {
    ASSERT_EQ(mkdir(dir.file("BGM").c_str(), 0755), 0);
    const std::vector<Segment> quiet = {tone(0.4)};
    ASSERT_TRUE(fixture::writeWav(dir.file("m.wav"), quiet));
    ASSERT_TRUE(fixture::writeWav(dir.file("BGM/e.wav"), quiet));  // the folder says nothing
    ASSERT_TRUE(fixture::writeWav(dir.file("loud.wav"), {{kToneHz, 20000, frames(0.4)}}));
    const int music = loadSound(dir.file("m.wav").c_str(), 3, -1, SoundKind::Music);
    const int effect = loadSound(dir.file("BGM/e.wav").c_str(), 3, -1, SoundKind::Effect);
    const int loud = loadSound(dir.file("loud.wav").c_str(), 3, -1);
    ASSERT_NE(music, -1);
    ASSERT_NE(effect, -1);
    ASSERT_NE(loud, -1);
    // Each sound alone, one after the other: music at 5, then the effect, then the effect again
    // at full volume for both, then the loud one three times at once.
    setMixVolumes(5, 10);
    const long musicFrom = written();
    playSound(music, 1, 1);
    ASSERT_TRUE(writtenReaches(musicFrom + frames(0.55)));
    const long effectFrom = written();
    playSound(effect, 1, 1);
    ASSERT_TRUE(writtenReaches(effectFrom + frames(0.55)));
    setMixVolumes(10, 10);
    ASSERT_TRUE(writtenReaches(written() + frames(0.06)));
    const long exactFrom = written();
    playSound(music, 1, 1);
    ASSERT_TRUE(writtenReaches(exactFrom + frames(0.55)));
    const long loudFrom = written();
    holdSoundCommands(true);
    for (int i = 0; i < 3; ++i) playSound(loud, 1, 1);
    holdSoundCommands(false);
    ASSERT_TRUE(writtenReaches(loudFrom + frames(0.55)));
    Output out = finish();

    const double atFive = kOneVoice * std::pow(10.0, -15.0 / 20);  // five 3 dB steps down
    const long m0 = out.onset(musicFrom, atFive / 4);
    ASSERT_GE(m0, 0);
    EXPECT_NEAR(out.rms(m0 + frames(0.05), m0 + frames(0.35)), atFive, 0.03 * atFive);
    const long e0 = out.onset(effectFrom);
    ASSERT_GE(e0, 0);
    EXPECT_NEAR(out.rms(e0 + frames(0.05), e0 + frames(0.35)), kOneVoice, 0.03 * kOneVoice);
    // Bit for bit: the first non-zero frame of the output lines up with the tone's.
    const std::vector<int16_t> pcm = fixture::synthesize(quiet, 2, kRate);
    long x0 = exactFrom;
    while (x0 < out.size() && out.samples[size_t(x0) * 2] == 0) ++x0;
    ASSERT_LT(x0 + frames(0.3), out.size());
    int differing = 0;
    for (long i = 0; i < frames(0.3) * 2; ++i)
        differing += out.samples[size_t(x0 * 2 + i)] != pcm[size_t(2 + i)];
    EXPECT_EQ(differing, 0);
    // Three voices of 20000 sum to 60000: limited near full scale, never pinned there.
    const long l0 = out.onset(loudFrom);
    ASSERT_GE(l0, 0);
    int pinned = 0, largest = 0;
    for (long i = l0 * 2; i < (l0 + frames(0.4)) * 2 && i < out.size() * 2; ++i) {
        pinned += out.samples[size_t(i)] == INT16_MAX || out.samples[size_t(i)] == INT16_MIN;
        largest = std::max(largest, std::abs(int(out.samples[size_t(i)])));
    }
    EXPECT_LE(pinned, 4);
    EXPECT_GT(largest, 30000);
}

// Paused, the mixer puts out silence and its voices stay where they were.
TEST_F(DiskAudio, APausedMixerIsSilentAndResumesWhereItStood) {
    const int h = loadSound(mp3("tone.mp3", {tone(0.6)}).c_str(), 3, -1);
    ASSERT_NE(h, -1);
    const long start = written();
    playSound(h, 1, 1);
    ASSERT_TRUE(writtenReaches(start + frames(0.3)));
    pauseMixer(true);
    const long pausedAt = written();
    ASSERT_TRUE(writtenReaches(pausedAt + frames(0.5)));
    const long resumedAt = written();
    pauseMixer(false);
    ASSERT_TRUE(writtenReaches(resumedAt + frames(0.6)));
    Output out = finish();
    const long t0 = out.onset();
    ASSERT_GE(t0, 0);
    // Silent while paused (the blocks already mixed still play out first).
    EXPECT_LT(out.rms(pausedAt + 4 * kBlock, resumedAt), 0.01 * kOneVoice);
    // All of the tone sounds in the end: 0.6 s in total, split around the pause.
    long sounding = 0;
    for (long f = t0; f < out.size(); f += 64)
        sounding += out.rms(f, f + 64) > kOneVoice / 2 ? 64 : 0;
    EXPECT_NEAR(double(sounding), double(frames(0.6)), double(3 * kBlock));
}

// A looped sound goes on seamlessly past its length until stopSound silences it.
TEST_F(DiskAudio, LoopSoundsPastItsLengthWithoutGapsUntilStopped) {
    // 276 whole periods: the loop point joins the tone without a step.
    int h = loadSound(mp3("loop.mp3", {{kToneHz, kAmplitude, 276 * 64}}).c_str(), 3, -1);
    ASSERT_NE(h, -1);
    const long start = written();
    playSound(h, 3, 1);
    ASSERT_TRUE(writtenReaches(start + frames(1.3)));
    long stoppedAt = written();
    stopSound(h);
    ASSERT_TRUE(writtenReaches(stoppedAt + frames(0.4)));
    Output out = finish();

    long t0 = out.onset();
    ASSERT_GE(t0, 0) << "nothing sounded";
    ASSERT_GT(stoppedAt, t0 + frames(1.0));
    // Every 5 ms from the start to the stop holds the tone: no gap at the loop points.
    double quietest = 1e9;
    for (long f = t0 + frames(0.01); f + 220 < stoppedAt; f += 220)
        quietest = std::min(quietest, out.rms(f, f + 220));
    EXPECT_GT(quietest, 0.8 * kOneVoice);
    EXPECT_NEAR(out.rms(t0 + frames(0.45), t0 + frames(1.0)), kOneVoice, 0.06 * kOneVoice);
    // Silent from shortly after the stop to the end of the output.
    long silentFrom = stoppedAt + 4 * kBlock;
    ASSERT_GT(out.size(), silentFrom + frames(0.1));
    EXPECT_LT(out.rms(silentFrom, out.size()), 0.01 * kOneVoice);
}

// Every format the decoder meets ends up at the right pitch and level in 44.1 kHz stereo.
TEST_F(DiskAudio, FormatsPlayAtTheirPitchAndLevel) {
    struct Case {
        const char* name;
        bool wav;
        int channels;
        int rate;
    };
    const Case cases[] = {
        {"stereo44.mp3", false, 2, 44100}, {"mono44.mp3", false, 1, 44100},
        {"mono22.mp3", false, 1, 22050},   {"stereo44.wav", true, 2, 44100},
        {"mono22.wav", true, 1, 22050},    {"mono8.wav", true, 1, 8000},
    };
    for (const Case& c : cases) {
        std::vector<Segment> signal = {{440, kAmplitude, c.rate * 3 / 10}};
        std::string path = dir.file(c.name);
        ASSERT_TRUE(c.wav ? fixture::writeWav(path, signal, c.channels, c.rate)
                          : fixture::writeMp3(path, signal, c.channels, c.rate));
        int h = loadSound(path.c_str(), 3, -1);
        ASSERT_NE(h, -1) << c.name;
        long from = written();
        playSound(h, 1, 1);
        ASSERT_TRUE(writtenReaches(from + frames(0.45))) << c.name;
        Output out = readOutput(outPath);
        long t0 = out.onset(from);
        ASSERT_GE(t0, 0) << c.name;
        ASSERT_GE(out.size(), t0 + frames(0.25)) << c.name;
        EXPECT_NEAR(out.rms(t0 + frames(0.05), t0 + frames(0.25)), kOneVoice, 0.06 * kOneVoice)
            << c.name;
        EXPECT_NEAR(out.frequency(t0 + frames(0.05), t0 + frames(0.25)), 440, 10) << c.name;
        // Both channels carry the tone.
        EXPECT_EQ(out.samples[size_t(t0 + frames(0.1)) * 2],
                  out.samples[size_t(t0 + frames(0.1)) * 2 + 1])
            << c.name;
        deleteSound(h, 0);
    }
}

// A long track plays from its beginning as soon as it is asked to, right after its load.
TEST_F(DiskAudio, LongTrackPlaysFromItsStartRightAfterLoading) {
    // A marker tone, a pause, then a minute of music-like tone at a lower pitch.
    std::vector<Segment> track = {tone(0.3), silence(0.2), {330, kAmplitude, frames(60)}};
    std::string path = dir.file("long.mp3");
    ASSERT_TRUE(fixture::writeMp3(path, track, 2, kRate, 9));
    long from = written();
    int h = loadSound(path.c_str(), 3, -1);
    ASSERT_NE(h, -1);
    playSound(h, 3, 1);
    ASSERT_TRUE(writtenReaches(from + 4 * kBlock + frames(0.8)));
    Output out = finish();
    long t0 = out.onset(from);
    ASSERT_GE(t0, 0);
    // It starts within a few output blocks of the call, not after a whole decode (~100 ms).
    ASSERT_LE(t0 - from, 4 * kBlock);
    EXPECT_NEAR(out.frequency(t0, t0 + frames(0.29)), kToneHz, 10);
    EXPECT_LT(out.rms(t0 + frames(0.32), t0 + frames(0.48)), 0.05 * kOneVoice);
    EXPECT_NEAR(out.frequency(t0 + frames(0.55), t0 + frames(0.75)), 330, 10);
}

// Loading, playing and releasing many tracks holds no more memory at the end than early on.
TEST_F(DiskAudio, MemoryStaysFlatOverManyLoadsAndReleases) {
    std::string path = mp3("track.mp3", {tone(2.0)});
    // Heap in use, not resident pages: a burst of releases may leave the heap's pages mapped.
    auto heapKiB = [] {
        struct mallinfo2 m = mallinfo2();
        return long((m.uordblks + m.hblkhd) / 1024);
    };
    // Released tracks are let go at the mixer's next output block (23 ms): wait for that, as
    // long as a busy machine needs.
    auto settledCount = [] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (liveSoundCount() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(10));
        return liveSoundCount();
    };
    int music = -1;
    long earlyKiB = 0;
    for (int i = 1; i <= 1000; ++i) {
        // As the game replaces its music: stop, release, load, play.
        stopSound(music);
        deleteSound(music, 0);
        music = loadSound(path.c_str(), 3, -1, SoundKind::Music);
        ASSERT_NE(music, -1);
        playSound(music, 3, 1);
        if (i % 100 == 0) {
            EXPECT_EQ(settledCount(), 1) << "after " << i << " replacements";
            if (i == 100) earlyKiB = heapKiB();
        }
    }
    EXPECT_LT(heapKiB() - earlyKiB, 512);
    deleteSound(music, 0);
    shutdownSound();
    EXPECT_EQ(liveSoundCount(), 0);
}

// Shutting down while voices play and releases are pending leaves nothing behind.
TEST_F(DiskAudio, ShutdownReleasesEverythingStillHeld) {
    std::string path = mp3("a.mp3", {tone(1.0)});
    for (int i = 0; i < 5; ++i) playSound(loadSound(path.c_str(), 3, -1), 3, 1);
    holdSoundCommands(true);
    int h = loadSound(path.c_str(), 3, -1);
    playSound(h, 1, 1);
    deleteSound(h, 0);
    EXPECT_GE(liveSoundCount(), 6);
    shutdownSound();
    EXPECT_EQ(liveSoundCount(), 0);
}

// Files that are no sound give -1, and every call on -1 does nothing but leave its trace.
TEST_F(DiskAudio, BadFilesGiveMinusOneAndCallsOnItAreIgnored) {
    std::string good = mp3("good.mp3", {tone(0.5)});
    std::string goodBytes = fixture::readBytes(good);
    std::mt19937 random(7);
    std::string noise(8192, '\0');
    for (char& c : noise) c = char(random());
    std::string corruptTail = goodBytes.substr(0, goodBytes.size() / 2) + noise;
    struct Case {
        const char* name;
        const char* bytes;  // null: the file does not exist
        size_t size;
        bool loads;
    };
    const Case cases[] = {
        {"missing.mp3", nullptr, 0, false},
        {"empty.mp3", "", 0, false},
        {"text.mp3", "this is not a sound\n", 20, false},
        {"noise.mp3", noise.data(), noise.size(), false},
        {"cut.mp3", goodBytes.data(), 300, false},  // the info tag frame alone, no audio
        {"badwave.wav", "RIFF\x10\0\0\0WAVEjunkjunk", 20, false},
        // The start decodes: a sound, whatever lies further in (the decoder skips it).
        {"corrupt-tail.mp3", corruptTail.data(), corruptTail.size(), true},
        {"good.mp3", goodBytes.data(), goodBytes.size(), true},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(std::string("case-") + c.name);
        if (c.bytes) {
            ASSERT_TRUE(fixture::writeBytes(path, std::string(c.bytes, c.size)));
        }
        int h = loadSound(path.c_str(), 3, -1);
        EXPECT_EQ(h != -1, c.loads) << c.name;
        deleteSound(h, 0);
    }
    long from = written();
    EXPECT_EQ(playSound(-1, 3, 1), -1);
    EXPECT_EQ(stopSound(-1), -1);
    EXPECT_EQ(deleteSound(-1, 0), -1);
    ASSERT_TRUE(writtenReaches(from + frames(0.2)));
    Output out = finish();
    EXPECT_EQ(out.onset(from), -1);
}

// Little-endian fields of a WAV header.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string fmtChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t align,
                     uint16_t bits = 16, uint16_t framesPerBlock = 0) {
    std::string body =
        le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    if (framesPerBlock) body += le16(2) + le16(framesPerBlock);
    return "fmt " + le32(uint32_t(body.size())) + body;
}

// An 8-bit mono WAV of `bytes` samples of silence at `rate`; its header may claim more data
// than follows.
std::string silentWav(uint32_t rate, uint32_t bytes, uint32_t claimed = 0) {
    const uint32_t data = claimed ? claimed : bytes;
    return "RIFF" + le32(36 + data) + "WAVE" + fmtChunk(1, 1, rate, 1, 8) + "data" + le32(data) +
           std::string(bytes, '\x80');
}

// The header alone: frames from the bytes present, ADPCM by whole blocks, chunks walked past
// odd sizes; no sound without a format before the data. Sizes a file does not hold are cut.
TEST(WavHeader, FramesComeFromTheBytesPresentAndSizesAreCutToThem) {
    const std::string riff = "RIFF" + le32(0) + "WAVE";
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
        uint64_t frames;
    } cases[] = {
        {"16-bit stereo",
         riff + fmtChunk(1, 2, 44100, 4) + "data" + le32(400) + std::string(400, 0), true, 100},
        {"data cut short", riff + fmtChunk(1, 1, 8000, 1) + "data" + le32(0xfffffff0u) + "abc",
         true, 3},
        {"IMA ADPCM",
         riff + fmtChunk(0x11, 1, 22050, 256, 4, 505) + "data" + le32(600) + std::string(600, 0),
         true, 3 * 505},
        {"odd chunk first",
         riff + "LIST" + le32(3) + "abc" + std::string(1, 0) + fmtChunk(1, 1, 100, 1) + "data" +
             le32(10) + std::string(10, 0),
         true, 10},
        {"data before the format", riff + "data" + le32(4) + "abcd" + fmtChunk(1, 1, 8000, 1),
         false, 0},
        {"rate 0", riff + fmtChunk(1, 1, 0, 1) + "data" + le32(4) + "abcd", false, 0},
        {"no RIFF", "RIFX" + le32(0) + "WAVE" + fmtChunk(1, 1, 8000, 1), false, 0},
    };
    for (const auto& c : cases) {
        WavInfo info;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(readWavInfo(bytes, c.bytes.size(), info), c.valid) << c.name;
        EXPECT_EQ(info.frames, c.frames) << c.name;
    }
    // A format chunk and a data chunk that claim 4 GB each are cut to what follows them.
    std::string huge = riff + "fmt " + le32(0xffffffffu) + fmtChunk(1, 1, 8000, 1).substr(8);
    std::vector<uint8_t> fmtCut(huge.begin(), huge.end());
    clampWavChunks(fmtCut.data(), fmtCut.size());
    EXPECT_EQ(std::string(fmtCut.begin() + 16, fmtCut.begin() + 20), le32(16));
    huge = riff + fmtChunk(1, 1, 8000, 1) + "data" + le32(0xffffffffu) + "abcde";
    std::vector<uint8_t> dataCut(huge.begin(), huge.end());
    clampWavChunks(dataCut.data(), dataCut.size());
    EXPECT_EQ(std::string(dataCut.end() - 9, dataCut.end() - 5), le32(5));
}

// A WAV is held converted to 44.1 kHz stereo: its size then is known from its header, and WAVs
// together stay within 64 MB. One that would pass it is refused before any conversion (a low
// rate multiplies its size up to 1764 times), named in one line; one that fits plays.
TEST(SoundWav, ConvertedSizeIsCheckedFromTheHeaderAgainstOneBudget) {
    fixture::TempDir dir;
    MediaOptions options;
    options.headless = true;
    initSound(options);
    struct Case {
        const char* name;
        std::string bytes;
        const char* warning;  // null: it loads
    };
    const Case cases[] = {
        {"1000hz.wav", silentWav(1000, 4 << 20),
         "4194304 frames at 1000 Hz need 705.6 MB once converted, more than the 64.0 MB left"},
        {"100hz.wav", silentWav(100, 1 << 20),
         "1048576 frames at 100 Hz need 1764.0 MB once converted, more than the 64.0 MB left"},
        {"1hz.wav", silentWav(1, 4096), "4096 frames at 1 Hz need 689.1 MB once converted"},
        {"8khz-4mb.wav", silentWav(8000, 4 << 20),
         "4194304 frames at 8000 Hz need 88.2 MB once converted, more than the 64.0 MB left"},
        {"8khz.wav", silentWav(8000, 8000), nullptr},
        // Sized by the bytes present, not by what the header claims.
        {"claims-4gb.wav", silentWav(8000, 8000, 0xffffffd0u), nullptr},
        // 2.5 MB at 11025 Hz is 40 MB converted: the first fits, the second not beside it.
        {"first-40mb.wav", silentWav(11025, 2621440), nullptr},
        {"second-40mb.wav", silentWav(11025, 2621440),
         "2621440 frames at 11025 Hz need 40.0 MB once converted, more than the 23.7 MB left for "
         "WAV sounds"},
    };
    std::vector<int> loaded;
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(fixture::writeBytes(path, c.bytes));
        ::testing::internal::CaptureStderr();
        const int h = loadSound(path.c_str(), 3, -1);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.warning) {
            EXPECT_EQ(h, -1) << c.name;
            EXPECT_NE(err.find("cannot load sound '" + path + "': "), std::string::npos) << err;
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        } else {
            EXPECT_NE(h, -1) << c.name << ": " << err;
            EXPECT_EQ(err, "") << c.name;
            loaded.push_back(h);
        }
    }
    // Releasing a WAV gives its share back.
    for (int h : loaded) deleteSound(h, 0);
    EXPECT_NE(loadSound(dir.file("second-40mb.wav").c_str(), 3, -1), -1);
    shutdownSound();
}

// Each voice of a streamed sound opens its file again: what is at the path then is checked as
// at the load. A FIFO put there is refused at once (with a line) instead of blocking the game.
TEST(SoundFiles, AFifoInPlaceOfALoadedSoundIsRefusedAtTheNextVoice) {
    fixture::TempDir dir;
    const std::string path = dir.file("se.mp3");
    ASSERT_TRUE(fixture::writeMp3(path, {tone(0.2)}));
    MediaOptions options;
    options.headless = true;
    initSound(options);
    const int h = loadSound(path.c_str(), 3, -1);
    ASSERT_NE(h, -1);
    EXPECT_EQ(playSound(h, 1, 1), 0);  // the first voice has the decoder of the load
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    auto second = std::async(std::launch::async, [h] { return playSound(h, 1, 1); });
    if (second.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Blocked in open: a writer lets it go on, so the test can end.
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        ADD_FAILURE() << "the second voice waited for a writer on the FIFO";
    }
    EXPECT_EQ(second.get(), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot load sound '" + path + "': not a regular file (a FIFO)"),
              std::string::npos)
        << err;
    shutdownSound();
}

// An ID3v2 tag is skipped, never held: sounds behind 8 MB tags take no more heap than without.
TEST(SoundFiles, ALargeId3TagIsNotKeptByTheDecoders) {
    fixture::TempDir dir;
    const std::string plain = dir.file("plain.mp3"), tagged = dir.file("tagged.mp3");
    ASSERT_TRUE(fixture::writeMp3(plain, {tone(0.2)}));
    // ID3v2.4 with one user text frame filling the tag; sizes are 7 bits a byte.
    auto synchsafe = [](uint32_t v) {
        return std::string{char(v >> 21 & 0x7f), char(v >> 14 & 0x7f), char(v >> 7 & 0x7f),
                           char(v & 0x7f)};
    };
    constexpr uint32_t kTag = 8 << 20;
    const std::string tag = "ID3" + std::string("\4\0\0", 3) + synchsafe(kTag) + "TXXX" +
                            synchsafe(kTag - 10) + std::string("\0\0\3\0", 4) +
                            std::string(kTag - 12, 'a');
    ASSERT_TRUE(fixture::writeBytes(tagged, tag + fixture::readBytes(plain)));
    MediaOptions options;
    options.headless = true;
    initSound(options);
    auto heapKiB = [] {
        struct mallinfo2 m = mallinfo2();
        return long((m.uordblks + m.hblkhd) / 1024);
    };
    std::vector<int> handles;
    for (const std::string* path : {&plain, &tagged}) {
        const long before = heapKiB();
        for (int i = 0; i < 4; ++i) {
            handles.push_back(loadSound(path->c_str(), 3, -1));
            ASSERT_NE(handles.back(), -1);
            playSound(handles.back(), 1, 1);  // a second decoder for the second voice
            playSound(handles.back(), 1, 1);
        }
        EXPECT_LT(heapKiB() - before, 2048) << *path;
    }
    shutdownSound();
}

// The trace names each call with the file of its handle, null for -1 and released handles.
TEST(SoundTrace, CallsAreTracedWithTheirHandlesPath) {
    fixture::TempDir dir;
    std::string path = dir.file("se \"quoted\".mp3");
    ASSERT_TRUE(fixture::writeMp3(path, {tone(0.2)}));
    MediaOptions options;
    options.headless = true;
    initSound(options);
    traceEventsOn = true;
    takeTraceEvents();
    int h = loadSound(path.c_str(), 3, -1);
    int bad = loadSound("./nowhere.mp3", 3, -1);
    playSound(h, 1, 1);
    playSound(bad, 3, 1);
    stopSound(h);
    deleteSound(h, 0);
    playSound(h, 1, 1);
    std::string events = takeTraceEvents();
    traceEventsOn = false;
    shutdownSound();
    std::string p = jsonString(path);
    EXPECT_EQ(events, "[\"loadSound\"," + p +
                          "],[\"loadSound\",\"./nowhere.mp3\"],[\"playSound\"," + p +
                          ",1],[\"playSound\",null,3],[\"stopSound\"," + p + "],[\"deleteSound\"," +
                          p + "],[\"playSound\",null,1]");
}

// Headless, muted and deviceless runs make the same calls with the same results as a run
// with sound; only a missing device is worth a (single) warning, beside the one line that
// names the file that is no sound (once per process, whichever run meets it first).
TEST(SoundDevices, EveryRunGetsTheSameHandlesAndOnlyAMissingDeviceWarns) {
    fixture::TempDir dir;
    std::string good = dir.file("good.mp3"), bad = dir.file("bad.mp3");
    ASSERT_TRUE(fixture::writeMp3(good, {tone(0.3)}));
    ASSERT_TRUE(fixture::writeBytes(bad, "not a sound"));
    struct Case {
        const char* name;
        bool headless, mute;
        const char* driver;
        int warnings;
    };
    // ALSA without a card it can open (the machine's own cards are hidden by ALSA_CARD).
    setenv("ALSA_CARD", "HanemariNoSuchCard", 1);
    const Case cases[] = {
        {"disk", false, false, "disk", 0},    {"headless", true, false, "disk", 0},
        {"mute", false, true, "disk", 0},     {"no driver", false, false, "no-such-driver", 1},
        {"no card", false, false, "alsa", 1},
    };
    std::vector<int> expected;
    const std::string badLine =
        "hanemari: warning: cannot load sound '" + bad + "': not an MP3 or WAV sound";
    int badLines = 0;
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", dir.file("out.raw").c_str(), 1);
        MediaOptions options;
        options.headless = c.headless;
        options.mute = c.mute;
        ::testing::internal::CaptureStderr();
        initSound(options);
        std::vector<int> handles;
        for (const std::string* p : {&good, &bad, &good, &good})
            handles.push_back(loadSound(p->c_str(), 3, -1));
        for (int h : handles) EXPECT_EQ(playSound(h, 3, 1), h == -1 ? -1 : 0) << c.name;
        deleteSound(handles[0], 0);
        handles.push_back(loadSound(good.c_str(), 3, -1));
        shutdownSound();
        std::string err = ::testing::internal::GetCapturedStderr();
        if (const size_t at = err.find(badLine); at != std::string::npos) {
            err.erase(at, err.find('\n', at) + 1 - at);
            ++badLines;
        }
        // Nothing but our own warning: no driver chatter.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.warnings) << c.name << ": " << err;
        if (c.warnings) {
            EXPECT_EQ(err.rfind("hanemari: warning: no audio device", 0), 0u) << err;
        }
        if (expected.empty()) expected = handles;
        EXPECT_EQ(handles, expected) << c.name;
        EXPECT_EQ(handles[1], -1) << c.name;
        EXPECT_NE(handles[0], -1) << c.name;
    }
    EXPECT_EQ(badLines, 1);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("ALSA_CARD");
}

}  // namespace
