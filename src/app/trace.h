// One line of the run's trace: the game's state after a frame-loop pass as a JSON object,
// followed by the media calls made since the previous line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "play/game_state.h"

// The JSON line (with its final newline) for pass `frame`, read from `run` (the World played,
// or one beside it). `events` is the comma-joined list of JSON arrays from takeTraceEvents.
std::string traceLine(const World& run, int64_t frame, std::string_view events);
