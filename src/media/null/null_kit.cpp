// A media kit that does nothing: every operation returns at once without drawing, sounding or
// recording, so a benchmark over it measures the game's own logic alone. Loads hand out
// distinct handles so the game's handle checks behave as with the real kit, and randomUpTo is
// the real kit's draw (drawRandom) over the game's own generator state, so the game takes the
// same paths as it does.
#include "media/null/null_kit.h"

#include <chrono>

#include "media/kit_internal.h"
#include "media/media.h"

void (*nullKitPreparedText)(int size, const char* text, uint32_t colour,
                            std::optional<Language> shownIn) = nullptr;

namespace {
MediaOptions options;
uint64_t seed = 0;
bool closed = false;
int nextImage = 0;
int nextSound = 1;
}  // namespace

// The options are kept for the seed and the language; tracing stays off, nothing is recorded.
void configureMedia(const MediaOptions& o) { options = o; }
uint64_t mediaSeed() { return seed; }
int randomUpTo(uint64_t& state, int max) { return drawRandom(state, max); }

int ChangeWindowMode(int) { return 0; }
int initMedia() {
    seed = options.seedGiven
               ? options.seed
               : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    closed = false;
    return 0;
}
int selectBackBuffer(int) { return 0; }
int setWindowTitle(const char*) { return 0; }
int setWindowTitleFor(Language, const char*) { return 0; }
int setScreenMode(int, int, int, int) { return 0; }
int loadImage(const char* path, int) { return path ? nextImage++ : -1; }
int loadSound(const char* path, int, int, SoundKind) { return path ? nextSound++ : -1; }
int playSound(int, int, int) { return 0; }
int stopSound(int) { return 0; }
int deleteSound(int, int) { return 0; }
uint32_t makeColor(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
int drawImage(int, int, int, int) { return 0; }
int drawText(int, int, const char*, uint32_t, uint32_t) { return 0; }
void prepareText(int size, const char* text, uint32_t colour, std::optional<Language> shownIn) {
    if (nullKitPreparedText) nullKitPreparedText(size, text, colour, shownIn);
}
void prepareTextLater(int size, const char* text, uint32_t colour,
                      std::optional<Language> shownIn) {
    if (nullKitPreparedText) nullKitPreparedText(size, text, colour, shownIn);
}
int setTextSize(int) { return 0; }
int setBrightness(int, int, int) { return 0; }
Language textLanguage() { return options.language; }
// Every key at its default, as for a first start.
int boundKeyName(int, char name[kKeyNameSize]) {
    name[0] = '\0';
    return 0;
}
int readKeyboard(uint8_t keys[256]) {
    for (int k = 0; k < 256; ++k) keys[k] = 0;
    return 0;
}
// As with the real kit, --frames ends the run through requestClose.
int pumpMessages() { return closed ? -1 : 0; }
int clearFrame() { return 0; }
int presentFrame() { return 0; }
int waitAnyKey() { return 0; }
void postGameAction(int) {}
int takeGameAction() { return 0; }
int shutdownMedia() { return 0; }

void requestClose() { closed = true; }
bool writeScreenshot(const char*) { return false; }
