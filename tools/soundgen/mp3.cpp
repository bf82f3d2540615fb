// MP3 encoding of a stereo sound through libmp3lame, info tag included.
#include "mp3.h"

#include <lame/lame.h>

#include <cstring>
#include <memory>

namespace soundgen {

bool encodeMp3(const Stereo& sound, std::vector<unsigned char>& mp3, std::string& error) {
    // The unique_ptr calls lame_close on every return path, the failure returns included.
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> gf(lame_init(), &lame_close);
    if (!gf) {
        error = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(gf.get(), kSampleRate);
    lame_set_out_samplerate(gf.get(), kSampleRate);
    lame_set_num_channels(gf.get(), 2);
    lame_set_mode(gf.get(), JOINT_STEREO);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_brate(gf.get(), 128);
    lame_set_quality(gf.get(), 7);
    lame_set_bWriteVbrTag(gf.get(), 1);
    lame_set_write_id3tag_automatic(gf.get(), 0);
    if (lame_init_params(gf.get()) < 0) {
        error = "lame_init_params failed";
        return false;
    }

    mp3.clear();
    const int kChunk = 8192;
    // The buffer follows LAME's worst-case rule for its output buffer, 1.25 × samples + 7200
    // bytes, so one chunk of 8192 samples always fits.
    std::vector<unsigned char> buf(kChunk * 5 / 4 + 7200);
    const size_t n = sound.left.size();
    // Each call takes at most kChunk samples per channel. The last chunk may be shorter.
    for (size_t at = 0; at < n; at += kChunk) {
        int count = static_cast<int>(std::min<size_t>(kChunk, n - at));
        // The float interface expects samples in -1..1, the full scale the mixer's ceiling stays
        // below.
        int got =
            lame_encode_buffer_ieee_float(gf.get(), sound.left.data() + at, sound.right.data() + at,
                                          count, buf.data(), static_cast<int>(buf.size()));
        if (got < 0) {
            error = "lame_encode_buffer failed: " + std::to_string(got);
            return false;
        }
        mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    }
    // The flush emits the frames LAME still holds, including the padded last frame.
    int got = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    if (got < 0) {
        error = "lame_encode_flush failed";
        return false;
    }
    mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);

    // LAME left room for the info tag in the first frame; the tag knows the final counts
    // only now, so it is written over that frame.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(gf.get(), tag, sizeof tag);
    // Encoding fails when LAME gives no tag, or when the stream is shorter than the tag frame it
    // must overwrite.
    if (tagSize == 0 || tagSize > sizeof tag || tagSize > mp3.size()) {
        error = "no LAME info tag";
        return false;
    }
    // Only the placeholder first frame is overwritten; the rest of the stream stays as encoded.
    std::memcpy(mp3.data(), tag, tagSize);
    return true;
}

}  // namespace soundgen
