// randomUpTo: splitmix64 seeded by initMedia, with rejection sampling so every result of
// 0..max is equally likely.
#include <string>

#include "media/kit_internal.h"
#include "media/record/trace_events.h"

namespace {

uint64_t randomState = 0;

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

void kit::seedRandom(uint64_t seed) { randomState = seed; }

int randomUpTo(int max) {
    int result = 0;
    if (max > 0) {
        // Rejection sampling: values below 2^64 mod range would make the low results likelier.
        const uint64_t range = uint64_t(max) + 1;
        const uint64_t threshold = (0 - range) % range;
        uint64_t x;
        do x = splitmix64(randomState);
        while (x < threshold);
        result = static_cast<int>(x % range);
    }
    if (traceEventsOn)
        addTraceEvent("[\"random\"," + std::to_string(max) + "," + std::to_string(result) + "]");
    return result;
}
