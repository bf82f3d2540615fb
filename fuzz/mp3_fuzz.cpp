// Fuzzes the sound load path: any bytes under a sound's name must load as a handle or give -1,
// and a loaded handle must play to its end through the mixer, without a crash, a leak or
// undefined behaviour.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "media/media.h"
#include "media/sound.h"
#include "media/sound_mixer.h"

namespace {

const std::string& scratchPath() {
    static const std::string path = "/tmp/hanemari-fuzz-" + std::to_string(getpid()) + ".mp3";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        MediaOptions options;
        options.mute = true;  // no device: the fuzzer drives the mixer itself
        initSound(options);
        return true;
    }();
    (void)started;
    std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int handle = loadSound(scratchPath().c_str(), 3, -1);
    if (handle != -1) {
        playSound(handle, 1, 1);
        playSound(handle, 3, 1);  // a second voice, looping: the wrap is exercised too
        int16_t block[kMixBlockFrames * kMixChannels];
        for (int i = 0; i < 8; ++i) mixBlock(block, kMixBlockFrames);  // 0.19 s of sound
        stopSound(handle);
        deleteSound(handle, 0);
        mixBlock(block, kMixBlockFrames);
        freeReleasedSounds();
    }
    return 0;
}
