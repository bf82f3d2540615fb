// The data arrives over the network while the game runs: the page starts the game once the
// code, the images and the text are in its file system and fetches the sounds behind it
// (web/page.js). A sound still on its way gets its handle at once and plays once it is there
// (sound.cpp); an image still on its way is waited for here, so its load gives the handle and
// result it gives with every file present, the page showing its loading bar meanwhile.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "media/platform.h"

namespace {

// clang-format off
EM_JS(int, pageFilePending, (const char* path), {
    return Module.hmFilePending ? (Module.hmFilePending(UTF8ToString(path)) ? 1 : 0) : 0;
});

// Resumes the game through callUserCallback, as emscripten_sleep does, which also ends the
// runtime when main has returned (an ASYNCIFY import: web_kit.cmake).
EM_JS(void, pageFileArrival, (const char* path), {
    Asyncify.handleSleep((wakeUp) => {
        Module.hmFileArrival(UTF8ToString(path)).then(() => callUserCallback(wakeUp));
    });
});
// clang-format on

}  // namespace

bool platform::fileOnItsWay(const char* path) { return path && pageFilePending(path); }

// Start-up loads every image in one go, before the title's first picture: more than a tenth of
// a second of work on a slow phone, during which the page would not answer. Each load gives
// the browser its turn when 30 ms have passed since the last one (wall time only).
void platform::awaitFile(const char* path) {
    static double lastTurn = 0;
    const double now = emscripten_get_now();
    if (path && pageFilePending(path)) {
        pageFileArrival(path);
        lastTurn = emscripten_get_now();
    } else if (now - lastTurn > 30) {
        emscripten_sleep(0);
        lastTurn = emscripten_get_now();
    }
}
