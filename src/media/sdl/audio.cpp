// The desktop's audio device: SDL's own device calls the kit's mixer for every output block, the
// device is opened on an SDL thread beside start-up, and WAV files are converted by SDL.
#include <SDL.h>
#include <dlfcn.h>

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

// A WAV file is small and raw, so it is converted whole to the mixer's format at load.
bool platform::decodeWavFile(const char* path, int rate, std::vector<int16_t>& out) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path, &spec, &data, &length)) return false;
    constexpr int kChannels = 2;
    SDL_AudioCVT cvt;
    bool ok = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                kChannels, rate) >= 0;
    if (ok) {
        std::vector<Uint8> buffer(size_t(length) * size_t(cvt.len_mult));
        std::memcpy(buffer.data(), data, length);
        cvt.buf = buffer.data();
        cvt.len = int(length);
        ok = SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            const size_t frames = size_t(cvt.len_cvt) / (2 * kChannels);
            out.assign(frames * kChannels, 0);
            std::memcpy(out.data(), buffer.data(), frames * 2 * kChannels);
        }
    }
    SDL_FreeWAV(data);
    return ok && !out.empty();
}
