// The kit's sound. An MP3 handle is streamed: each of its three voices decodes the file block by
// block as it plays, so loading only opens the file and decodes its first frame (well under a
// millisecond) and no frame ever waits for a whole track; memory per track stays a few decoders.
// Our own mixer sums the voices in the platform's audio callback (sound_mixer.cpp).
#include "media/sound.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/files/input_file.h"
#include "media/media.h"
#include "media/mp3_stream.h"
#include "media/platform.h"
#include "media/record/trace_events.h"
#include "media/sound_mixer.h"
#include "media/wav_info.h"

namespace {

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

// WAV sounds are held converted (44.1 kHz 16-bit stereo, 176 KB a second): all of them together
// within 64 MB, about six minutes. The game's own sounds are MP3s, streamed, and take none of it.
constexpr uint64_t kMaxWavBytesTotal = 64ull * 1024 * 1024;
uint64_t wavBytesHeld = 0;  // by live handles

// Only a regular file within the limit is a sound: a FIFO or a device would block or never end.
FileKind probeFileKind(const char* path, std::string& why) {
    uint64_t size = 0;
    const int fd = openRegularFile(path, kMaxSoundFileBytes, size, why);
    if (fd < 0) return FileKind::Missing;
    unsigned char head[12] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n <= 0) {
        why = "the file is empty";
        return FileKind::Missing;  // an empty file holds no sound either
    }
    if (n == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return FileKind::Wav;
    return FileKind::Other;
}

// A WAV sound converted whole into `sound`, its size known from the header before any of it is
// converted; false after one warning line when it cannot be read or would pass the budget.
bool loadWav(const char* path, Sound& sound) {
    std::vector<uint8_t> bytes;
    std::string why;
    WavInfo info;
    if (!readRegularFile(path, kMaxSoundFileBytes, bytes, why)) {
        warnAssetFailure("sound", path, why);
        return false;
    }
    if (!readWavInfo(bytes.data(), bytes.size(), info)) {
        warnAssetFailure("sound", path, "not a WAV sound it can read");
        return false;
    }
    const uint64_t need = wavMemoryBytes(info, kMixRate);
    const uint64_t left = kMaxWavBytesTotal - wavBytesHeld;
    if (need > left) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%llu frames at %u Hz need %.1f MB once converted, more than the %.1f MB "
                      "left for WAV sounds",
                      static_cast<unsigned long long>(info.frames), unsigned(info.rate),
                      double(need) / (1 << 20), double(left) / (1 << 20));
        warnAssetFailure("sound", path, text);
        return false;
    }
    clampWavChunks(bytes.data(), bytes.size());
    if (!platform::decodeWav(bytes.data(), bytes.size(), kMixRate, size_t(left / 2), sound.pcm)) {
        warnAssetFailure("sound", path, "not a WAV sound it can read");
        return false;
    }
    wavBytesHeld += sound.pcm.size() * sizeof(int16_t);
    return true;
}

// Opening the device can take a tenth of a second (SDL tries one sound server after another),
// so it happens beside the rest of start-up. Until it is open, sound commands act on the
// mixer's state alone, and the first voices start sounding when it opens.
void openDevice() {
    std::string reason;
    if (!startMixer(reason))
        std::fprintf(stderr, "hanemari: warning: no audio device (%s); the game runs silent\n",
                     reason.c_str());
}

}  // namespace

void initSound(const MediaOptions& options) {
    // The decoder is checked whatever the device, so that every run accepts the same files.
    mp3DecoderReady = mp3DecoderAvailable();
    if (!mp3DecoderReady)
        std::fprintf(stderr,
                     "hanemari: warning: no MP3 decoder (libmpg123); the game runs silent\n");
    if (options.headless || options.mute) return;
    platform::startAudioOpen(openDevice);
}

void waitForSoundDevice() { platform::finishAudioOpen(); }

void shutdownSound() {
    waitForSoundDevice();
    stopMixer();
    for (auto& [handle, sound] : sounds) submitCommand({MixOp::Release, sound});
    sounds.clear();
    freeReleasedSounds();
    nextHandle = 1;
    wavBytesHeld = 0;
}

namespace {

// Opens the sound's file: decoded whole (WAV) or its first MP3 frame decoded. false, after a
// warning line, when it is no sound.
bool openSoundFile(Sound& sound) {
    const char* path = sound.path.c_str();
    std::string why;
    FileKind kind = probeFileKind(path, why);
    if (kind == FileKind::Missing) {
        warnAssetFailure("sound", path, why);
        return false;
    }
    if (kind == FileKind::Wav) {
        if (!loadWav(path, sound)) return false;
        sound.streamed = false;
        return true;
    }
    if (!mp3DecoderReady) return false;  // said once at start-up
    // The first frame decides: a file whose start decodes is a sound, whatever comes later,
    // so every run of the game gets the same handle for it. Undecodable frames further in
    // are skipped by the decoder as it plays.
    sound.spare[0] = openDecoder(path, true, why);
    if (!sound.spare[0]) {
        warnAssetFailure("sound", path, why);
        return false;
    }
    sound.streamed = true;
    return true;
}

// The voice's play command, with its decoder the first time the voice plays.
void submitPlay(Sound& sound, int voice, bool loop) {
    MixCommand command{MixOp::Play, &sound, voice, loop};
    if (sound.streamed && !sound.decoderGiven[voice]) {
        // Each voice reads the file at its own position, so each has its own decoder; it is
        // handed to the mixer with the voice's first play and kept for the later ones.
        // The file is opened again and checked as at the load; a voice it fails for stays
        // silent and tries again at its next play.
        std::string why;
        command.decoder =
            sound.spare[voice] ? sound.spare[voice] : openDecoder(sound.path.c_str(), false, why);
        if (!command.decoder) warnAssetFailure("sound", sound.path.c_str(), why);
        sound.spare[voice] = nullptr;
        sound.decoderGiven[voice] = command.decoder != nullptr;
    }
    submitCommand(command);
}

}  // namespace

void soundFrame() {
    for (auto& [handle, sound] : sounds) {
        if (!sound->arriving || platform::fileOnItsWay(sound->path.c_str())) continue;
        sound->arriving = false;
        // A file that came to nothing stays a silent handle, as one that is there from the
        // start but does not decode would be no handle at all; the warning says which.
        if (openSoundFile(*sound) && sound->playOnArrival)
            submitPlay(*sound, 0, sound->loopOnArrival);
        sound->playOnArrival = false;
    }
}

int loadSound(const char* path, int, int, SoundKind kind) {
    if (traceEventsOn) addTraceEvent("[\"loadSound\"," + jsonString(path ? path : "") + "]");
    freeReleasedSounds();
    if (!path) return -1;
    auto sound = std::make_unique<Sound>();
    sound->path = path;
    sound->music = kind == SoundKind::Music;
    // A file still on its way (the browser fetches the sounds behind the title) gets its
    // handle now, as the file it will be: the game's steps and results do not wait for it.
    sound->arriving = platform::fileOnItsWay(path);
    if (!sound->arriving && !openSoundFile(*sound)) return -1;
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
    if (sound->arriving) {
        // Music plays from its start once its file is there; an effect that late would come
        // at the wrong moment, so it is left out.
        sound->playOnArrival = sound->music;
        sound->loopOnArrival = mode == 3;
        return 0;
    }
    int voice = sound->nextVoice;
    sound->nextVoice = (voice + 1) % kVoicesPerSound;
    submitPlay(*sound, voice, mode == 3);
    return 0;
}

int stopSound(int handle) {
    Sound* sound = findSound(handle);
    if (traceEventsOn) addTraceEvent("[\"stopSound\"," + tracePath(sound) + "]");
    if (!sound) return -1;
    sound->playOnArrival = false;
    submitCommand({MixOp::Stop, sound});
    return 0;
}

int deleteSound(int handle, int) {
    Sound* sound = findSound(handle);
    if (traceEventsOn) addTraceEvent("[\"deleteSound\"," + tracePath(sound) + "]");
    if (!sound) return -1;
    sounds.erase(handle);
    wavBytesHeld -= sound->pcm.size() * sizeof(int16_t);
    submitCommand({MixOp::Release, sound});
    freeReleasedSounds();
    return 0;
}
