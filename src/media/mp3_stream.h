// MP3 streams: a file decoded block by block by libmpg123 into the mixer's 44.1 kHz signed
// 16-bit stereo, for one voice at its own position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct mpg123_handle_struct mpg123_handle;

// libmpg123 is loaded and can decode.
bool mp3DecoderAvailable();
// Sound files are streamed from disk; 64 MB is far beyond any track.
constexpr uint64_t kMaxSoundFileBytes = 64ull * 1024 * 1024;

// A decoder on the file, giving 44.1 kHz stereo; null with `why` when the file is not a regular
// file within kMaxSoundFileBytes or does not open as MP3. With `probe`, the first samples must
// also decode (then the decoder is rewound).
mpg123_handle* openDecoder(const char* path, bool probe, std::string& why);
// Up to `frames` stereo frames from where the stream stands; fewer only where its data ends
// (or an undecodable stretch stops it).
size_t readMp3(mpg123_handle* decoder, int16_t* out, size_t frames);
// Back to the first sample.
void rewindMp3(mpg123_handle* decoder);
void closeMp3(mpg123_handle* decoder);
