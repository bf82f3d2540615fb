// The null kit's one hook: tools that list the game's texts (the browser's text atlas) see
// every line the game prepares at start-up.
#pragma once

#include <cstdint>
#include <optional>

#include "media/media.h"

// Called by prepareText and prepareTextLater with their arguments; null: nothing is called.
extern void (*nullKitPreparedText)(int size, const char* text, uint32_t colour,
                                   std::optional<Language> shownIn);
