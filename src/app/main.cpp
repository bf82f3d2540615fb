// Entry point: reads the command line, configures the kit and runs the game.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/game_loop.h"
#include "app/instrument.h"
#include "media/media.h"

int main(int argc, char** argv) {
    MediaOptions media;
    RunInstruments instruments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            media.headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            instruments.maxFrames = std::strtoll(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "hanemari: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    configureMedia(media);
    setInstruments(instruments);
    return runGame();
}
