// artgen: the image generator's command line.
//   artgen SOURCE_DIR OUT_DIR            write OUT_DIR/image/* and OUT_DIR/icons/hicolor/*
//   artgen --show ART.txt OUT.png [N]    render one art file, scaled N times, to look at it
//   artgen --preview SOURCE_DIR MAP.txt OUT.png   a mock stage screenshot from a map text
//   artgen --icon SIZE OUT.png [maskable]  the icon at any size (the browser build's app icons)
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "encode.h"
#include "generate.h"
#include "pixel_art.h"
#include "scenes.h"

int main(int argc, char** argv) {
    using namespace artgen;
    try {
        std::string a1 = argc > 1 ? argv[1] : "";
        if (a1 == "--show" && (argc == 4 || argc == 5)) {
            std::filesystem::path art(argv[2]);
            auto palette = loadPalette((art.parent_path().parent_path() / "palette.txt").string());
            int scale = argc == 5 ? std::stoi(argv[4]) : 1;
            writePng(argv[3], scaleUp(loadArt(art.string(), palette), scale));
            return 0;
        }
        if (a1 == "--preview" && argc == 5) {
            ArtSet set = loadArtSet(argv[2]);
            writePng(argv[4], composePreview(set, readTextFile(argv[3])));
            return 0;
        }
        if (a1 == "--icon" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "maskable"))) {
            const int size = std::stoi(argv[2]);
            if (size < 16 || size > 1024) throw std::runtime_error("icon size out of 16..1024");
            writePng(argv[3], argc == 5 ? renderMaskableIcon(size) : renderIcon(size));
            return 0;
        }
        if (argc == 3 && a1.rfind("--", 0) != 0) {
            generateAll(argv[1], argv[2]);
            return 0;
        }
        std::fprintf(stderr,
                     "usage: artgen SOURCE_DIR OUT_DIR\n"
                     "       artgen --show ART.txt OUT.png [SCALE]\n"
                     "       artgen --preview SOURCE_DIR MAP.txt OUT.png\n"
                     "       artgen --icon SIZE OUT.png [maskable]\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
}
