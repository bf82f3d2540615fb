// Checks one regression demo, the way demo sync is checked: replays it headless with its own
// seed and compares the trace line by line with the stored one (gzip'd JSON Lines), naming
// the first frame that differs and the first field in it. With --update it stores the trace.
//
//   demo_check GAME DATADIR DEMO EXPECTED.trace.gz [--update]
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"

namespace fs = std::filesystem;

namespace {

// Splits on newlines without keeping a trailing empty line: "a\nb\n" gives two lines, "a\n\nb"
// three, empty text none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

bool readGzip(const std::string& path, std::string& text) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    // gzread returns 0 at a clean end and a negative value on error, so only 0 counts as a
    // complete read.
    const bool ok = n == 0;
    gzclose(f);
    return ok;
}

bool writeGzip(const std::string& path, const std::string& text) {
    // Mode wb9 writes at the highest compression level.
    gzFile f = gzopen(path.c_str(), "wb9");
    if (!f) return false;
    const bool ok = gzwrite(f, text.data(), static_cast<unsigned>(text.size())) ==
                    static_cast<int>(text.size());
    // gzclose flushes pending output, so its result must be checked as well as the write's.
    return gzclose(f) == Z_OK && ok;
}

// The top-level "key":value members of one trace line, in order.
std::vector<std::pair<std::string, std::string>> members(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> out;
    int depth = 0;
    bool inString = false;
    // Starts after the line's opening brace, so the first member begins at index 1.
    size_t start = 1;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // Skips the escaped character, so a \" inside a string does not end it.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        // A member ends at a comma at depth 1 or at the closing brace back at depth 0:
        // {"a":1,"b":[2,3]} gives a=1 and b=[2,3].
        if ((c == ',' && depth == 1) || (c == '}' && depth == 0)) {
            const std::string m = line.substr(start, i - start);
            const size_t colon = m.find("\":");
            // Text with no quote-colon pair is kept whole as the key, with an empty value.
            out.emplace_back(colon == std::string::npos ? m : m.substr(1, colon - 1),
                             colon == std::string::npos ? "" : m.substr(colon + 2));
            start = i + 1;
        }
    }
    return out;
}

// Limits a printed value to 300 characters, since arrays such as the enemies list can be long.
std::string clip(const std::string& s) { return s.size() > 300 ? s.substr(0, 300) + "..." : s; }

}  // namespace

int main(int argc, char** argv) {
    // Accepts four arguments, or five when the fifth is exactly --update.
    if (argc < 5 || (argc == 6 && std::string(argv[5]) != "--update") || argc > 6) {
        std::fprintf(stderr, "usage: demo_check GAME DATADIR DEMO EXPECTED.trace.gz [--update]\n");
        return 2;
    }
    // The game runs in a folder of its own, so every path is made absolute first.
    const std::string game = fs::absolute(argv[1]).string(),
                      dataDir = fs::absolute(argv[2]).string(),
                      demo = fs::absolute(argv[3]).string(), expectedPath = argv[4];
    const bool update = argc == 6;

    char tmpl[] = "/tmp/hanemari-demo-check-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const fs::path work = tmpl;
    const std::string tracePath = (work / "trace.jsonl").string();
    // Runs the game headless, replaying the demo with its own seed and tracing each frame to a
    // file in the work folder.
    const ProcessResult run = runProcess(
        game, {"--headless", "--datadir", dataDir, "--replay", demo, "--trace", tracePath},
        work.string());
    // Reads the trace before the work folder is removed; the folder is removed whatever the exit
    // code.
    const std::string actualText = readFile(tracePath);
    fs::remove_all(work);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "%s: the game exited with %d: %s\n", demo.c_str(), run.exitCode,
                     run.err.c_str());
        return 1;
    }
    // Stores the trace only after a run that exited with 0.
    if (update) {
        if (!writeGzip(expectedPath, actualText)) {
            std::fprintf(stderr, "cannot write %s\n", expectedPath.c_str());
            return 1;
        }
        std::printf("%s: stored %zu frames\n", expectedPath.c_str(), splitLines(actualText).size());
        return 0;
    }

    std::string expectedText;
    if (!readGzip(expectedPath, expectedText)) {
        std::fprintf(stderr, "cannot read %s (store it with --update)\n", expectedPath.c_str());
        return 1;
    }
    const std::vector<std::string> expected = splitLines(expectedText);
    const std::vector<std::string> actual = splitLines(actualText);
    // Compares only the lines both traces have; the first line that differs is reported and ends
    // the check with status 1.
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i] == actual[i]) continue;
        std::fprintf(stderr, "%s: out of sync at frame %zu\n", demo.c_str(), i);
        const auto e = members(expected[i]);
        const auto a = members(actual[i]);
        // Walks the members in order to name the first differing field; a field present on one
        // side only shows (missing).
        for (size_t k = 0; k < e.size() || k < a.size(); ++k) {
            if (k < e.size() && k < a.size() && e[k] == a[k]) continue;
            std::fprintf(stderr, "  first difference in \"%s\"\n  expected: %s\n  actual:   %s\n",
                         k < e.size() ? e[k].first.c_str() : a[k].first.c_str(),
                         k < e.size() ? clip(e[k].second).c_str() : "(missing)",
                         k < a.size() ? clip(a[k].second).c_str() : "(missing)");
            break;
        }
        std::fprintf(stderr,
                     "  (a deliberate change? store the new traces with the target "
                     "update-demo-traces)\n");
        return 1;
    }
    // Every shared line matched, so a count mismatch is reported at the shorter length: 100
    // expected and 98 run gives frame 98.
    if (expected.size() != actual.size()) {
        std::fprintf(
            stderr, "%s: out of sync at frame %zu: expected %zu frames, the run gave %zu\n",
            demo.c_str(), std::min(expected.size(), actual.size()), expected.size(), actual.size());
        return 1;
    }
    std::printf("%s: %zu frames in sync\n", demo.c_str(), actual.size());
    return 0;
}
