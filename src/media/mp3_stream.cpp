// MP3 streams on libmpg123: opening and probing a file, reading it block by block, rewinding.
// Gapless decoding, so a looped track joins its end to its start without the encoder's padding.
#include "media/mp3_stream.h"

#include <mpg123.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "media/files/input_file.h"
#include "media/mix_format.h"

bool mp3DecoderAvailable() {
    mpg123_init();  // needed by libmpg123 before 1.27, harmless after
    const char** decoders = mpg123_decoders();
    return decoders && decoders[0];
}

namespace {

// The decoder reads through our own descriptor: the file is checked as a regular file within
// the limit each time a decoder opens it (a FIFO put in its place never blocks a voice), and
// libmpg123 closes it with the decoder.
int descriptorOf(void* handle) { return int(reinterpret_cast<intptr_t>(handle)); }

mpg123_ssize_t readFile(void* handle, void* out, size_t bytes) {
    for (;;) {
        const ssize_t n = read(descriptorOf(handle), out, bytes);
        if (n >= 0 || errno != EINTR) return n;
    }
}

off_t seekFile(void* handle, off_t offset, int whence) {
    return lseek(descriptorOf(handle), offset, whence);
}

void closeFile(void* handle) { close(descriptorOf(handle)); }

}  // namespace

mpg123_handle* openDecoder(const char* path, bool probe, std::string& why) {
    uint64_t size = 0;
    const int fd = openRegularFile(path, kMaxSoundFileBytes, size, why);
    if (fd < 0) return nullptr;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h || mpg123_replace_reader_handle(h, readFile, seekFile, closeFile) != MPG123_OK) {
        if (h) mpg123_delete(h);
        close(fd);
        why = "out of memory for a decoder";
        return nullptr;
    }
    // ID3v2 tags are skipped, not read: the game shows none, and a tag may be as large as the
    // file.
    mpg123_param(h, MPG123_ADD_FLAGS,
                 MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_SKIP_ID3V2, 0.0);
    mpg123_format_none(h);
    mpg123_format(h, kMixRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    // From here the decoder owns the descriptor and closes it when deleted.
    bool ok = mpg123_open_handle(h, reinterpret_cast<void*>(intptr_t(fd))) == MPG123_OK &&
              mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK;
    if (ok && probe) {
        // A few samples need one whole frame decoded; more would only cost time.
        unsigned char first[16 * kMixFrameBytes];
        size_t got = 0;
        int r = mpg123_read(h, first, sizeof first, &got);
        ok = (r == MPG123_OK || r == MPG123_DONE) && got > 0 && mpg123_seek(h, 0, SEEK_SET) == 0;
    }
    if (!ok) {
        mpg123_delete(h);
        why = "not an MP3 or WAV sound (its first frame does not decode)";
        return nullptr;
    }
    return h;
}

size_t readMp3(mpg123_handle* decoder, int16_t* out, size_t frames) {
    size_t want = frames * kMixFrameBytes, total = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    while (total < want) {
        size_t got = 0;
        int r = mpg123_read(decoder, bytes + total, want - total, &got);
        total += got;
        if (r == MPG123_NEW_FORMAT) continue;   // the output format is fixed, nothing to adapt
        if (r != MPG123_OK || got == 0) break;  // MPG123_DONE, or an error: the data ends here
    }
    return total / kMixFrameBytes;
}

void rewindMp3(mpg123_handle* decoder) { mpg123_seek(decoder, 0, SEEK_SET); }

void closeMp3(mpg123_handle* decoder) { mpg123_delete(decoder); }
