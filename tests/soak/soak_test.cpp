// Random-input soak: the whole game (menus, stages, deaths, result screens, boss fights, the
// music room) driven by long seeded random key sequences over the fake kit, with the game's
// invariants checked before every keyboard read. SOAK_FRAMES sets the length (default short).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "maps.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

// splitmix64: a small seedable generator, so a failing run can be replayed by its seed.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

struct Soak {
    Rng rng{1};
    uint64_t seed = 1;
    int64_t reads = 0, limit = 0;
    int64_t playFrames = 0, bossFrames = 0, musicRoomFrames = 0, deaths = 0, clears = 0;
    bool wasDead = false, wasCleared = false;
    bool down[256] = {};
    std::string failure;
};
Soak soak;

void fail(const std::string& what) {
    if (soak.failure.empty())
        soak.failure = what + " after " + std::to_string(soak.reads) + " reads (seed " +
                       std::to_string(soak.seed) + ")";
}

void checkInvariants() {
    const int32_t s = world.screenState;
    if (s != ModeSelect && s != StageSelect && s != Play && s != MusicRoom)
        fail("screenState " + std::to_string(s));
    if (s != Play) return;
    const GameState& g = world.game;
    if (g.playerX < 0 || g.playerX > g.worldWidth - 32)
        fail("playerX " + std::to_string(g.playerX));
    if (g.cameraX < 0 || g.cameraX > g.worldWidth - 640)
        fail("cameraX " + std::to_string(g.cameraX));
    if (g.stageIndex < 0 || g.stageIndex >= kMapCount)
        fail("stageIndex " + std::to_string(g.stageIndex));
    for (const Enemy& e : g.enemies)
        if (e.vx < -2 || e.vx > 2) fail("enemy vx " + std::to_string(e.vx));
}

// Keys change with a small probability per frame, biased so runs reach the stages, walk right
// toward the door, jump a lot, press Up at doors and visit the music room now and then.
bool nextSnapshot(uint8_t snapshot[256]) {
    checkInvariants();
    if (!soak.failure.empty() || soak.reads >= soak.limit) return false;
    ++soak.reads;
    // Half the stages go straight through the door on their first frame, as checkDoor would,
    // so that door fades and boss fights get their share of the run.
    if (world.screenState == Play && !world.game.bossMode && world.game.stageFrames == 1 &&
        soak.rng.below(2) == 0) {
        world.game.bossMode = true;
        world.game.doorFade = true;
    }
    if (world.screenState == Play) {
        ++soak.playFrames;
        if (world.game.bossMode && !world.game.doorFade) ++soak.bossFrames;
    }
    if (world.screenState == MusicRoom) ++soak.musicRoomFrames;
    if (world.game.playerDead && !soak.wasDead) ++soak.deaths;
    if (world.game.gameCleared && !soak.wasCleared) ++soak.clears;
    soak.wasDead = world.game.playerDead;
    soak.wasCleared = world.game.gameCleared;

    struct Key {
        int code;
        int flipPer1000;
    };
    const Key keys[] = {{KeyRight, 40}, {KeyLeft, 25}, {KeyZ, 20},    {KeyC, 90},
                        {KeyUp, 60},    {KeyDown, 30}, {KeyEnter, 50}};
    for (const Key& k : keys) {
        int flip = k.flipPer1000;
        if (k.code == KeyRight && !soak.down[KeyRight]) flip *= 3;  // mostly heading right
        if (soak.rng.below(1000) < flip) soak.down[k.code] = !soak.down[k.code];
    }
    std::memset(snapshot, 0, 256);
    for (const Key& k : keys) snapshot[k.code] = soak.down[k.code] ? 1 : 0;
    return true;
}

TEST(Soak, RandomPlayKeepsTheGameInsideItsInvariants) {
    const char* env = std::getenv("SOAK_FRAMES");
    const int64_t total = env ? std::strtoll(env, nullptr, 10) : 200000;
    const int64_t perRun = 50000;
    int64_t play = 0, boss = 0, room = 0, deaths = 0, clears = 0;
    for (uint64_t seed = 1; seed * perRun <= static_cast<uint64_t>(total) || seed == 1; ++seed) {
        fake::reset();
        fake::recording = false;
        fake::snapshotSource = nextSnapshot;
        fake::scriptRandom({});
        resetRunState();
        soak = Soak{};
        soak.rng = Rng{seed};
        soak.seed = seed;
        soak.limit = perRun;
        EXPECT_EQ(runGame(), 0);
        ASSERT_TRUE(soak.failure.empty()) << soak.failure;
        play += soak.playFrames;
        boss += soak.bossFrames;
        room += soak.musicRoomFrames;
        deaths += soak.deaths;
        clears += soak.clears;
    }
    // The run must really have exercised play and the music room, or it proves nothing.
    EXPECT_GT(play, 0);
    EXPECT_GT(room, 0);
    EXPECT_GT(boss, 0);
    EXPECT_GT(deaths, 0);
    std::printf(
        "soak: %lld frames, %lld in play, %lld in boss fights, %lld in the music room, "
        "%lld games lost and %lld won\n",
        static_cast<long long>(total), static_cast<long long>(play), static_cast<long long>(boss),
        static_cast<long long>(room), static_cast<long long>(deaths),
        static_cast<long long>(clears));
}

TEST(Soak, LookupsOutsideTheGridAreEmpty) {
    const int rows[] = {-100, -2, -1, 15, 16, 1000};
    const int cols[] = {-100, -1, 120, 121, 4000};
    for (int map = 0; map < kMapCount; ++map) {
        for (int r : rows)
            for (int c = -1; c <= 120; ++c)
                EXPECT_EQ(tileAt(map, r, c), TileEmpty) << map << ' ' << r << ' ' << c;
        for (int c : cols)
            for (int r = 0; r < kMapRows; ++r)
                EXPECT_EQ(tileAt(map, r, c), TileEmpty) << map << ' ' << r << ' ' << c;
    }
}

}  // namespace
