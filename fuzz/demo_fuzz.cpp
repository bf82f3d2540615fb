// Fuzzes the demo parser: any bytes must parse or fail cleanly (with a message that prints
// whole: no control byte, a NUL least of all), and whatever parses must write back to text
// that parses to the same demo, its actions at the same places.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "media/record/demo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Demo demo;
    DemoError error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!parseDemo(text, demo, error)) {
        if (error.line < 1 || error.message.empty()) std::abort();
        for (const char c : error.message)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
        return 0;
    }
    Demo again;
    if (!parseDemo(formatDemo(demo), again, error)) std::abort();
    if (again.hasSeed != demo.hasSeed || again.seed != demo.seed ||
        again.runs.size() != demo.runs.size() || again.actions.size() != demo.actions.size())
        std::abort();
    // Written as version 2 exactly when there is an action (or it was read as 2).
    if (again.version != (demo.actions.empty() ? demo.version : 2)) std::abort();
    for (size_t i = 0; i < demo.runs.size(); ++i)
        if (again.runs[i].keys != demo.runs[i].keys || again.runs[i].count != demo.runs[i].count)
            std::abort();
    for (size_t i = 0; i < demo.actions.size(); ++i)
        if (again.actions[i].at != demo.actions[i].at ||
            again.actions[i].code != demo.actions[i].code)
            std::abort();
    return 0;
}
