// Cost of generating the game's sounds: each score rendered to its loop, one track encoded,
// and the whole set of tracks and effects as the build makes it (files aside). The build
// runs this on a shared two-core machine, so the whole set should take a few seconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mix.h"
#include "mp3.h"
#include "score.h"

namespace {

using namespace soundgen;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Score loadScore(const std::string& stem) {
    Score score;
    std::string error;
    if (!parseScore(readFile(fs::path(HANEMARI_AUDIO_SOURCE_DIR) / (stem + ".score")), score,
                    error))
        throw std::runtime_error(stem + ": " + error);
    return score;
}

void renderTrack(benchmark::State& state, const std::string& stem) {
    Score score = loadScore(stem);
    for (auto _ : state) benchmark::DoNotOptimize(renderScore(score));
    state.counters["audio_s"] = double(score.lengthSamples) / kSampleRate;
}

void encodeTrack(benchmark::State& state) {
    Stereo sound = renderScore(loadScore("music01"));
    std::vector<unsigned char> mp3;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(encodeMp3(sound, mp3, error));
    state.counters["bytes"] = double(mp3.size());
}

void generateEverything(benchmark::State& state) {
    std::vector<Score> scores;
    for (int i = 0; i < 8; ++i) scores.push_back(loadScore("music0" + std::to_string(i)));
    std::vector<Effect> effects;
    std::string error;
    parseEffects(readFile(fs::path(HANEMARI_AUDIO_SOURCE_DIR) / "effects.sfx"), effects, error);
    std::vector<unsigned char> mp3;
    for (auto _ : state) {
        for (const Score& s : scores) encodeMp3(renderScore(s), mp3, error);
        for (const Effect& fx : effects) encodeMp3(renderEffect(fx), mp3, error);
    }
}

}  // namespace

BENCHMARK_CAPTURE(renderTrack, music00, std::string("music00"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTrack, music01, std::string("music01"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTrack, music03, std::string("music03"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTrack, music05, std::string("music05"))->Unit(benchmark::kMillisecond);
BENCHMARK(encodeTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(generateEverything)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
