// The browser's audio device: a Web Audio context whose script processor asks the kit's mixer
// for each block. Browsers keep a context suspended until the player's first key or click
// (the page resumes it then), so the mixer, and the music with it, starts at that moment.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/platform.h"

namespace {

platform::AudioCallback mixerCallback = nullptr;
std::vector<int16_t> block;  // one block of interleaved stereo, handed to the page

// clang-format off
EM_JS(int, openContext, (int rate, int blockFrames), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try {
        context = new Context({sampleRate: rate, latencyHint: 'interactive'});
    } catch (e) {
        return 0;
    }
    const node = context.createScriptProcessor(blockFrames, 0, 2);
    node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        const frames = out.length;
        // Before the player's first key or click the mixer stands still, whatever the
        // browser's autoplay policy, so the music begins from its start at that moment.
        if (!Module.hmAudioLive) {
            out.getChannelData(0).fill(0);
            out.getChannelData(1).fill(0);
            return;
        }
        const pointer = Module['_hmMixAudio'](frames);
        const samples = new Int16Array(HEAP16.buffer, pointer, frames * 2);
        const left = out.getChannelData(0), right = out.getChannelData(1);
        let peak = 0;
        for (let i = 0; i < frames; ++i) {
            left[i] = samples[2 * i] / 32768;
            right[i] = samples[2 * i + 1] / 32768;
            peak = Math.max(peak, Math.abs(samples[2 * i]), Math.abs(samples[2 * i + 1]));
        }
        Module.hmAudioFrames = (Module.hmAudioFrames || 0) + frames;
        Module.hmAudioPeak = Math.max(Module.hmAudioPeak || 0, peak);
    };
    node.connect(context.destination);
    Module.hmAudio = {context: context, node: node};
    if (Module.hmAudioOpened) Module.hmAudioOpened(context);
    return 1;
});

EM_JS(void, closeContext, (), {
    const audio = Module.hmAudio;
    if (!audio) return;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.context.close();
    Module.hmAudio = null;
});
// clang-format on

}  // namespace

// The script processor's request: `frames` stereo frames mixed now; their address in memory.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* hmMixAudio(int frames) {
    if (block.size() < size_t(frames) * 2) block.resize(size_t(frames) * 2);
    if (mixerCallback) mixerCallback(block.data(), frames);
    return block.data();
}

// No threads here: the device is opened at once, and opening it does not block.
void platform::startAudioOpen(void (*open)()) { open(); }

void platform::finishAudioOpen() {}

bool platform::openAudio(int rate, int, int blockFrames, AudioCallback callback,
                         std::string& reason) {
    mixerCallback = callback;
    block.assign(size_t(blockFrames) * 2, 0);
    if (openContext(rate, blockFrames)) return true;
    mixerCallback = nullptr;
    reason = "this browser has no Web Audio";
    return false;
}

void platform::closeAudio() {
    closeContext();
    mixerCallback = nullptr;
}

// The game's sounds are all MP3; the browser build carries no WAV converter.
bool platform::decodeWav(const uint8_t*, size_t, int, size_t, std::vector<int16_t>&) {
    return false;
}
