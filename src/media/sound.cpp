// The kit's sound. An MP3 handle is streamed: each of its three voices decodes the file block by
// block as it plays, so loading only opens the file and decodes its first frame (well under a
// millisecond) and no frame ever waits for a whole track; memory per track stays a few decoders.
// Our own mixer sums the voices in SDL_mixer's output hook (sound_mixer.cpp).
#include "media/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/media.h"
#include "media/sound_mixer.h"
#include "media/trace_events.h"

namespace {

bool audioSubsystem = false;  // SDL's audio subsystem is ours to quit
bool mp3DecoderReady = false;
std::unordered_map<int, Sound*> sounds;  // live handles
int nextHandle = 1;

Sound* findSound(int handle) {
    auto it = sounds.find(handle);
    return it == sounds.end() ? nullptr : it->second;
}

// The path of the handle for the trace, null for -1 or a handle that names nothing.
std::string tracePath(const Sound* sound) { return sound ? jsonString(sound->path) : "null"; }

enum class FileKind { Missing, Wav, Other };

FileKind probeFileKind(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return FileKind::Missing;
    unsigned char head[12] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == 0) return FileKind::Missing;  // an empty file holds no sound either
    if (n == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return FileKind::Wav;
    return FileKind::Other;
}

// A WAV file is small and raw, so it is converted whole to the mixer's format at load.
bool loadWav(const char* path, std::vector<int16_t>& out) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path, &spec, &data, &length)) return false;
    SDL_AudioCVT cvt;
    bool ok = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                kMixChannels, kMixRate) >= 0;
    if (ok) {
        std::vector<Uint8> buffer(size_t(length) * size_t(cvt.len_mult));
        std::memcpy(buffer.data(), data, length);
        cvt.buf = buffer.data();
        cvt.len = int(length);
        ok = SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            size_t frames = size_t(cvt.len_cvt) / kMixFrameBytes;
            out.assign(frames * kMixChannels, 0);
            std::memcpy(out.data(), buffer.data(), frames * kMixFrameBytes);
        }
    }
    SDL_FreeWAV(data);
    return ok && !out.empty();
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

// Opens SDL's audio and the mixer on it; false, with SDL's reason, when there is no device.
bool openDevice(std::string& reason) {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    if (!startMixer()) {
        reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Opening the device can take a tenth of a second (SDL tries one sound server after another),
// so it happens beside the rest of start-up. Until it is open, sound commands act on the
// mixer's state alone, and the first voices start sounding when it opens.
// An SDL thread, not a std::thread: SDL frees the error text it keeps per thread only for its own.
SDL_Thread* deviceOpener = nullptr;

int openDeviceThread(void*) {
    std::string reason;
    audioSubsystem = openDevice(reason);
    if (!audioSubsystem)
        std::fprintf(stderr, "hanemari: warning: no audio device (%s); the game runs silent\n",
                     reason.c_str());
    return 0;
}

}  // namespace

void initSound(const MediaOptions& options) {
    // The decoder is checked whatever the device, so that every run accepts the same files.
    mp3DecoderReady = mp3DecoderAvailable();
    if (!mp3DecoderReady)
        std::fprintf(stderr, "hanemari: warning: no MP3 decoder (libmpg123); the game runs silent\n");
    if (options.headless || options.mute) return;
    if (!sdlLog) {
        SDL_LogGetOutputFunction(&sdlLog, &sdlLogData);
        SDL_LogSetOutputFunction(logWithoutAudio, sdlLogData);
    }
    deviceOpener = SDL_CreateThread(openDeviceThread, "hanemari-audio-open", nullptr);
    if (!deviceOpener) openDeviceThread(nullptr);  // no thread to spare: open it here and now
}

void waitForSoundDevice() {
    if (deviceOpener) SDL_WaitThread(deviceOpener, nullptr);
    deviceOpener = nullptr;
}

void shutdownSound() {
    waitForSoundDevice();
    stopMixer();
    if (audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem = false;
    if (sdlLog) SDL_LogSetOutputFunction(sdlLog, sdlLogData);
    sdlLog = nullptr;
    for (auto& [handle, sound] : sounds) submitCommand({MixOp::Release, sound});
    sounds.clear();
    freeReleasedSounds();
    nextHandle = 1;
}

int loadSound(const char* path, int, int) {
    if (traceEventsOn) addTraceEvent("[\"loadSound\"," + jsonString(path ? path : "") + "]");
    freeReleasedSounds();
    if (!path) return -1;
    FileKind kind = probeFileKind(path);
    if (kind == FileKind::Missing) return -1;
    auto sound = std::make_unique<Sound>();
    sound->path = path;
    // The game keeps its music in BGM/ and its effects in SE/.
    sound->music = std::strstr(path, "BGM/") != nullptr;
    if (kind == FileKind::Wav) {
        if (!loadWav(path, sound->pcm)) return -1;
    } else {
        if (!mp3DecoderReady) return -1;
        // The first frame decides: a file whose start decodes is a sound, whatever comes later,
        // so every run of the game gets the same handle for it. Undecodable frames further in
        // are skipped by the decoder as it plays.
        sound->spare[0] = openDecoder(path, true);
        if (!sound->spare[0]) return -1;
        sound->streamed = true;
    }
    while (sounds.count(nextHandle)) nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
    int handle = nextHandle;
    nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
    sounds[handle] = sound.release();
    return handle;
}

int playSound(int handle, int mode, int) {
    Sound* sound = findSound(handle);
    if (traceEventsOn)
        addTraceEvent("[\"playSound\"," + tracePath(sound) + "," + std::to_string(mode) + "]");
    if (!sound) return -1;
    int voice = sound->nextVoice;
    sound->nextVoice = (voice + 1) % kVoicesPerSound;
    MixCommand command{MixOp::Play, sound, voice, mode == 3};
    if (sound->streamed && !sound->decoderGiven[voice]) {
        // Each voice reads the file at its own position, so each has its own decoder; it is
        // handed to the mixer with the voice's first play and kept for the later ones.
        command.decoder = sound->spare[voice] ? sound->spare[voice] : openDecoder(sound->path.c_str(), false);
        sound->spare[voice] = nullptr;
        sound->decoderGiven[voice] = true;
    }
    submitCommand(command);
    return 0;
}

int stopSound(int handle) {
    Sound* sound = findSound(handle);
    if (traceEventsOn) addTraceEvent("[\"stopSound\"," + tracePath(sound) + "]");
    if (!sound) return -1;
    submitCommand({MixOp::Stop, sound});
    return 0;
}

int deleteSound(int handle, int) {
    Sound* sound = findSound(handle);
    if (traceEventsOn) addTraceEvent("[\"deleteSound\"," + tracePath(sound) + "]");
    if (!sound) return -1;
    sounds.erase(handle);
    submitCommand({MixOp::Release, sound});
    freeReleasedSounds();
    return 0;
}
