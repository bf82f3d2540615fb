// Lines that name game keys, put together each frame from their words and the player's
// bindings, so that a rebound key is named as bound while the defaults keep the texts as
// written.
#include "screens/key_words.h"

#include <cstring>

#include "media/media.h"

namespace {

// Appends `text` to `out` (holding `used` bytes before its zero) as far as whole characters
// fit; the new length.
int append(char (&out)[kKeyLineSize], int used, const char* text) {
    int n = int(std::strlen(text));
    if (used + n > kKeyLineSize - 1) {
        n = kKeyLineSize - 1 - used;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
    }
    std::memcpy(out + used, text, size_t(n));
    out[used + n] = '\0';
    return used + n;
}

}  // namespace

const char* composeKeyLine(const KeyLine& line, char (&out)[kKeyLineSize]) {
    out[0] = '\0';
    int used = 0;
    for (const KeyWord& word : line.words) {
        if (!word.text) break;
        char names[2][kKeyNameSize] = {};
        int rebound = 0, keys = 0;
        for (int key : word.keys)
            if (key != 0) rebound += boundKeyName(key, names[keys++]);
        if (rebound == 0) {
            used = append(out, used, word.text);
            continue;
        }
        for (int k = 0; k < keys; ++k) {
            if (k > 0) used = append(out, used, kKeyJoiner);
            used = append(out, used, names[k]);
        }
    }
    return out;
}

void prepareKeyLineWords(const KeyLine& line, int size, uint32_t colour, Language language) {
    for (const KeyWord& word : line.words)
        if (word.text) prepareText(size, word.text, colour, language);
    prepareText(size, kKeyJoiner, colour, language);
}
