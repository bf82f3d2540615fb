// The recording fake of the media kit (see fake_kit.h).
#include "fake_kit.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "media/media.h"
#include "media/responder.h"
#include "shell/pause_menu.h"
#include "shell/settings.h"

namespace fake {
namespace {

std::vector<std::string> calls;
std::deque<std::set<int>> keys;
std::deque<int> randoms;
std::set<std::string> failing;
std::map<int, std::string> images, sounds;
std::vector<std::string> music;  // paths loaded as SoundKind::Music
int nextImage = 100, nextSound = 500, presents = 0, loads = 0;
bool closed = false;
// Scripted game actions (snapshots read before each, code), the one delivered and the count of
// snapshots read so far.
std::deque<std::pair<uint64_t, int>> actions;
int delivered = 0;
uint64_t reads = 0;
// One snapshot from the source, read ahead so pumpMessages can see the end coming.
uint8_t pending[256];
bool hasPending = false;

std::string stem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string nameOf(const std::map<int, std::string>& table, int handle) {
    auto it = table.find(handle);
    return it == table.end() ? std::to_string(handle) : stem(it->second);
}

void add(std::string line) {
    if (recording) calls.push_back(std::move(line));
}

std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

std::string num(long long v) { return std::to_string(v); }
// A text colour as the log shows it: six hex digits.
std::string hex(uint32_t colour) {
    char rgb[16];
    std::snprintf(rgb, sizeof rgb, "%06x", colour);
    return rgb;
}

// The default snapshot source: the scripted key sets, one per read.
bool scriptedSnapshot(uint8_t snapshot[256]) {
    if (keys.empty()) return false;
    std::memset(snapshot, 0, 256);
    for (int k : keys.front()) snapshot[k] = 1;
    keys.pop_front();
    return true;
}

}  // namespace

bool closeWhenScriptEnds = true;
bool recording = true;
SnapshotSource snapshotSource = nullptr;
int failPresentAt = 0;
int initResult = 0;
Language language = Language::Japanese;
std::map<int, int> boundKeys;
InputKind inputKind = InputKind::Keys;

void reset() {
    calls.clear();
    keys.clear();
    randoms.clear();
    failing.clear();
    images.clear();
    sounds.clear();
    music.clear();
    nextImage = 100;
    nextSound = 500;
    presents = loads = 0;
    closed = false;
    hasPending = false;
    actions.clear();
    delivered = 0;
    reads = 0;
    closeWhenScriptEnds = true;
    recording = true;
    snapshotSource = nullptr;
    failPresentAt = 0;
    initResult = 0;
    language = Language::Japanese;
    boundKeys.clear();
    inputKind = InputKind::Keys;
}

const std::vector<std::string>& log() { return calls; }
void clearLog() { calls.clear(); }

std::vector<std::string> logOf(std::initializer_list<const char*> ops) {
    std::vector<std::string> out;
    for (const std::string& line : calls) {
        std::string op = line.substr(0, line.find(' '));
        for (const char* o : ops)
            if (op == o) out.push_back(line);
    }
    return out;
}

void scriptKeys(std::initializer_list<std::set<int>> snapshots) {
    for (const auto& s : snapshots) keys.push_back(s);
}
void pushKeys(const std::set<int>& snapshot) { keys.push_back(snapshot); }
void scriptAction(uint64_t afterReads, int code) { actions.push_back({afterReads, code}); }
void failLoad(const std::string& path) { failing.insert(path); }
void scriptRandom(std::initializer_list<int> values) {
    for (int v : values) randoms.push_back(v);
}
int liveSounds() { return static_cast<int>(sounds.size()); }
int soundLoads() { return loads; }
const std::vector<std::string>& musicLoads() { return music; }

}  // namespace fake

using namespace fake;

int ChangeWindowMode(int windowed) {
    if (recording) add(join({"ChangeWindowMode", num(windowed)}));
    return 0;
}
int initMedia() {
    add("initMedia");
    return initResult;
}
int selectBackBuffer(int screen) {
    if (recording) add(join({"selectBackBuffer", num(screen)}));
    return 0;
}
int setWindowTitle(const char* text) {
    if (recording) add(join({"setWindowTitle", text}));
    return 0;
}
int setWindowTitleFor(Language language, const char* text) {
    if (recording)
        add(join({"setWindowTitleFor", language == Language::English ? "en" : "ja", text}));
    return 0;
}
int setScreenMode(int w, int h, int bits, int hz) {
    if (recording) add(join({"setScreenMode", num(w), num(h), num(bits), num(hz)}));
    return 0;
}

int loadImage(const char* path, int flag) {
    if (recording) add(join({"loadImage", path, num(flag)}));
    if (failing.count(path)) return -1;
    images[nextImage] = path;
    return nextImage++;
}

int loadSound(const char* path, int buffers, int shared, SoundKind kind) {
    if (recording) add(join({"loadSound", path, num(buffers), num(shared)}));
    ++loads;
    if (kind == SoundKind::Music) music.push_back(path);
    if (failing.count(path)) return -1;
    sounds[nextSound] = path;
    return nextSound++;
}

int playSound(int handle, int mode, int fromStart) {
    if (recording) add(join({"playSound", nameOf(sounds, handle), num(mode), num(fromStart)}));
    return 0;
}
int stopSound(int handle) {
    if (recording) add(join({"stopSound", nameOf(sounds, handle)}));
    return 0;
}
int deleteSound(int handle, int flag) {
    if (recording) add(join({"deleteSound", nameOf(sounds, handle), num(flag)}));
    sounds.erase(handle);
    return 0;
}

uint32_t makeColor(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

int drawImage(int x, int y, int image, int transparent) {
    if (recording)
        add(join({"drawImage", num(x), num(y), nameOf(images, image), num(transparent)}));
    return 0;
}
int drawText(int x, int y, const char* text, uint32_t colour, uint32_t edge) {
    if (recording) add(join({"drawText", num(x), num(y), text, hex(colour), num(edge)}));
    return 0;
}
// The language a line is shown in, if only one shows it, leads: texts may hold spaces.
std::string shownInWord(std::optional<Language> shownIn) {
    return !shownIn ? "any" : *shownIn == Language::English ? "en" : "ja";
}
void prepareText(int size, const char* text, uint32_t colour, std::optional<Language> shownIn) {
    if (recording) add(join({"prepareText", shownInWord(shownIn), num(size), text, hex(colour)}));
}
void prepareTextLater(int size, const char* text, uint32_t colour,
                      std::optional<Language> shownIn) {
    if (recording)
        add(join({"prepareTextLater", shownInWord(shownIn), num(size), text, hex(colour)}));
}
int setTextSize(int size) {
    if (recording) add(join({"setTextSize", num(size)}));
    return 0;
}
int setBrightness(int r, int g, int b) {
    if (recording) add(join({"setBrightness", num(r), num(g), num(b)}));
    return 0;
}
// The caller's generator state is left as it is: results come from the script.
int randomUpTo(uint64_t&, int max) {
    int v = 0;
    if (!randoms.empty()) {
        v = randoms.front();
        randoms.pop_front();
    }
    if (recording) add(join({"randomUpTo", num(max), num(v)}));
    return v;
}

namespace {
// Reads ahead one snapshot into `pending`, so pumpMessages sees the end of the input coming;
// false once the input has run out (the window then reports closed, if the script says so).
bool pullSnapshot() {
    if (hasPending) return true;
    if (closed) return false;
    if (!(snapshotSource ? snapshotSource : scriptedSnapshot)(pending)) {
        if (closeWhenScriptEnds) closed = true;
        return false;
    }
    hasPending = true;
    return true;
}
bool pendingKeyDown() {
    for (uint8_t k : pending)
        if (k) return true;
    return false;
}
// The next scripted action once its snapshots have been read, as the kit delivers one.
bool deliverAction() {
    if (!delivered && !actions.empty() && actions.front().first <= reads) {
        delivered = actions.front().second;
        actions.pop_front();
    }
    return delivered != 0;
}
}  // namespace

int readKeyboard(uint8_t out[256]) {
    std::memset(out, 0, 256);
    if (pullSnapshot()) {
        std::memcpy(out, pending, 256);
        ++reads;
    }
    hasPending = false;
    return 0;
}
void postGameAction(int code) {
    if (recording) add(join({"postGameAction", num(code)}));
}
int takeGameAction() {
    if (!deliverAction()) return 0;
    const int code = delivered;
    delivered = 0;
    if (recording) add(join({"takeGameAction", num(code)}));
    return code;
}
int pumpMessages() {
    pullSnapshot();
    return closed ? -1 : 0;
}
int clearFrame() {
    add("clearFrame");
    return 0;
}
int presentFrame() {
    ++presents;
    add("presentFrame");
    return (failPresentAt != 0 && presents >= failPresentAt) ? -1 : 0;
}
int waitAnyKey() {
    // Consumes snapshots while a key is down, then while none is, and returns after the first
    // one with a key down, or a snapshot after which an action is delivered; at once when the
    // window is (or becomes) closed.
    int consumed = 0;
    bool released = false;
    while (pullSnapshot()) {
        const bool down = pendingKeyDown();
        hasPending = false;
        ++consumed;
        ++reads;
        if (deliverAction()) break;
        if (!down)
            released = true;
        else if (released)
            break;
    }
    if (recording) add(join({"waitAnyKey", num(consumed)}));
    return 0;
}
int shutdownMedia() {
    add("shutdownMedia");
    return 0;
}

void configureMedia(const MediaOptions&) {}
Language textLanguage() { return fake::language; }
int boundKeyName(int key, char name[kKeyNameSize]) {
    constexpr int kCodes[kGameKeyCount] = {KeyEnter, KeyZ, KeyC, KeyUp, KeyDown, KeyLeft, KeyRight};
    name[0] = '\0';
    for (int g = 0; g < kGameKeyCount; ++g)
        if (kCodes[g] == key) {
            // As the shell names them (comforts.cpp).
            if (fake::inputKind != InputKind::Keys) {
                std::snprintf(name, kKeyNameSize, "%s",
                              controlName(g, fake::inputKind, fake::language));
                return 1;
            }
            const auto bound = fake::boundKeys.find(key);
            const int usage = bound == fake::boundKeys.end() ? kDefaultBindings[g] : bound->second;
            std::snprintf(name, kKeyNameSize, "%s", keyName(usage).c_str());
            return usage != kDefaultBindings[g];
        }
    return 0;
}
uint64_t mediaSeed() { return 0; }
void requestClose() { closed = true; }
std::string takeTraceEvents() { return {}; }
bool writeScreenshot(const char*) { return false; }
