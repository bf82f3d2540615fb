// The settings in the browser: the file system lives only as long as the page, so each saved
// settings file goes to the page (web/page.js), which keeps its text in localStorage and puts
// it back at the same path on the next start.
#include <emscripten.h>

#include "media/platform.h"

namespace {

// clang-format off
EM_JS(void, pageKeepSettings, (const char* path), {
    if (Module.hmSettingsSaved) Module.hmSettingsSaved(UTF8ToString(path));
});
// clang-format on

}  // namespace

void platform::settingsSaved(const std::string& path) { pageKeepSettings(path.c_str()); }
