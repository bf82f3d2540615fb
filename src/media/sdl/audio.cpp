// The desktop's audio device: SDL's own device calls the kit's mixer for every output block, the
// device is opened on an SDL thread beside start-up, and WAV files are converted by SDL.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "media/platform.h"

namespace {

platform::AudioCallback mixerCallback = nullptr;
int frameBytes = 4;
SDL_AudioDeviceID device = 0;

// SDL's audio thread, once a block: `len` bytes, always the whole block asked for at opening.
void feedDevice(void*, Uint8* stream, int len) {
    mixerCallback(reinterpret_cast<int16_t*>(stream), len / frameBytes);
}

// ALSA's library prints a dozen lines of its own through its error handler when there is no
// sound card; the player should see our single warning instead. SDL loads the library by name
// when it opens audio, so loading it first and installing a silent handler covers SDL's use.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;  // no ALSA, nothing to silence; the reference keeps it loaded for SDL
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(ignoreAlsaError);
}

// SDL's audio drivers log to standard error too (the disk driver a warning about itself); what
// they say shows in our warning's reason, so their own lines are dropped. Other logs pass.
SDL_LogOutputFunction sdlLog = nullptr;
void* sdlLogData = nullptr;
void logWithoutAudio(void* data, int category, SDL_LogPriority priority, const char* message) {
    if (category != SDL_LOG_CATEGORY_AUDIO && sdlLog) sdlLog(data, category, priority, message);
}

// An SDL thread, not a std::thread: SDL frees the error text it keeps per thread only for its own.
SDL_Thread* deviceOpener = nullptr;
void (*openTask)() = nullptr;

int runOpenTask(void*) {
    openTask();
    return 0;
}

void quietAudioLogs() {
    if (sdlLog) return;
    SDL_LogGetOutputFunction(&sdlLog, &sdlLogData);
    SDL_LogSetOutputFunction(logWithoutAudio, sdlLogData);
}

void restoreLogs() {
    if (sdlLog) SDL_LogSetOutputFunction(sdlLog, sdlLogData);
    sdlLog = nullptr;
}

}  // namespace

void platform::startAudioOpen(void (*open)()) {
    openTask = open;
    deviceOpener = SDL_CreateThread(runOpenTask, "hanemari-audio-open", nullptr);
    if (!deviceOpener) open();  // no thread to spare: open it here and now
}

void platform::finishAudioOpen() {
    if (deviceOpener) SDL_WaitThread(deviceOpener, nullptr);
    deviceOpener = nullptr;
}

bool platform::openAudio(int rate, int channels, int blockFrames, AudioCallback callback,
                         std::string& reason) {
    silenceAlsa();
    quietAudioLogs();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        restoreLogs();
        return false;
    }
    mixerCallback = callback;
    frameBytes = 2 * channels;
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(channels);
    wanted.samples = Uint16(blockFrames);
    wanted.callback = feedDevice;
    // No change allowed: the callback gets exactly this format and block, and SDL converts to
    // whatever the device really takes. The device starts paused.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        restoreLogs();
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void platform::closeAudio() {
    // Waits for the device's thread to end: no block is being mixed after it returns.
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    restoreLogs();
}

// A WAV file is converted whole to the mixer's format at load, through an audio stream fed a
// piece at a time: memory is the converted sound and a piece, whatever the ratio of the rates
// (a whole-buffer conversion needs the input times its growth at once). The sound keeps the
// length its rate gives it: SDL 2.26's stream can drop up to a packet at its flush, so silence
// is fed after the sound and the output cut to that length.
bool platform::decodeWav(const uint8_t* bytes, size_t size, int rate, size_t maxSamples,
                         std::vector<int16_t>& out) {
    out.clear();
    if (size > size_t(INT_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    if (!rw) return false;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return false;
    constexpr int kChannels = 2;
    const Uint32 frameBytes = Uint32(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
    const uint64_t frames = frameBytes ? length / frameBytes : 0;
    const uint64_t samples = spec.freq > 0 ? (frames * uint64_t(rate) + uint64_t(spec.freq) / 2) /
                                                 uint64_t(spec.freq) * kChannels
                                           : 0;
    SDL_AudioStream* stream = samples > 0 && samples <= maxSamples
                                  ? SDL_NewAudioStream(spec.format, spec.channels, spec.freq,
                                                       AUDIO_S16SYS, kChannels, rate)
                                  : nullptr;
    bool ok = stream != nullptr;
    if (ok) out.assign(size_t(samples), 0);
    size_t filled = 0;
    // Takes what the stream has converted so far; what comes past the sound's length is the
    // silence fed after it, read and dropped.
    auto drain = [&] {
        int16_t spare[4096];
        for (int ready; ok && (ready = SDL_AudioStreamAvailable(stream)) > 0;) {
            const size_t room = (out.size() - filled) * sizeof(int16_t);
            void* to = room > 0 ? static_cast<void*>(out.data() + filled) : spare;
            const int want = int(std::min<size_t>(size_t(ready), room > 0 ? room : sizeof spare));
            const int got = SDL_AudioStreamGet(stream, to, want);
            ok = got > 0;
            if (room > 0 && got > 0) filled += size_t(got) / sizeof(int16_t);
        }
    };
    if (ok) {
        // Whole frames only: the stream refuses a part of one. A piece converts to at most
        // about 65536 frames: the stream's work buffer holds a piece's output as float samples
        // (a 64 KB piece at 100 Hz would take 231 MB).
        const uint64_t pieceFrames = std::clamp<uint64_t>(
            65536 * uint64_t(spec.freq) / uint64_t(rate), 1, 65536 / frameBytes);
        const Uint32 piece = Uint32(pieceFrames) * frameBytes, whole = Uint32(frames) * frameBytes;
        for (Uint32 at = 0; ok && at < whole; at += piece) {
            ok = SDL_AudioStreamPut(stream, data + at, int(std::min(piece, whole - at))) == 0;
            drain();
        }
        std::vector<Uint8> silence(size_t(frameBytes) * 1024, spec.silence);
        ok = ok && SDL_AudioStreamPut(stream, silence.data(), int(silence.size())) == 0 &&
             SDL_AudioStreamFlush(stream) == 0;
        drain();
    }
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(data);
    if (!ok) out = {};
    return ok;
}
