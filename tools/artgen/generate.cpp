// Loads the art sources, checks them against what the game relies on and writes every output.
#include "generate.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "encode.h"
#include "pixel_art.h"
#include "scenes.h"

namespace fs = std::filesystem;

namespace artgen {

namespace {

// Tiles are drawn edge to edge over the whole screen; all but floor2 must cover their cell.
const char* const kOpaqueTiles[] = {"back", "floor1", "icefloor", "husuma"};
// Every tile must be 32 x 32, and generateAll writes each of these as its own PNG.
const char* const kTiles[] = {"back", "floor1", "floor2", "icefloor", "husuma"};
const char* const kSprites[] = {"charactor", "zako1", "zako2", "zako3", "boss", "fire"};

// Every check in this file goes through here, so the caller's message names the source and the
// rule it broke.
void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// A missing name fails first, in get, before its size is looked at. For example, a 32 x 31 floor2
// stops with "floor2 is 32 x 31, a tile is 32 x 32".
void checkSizes(const ArtSet& set) {
    auto get = [&](const std::string& name) -> const Canvas& {
        auto it = set.find(name);
        require(it != set.end(), "missing art source for " + name);
        return it->second;
    };
    auto size = [](const Canvas& c) {
        return std::to_string(c.width) + " x " + std::to_string(c.height);
    };
    for (const char* name : kTiles) {
        const Canvas& c = get(name);
        require(c.width == 32 && c.height == 32,
                std::string(name) + " is " + size(c) + ", a tile is 32 x 32");
    }
    // Opacity is checked pixel by pixel, so a single pixel with alpha below 255 anywhere in the
    // grid rejects the tile.
    for (const char* name : kOpaqueTiles) {
        const Canvas& c = get(name);
        require(std::all_of(c.pixels.begin(), c.pixels.end(), [](Rgba p) { return p.a == 255; }),
                std::string(name) + " must be fully opaque");
    }
    for (const char* name : {"charactor", "zako1", "zako2", "zako3"}) {
        const Canvas& c = get(name);
        require(c.width == 32 && c.height == 32,
                std::string(name) + " is " + size(c) + ", must be 32 x 32");
    }
    const Canvas& boss = get("boss");
    require(boss.width == 64 && boss.height == 64, "boss is " + size(boss) + ", must be 64 x 64");
    const Canvas& fire = get("fire");
    // Fire is bounded only from above, so any smaller flame, even 1 x 1, passes.
    require(fire.width <= 32 && fire.height <= 32, "fire is " + size(fire) + ", at most 32 x 32");
}

// A missing subdirectory is skipped without error. Only regular .txt files count, and each file's
// stem becomes its key.
void loadDir(ArtSet& set, const fs::path& dir, const Palette& palette) {
    if (!fs::is_directory(dir)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    // Sorting fixes the load order, which directory_iterator leaves unspecified, so duplicate
    // stems resolve the same way on every run.
    std::sort(files.begin(), files.end());
    // Assignment replaces an earlier entry with the same stem, so a later file wins.
    for (const auto& f : files) set[f.stem().string()] = loadArt(f.string(), palette);
}

}  // namespace

ArtSet loadArtSet(const std::string& sourceDir) {
    fs::path root(sourceDir);
    Palette palette = loadPalette((root / "palette.txt").string());
    ArtSet set;
    // Order matters for duplicate stems: a lettering file replaces a tile, sprite or motif of the
    // same name.
    for (const char* sub : {"tiles", "sprites", "motifs", "lettering"})
        loadDir(set, root / sub, palette);
    // Sizes are checked only after all four directories are read, so a tile or sprite is accepted
    // from any of them.
    checkSizes(set);
    return set;
}

// pagoda, torii, lantern and hanemari_en are not size-checked. If one is absent, art.at throws
// std::out_of_range when a scene asks for it, and by then the tile and sprite PNGs are already
// written.
void generateAll(const std::string& sourceDir, const std::string& outDir) {
    ArtSet art = loadArtSet(sourceDir);
    fs::path image = fs::path(outDir) / "image";
    fs::create_directories(image);
    for (const char* name : kTiles)
        writePng((image / (std::string(name) + ".png")).string(), art.at(name));
    for (const char* name : kSprites)
        writePng((image / (std::string(name) + ".png")).string(), art.at(name));
    // The player facing left is the mirror image of the one facing right.
    writePng((image / "charactor2.png").string(), mirrorX(art.at("charactor")));
    writeJpeg((image / "title.jpg").string(), composeTitle(art), 90);
    writeJpeg((image / "musicback.jpg").string(), composeMusicBack(art), 90);
    writePng((image / "logo_en.png").string(), renderLettering(art.at("hanemari_en")));
    // Each size gets its own NxN directory; for example, 48 gives
    // icons/hicolor/48x48/apps/hanemari.png.
    for (int n : kIconSizes) {
        std::string dim = std::to_string(n) + "x" + std::to_string(n);
        fs::path dir = fs::path(outDir) / "icons" / "hicolor" / dim / "apps";
        fs::create_directories(dir);
        writePng((dir / "hanemari.png").string(), renderIcon(n));
    }
}

}  // namespace artgen
