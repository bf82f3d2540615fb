// The mixer on the audio thread: applies the game's queued commands at the start of each output
// block, then decodes and sums every sounding voice. The game thread only ever waits for the
// queue's lock, which nobody holds while decoding. The platform's audio device calls it.
#include "media/sound_mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "media/limiter.h"
#include "media/platform.h"

namespace {

std::atomic<int> liveSounds{0};

std::mutex queueMutex;          // guards everything below up to `mixerOpen`
std::vector<MixCommand> queue;  // game -> mixer
std::vector<Sound*> released;   // mixer -> game: no voice of these is mixed any more
std::vector<Voice*> playing;    // voices to mix, in the order they were started
bool held = false;
bool mixerOpen = false;

std::vector<int32_t> sum;  // audio thread: one block of the mix before limiting
Limiter limiter;           // audio thread
std::atomic<int32_t> musicGain{kUnityGain}, effectsGain{kUnityGain};  // Q16
std::atomic<bool> paused{false};

void removeVoices(Sound* sound) {
    playing.erase(std::remove_if(playing.begin(), playing.end(),
                                 [sound](Voice* v) { return v->sound == sound; }),
                  playing.end());
    for (Voice& v : sound->voices) v.listed = false;
}

void applyCommand(const MixCommand& c) {
    switch (c.op) {
        case MixOp::Play: {
            Voice& v = c.sound->voices[c.voice];
            if (c.decoder) v.decoder = c.decoder;
            v.active = true;
            v.loop = c.loop;
            v.rewind = true;
            if (!v.listed) {
                playing.push_back(&v);
                v.listed = true;
            }
            break;
        }
        case MixOp::Stop:
            for (Voice& v : c.sound->voices) v.active = false;
            break;
        case MixOp::Release:
            removeVoices(c.sound);
            released.push_back(c.sound);
            break;
    }
}

// Caller holds queueMutex.
void applyQueue() {
    for (const MixCommand& c : queue) applyCommand(c);
    queue.clear();
}

// Up to `frames` frames of the voice from where it stands; fewer only at the end of its data.
size_t readVoice(Voice& v, int16_t* out, size_t frames) {
    if (!v.sound->streamed) {
        size_t total = v.sound->pcm.size() / kMixChannels;
        size_t n = std::min(frames, total - std::min(total, v.pcmFrame));
        std::memcpy(out, v.sound->pcm.data() + v.pcmFrame * kMixChannels, n * kMixFrameBytes);
        v.pcmFrame += n;
        return n;
    }
    return v.decoder ? readMp3(v.decoder, out, frames) : 0;
}

void rewindVoice(Voice& v) {
    if (v.decoder) rewindMp3(v.decoder);
    v.pcmFrame = 0;
    v.rewind = false;
}

void mixVoice(Voice& v, int32_t* out, size_t frames) {
    int16_t block[kMixBlockFrames * kMixChannels];
    const int32_t gain = (v.sound->music ? musicGain : effectsGain).load(std::memory_order_relaxed);
    if (v.rewind) rewindVoice(v);
    bool justRewound = false;
    size_t done = 0;
    while (done < frames) {
        size_t want = std::min(frames - done, size_t(kMixBlockFrames));
        size_t got = readVoice(v, block, want);
        int32_t* to = out + done * kMixChannels;
        if (gain == kUnityGain)
            for (size_t i = 0; i < got * kMixChannels; ++i) to[i] += block[i];
        else
            for (size_t i = 0; i < got * kMixChannels; ++i)
                to[i] += int32_t((int64_t(block[i]) * gain) >> 16);
        done += got;
        if (got > 0) justRewound = false;
        if (got == want) continue;
        // The end of the sound: a loop goes on from the first sample in the same block, so
        // there is no gap; a sound that yields nothing even from its start ends for good.
        if (!v.loop || justRewound) {
            v.active = false;
            return;
        }
        rewindVoice(v);
        justRewound = true;
    }
}

void mixOutput(int16_t* out, int outFrames) {
    if (paused.load(std::memory_order_relaxed)) {
        std::memset(out, 0, size_t(outFrames) * kMixFrameBytes);
        return;
    }
    {
        std::lock_guard lock(queueMutex);
        if (!held) applyQueue();
    }
    const size_t frames = size_t(outFrames);
    if (sum.size() < frames * kMixChannels) sum.resize(frames * kMixChannels);
    std::fill(sum.begin(), sum.begin() + frames * kMixChannels, 0);
    // `playing` changes only under the lock, and only on this thread while the device is open.
    bool anyEnded = false;
    for (Voice* v : playing) {
        if (v->active) mixVoice(*v, sum.data(), frames);
        anyEnded |= !v->active;
    }
    if (anyEnded) {
        std::lock_guard lock(queueMutex);
        playing.erase(std::remove_if(playing.begin(), playing.end(),
                                     [](Voice* v) {
                                         if (v->active) return false;
                                         v->listed = false;
                                         return true;
                                     }),
                      playing.end());
    }
    limitBlock(limiter, sum.data(), out, frames);
}

}  // namespace

void mixBlock(int16_t* out, size_t frames) {
    if (!mixerOpen) mixOutput(out, int(frames));
}

Sound::Sound() {
    ++liveSounds;
    for (Voice& v : voices) v.sound = this;
}

Sound::~Sound() {
    for (Voice& v : voices)
        if (v.decoder) closeMp3(v.decoder);
    for (mpg123_handle* d : spare)
        if (d) closeMp3(d);
    --liveSounds;
}

bool startMixer(std::string& reason) {
    // The mixer always works in 44.1 kHz stereo 16-bit; the platform converts to whatever the
    // device really takes. Commands queue from here on: the device's first block applies them.
    {
        std::lock_guard lock(queueMutex);
        queue.reserve(64);
        playing.reserve(3 * 32);
        released.reserve(16);
        mixerOpen = true;
    }
    sum.assign(size_t(kMixBlockFrames) * kMixChannels, 0);
    limiter = Limiter{};
    if (platform::openAudio(kMixRate, kMixChannels, kMixBlockFrames, mixOutput, reason))
        return true;
    std::lock_guard lock(queueMutex);
    mixerOpen = false;
    if (!held) applyQueue();
    return false;
}

void stopMixer() {
    bool wasOpen;
    {
        std::lock_guard lock(queueMutex);
        wasOpen = mixerOpen;
    }
    if (wasOpen) platform::closeAudio();  // no block is being mixed after it returns
    std::lock_guard lock(queueMutex);
    mixerOpen = false;
    held = false;
    applyQueue();
}

void submitCommand(const MixCommand& command) {
    std::lock_guard lock(queueMutex);
    queue.push_back(command);
    if (!mixerOpen && !held) applyQueue();
}

void setMixVolumes(int music, int effects) {
    musicGain = volumeGain(music);
    effectsGain = volumeGain(effects);
}

void pauseMixer(bool pause) { paused = pause; }

void freeReleasedSounds() {
    std::vector<Sound*> done;
    {
        std::lock_guard lock(queueMutex);
        done.swap(released);
        released.reserve(16);
    }
    for (Sound* s : done) delete s;
}

void holdSoundCommands(bool hold) {
    std::lock_guard lock(queueMutex);
    held = hold;
    if (!hold && !mixerOpen) applyQueue();
}

int liveSoundCount() {
    freeReleasedSounds();
    return liveSounds;
}
