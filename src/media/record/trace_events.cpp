// The trace event buffer and its JSON helpers.
#include "media/record/trace_events.h"

#include <cstdio>

#include "media/media.h"

bool traceEventsOn = false;
bool traceDrawsOn = false;

namespace {
// The traced events so far, each a JSON array, joined by commas without enclosing brackets;
// takeTraceEvents empties it.
std::string events;
}

void addTraceEvent(std::string_view jsonArray) {
    // A comma goes only between events, so the buffer is always a list body the caller can wrap in
    // brackets: adding "[\"a\"]" then "[\"b\"]" gives [\"a\"],[\"b\"].
    if (!events.empty()) events += ',';
    events += jsonArray;
}

std::string takeTraceEvents() {
    // Swapping hands the whole buffer over and leaves it empty, so the next event starts a new
    // list without a leading comma.
    std::string out;
    out.swap(events);
    return out;
}

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string_view pathStem(std::string_view path) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    size_t dot = path.find_last_of('.');
    // A dot at position 0 is kept, so ".hidden" stays whole; only the last dot is cut, so
    // "a.b.png" gives "a.b".
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return path;
}
