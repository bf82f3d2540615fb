// The settings file's parser in the browser: the kit's settings code calls libinih's
// ini_parse_stream, which the desktop links from Debian and the browser build gets from
// ini_parser.cpp, as libinih's source cannot be fetched for an emcc build here.
#include <ini.h>

#include "media/web/ini_parser.h"

extern "C" int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    return parseIniStream(reader, stream, handler, user);
}
