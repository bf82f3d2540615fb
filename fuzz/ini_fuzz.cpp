// Fuzzes the browser's INI parser against Debian's libinih: any bytes must give the same handler
// calls, in the same order, and the same return value from both.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ini_calls.h"
#include "media/web/ini_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (runIniParser(parseIniStream, text) != runIniParser(ini_parse_stream, text)) std::abort();
    return 0;
}
