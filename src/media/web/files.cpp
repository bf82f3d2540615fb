// The data arrives over the network while the game runs: the page starts the game once what
// the title needs is in its file system and fetches the rest behind it (web/page.js). A load
// of a file still on its way waits for it here, so it gives the handle and result it gives
// with every file present; the page shows its loading bar meanwhile.
#include <emscripten.h>

#include "media/platform.h"

namespace {

// clang-format off
EM_JS(int, pageFilePending, (const char* path), {
    return Module.hmFilePending ? (Module.hmFilePending(UTF8ToString(path)) ? 1 : 0) : 0;
});

EM_ASYNC_JS(void, pageFileArrival, (const char* path), {
    await Module.hmFileArrival(UTF8ToString(path));
});
// clang-format on

}  // namespace

void platform::awaitFile(const char* path) {
    if (path && pageFilePending(path)) pageFileArrival(path);
}
