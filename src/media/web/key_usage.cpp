// The browser's key positions: letters, digits and F1 to F12 by their pattern, the rest by
// name; each as the number SDL's scancodes use on the desktop.
#include "media/web/key_usage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Named keys, each given its usage outright; keyUsageOf and keyCodeOf only look here after the
// letter, digit and F-key patterns fail, scanning every entry in order.
constexpr struct {
    const char* code;
    int usage;
} kNamedKeys[] = {
    {"Enter", 40},         {"Escape", 41},       {"Backspace", 42}, {"Tab", 43},
    {"Space", 44},         {"Minus", 45},        {"Equal", 46},     {"BracketLeft", 47},
    {"BracketRight", 48},  {"Backslash", 49},    {"Semicolon", 51}, {"Quote", 52},
    {"Backquote", 53},     {"Comma", 54},        {"Period", 55},    {"Slash", 56},
    {"ArrowRight", 79},    {"ArrowLeft", 80},    {"ArrowDown", 81}, {"ArrowUp", 82},
    {"ShiftLeft", 225},    {"ControlLeft", 224}, {"AltLeft", 226},  {"ShiftRight", 229},
    {"ControlRight", 228}, {"AltRight", 230},
};

}  // namespace

// `code` must be a NUL-terminated string (strlen). Patterns are checked by exact length, so
// "KeyAB" or "Digit" fall through to the named table.
int keyUsageOf(const char* code) {
    const size_t n = std::strlen(code);
    // Letters are consecutive from 4: "KeyA" -> 4, "KeyZ" -> 4 + 25 = 29.
    if (n == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return 4 + (code[3] - 'A');
    if (n == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? 39 : 29 + (code[5] - '0');
    if ((n == 2 || n == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        // atoi reads the digits after 'F'; "F13" gives 13, which is rejected, so it falls through
        // to the table.
        const int f = std::atoi(code + 1);
        // "F1" -> 58, "F12" -> 69.
        if (f >= 1 && f <= 12) return 57 + f;
    }
    for (const auto& k : kNamedKeys)
        if (std::strcmp(k.code, code) == 0) return k.usage;
    return 0;
}

bool keyCodeOf(int usage, char (&out)[16]) {
    out[0] = '\0';
    // These ranges are exactly the values the patterns in keyUsageOf produce, so the usage maps
    // back to the same code; snprintf with sizeof out always leaves a NUL.
    if (usage >= 4 && usage <= 29)
        std::snprintf(out, sizeof out, "Key%c", 'A' + (usage - 4));
    else if (usage >= 30 && usage <= 39)
        std::snprintf(out, sizeof out, "Digit%c", usage == 39 ? '0' : '1' + (usage - 30));
    else if (usage >= 58 && usage <= 69)
        std::snprintf(out, sizeof out, "F%d", usage - 57);
    else
        for (const auto& k : kNamedKeys)
            if (k.usage == usage) std::snprintf(out, sizeof out, "%s", k.code);
    return out[0] != '\0';
}

// Lists the codes, maps each through keyUsageOf and keeps the first of each nonzero usage. The
// order is letters, digits, F1..F12, then the named table.
std::vector<int> browserKeyUsages() {
    std::vector<std::string> codes;
    for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(std::string("Key") + c);
    for (char c = '0'; c <= '9'; ++c) codes.push_back(std::string("Digit") + c);
    for (int f = 1; f <= 12; ++f) {
        std::string name = "F";
        name += std::to_string(f);
        codes.push_back(name);
    }
    for (const auto& k : kNamedKeys) codes.push_back(k.code);
    std::vector<int> usages;
    for (const std::string& code : codes)
        if (const int usage = keyUsageOf(code.c_str());
            usage && std::find(usages.begin(), usages.end(), usage) == usages.end())
            usages.push_back(usage);
    return usages;
}
