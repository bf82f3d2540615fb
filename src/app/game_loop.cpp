// Start-up, the outer and frame loops and shutdown. Their order of kit calls (loads, sounds,
// draws, presents) is what the traces record and the regression demos compare, so it is fixed.
#include "app/game_loop.h"

#include "media/media.h"
#include "play/game_state.h"
#include "play/music.h"
#include "play/play.h"
#include "screens/screens.h"

namespace {

// The asset table: each start-up file and the handle it fills, loaded in this order (after the
// title music). The paths are the data folder's file names, Japanese for the sound effects.
struct AssetFile {
    int32_t Assets::*handle;
    const char* path;
};

constexpr AssetFile kImageFiles[] = {
    {&Assets::floor1, "./image/floor1.png"},       {&Assets::floor2, "./image/floor2.png"},
    {&Assets::icefloor, "./image/icefloor.png"},   {&Assets::husuma, "./image/husuma.png"},
    {&Assets::back, "./image/back.png"},           {&Assets::title, "./image/title.jpg"},
    {&Assets::musicback, "./image/musicback.jpg"}, {&Assets::boss, "./image/boss.png"},
    {&Assets::charactor, "./image/charactor.png"}, {&Assets::charactor2, "./image/charactor2.png"},
    {&Assets::fire, "./image/fire.png"},           {&Assets::zako1, "./image/zako1.png"},
    {&Assets::zako2, "./image/zako2.png"},         {&Assets::zako3, "./image/zako3.png"},
};

// Sounds also say which volume they follow: the two jingles are music, the rest effects.
struct SoundFile {
    int32_t Assets::*handle;
    const char* path;
    SoundKind kind;
};

constexpr SoundFile kSoundFiles[] = {
    {&Assets::music06, "./BGM/music06.mp3", SoundKind::Music},
    {&Assets::music07, "./BGM/music07.mp3", SoundKind::Music},
    {&Assets::jumpSound, "./SE/ジャンプ音.mp3", SoundKind::Effect},
    {&Assets::bossDefeatSound, "./SE/ボス撃破音.mp3", SoundKind::Effect},
    {&Assets::doorSound, "./SE/襖開閉音.mp3", SoundKind::Effect},
    {&Assets::confirmSound, "./SE/決定音.mp3", SoundKind::Effect},
    {&Assets::stompSound, "./SE/雑魚踏みつけ音.mp3", SoundKind::Effect},
    {&Assets::playerDeathSound, "./SE/自機やられ音.mp3", SoundKind::Effect},
    {&Assets::selectSound, "./SE/選択音.mp3", SoundKind::Effect},
};

}  // namespace

bool startUp() {
    ChangeWindowMode(1);
    // A kit that cannot start (no display, no renderer) has said why; a failure is no success.
    if (initMedia() != 0) return false;
    selectBackBuffer(kBackBuffer);
    setWindowTitle(gameName(Language::Japanese));
    setWindowTitleFor(Language::English, gameName(Language::English));
    setScreenMode(kScreenWidth, kScreenHeight, 32, 60);

    World& w = world;
    w.titleMusic = loadSound("./BGM/music00.mp3", 3, -1, SoundKind::Music);
    for (const AssetFile& a : kImageFiles) w.assets.*a.handle = loadImage(a.path, 0);
    for (const SoundFile& a : kSoundFiles) w.assets.*a.handle = loadSound(a.path, 3, -1, a.kind);
    setStartUpConstants(w);
    w.random = mediaSeed();
    // Every text the screens can show is rendered ahead (some in the spare time of the first
    // frames), so that no frame stalls on rasterising one.
    prepareMenuTexts();
    prepareMusicRoomTexts();
    prepareResultTexts();
    return true;
}

bool runFrameLoop() {
    for (;;) {
        if (pumpMessages() != 0) return false;
        if (clearFrame() != 0) return false;
        uint8_t snapshot[256];
        readKeyboard(snapshot);
        updateKeyHeld(world, snapshot);
        // An action the shell asked for before this frame, in place of the screen's step when
        // it leaves.
        if (applyGameAction(world, takeGameAction())) {
            endOfPass();
            return true;
        }
        if (stepScreen(world)) {
            endOfPass();
            return false;
        }
        // An action that ended a result screen's wait during the step.
        if (applyGameAction(world, takeGameAction())) {
            endOfPass();
            return true;
        }
        int presented = presentFrame();
        endOfPass();
        if (presented != 0) return false;
    }
}

void runOuterLoop() {
    for (;;) {
        startGame(world);
        if (presentFrame() != 0) return;
        const bool leftForTitle = runFrameLoop();
        if (!leftForTitle && !world.game.playerDead && !world.game.gameCleared) return;
    }
}

void shutDown() {
    deleteSound(world.titleMusic, 0);
    shutdownMedia();
}

int runGame() {
    if (!startUp()) {
        shutdownMedia();
        return 1;
    }
    runOuterLoop();
    shutDown();
    return 0;
}
