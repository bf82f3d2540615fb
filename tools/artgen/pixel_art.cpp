// Parser of the palette and art text files (format in pixel_art.h).
#include "pixel_art.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace artgen {

namespace {

// Messages take the form "file:line: what". ArtError derives from std::runtime_error, so main's
// catch prints it.
[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw ArtError(file + ":" + std::to_string(line) + ": " + what);
}

// A note starts only at a '#' with a space before it, so a '#' used as a key stays. Trailing
// spaces, tabs and '\r' are then trimmed.
std::string stripComment(const std::string& line) {
    size_t hash = line.find(" #");
    std::string s = hash == std::string::npos ? line : line.substr(0, hash);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One "<char> <hex>" entry; returns false for a malformed one.
bool parseEntry(const std::string& line, char& key, Rgba& colour) {
    std::istringstream in(line);
    std::string k, hex;
    // Needs a one-character key and 6 or 8 hex digits; the next check rejects any third token.
    if (!(in >> k >> hex) || k.size() != 1 || (hex.size() != 6 && hex.size() != 8)) return false;
    std::string rest;
    if (in >> rest) return false;
    // Alpha starts at 255, so a six-digit colour is opaque, while eight digits take alpha from the
    // last pair.
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // i / 2 maps the digit pairs at 0, 2, 4 and 6 to r, g, b and a.
        v[i / 2] = uint8_t(hi * 16 + lo);
    }
    key = k[0];
    colour = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

Palette parsePalette(const std::string& text, const std::string& fileName) {
    Palette p;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // A '#' in the first column has no space before it, so stripComment would keep it; such
        // lines are skipped here instead.
        if (!line.empty() && line[0] == '#') continue;
        std::string s = stripComment(line);
        if (s.find_first_not_of(" \t") == std::string::npos) continue;
        char key;
        Rgba c;
        if (!parseEntry(s, key, c)) fail(fileName, n, "expected '<char> <RRGGBB[AA]>'");
        // A repeated key keeps its last colour.
        p[key] = c;
    }
    return p;
}

Canvas parseArt(const std::string& text, const Palette& base, const std::string& fileName) {
    // Works on a copy, so colours from this file's "colors" section never reach the shared palette
    // or other art files.
    Palette p = base;
    std::istringstream in(text);
    std::string line;
    enum { Header, Colors, Art } section = Header;
    std::vector<std::string> rows;
    std::vector<int> rowLines;
    for (int n = 1; std::getline(in, line); ++n) {
        // Strips a Windows line end first, because art rows are taken as read and a trailing '\r'
        // would count as a pixel.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank and '#' lines are skipped only before the grid. Once "art" is seen, every later
        // line is a row with no comment stripping, so '#' and spaces there are pixel keys.
        if (section != Art) {
            if (line.empty() || line[0] == '#') continue;
            std::string s = stripComment(line);
            if (s == "colors") {
                section = Colors;
            } else if (s == "art") {
                section = Art;
            } else if (section == Colors) {
                char key;
                Rgba c;
                if (!parseEntry(s, key, c)) fail(fileName, n, "expected '<char> <RRGGBB[AA]>'");
                p[key] = c;
            } else if (s.find_first_not_of(" \t") != std::string::npos) {
                fail(fileName, n, "expected 'colors' or 'art'");
            }
            continue;
        }
        // The blank line is dropped but the section goes on, so later non-blank lines still join
        // the grid.
        if (line.empty()) continue;  // a blank line may close the grid
        rows.push_back(line);
        rowLines.push_back(n);
    }
    if (rows.empty()) fail(fileName, 1, "no 'art' grid");
    Canvas out(int(rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) {
        // The first row sets the width, and a ragged row is reported at its own source line, e.g.
        // "row is 31 wide, the first row 32".
        if (rows[y].size() != rows[0].size())
            fail(fileName, rowLines[y],
                 "row is " + std::to_string(rows[y].size()) + " wide, the first row " +
                     std::to_string(rows[0].size()));
        for (size_t x = 0; x < rows[y].size(); ++x) {
            // The lookup uses the palette with this file's overrides applied; an unknown character
            // fails at its row's line.
            auto it = p.find(rows[y][x]);
            if (it == p.end())
                fail(fileName, rowLines[y],
                     std::string("colour '") + rows[y][x] + "' is not in the palette");
            out.at(int(x), int(y)) = it->second;
        }
    }
    return out;
}

std::string readTextFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw ArtError(path + ": cannot open");
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

Palette loadPalette(const std::string& path) { return parsePalette(readTextFile(path), path); }

Canvas loadArt(const std::string& path, const Palette& base) {
    return parseArt(readTextFile(path), base, path);
}

}  // namespace artgen
