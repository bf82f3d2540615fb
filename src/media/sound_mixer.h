// The kit's own mixer, shared by sound.cpp and sound_mixer.cpp: sounds, their voices, and the
// command queue through which the game thread starts and stops voices on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/mix_format.h"
#include "media/mp3_stream.h"

constexpr int kMixBlockFrames = 1024;  // output block: 23 ms, the bound on a play's latency
constexpr int kVoicesPerSound = 3;

struct Sound;

// Fields of a voice belong to the mixer (the audio thread, or the game thread when no device
// is open); the game thread changes them only through commands.
struct Voice {
    Sound* sound = nullptr;
    mpg123_handle* decoder = nullptr;  // streamed sounds
    size_t pcmFrame = 0;               // whole sounds: next frame of Sound::pcm
    bool active = false;
    bool loop = false;
    bool rewind = false;  // start from the beginning at the next block
    bool listed = false;  // in the mixer's list of voices to mix
};

struct Sound {
    // Set at load, then only read.
    std::string path;
    std::vector<int16_t> pcm;  // whole sounds (WAV): interleaved stereo at kMixRate
    bool streamed = false;     // MP3: decoded from the file as it plays
    bool music = false;        // mixed at the music volume, else at the effects volume
    // Game thread only.
    mpg123_handle* spare[kVoicesPerSound] = {};  // decoders not yet handed to the mixer
    bool decoderGiven[kVoicesPerSound] = {};
    int nextVoice = 0;
    // The file is still on its way (platform::fileOnItsWay): no decoder yet, and whether the
    // game asked for it to play meanwhile.
    bool arriving = false;
    bool playOnArrival = false;
    bool loopOnArrival = false;
    // Mixer only.
    Voice voices[kVoicesPerSound];

    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
};

enum class MixOp { Play, Stop, Release };

struct MixCommand {
    MixOp op;
    Sound* sound;
    int voice = 0;
    bool loop = false;
    mpg123_handle* decoder = nullptr;  // Play: the voice's first decoder, now the mixer's
};

// Opens the device and hooks the mixer into it; false, with the reason, when there is none.
bool startMixer(std::string& reason);
// Unhooks and closes the device; queued commands are then applied at once.
void stopMixer();
// Game thread: queues a command; with no device open it takes effect at once.
void submitCommand(const MixCommand& command);
// Mixes `frames` stereo frames into `out` on the calling thread, as the audio thread would;
// only while no device is open (the decoders' fuzz target drives the mixer this way).
void mixBlock(int16_t* out, size_t frames);
// Any thread: the volumes (0..10) the mixer applies from its next block on.
void setMixVolumes(int music, int effects);
// Any thread: while paused the mixer puts out silence and every voice stays where it is.
void pauseMixer(bool paused);
// Game thread: deletes the sounds the mixer has let go of.
void freeReleasedSounds();

// ---- For the kit's tests and benchmarks only ---------------------------------------------
// While held, plays and stops wait in the queue and the mixer goes on with what it had; on
// release they all take effect at the start of the same output block (sample-aligned starts).
void holdSoundCommands(bool hold);
// Sounds whose memory is still held: live handles plus released ones the mixer has not yet
// let go (it does so at the start of its next output block).
int liveSoundCount();
