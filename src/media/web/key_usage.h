// Keys in the browser by where they sit: KeyboardEvent.code as the USB HID usage the player's
// bindings and the pause menu keep. Platform-free, so the desktop's text atlas tool and tests
// know every key the browser can bind.
#pragma once

#include <vector>

// The usage of a KeyboardEvent.code ("KeyZ" -> 29); 0 for keys without one here.
int keyUsageOf(const char* code);
// The KeyboardEvent.code of a usage keyUsageOf gives ("KeyZ" for 29), written to `out` with its
// NUL; false (and "" in `out`) for any other usage.
bool keyCodeOf(int usage, char (&out)[16]);
// Every usage keyUsageOf gives, each once: the keys a player can bind in the browser.
std::vector<int> browserKeyUsages();
