// Frame work times (see frame_stats.h). Written as `key value` lines, times in microseconds:
// frames, max, p99, p50, mean, and max_frame (the number of the frame that took longest,
// counting presents from 0), the same on the thread's CPU clock (cpu_max ... cpu_max_frame), and
// first_frame_unix_us (wall clock when the first frame of the frame loop was presented, for
// start-up timing), and the step period as the player sees it, from one frame's start to the
// next (step_max ... step_mean; steps that waited for a key on a result screen are left out).
// Costs nothing but a flag test when off.
#include "media/record/frame_stats.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/files/output_file.h"
#include "media/platform.h"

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
// The same frames on the main thread's CPU clock: what the frame's work cost the processor,
// without the time other processes held it (wall times on a loaded machine include that).
std::vector<uint32_t> cpuTimes;
uint64_t cpuBegin = 0;        // nanoseconds of thread CPU time at the frame's start
std::vector<uint32_t> steps;  // microseconds from one frame's start to the next
uint64_t lastBegin = 0;
bool stepWaited = false;  // the step now open waited for a key

uint64_t threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}

// `prefix`max, p99, p50 and mean of `samples` as key-value lines.
void writeSummary(std::FILE* f, const char* prefix, const std::vector<uint32_t>& samples) {
    std::vector<uint32_t> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    double sum = 0;
    for (uint32_t t : sorted) sum += t;
    auto at = [&](double q) { return n ? sorted[std::min(n - 1, size_t(q * double(n)))] : 0u; };
    std::fprintf(f, "%smax %u\n%sp99 %u\n%sp50 %u\n%smean %.1f\n", prefix, n ? sorted.back() : 0u,
                 prefix, at(0.99), prefix, at(0.5), prefix, n ? sum / double(n) : 0.0);
}

}  // namespace

void kit::frameStatsStart() {
    const char* file = std::getenv("HANEMARI_FRAME_STATS");
    on = file && *file;
    if (!on) return;
    path = file;
    frequency = platform::tickFrequency();
    times.clear();
    times.reserve(1 << 16);
    cpuTimes.clear();
    cpuTimes.reserve(1 << 16);
    steps.clear();
    steps.reserve(1 << 16);
    begin = waited = lastBegin = 0;
}

void kit::frameWorkBegin() {
    if (!on) return;
    pumped = true;
    begin = platform::ticks();
    if (lastBegin != 0 && !stepWaited)
        steps.push_back(uint32_t((begin - lastBegin) * 1000000 / frequency));
    lastBegin = begin;
    stepWaited = false;
    cpuBegin = threadCpuNanos();
    waited = 0;
}

void kit::frameWorkEnd() {
    if (!on || begin == 0) return;
    const uint64_t ticks = platform::ticks() - begin - waited;
    times.push_back(uint32_t(ticks * 1000000 / frequency));
    cpuTimes.push_back(uint32_t((threadCpuNanos() - cpuBegin) / 1000));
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
    begin = platform::ticks();
    cpuBegin = threadCpuNanos();
    waited = 0;
}

void kit::frameWaitBegin() {
    if (!on) return;
    waitStart = platform::ticks();
}

void kit::frameWaitEnd() {
    if (!on) return;
    const uint64_t ticks = platform::ticks() - waitStart;
    if (begin != 0) waited += ticks;
    if (ticks * 1000 > frequency) stepWaited = true;  // over 1 ms: a real wait, not a poll
}

void kit::frameStatsFinish() {
    if (!on) return;
    on = false;
    OutputFile out;
    std::string why;
    std::FILE* f = openOutput(path, out, why) ? outputStream(out) : nullptr;
    if (!f) {
        if (why.empty()) abandonOutput(out), why = "cannot buffer it";
        std::fprintf(stderr, "hanemari: cannot write frame stats '%s': %s\n", path.c_str(),
                     why.c_str());
        return;
    }
    const size_t maxFrame =
        times.empty() ? 0 : size_t(std::max_element(times.begin(), times.end()) - times.begin());
    const size_t cpuMaxFrame =
        cpuTimes.empty()
            ? 0
            : size_t(std::max_element(cpuTimes.begin(), cpuTimes.end()) - cpuTimes.begin());
    std::fprintf(f, "frames %zu\n", times.size());
    writeSummary(f, "", times);
    std::fprintf(f, "max_frame %zu\n", maxFrame);
    writeSummary(f, "cpu_", cpuTimes);
    std::fprintf(f, "cpu_max_frame %zu\n", cpuMaxFrame);
    std::fprintf(f, "first_frame_unix_us %lld\n", firstFrameUnixMicros);
    std::fprintf(f, "steps %zu\n", steps.size());
    writeSummary(f, "step_", steps);
    if (std::getenv("HANEMARI_FRAME_STATS_ALL"))
        for (size_t i = 0; i < times.size(); ++i)
            std::fprintf(f, "f %zu %u %u\n", i, times[i], cpuTimes[i]);
    if (!commitOutput(out, why))
        std::fprintf(stderr, "hanemari: cannot write frame stats '%s': %s\n", path.c_str(),
                     why.c_str());
}
