// The browser keeps no settings file: the page has no file system that outlives it, and
// libinih's source, which the desktop parses the file with, is not on the Debian mirror this
// build can reach. Parsing therefore reports that nothing could be read, so the defaults
// stand, exactly as on a desktop without a settings file.
#include <ini.h>

extern "C" int ini_parse_stream(ini_reader, void*, ini_handler, void*) { return -1; }
