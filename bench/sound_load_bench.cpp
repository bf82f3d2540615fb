// What a sound call costs the game thread: loadSound on a two-minute MP3 (against decoding it
// whole, the design it replaces), playSound's first and later plays, and the audio thread's
// CPU while a track plays. Runs on SDL's dummy audio driver, which mixes in real time.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "media/media.h"
#include "media/sound.h"
#include "sound_fixture.h"

namespace {

fixture::TempDir* dir = nullptr;
std::string longTrack, shortEffect;

// A two-minute 128 kbps stereo track of changing chords, and a quarter-second effect.
void makeFiles() {
    dir = new fixture::TempDir;
    std::vector<fixture::Segment> music;
    const double notes[] = {220, 277.2, 329.6, 293.7, 246.9, 392, 349.2, 261.6};
    for (int bar = 0; bar < 240; ++bar) music.push_back({notes[bar % 8], 6000, 22050});
    longTrack = dir->file("track.mp3");
    shortEffect = dir->file("effect.mp3");
    if (!fixture::writeMp3(longTrack, music, 2, 44100, 7) ||
        !fixture::writeMp3(shortEffect, {{880, 6000, 11025}}))
        std::abort();
}

double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void BM_LoadSoundLongTrack(benchmark::State& state) {
    for (auto _ : state) {
        int h = loadSound(longTrack.c_str(), 3, -1);
        benchmark::DoNotOptimize(h);
        state.PauseTiming();
        deleteSound(h, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSoundLongTrack)->Unit(benchmark::kMicrosecond);

void BM_LoadSoundShortEffect(benchmark::State& state) {
    for (auto _ : state) {
        int h = loadSound(shortEffect.c_str(), 3, -1);
        benchmark::DoNotOptimize(h);
        state.PauseTiming();
        deleteSound(h, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSoundShortEffect)->Unit(benchmark::kMicrosecond);

// The alternative: the whole track decoded before the handle is usable (same decoder).
void BM_DecodeLongTrackWhole(benchmark::State& state) {
    std::vector<unsigned char> pcm(size_t(44100) * 4 * 125);
    for (auto _ : state) {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_open(h, longTrack.c_str());
        size_t total = 0, got = 0;
        for (;;) {
            int r = mpg123_read(h, pcm.data() + total, std::min<size_t>(65536, pcm.size() - total),
                                &got);
            total += got;
            if ((r != MPG123_OK && r != MPG123_NEW_FORMAT) || total == pcm.size()) break;
        }
        if (total < size_t(44100) * 4 * 119) state.SkipWithError("the track did not decode whole");
        benchmark::DoNotOptimize(total);
        mpg123_delete(h);
    }
}
BENCHMARK(BM_DecodeLongTrackWhole)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each voice's first play opens its own decoder on the file.
void BM_PlaySoundFirstPlayOfEachVoice(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        int h = loadSound(longTrack.c_str(), 3, -1);
        state.ResumeTiming();
        for (int i = 0; i < 3; ++i) playSound(h, 1, 1);
        state.PauseTiming();
        deleteSound(h, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PlaySoundFirstPlayOfEachVoice)->Unit(benchmark::kMicrosecond);

// Later plays only queue a restart.
void BM_PlaySoundAgain(benchmark::State& state) {
    int h = loadSound(shortEffect.c_str(), 3, -1);
    for (int i = 0; i < 3; ++i) playSound(h, 1, 1);
    for (auto _ : state) playSound(h, 1, 1);
    deleteSound(h, 0);
}
BENCHMARK(BM_PlaySoundAgain)->Unit(benchmark::kMicrosecond);

// The audio thread's share of a core while the long track loops with a jingle over it.
void BM_MixerCpuWhilePlaying(benchmark::State& state) {
    int music = loadSound(longTrack.c_str(), 3, -1, SoundKind::Music);
    int jingle = loadSound(longTrack.c_str(), 3, -1);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        playSound(music, 3, 1);
        playSound(jingle, 1, 1);
        auto start = std::chrono::steady_clock::now();
        double cpuStart = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cpu += cpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stopSound(music);
        stopSound(jingle);
    }
    state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
    deleteSound(music, 0);
    deleteSound(jingle, 0);
}
BENCHMARK(BM_MixerCpuWhilePlaying)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    makeFiles();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    initSound(MediaOptions{});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shutdownSound();
    delete dir;
    return 0;
}
