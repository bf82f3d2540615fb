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

#include "media/input_file.h"
#include "media/media.h"
#include "media/platform.h"
#include "media/sound_mixer.h"
#include "media/trace_events.h"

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

// A sound file is streamed (MP3) or converted whole (WAV); either way 64 MB is far beyond a track.
constexpr uint64_t kMaxSoundFileBytes = 64ull * 1024 * 1024;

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
        if (!platform::decodeWavFile(path, kMixRate, sound.pcm)) {
            warnAssetFailure("sound", path, "not a WAV sound it can read");
            return false;
        }
        sound.streamed = false;
        return true;
    }
    if (!mp3DecoderReady) return false;  // said once at start-up
    // The first frame decides: a file whose start decodes is a sound, whatever comes later,
    // so every run of the game gets the same handle for it. Undecodable frames further in
    // are skipped by the decoder as it plays.
    sound.spare[0] = openDecoder(path, true);
    if (!sound.spare[0]) {
        warnAssetFailure("sound", path,
                         "not an MP3 or WAV sound (its first frame does not decode)");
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
        command.decoder =
            sound.spare[voice] ? sound.spare[voice] : openDecoder(sound.path.c_str(), false);
        sound.spare[voice] = nullptr;
        sound.decoderGiven[voice] = true;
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

int loadSound(const char* path, int, int) {
    if (traceEventsOn) addTraceEvent("[\"loadSound\"," + jsonString(path ? path : "") + "]");
    freeReleasedSounds();
    if (!path) return -1;
    auto sound = std::make_unique<Sound>();
    sound->path = path;
    // The game keeps its music in BGM/ and its effects in SE/.
    sound->music = std::strstr(path, "BGM/") != nullptr;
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
    submitCommand({MixOp::Release, sound});
    freeReleasedSounds();
    return 0;
}
