// The play frame's logic alone: playFrame over the null kit (src/media/null) on the stage with
// the full roster (index 2, 26 enemies), the player standing where every enemy is awake.
// Each iteration is one frame; the game is set up afresh every kFramesPerGame frames, or when
// a frame ends the game, so the roster stays full (the set-up is not timed).
#include <benchmark/benchmark.h>

#include "app/game_loop.h"
#include "maps.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

constexpr int kFullRosterStage = 2;
constexpr int kFramesPerGame = 600;  // ten seconds of play

// An enemy is awake once it is at most 300 px right of the player. Standing near the map's
// right end (x 3698 on this stage: ground under the feet, no pit and no enemy within reach
// for ten seconds) wakes all 26; enemiesInPlay reports it in the counters.
constexpr int kPlayerX = 3698;

void setUpGame() {
    resetGameState(world);
    world.screenState = Play;
    world.game.stageIndex = kFullRosterStage;
    world.game.stageFrames = 1;  // past the first frame: its music load is the kit's, not logic
    world.game.playerX = kPlayerX;
    const int col = kPlayerX / kTileSize;
    for (int row = 1; row < kMapRows; ++row) {
        const int32_t tile = tileAt(kFullRosterStage, row, col);
        if (tile == TileFloor || tile == TileIce || tile == TileBlock) {
            world.game.playerY = (row - 1) * kTileSize;
            break;
        }
    }
    world.game.cameraX = kPlayerX - 320;
}

int enemiesInPlay() {
    int n = 0;
    for (int i = 0; i < world.enemyCount[kFullRosterStage]; ++i) {
        const Enemy& e = world.game.enemies[kFullRosterStage * kEnemySlotsPerStage + i];
        n += e.alive && e.x - 300 <= world.game.playerX;
    }
    return n;
}

void BM_PlayFrameFullRoster(benchmark::State& state) {
    startUp();
    setUpGame();
    long frames = 0, games = 1, inPlay = 0;
    for (auto _ : state) {
        const bool ended = playFrame(world);
        benchmark::DoNotOptimize(world.game);
        if (ended || ++frames % kFramesPerGame == 0) {
            state.PauseTiming();
            inPlay += enemiesInPlay();
            setUpGame();
            ++games;
            state.ResumeTiming();
        }
    }
    state.counters["games"] = double(games);
    state.counters["enemies_in_play_at_game_end"] =
        games > 1 ? double(inPlay) / double(games - 1) : 0;
    state.counters["enemies_in_play_at_start"] = [] {
        setUpGame();
        return double(enemiesInPlay());
    }();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayFrameFullRoster)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
