// Authoring aid for the regression demos: a beam search over key sequences, run on the game
// logic with the fake kit, from a stage's first frame to a goal; prints the demo's key runs.
// The boss's random numbers are those the kit gives for SEED, so the result replays in the game.
//
//   demo_search STAGE(0..3) SEED door|win [BEAM]
// Environment: COARSE=N keeps one candidate per N x N pixel cell: more variety, which stage 3
// needs (COARSE=16 BEAM 300).
// The printed runs follow a menu prefix (see tests/demos/*.demo); check the result in the game
// with --replay and --trace before storing it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "media/media.h"
#include "media/record/demo.h"
#include "play/game_state.h"
#include "play/play.h"

// The kit's generator (media/video.cpp), so the boss jumps as it will in the game.
static uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
static std::vector<int> rnd;

struct Sim {
    GameState g;
    int32_t keys[256];
    int32_t screen, music;
    size_t ridx = 0;
    std::vector<uint8_t> snaps;  // demo key bits per frame
    bool ended = false;
};

static void load(const Sim& s) {
    world.game = s.g;
    std::memcpy(world.keyHeld, s.keys, sizeof world.keyHeld);
    world.screenState = s.screen;
    world.currentMusic = s.music;
}
static void save(Sim& s) {
    s.g = world.game;
    std::memcpy(s.keys, world.keyHeld, sizeof world.keyHeld);
    s.screen = world.screenState;
    s.music = world.currentMusic;
}

static void step(Sim& s, uint8_t bits) {
    if (s.ended) return;
    load(s);
    constexpr int kSentinel = 12345;
    fake::scriptRandom({rnd[s.ridx], kSentinel});
    uint8_t snap[256];
    expandDemoKeys(bits, snap);
    updateKeyHeld(world, snap);
    s.ended = playFrame(world);
    int v = randomUpTo(world.random, 10);
    if (v == kSentinel)
        ++s.ridx;
    else
        randomUpTo(world.random, 10);
    s.snaps.push_back(bits);
    save(s);
}

constexpr uint8_t Z = 2, C = 4, U = 8, L = 32, R = 64;  // demo key bits

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: demo_search STAGE SEED door|win [BEAM]\n");
        return 2;
    }
    int stage = atoi(argv[1]);
    uint64_t seed = strtoull(argv[2], nullptr, 10);
    std::string goal = argv[3];
    size_t beam = argc > 4 ? atoi(argv[4]) : 40;
    uint64_t st = seed;
    for (int i = 0; i < 200000; ++i) {
        const uint64_t range = 11, threshold = (0 - range) % range;
        uint64_t x;
        do x = splitmix64(st);
        while (x < threshold);
        rnd.push_back(int(x % range));
    }
    fake::reset();
    fake::recording = false;
    resetRunState();
    startUp();
    world.currentMusic = world.titleMusic;
    resetGameState(world);
    world.screenState = Play;
    world.stageCursor = stage;
    world.stageNumber = stage + 1;
    world.game.stageIndex = stage;
    Sim start;
    save(start);

    // Moves of 8 frames: dash, walk, stand, each right or left, with or without a jump.
    std::vector<std::vector<uint8_t>> actions;
    for (uint8_t dir : {uint8_t(R | Z), uint8_t(R), uint8_t(0), uint8_t(L | Z), uint8_t(L)}) {
        actions.push_back(std::vector<uint8_t>(8, dir));
        std::vector<uint8_t> j(8, dir);
        j[0] |= C;
        actions.push_back(j);
    }
    std::vector<Sim> cur = {start};
    for (int depth = 0; depth < 400; ++depth) {
        std::vector<Sim> next;
        for (const Sim& s : cur) {
            for (const auto& a : actions) {
                Sim n = s;
                for (size_t f = 0; f < a.size(); ++f) {
                    uint8_t bits = a[f];
                    // Near the door Up is pressed every other frame, to enter it when reached.
                    bool nearDoor = n.g.playerX > 3300 && !n.g.bossMode;
                    if (nearDoor && (n.snaps.size() % 2 == 0)) bits |= U;
                    step(n, bits);
                }
                if (n.g.playerDead) continue;
                next.push_back(n);
            }
        }
        auto score = [&](const Sim& s) -> long {
            if (goal == "door" || !s.g.bossMode) {
                return s.g.playerX + (s.g.doorFade ? 100000 : 0) + (s.g.bossMode ? 200000 : 0);
            }
            if (goal == "win")
                return 1000000 - 100000L * s.g.bossHP - std::abs(s.g.playerX - s.g.bossX) +
                       (s.g.gameCleared ? 10000000 : 0);
            return 0;  // not reached: door and win only
        };
        std::stable_sort(next.begin(), next.end(),
                         [&](const Sim& a, const Sim& b) { return score(a) > score(b); });
        std::vector<Sim> kept;
        std::set<std::tuple<int, int, int, int, int, int, int>> seen;
        for (Sim& s : next) {
            const int q = getenv("COARSE") ? atoi(getenv("COARSE")) : 1;
            auto key = std::make_tuple(s.g.playerX / q, s.g.playerY / q, q > 1 ? 0 : s.g.playerVX,
                                       q > 1 ? 0 : s.g.playerVY, int(s.g.airborne), s.g.bossHP,
                                       s.g.bossX / q);
            if (!seen.insert(key).second) continue;
            kept.push_back(std::move(s));
            if (kept.size() >= beam) break;
        }
        if (kept.empty()) {
            fprintf(stderr, "beam died at depth %d\n", depth);
            return 1;
        }
        cur = std::move(kept);
        const Sim& best = cur[0];
        fprintf(stderr, "depth %d x=%d y=%d door=%d boss=%d hp=%d dead=%d clear=%d\n", depth,
                best.g.playerX, best.g.playerY, best.g.doorFade, best.g.bossMode, best.g.bossHP,
                best.g.playerDead, best.g.gameCleared);
        bool done = (goal == "door" && best.g.bossMode) || (goal == "win" && best.g.gameCleared);
        if (done) {
            Demo d;
            d.hasSeed = true;
            d.seed = seed;
            for (uint8_t b : best.snaps) appendSnapshot(d, b);
            fputs(formatDemo(d).c_str(), stdout);
            return 0;
        }
    }
    return 1;
}
