// The desktop audio device as the mixer sees it: opens it through the platform layer with the
// mixer's rate and block, then for a while asks for "a sound" at uneven moments as the game
// would, and reports how long a request waits for the block that mixes it, how many frames
// each block holds, and how many blocks came late (the gap a real device would hear).
//   audio_device_bench [--seconds S] [--busy N]   S of playing (default 60), N spinning threads
//                                                 beside it for load (default 0)
// Use SDL_AUDIODRIVER=dummy or disk where there is no sound card; both run in real time.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "media/platform.h"
#include "media/sound_mixer.h"

namespace {

constexpr int kMaxBlocks = 1 << 16;    // room for 25 minutes of 1024-frame blocks
constexpr int kMaxRequests = 1 << 14;  // one every 50 to 150 ms: about 27 minutes

// Audio thread: when each block was asked for (performance counter) and its frames.
uint64_t blockTicks[kMaxBlocks];
int blockFrames[kMaxBlocks];
std::atomic<int> blocks{0};

// Game thread sets the moment of a request; the audio thread takes it at the next block's start,
// where the mixer applies queued commands, and keeps how long it waited.
std::atomic<uint64_t> pendingRequest{0};
uint64_t requestWaits[kMaxRequests];
std::atomic<int> requests{0};

void onBlock(int16_t* out, int frames) {
    // The request first: one made after this block's moment would wait a negative time.
    const uint64_t asked = pendingRequest.exchange(0);
    const uint64_t now = SDL_GetPerformanceCounter();
    std::memset(out, 0, size_t(frames) * kMixFrameBytes);
    const int n = blocks.load(std::memory_order_relaxed);
    if (n < kMaxBlocks) {
        blockTicks[n] = now;
        blockFrames[n] = frames;
        blocks.store(n + 1, std::memory_order_release);
    }
    const int r = requests.load(std::memory_order_relaxed);
    if (asked && r < kMaxRequests) {
        requestWaits[r] = now - asked;
        requests.store(r + 1, std::memory_order_release);
    }
}

double toMs(uint64_t ticks) {
    return 1000.0 * double(ticks) / double(SDL_GetPerformanceFrequency());
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    int busy = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--busy")) busy = std::atoi(argv[i + 1]);
    }
    std::atomic<bool> spinning{true};
    std::vector<std::thread> load;
    for (int i = 0; i < busy; ++i)
        load.emplace_back([&spinning] {
            volatile unsigned x = 0;
            while (spinning.load(std::memory_order_relaxed)) x = x + 1;
        });

    std::string reason;
    const uint64_t openStart = SDL_GetPerformanceCounter();
    if (!platform::openAudio(kMixRate, kMixChannels, kMixBlockFrames, onBlock, reason)) {
        std::fprintf(stderr, "no audio device: %s\n", reason.c_str());
        spinning = false;
        for (auto& t : load) t.join();
        return 1;
    }
    const double openMs = toMs(SDL_GetPerformanceCounter() - openStart);
    const char* driver = SDL_GetCurrentAudioDriver();
    std::printf("driver %s, opened in %.1f ms, %d busy threads, %.0f s\n", driver ? driver : "?",
                openMs, busy, seconds);

    // Requests at uneven moments, 50 to 150 ms apart, from a fixed sequence.
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t start = SDL_GetPerformanceCounter();
    unsigned seed = 12345;
    while (SDL_GetPerformanceCounter() - start < uint64_t(seconds * double(freq))) {
        seed = seed * 1103515245u + 12345u;
        SDL_Delay(50 + (seed >> 16) % 101);
        uint64_t expected = 0;
        pendingRequest.compare_exchange_strong(expected, SDL_GetPerformanceCounter());
    }
    platform::closeAudio();
    spinning = false;
    for (auto& t : load) t.join();

    const int n = blocks.load(std::memory_order_acquire);
    if (n < 2) {
        std::printf("only %d blocks\n", n);
        return 1;
    }
    const int minFrames = *std::min_element(blockFrames, blockFrames + n);
    const int maxFrames = *std::max_element(blockFrames, blockFrames + n);
    const double blockMs = 1000.0 * maxFrames / kMixRate;
    std::vector<double> gaps;
    int late = 0, veryLate = 0;
    long long frames = 0;
    for (int i = 1; i < n; ++i) {
        const double gap = toMs(blockTicks[i] - blockTicks[i - 1]);
        gaps.push_back(gap);
        late += gap > 1.5 * blockMs;
        veryLate += gap > 2.0 * blockMs;
        frames += blockFrames[i - 1];
    }
    // Frames the blocks delivered against what the clock asked for over the same span.
    const double spanS = toMs(blockTicks[n - 1] - blockTicks[0]) / 1000.0;
    const double deficitMs = (spanS * kMixRate - double(frames)) * 1000.0 / kMixRate;
    std::vector<double> waits;
    for (int i = 0; i < requests.load(std::memory_order_acquire); ++i)
        waits.push_back(toMs(requestWaits[i]));
    std::printf(
        "blocks %d of %d..%d frames (%.1f ms); gap between blocks: median %.2f ms, "
        "p99 %.2f ms, max %.2f ms\n",
        n, minFrames, maxFrames, blockMs, percentile(gaps, 0.5), percentile(gaps, 0.99),
        percentile(gaps, 1.0));
    std::printf(
        "late blocks (gap > 1.5 blocks) %d, (gap > 2 blocks) %d; frames behind the "
        "clock at the end: %.1f ms\n",
        late, veryLate, deficitMs);
    std::printf(
        "request -> its block mixed: %zu requests, median %.2f ms, p99 %.2f ms, max %.2f "
        "ms; plus the block itself (%.1f ms) before its last sample leaves\n",
        waits.size(), percentile(waits, 0.5), percentile(waits, 0.99), percentile(waits, 1.0),
        blockMs);
    return 0;
}
