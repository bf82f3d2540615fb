// The shell around the game: the pause menu, the settings it saves, the first-run hint and the
// F12 screenshot with its note, heard by the kit as its responder (media/responder.h).
#pragma once

#include <string>

#include "media/responder.h"
#include "shell/settings.h"

struct ShellOptions {
    // The player's settings as the file holds them; the kit's options hold the window's scale,
    // fullscreen and the language the run starts with (the command line's overrides).
    Settings settings{};
    SettingsDocument settingsDocument{};
    std::string settingsPath{};  // where the pause menu's changes are saved; empty: nowhere
    bool settingsKept = false;   // the file there was refused: changes are not saved over it
    bool showHint = false;       // the controls hint over the title until the first key
};

// app start-up, before initMedia.
void configureShell(const ShellOptions& options);
// app start-up: registered with setResponder before initMedia.
extern const Responder shellResponder;
