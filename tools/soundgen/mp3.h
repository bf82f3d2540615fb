// MP3 encoding with LAME: 44.1 kHz joint stereo, 128 kbit/s CBR, with LAME's info tag in the
// first frame so that decoders trim the encoder's delay and padding and loops stay seamless.
#pragma once

#include <string>
#include <vector>

#include "mix.h"

namespace soundgen {

// Returns false with a reason in `error` when LAME refuses.
bool encodeMp3(const Stereo& sound, std::vector<unsigned char>& mp3, std::string& error);

}  // namespace soundgen
