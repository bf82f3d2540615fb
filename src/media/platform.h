// What a platform backend provides to the shared kit: the window and its pixels, events, the
// clock, the audio device, keeping the settings and font rasterising. Each backend (sdl/, web/)
// defines all of these; nothing but the shared kit in src/media calls them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/media.h"

struct MediaOptions;

namespace platform {

// ---- Window and picture ------------------------------------------------------------------
// initMedia, first: connects to the display (headless: a dummy one). false, after one line on
// standard error saying why, when there is none.
bool openDisplay(const MediaOptions& options);
// initMedia, after openDisplay: opens the window (headless: a window that is never shown) at its
// first size. false, after one line on standard error saying why.
bool openWindow(const MediaOptions& options);
// shutdownMedia: closes the window and the display (also after a failed openDisplay).
void closeWindow();
// setWindowTitle: the caption (UTF-8).
void setTitle(const char* text);
// markWindowDirty: the window was exposed, resized or changed mode; the backend reads the
// size its pixels really have.
void windowChanged();
// presentFrame: the window's own pixels (0xFFRRGGBB, `pitch` pixels to a row) when the picture
// can be drawn straight into them at `scale`, the window being exactly 640 x 480 times it; null
// otherwise. showDirect then shows what was drawn.
uint32_t* directPixels(int& pitch, int& scale);
void showDirect();
// presentFrame and repaints: shows the 640 x 480 canvas as large as the window takes it at its
// shape (or at the largest whole scale, see setWholePixels) with black bars; `dirty`: the bars
// must be drawn again too. false when there was nothing to show it in (the window stays dirty).
bool showCanvas(const uint32_t* canvas, bool dirty);
// F11 and Alt+Enter: switches between the window and fullscreen.
void toggleFullscreen();
// The pause menu: the largest whole scale a window fits the desktop at, and the window's
// scale (0: that largest) and fullscreen, applied now.
int largestScale();
void setWindowMode(int scale, bool fullscreen);
// openWindow's caller and the pause menu: whether the picture is shown at whole scales only
// (every canvas pixel the same number of window pixels) rather than filling the window.
void setWholePixels(bool wholePixels);
// The pause menu, whether to offer the window's size: false where the page sizes the picture
// itself (the browser), so the setting would mean nothing.
bool windowScaleChoosable();
// The pause menu and F12: whether a picture saved to the file system outlives the run. false in
// the browser, whose files go with the page; F12 is left to the browser there.
bool screenshotsKept();
// The window has the keyboard now (initInput: focus only matters once it has had it).
bool hasFocus();

// ---- Events ------------------------------------------------------------------------------
// pumpMessages and waitAnyKey: hands every pending event to the kit's event calls below.
void pollEvents();
// pumpMessages while the window is inactive: waits up to `ms` milliseconds for one event.
void waitEvents(int ms);
// initInput / shutdownInput: game controllers.
void openPads();
void closePads();
// One controller as a backend reads it: the buttons the game maps and the left stick, each
// axis from -32768 to 32767 (positive: right, down).
struct PadState {
    bool up, down, left, right;  // the D-pad
    bool south, west, start;     // A, X and Start on the common layout
    int stickX, stickY;
};
// readKeyboard: the state of every open controller, at most `capacity`; returns how many.
int readPads(PadState* pads, int capacity);
// waitAnyKey: a controller button or a mouse button over the window is down.
bool anyPadButton();
bool mouseButtonOverWindow();

// ---- Clock -------------------------------------------------------------------------------
// Pacing and frame statistics: a monotonic counter and its ticks per second.
uint64_t ticks();
uint64_t tickFrequency();
// Pacing and waitAnyKey: sleeps `nanoseconds`, giving the platform its turn.
void sleepFor(uint64_t nanoseconds);
// Pacing, after each step (`newPicture`: the step showed a changed picture): true while the
// display's refresh is close enough to 60 Hz for the step to wait for the next refresh instead
// of a clock deadline (the browser: one new picture per refresh); false where the clock paces
// the steps (the desktop, other refresh rates, a throttled page, a picture standing still).
bool refreshPacesSteps(bool newPicture);
// Pacing, while refreshPacesSteps: waits for the display's next refresh (or a timeout of about
// two refreshes, should it not come), giving the platform its turn.
void waitForRefresh();

// ---- Files -------------------------------------------------------------------------------
// loadImage, before opening `path`: where the data arrives while the game runs (the browser
// fetches what the title does not need behind it), waits until the file has arrived or is
// known to be missing, so the load gives what it gives with every file present. Wall time
// only: the game's own clock and results are the same. Elsewhere returns at once.
void awaitFile(const char* path);
// loadSound and each frame: the file is still on its way (the browser); false once it has
// arrived or is known to be missing, and always elsewhere.
bool fileOnItsWay(const char* path);

// ---- Audio device ------------------------------------------------------------------------
// The mixer's output: fills `frames` stereo frames of 44.1 kHz signed 16-bit samples.
using AudioCallback = void (*)(int16_t* out, int frames);
// startMixer: opens the device with `blockFrames` frames a block and starts calling
// `callback` from the audio thread. false, with the reason, when there is no device.
bool openAudio(int rate, int channels, int blockFrames, AudioCallback callback,
               std::string& reason);
// stopMixer (only after a successful openAudio): no callback runs once this returns.
void closeAudio();
// initSound: runs `open` (which opens the device through startMixer) on a thread of the
// platform's own, or at once where there are none; shutdownSound waits for it to finish.
void startAudioOpen(void (*open)());
void finishAudioOpen();
// loadSound: converts a whole WAV file held in memory to interleaved stereo at `rate`; false
// when it cannot, or when the sound would take more than `maxSamples` samples.
bool decodeWav(const uint8_t* bytes, size_t size, int rate, size_t maxSamples,
               std::vector<int16_t>& out);

// ---- Settings ----------------------------------------------------------------------------
// settingsFileSaved (responder.h), after the settings file at `path` was written: a platform
// whose files do not outlive the page keeps the text where the next start finds it (the
// browser's localStorage); the desktop, whose file stays, does nothing.
void settingsSaved(const std::string& path);

// ---- Fonts -------------------------------------------------------------------------------
// initMedia, early: starts looking for the face (may run beside the window's creation).
void startFontSearch();
// initText: false (after one warning line) when no text can be rendered.
bool startFonts();
// initText, and the pause menu's change of language: the lines drawn from now on are
// `language`'s. A platform whose lines arrive over the network (the browser's text atlases)
// waits here for that language's, wall time only; the desktop renders any line at once.
void fontLanguage(Language language);
// shutdownText.
void stopFonts();
// Renders one line `size` pixels high in `colour` (0xRRGGBB) as straight-alpha 0xAARRGGBB
// pixels, row after row; false when it cannot be rendered.
bool renderLine(int size, const char* text, uint32_t colour, int& width, int& height,
                std::vector<uint32_t>& argb);

}  // namespace platform
