// Decimal numbers as the game's text files and command line spell them: digits only, no sign,
// no spaces. Shared by the demo format, the settings file and the options.
#pragma once

#include <cstdint>
#include <string_view>

// A decimal number from 0 to `max`; false for anything else (empty, too large, not a digit).
bool parseDecimal(std::string_view s, uint64_t max, uint64_t& out);
