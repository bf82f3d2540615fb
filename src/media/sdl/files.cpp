// The desktop's data files are all in the data folder from the start: nothing to wait for.
#include "media/platform.h"

void platform::awaitFile(const char*) {}

bool platform::fileOnItsWay(const char*) { return false; }
