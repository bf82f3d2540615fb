// Trace events inside the kit: each traced kit call appends one JSON array here; the app
// takes them at the end of every frame-loop pass (takeTraceEvents in media.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Set by configureMedia from MediaOptions.
extern bool traceEventsOn;  // the calls of the event table
extern bool traceDrawsOn;   // the drawing calls as well

// Appends one event, already formatted as a JSON array ("[\"clearFrame\"]").
void addTraceEvent(std::string_view jsonArray);
// `s` as a JSON string literal, quotes included (escaping only what JSON requires).
std::string jsonString(std::string_view s);
// The stem of a path: file name without folder and extension ("./image/floor1.png" -> "floor1").
std::string_view pathStem(std::string_view path);
