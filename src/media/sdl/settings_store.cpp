// The settings on the desktop: the file in the settings folder is all there is to keep, so a
// save needs nothing more from the platform.
#include "media/platform.h"

void platform::settingsSaved(const std::string&) {}
