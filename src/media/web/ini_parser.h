// The browser's INI parser: libinih's ini_parse_stream as Debian's libinih 55 builds it (the
// defaults in <ini.h>), for the one build that has no libinih to link. Platform-free, so the
// desktop's tests and fuzz targets compare it with the real libinih.
#pragma once

#include <ini.h>

// Reads lines through `reader` (fgets-style, 200 bytes a call) and calls `handler` for every
// name = value pair, as ini_parse_stream does: 0 when every line was read and every handler call
// returned nonzero, else the number (from 1) of the first line that was not.
int parseIniStream(ini_reader reader, void* stream, ini_handler handler, void* user);
