// Frame work times (see frame_stats.h). Written as `key value` lines, times in microseconds:
// frames, max, p99, p50, mean, and max_frame (the number of the frame that took longest,
// counting presents from 0), and first_frame_unix_us (wall clock when the first frame of the
// frame loop was presented, for start-up timing). Costs nothing but a flag test when off.
#include "media/frame_stats.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool on = false;
std::string path;
uint64_t frequency = 1;
uint64_t begin = 0;   // counter at the frame's start; 0 when no frame is open
uint64_t waited = 0;  // counter ticks spent waiting for a key inside the open frame
uint64_t waitStart = 0;
std::vector<uint32_t> times;         // microseconds per frame, in present order
bool pumped = false;                 // a pumpMessages came since the last present
long long firstFrameUnixMicros = 0;  // when the first frame loop's frame was presented

}  // namespace

void kit::frameStatsStart() {
    const char* file = std::getenv("HANEMARI_FRAME_STATS");
    on = file && *file;
    if (!on) return;
    path = file;
    frequency = SDL_GetPerformanceFrequency();
    times.clear();
    times.reserve(1 << 16);
    begin = waited = 0;
}

void kit::frameWorkBegin() {
    if (!on) return;
    pumped = true;
    begin = SDL_GetPerformanceCounter();
    waited = 0;
}

void kit::frameWorkEnd() {
    if (!on || begin == 0) return;
    const uint64_t ticks = SDL_GetPerformanceCounter() - begin - waited;
    times.push_back(uint32_t(ticks * 1000000 / frequency));
    begin = 0;
    // The outer loop presents once before its frame loop; the first title frame is the first
    // present that follows a pumpMessages.
    if (pumped && firstFrameUnixMicros == 0)
        firstFrameUnixMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
}

void kit::frameWorkResume() {
    // A result screen presents inside its frame: what follows up to the next present is work too.
    if (!on) return;
    begin = SDL_GetPerformanceCounter();
    waited = 0;
}

void kit::frameWaitBegin() {
    if (on) waitStart = SDL_GetPerformanceCounter();
}

void kit::frameWaitEnd() {
    if (on && begin != 0) waited += SDL_GetPerformanceCounter() - waitStart;
}

void kit::frameStatsFinish() {
    if (!on) return;
    on = false;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "hanemari: cannot write frame stats '%s'\n", path.c_str());
        return;
    }
    std::vector<uint32_t> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    double sum = 0;
    for (uint32_t t : sorted) sum += t;
    const size_t maxFrame =
        n ? size_t(std::max_element(times.begin(), times.end()) - times.begin()) : 0;
    auto at = [&](double q) { return n ? sorted[std::min(n - 1, size_t(q * double(n)))] : 0u; };
    std::fprintf(f, "frames %zu\nmax %u\np99 %u\np50 %u\nmean %.1f\nmax_frame %zu\n", n,
                 n ? sorted.back() : 0u, at(0.99), at(0.5), n ? sum / double(n) : 0.0, maxFrame);
    std::fprintf(f, "first_frame_unix_us %lld\n", firstFrameUnixMicros);
    if (std::getenv("HANEMARI_FRAME_STATS_ALL"))
        for (size_t i = 0; i < times.size(); ++i) std::fprintf(f, "f %zu %u\n", i, times[i]);
    std::fclose(f);
}
