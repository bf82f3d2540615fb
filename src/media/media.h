// The media kit: window, drawing, text, keyboard, sound, random numbers and frame pacing.
// This header is the manual: every operation the game calls is declared once here with who
// calls it. src/media implements it over a platform backend (platform.h: sdl/ on the desktop,
// web/ in a browser); tests link tests/support/fake_kit.cpp instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

enum class Language : uint8_t { Japanese, English };
// What the player last pressed with: the keyboard, the page's on-screen touch controls or a
// game controller. The texts that name keys name what the player holds (boundKeyName).
enum class InputKind : uint8_t { Keys, Touch, Pad };

struct Demo;        // src/media/record/demo.h
struct OutputFile;  // src/media/files/output_file.h

// ---- The kit's catalogue, called by the game --------------------------------------------
// Handles are int32 and -1 is never a valid handle; every call on -1 does nothing.
// Texts are UTF-8. Positions are pixels on the 640 x 480 back buffer, top-left origin.

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kBackBuffer = -2;  // the identifier selectBackBuffer is called with

// app start-up, before initMedia: 1 asks for a window (the only mode the game uses).
int ChangeWindowMode(int windowed);
// app start-up: opens the window, drawing, keyboard and sound; picks the seed (mediaSeed).
// Returns 0, or -1 when the kit cannot start (the next presentFrame then fails).
int initMedia();
// app start-up, with kBackBuffer: all drawing goes to an off-screen frame shown by presentFrame.
int selectBackBuffer(int screen);
// app start-up: the window caption, in every language.
int setWindowTitle(const char* text);
// app start-up, after setWindowTitle: the caption while the texts are in `language`. The window
// shows the caption of the language in use, and changes it when the player changes that.
int setWindowTitleFor(Language language, const char* text);
// app start-up: 640, 480, 32, 60.
int setScreenMode(int width, int height, int colourBits, int refreshHz);

// app start-up (flag 0): decodes a PNG or JPEG completely; -1 when it cannot be loaded.
int loadImage(const char* path, int flag);
// Which volume a sound follows (the pause menu's music and effects volumes): the game says
// which each of its files is; the kit keeps no convention of paths.
enum class SoundKind { Effect, Music };
// app start-up, stage/arena first frames, music room (buffers 3, shared -1):
// the handle is playable at once; -1 when the file cannot be loaded.
int loadSound(const char* path, int buffers, int shared, SoundKind kind = SoundKind::Effect);
// everyone: mode 1 once, 3 looped; fromStart 1. Each call takes the handle's next voice in
// turn (three per handle); a voice still sounding restarts from the beginning.
int playSound(int handle, int mode, int fromStart);
// music changes: stops every voice of the handle.
int stopSound(int handle);
// app shutdown and music changes (flag 0): releases the handle.
int deleteSound(int handle, int flag);

// screens and play: packs 0..255 components for drawText.
uint32_t makeColor(int r, int g, int b);
// screens and play: unscaled, clipped to the screen; transparent 1 blends by alpha, 0 copies.
int drawImage(int x, int y, int image, int transparent);
// screens and play: one line at the current size, top-left at (x, y); edgeColour 0: no outline.
int drawText(int x, int y, const char* text, uint32_t colour, uint32_t edgeColour);
// screens, result screen, outer loop: characters `size` pixels high for later drawText.
int setTextSize(int size);
// boss door fade: scales everything drawn afterwards by r/255, g/255, b/255 (clamped 0..255);
// stays until set again, across frames.
int setBrightness(int r, int g, int b);
// boss (the World played): a uniform integer 0..max inclusive from the generator whose state
// the caller keeps (seeded from mediaSeed()); traced.
int randomUpTo(uint64_t& state, int max);
// The same draw untraced, a pure function of `state`: a World stepped beside the one played.
// splitmix64 with rejection sampling, so every result of 0..max is equally likely.
inline int drawRandom(uint64_t& state, int max) {
    if (max <= 0) return 0;
    // Rejection sampling: values below 2^64 mod range would make the low results likelier.
    const uint64_t range = uint64_t(max) + 1;
    const uint64_t threshold = (0 - range) % range;
    uint64_t x;
    do {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        x = z ^ (z >> 31);
    } while (x < threshold);
    return static_cast<int>(x % range);
}
// screens and result screen, each frame: the language of the game's texts (the player may
// change it in the pause menu between frames). Traces nothing.
Language textLanguage();
// screens, each frame: the name of the key the player bound to the game key `key` (KeyEnter,
// KeyC, ...), as the pause menu's Controls page names it, written into `name`; 1 when it is
// not the default key, 0 while it is (the screens then use their own word for it). While the
// player's last input was touch or a pad (never in a replay of its own), the on-screen
// control's or the pad button's name instead, and 1. Traces nothing.
constexpr int kKeyNameSize = 32;  // bytes, the terminating zero included
int boundKeyName(int key, char name[kKeyNameSize]);

// frame loop: keys[k] = 1 while key k (DirectInput scan code) is down, else 0.
int readKeyboard(uint8_t keys[256]);
// frame loop, once per frame: 0, or -1 from the window's close on (every later call too).
// While the window is inactive it blocks until it is active again or closed.
int pumpMessages();
// frame loop: fills the back buffer with black. 0, or -1 on failure.
int clearFrame();
// frame loop and result screen: shows the back buffer, paced to 60 frames per second.
// 0, or -1 when the kit is not running.
int presentFrame();
// result screen: waits until no key is down, then until one goes down (or the window closes,
// or a game action is delivered).
int waitAnyKey();
// The game's actions: what a menu asks of the game beyond its keys (retry, leave), carried as a
// code 1..255 whose meaning the game alone knows (GameAction in play/game_state.h).
// shell: asks for action `code`; it is delivered at the game's next takeGameAction or
// waitAnyKey poll (ending the wait). A later post before then replaces it; ignored in a replay.
void postGameAction(int code);
// frame loop, right after readKeyboard and after the screen's step: the action delivered to
// the game now, or 0. Recorded into the demo being written where it was delivered, given by the
// demo being replayed at the same point, traced as ["action", code].
int takeGameAction();
// app shutdown: closes the window and releases everything still held.
int shutdownMedia();

// Scan codes of the keys the game reads (indices into keyHeld).
constexpr int KeyEnter = 28;
constexpr int KeyZ = 44;
constexpr int KeyC = 46;
constexpr int KeyUp = 200;
constexpr int KeyLeft = 203;
constexpr int KeyRight = 205;
constexpr int KeyDown = 208;

// ---- Run configuration and instrumentation, called by src/app only -----------------------

struct MediaOptions {
    bool headless = false;    // no window, no sound device, no pacing; frames still drawn
    bool mute = false;        // no sound device; every sound call still made
    int scale = 0;            // window scale; 0 = the largest whole scale that fits
    bool fullscreen = false;  // start in borderless fullscreen
    bool seedGiven = false;   // the game's random seed is `seed` instead of the clock
    uint64_t seed = 0;
    const Demo* replay = nullptr;            // keyboard snapshots come from this demo
    OutputFile* record = nullptr;            // every snapshot read is written here as a demo
    bool traceEvents = false;                // collect kit calls as trace events
    bool traceDraws = false;                 // ... including the drawing calls
    Language language = Language::Japanese;  // of the game's texts, the menu and the hint
    bool wholePixels = false;                // the picture at whole scales only
    // The player's settings file (empty: none): the desktop's pad mappings (gamecontrollerdb.txt)
    // sit beside it.
    std::string settingsPath{};
};

// app, before ChangeWindowMode.
void configureMedia(const MediaOptions& options);
// app: the seed of the game's random numbers (valid after initMedia; recorded in demos).
uint64_t mediaSeed();
// app (--frames): from now on pumpMessages reports the window closed, as if it had been.
void requestClose();
// app (trace): the events collected since the last call, as JSON arrays joined by commas;
// the buffer is emptied.
std::string takeTraceEvents();
// app start-up: renders the line drawText(.., text, colour, ..) would draw at `size` ahead of
// time, so the first frame that shows it only copies it. Draws and traces nothing. `shownIn`:
// the one language whose screens show the line, if only one does (the browser ships each
// language's lines apart and fetches the other language's behind the title).
void prepareText(int size, const char* text, uint32_t colour,
                 std::optional<Language> shownIn = std::nullopt);
// app start-up: the same for lines not needed in the first frames: they are rendered in the
// spare time between paced frames (or when first drawn, if that comes sooner).
void prepareTextLater(int size, const char* text, uint32_t colour,
                      std::optional<Language> shownIn = std::nullopt);
// app (--screenshot): writes the last presented 640 x 480 frame as a PNG. false on failure.
bool writeScreenshot(const char* path);
