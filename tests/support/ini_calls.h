// Runs an INI parser with ini_parse_stream's signature over a text and records what it did: every
// handler call and the value it returned. The desktop's differential test and fuzz target hold
// libinih and the browser's parser side by side with it.
#pragma once

#include <ini.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct IniCall {
    std::string section, name, value;
    bool operator==(const IniCall&) const = default;
};

struct IniRun {
    std::vector<IniCall> calls;
    int result = 0;
    bool operator==(const IniRun&) const = default;
};

using IniParseStream = int (*)(ini_reader, void*, ini_handler, void*);

namespace ini_calls {

// fgets over the text: up to size - 1 bytes, stopping after a '\n'; null at the end.
inline char* readLine(char* buffer, int size, void* stream) {
    auto* rest = static_cast<std::string_view*>(stream);
    if (rest->empty() || size < 2) return nullptr;
    const size_t newline = rest->find('\n');
    const size_t take =
        std::min(newline == std::string_view::npos ? rest->size() : newline + 1, size_t(size - 1));
    std::memcpy(buffer, rest->data(), take);
    buffer[take] = '\0';
    rest->remove_prefix(take);
    return buffer;
}

// A name starting with "refuse" is refused (the handler returns 0), so the line numbers of
// errors a handler reports are compared too.
inline int record(void* user, const char* section, const char* name, const char* value) {
    static_cast<IniRun*>(user)->calls.push_back({section, name, value ? value : "(null)"});
    return std::strncmp(name, "refuse", 6) != 0;
}

}  // namespace ini_calls

inline IniRun runIniParser(IniParseStream parse, std::string_view text) {
    IniRun run;
    run.result = parse(ini_calls::readLine, &text, ini_calls::record, &run);
    return run;
}
