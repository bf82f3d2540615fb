// soundgen: renders every score (*.score) of an asset folder to BGM/<stem>.mp3 and every
// effect of its effects.sfx to SE/<name>.mp3 under an output folder.
//   soundgen ASSET_DIR OUT_DIR [--verbose]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mix.h"
#include "mp3.h"
#include "score.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// Reads the file as raw bytes, with no newline translation. It returns false only when the file
// cannot be opened.
bool readText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// Writes through a temporary file, so that a failed run never leaves half a file that the
// build would take as up to date.
bool writeSound(const Stereo& sound, const fs::path& path, bool verbose) {
    // The whole sound is encoded in memory before any file is touched, so an encoder failure
    // leaves the destination as it was.
    std::vector<unsigned char> mp3;
    std::string error;
    if (!encodeMp3(sound, mp3, error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // The temporary file sits beside its destination (BGM/title.mp3.tmp for BGM/title.mp3), so the
    // rename stays within one folder.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The stream lives in its own block so that it is closed and flushed before the rename
        // below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(mp3.data()),
                  static_cast<std::streamsize>(mp3.size()));
        // A single check after the write catches both a file that could not be opened and a write
        // that failed.
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot rename to %s\n", path.c_str());
        return false;
    }
    if (verbose) {
        // Levels are shown in dBFS as 20·log10 of the linear value, so an RMS of 0.13 prints as
        // about -17.7. A silent sound gives log10(0) and prints -inf.
        Levels lv = measure(sound);
        std::printf("%-28s %7.3f s  rms %6.1f dBFS  peak %6.1f dBFS  %zu bytes\n",
                    path.filename().c_str(), sound.left.size() / double(kSampleRate),
                    20 * std::log10(lv.rms), 20 * std::log10(lv.peak), mp3.size());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two folders are expected, optionally followed by --verbose as the third argument.
    // Anything else is a usage error with exit code 2.
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--verbose")) {
        std::fprintf(stderr, "usage: soundgen ASSET_DIR OUT_DIR [--verbose]\n");
        return 2;
    }
    const fs::path assets = argv[1], out = argv[2];
    const bool verbose = argc == 4;
    std::error_code ec;
    fs::create_directories(out / "BGM", ec);
    fs::create_directories(out / "SE", ec);

    std::vector<fs::path> scores;
    for (const auto& entry : fs::directory_iterator(assets, ec))
        if (entry.path().extension() == ".score") scores.push_back(entry.path());
    // Sorting makes the rendering order, and so the order of messages, independent of how the
    // folder happens to be listed.
    std::sort(scores.begin(), scores.end());
    // A folder that cannot be listed and a folder with no .score files both stop the run before
    // anything is rendered.
    if (ec || scores.empty()) {
        std::fprintf(stderr, "soundgen: no scores in %s\n", assets.c_str());
        return 1;
    }

    bool ok = true;
    for (const fs::path& path : scores) {
        std::string text, error;
        Score score;
        // A score that cannot be read or parsed is reported and skipped. The others are still
        // rendered, and the run then ends with exit code 1.
        if (!readText(path, text) || !parseScore(text, score, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(),
                         error.empty() ? "unreadable" : error.c_str());
            ok = false;
            continue;
        }
        // The output is named after the score's stem, so assets/title.score becomes
        // OUT_DIR/BGM/title.mp3.
        ok &=
            writeSound(renderScore(score), out / "BGM" / (path.stem().string() + ".mp3"), verbose);
    }

    const fs::path sheet = assets / "effects.sfx";
    std::string text, error;
    std::vector<Effect> effects;
    // Unlike a bad score, a bad effect sheet ends the run at once, because every effect comes from
    // this one file.
    if (!readText(sheet, text) || !parseEffects(text, effects, error)) {
        std::fprintf(stderr, "%s: %s\n", sheet.c_str(),
                     error.empty() ? "unreadable" : error.c_str());
        return 1;
    }
    for (const Effect& fx : effects)
        ok &= writeSound(renderEffect(fx), out / "SE" / (fx.name + ".mp3"), verbose);
    return ok ? 0 : 1;
}
