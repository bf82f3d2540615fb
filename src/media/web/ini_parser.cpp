// libinih's parsing rules, written plainly: UTF-8 BOM skipped on the first line, ';' and '#'
// comments at a line's start, ';' comments after whitespace, "[section]", "name = value" or
// "name: value", indented lines continuing the last value, fixed buffers cutting long names.
#include "media/web/ini_parser.h"

#include <cstring>

namespace {

// Bytes, each with its terminating NUL, as libinih's defaults have them.
constexpr int kMaxLine = 200;
constexpr size_t kMaxSection = 50;
constexpr size_t kMaxName = 50;

// ASCII whitespace only: the C locale's isspace, which libinih is given.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char* stripEnd(char* s) {
    char* p = s + std::strlen(s);
    while (p > s && isSpace(p[-1])) *--p = '\0';
    return s;
}

char* skipSpace(char* s) {
    while (*s && isSpace(*s)) ++s;
    return s;
}

// The first of `chars` (none: only comments) or the ';' of an inline comment, which must follow
// whitespace; else the string's end.
char* findCharsOrComment(char* s, const char* chars) {
    bool afterSpace = false;
    while (*s && !(chars && std::strchr(chars, *s)) && !(afterSpace && *s == ';')) {
        afterSpace = isSpace(*s);
        ++s;
    }
    return s;
}

// Copies at most size - 1 bytes and always terminates.
void copyCut(char* dest, const char* src, size_t size) {
    size_t i = 0;
    for (; i + 1 < size && src[i]; ++i) dest[i] = src[i];
    dest[i] = '\0';
}

}  // namespace

int parseIniStream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char line[kMaxLine];
    char section[kMaxSection] = "";
    char previousName[kMaxName] = "";
    int lineNumber = 0;
    int error = 0;
    auto fail = [&] {
        if (!error) error = lineNumber;
    };
    while (reader(line, kMaxLine, stream)) {
        ++lineNumber;
        char* start = line;
        if (lineNumber == 1 && static_cast<unsigned char>(line[0]) == 0xEF &&
            static_cast<unsigned char>(line[1]) == 0xBB &&
            static_cast<unsigned char>(line[2]) == 0xBF)
            start += 3;
        start = skipSpace(stripEnd(start));
        if (*start == '\0' || *start == ';' || *start == '#') continue;  // blank or comment
        if (*previousName && start > line) {
            // An indented line continues the last value, handed over as a value of its own,
            // inline comment and all (libinih 55 cuts none there).
            if (!handler(user, section, previousName, start)) fail();
        } else if (*start == '[') {
            char* end = findCharsOrComment(start + 1, "]");
            if (*end != ']') {
                fail();
                continue;
            }
            *end = '\0';
            copyCut(section, start + 1, sizeof section);
            previousName[0] = '\0';
        } else {
            char* end = findCharsOrComment(start, "=:");
            if (*end != '=' && *end != ':') {
                fail();
                continue;
            }
            *end = '\0';
            char* name = stripEnd(start);
            char* value = end + 1;
            *findCharsOrComment(value, nullptr) = '\0';
            value = stripEnd(skipSpace(value));
            copyCut(previousName, name, sizeof previousName);
            if (!handler(user, section, name, value)) fail();
        }
    }
    return error;
}
