// Start-up, the outer and frame loops and shutdown. Their order of kit calls (loads, sounds,
// draws, presents) is what the traces record and the regression demos compare, so it is fixed.
#include "app/game_loop.h"

#include "media/media.h"
#include "play/game_state.h"
#include "play/music.h"
#include "play/play.h"
#include "roster.h"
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

    titleMusic = loadSound("./BGM/music00.mp3", 3, -1, SoundKind::Music);
    for (const AssetFile& a : kImageFiles) assets.*a.handle = loadImage(a.path, 0);
    for (const SoundFile& a : kSoundFiles) assets.*a.handle = loadSound(a.path, 3, -1, a.kind);

    // A stage's enemy count is its roster's length (tests lower it to single out one enemy).
    for (int s = 0; s < kStageCount; ++s)
        enemyCount[s] = static_cast<int32_t>(stageRoster(s).size());
    fireballPeriod[0] = 70;
    fireballPeriod[1] = 75;
    // Every text the screens can show is rendered ahead (some in the spare time of the first
    // frames), so that no frame stalls on rasterising one.
    prepareMenuTexts();
    prepareMusicRoomTexts();
    prepareResultTexts();
    return true;
}

void updateKeyHeld(const uint8_t snapshot[256]) {
    for (int k = 0; k < 256; ++k) keyHeld[k] = snapshot[k] ? keyHeld[k] + 1 : 0;
}

void resetGameState() {
    // Quirk: the fireballs keep their positions across games and only their slots are freed;
    // kept because the positions are traced and the next game's first launch overwrites them.
    Fireball kept[kFireballSlots];
    for (int i = 0; i < kFireballSlots; ++i) kept[i] = game.fireballs[i];
    game = GameState{};
    for (int i = 0; i < kFireballSlots; ++i) game.fireballs[i] = {kept[i].x, kept[i].y, true};
    resetEnemies();
}

namespace {

// What a game in progress leaves sounding: its track (stopped and released) and the effects
// and end tunes it may have started. The brightness a door fade had lowered comes back.
void endAttempt() {
    for (int32_t sound :
         {assets.jumpSound, assets.stompSound, assets.doorSound, assets.playerDeathSound,
          assets.bossDefeatSound, assets.music06, assets.music07})
        stopSound(sound);
    stopAndReleaseMusic();
    if (game.doorFade) setBrightness(255, 255, 255);
}

}  // namespace

bool applyGameAction(int action) {
    // Both act on a game in progress only; elsewhere they are taken and do nothing.
    if (!stageInProgress()) return false;
    if (action == RetryStage) {
        endAttempt();
        // As a new game from the title to this stage: the outer loop's reset, then the stage
        // select's choice. The title track stands as current, not sounding, so the stage's
        // first frame replaces it as after the stage select.
        currentMusic = titleMusic;
        setTextSize(20);
        resetGameState();
        game.stageIndex = stageNumber - 1;
        return false;
    }
    if (action == BackToTitle) {
        endAttempt();
        screenState = ModeSelect;
        return true;
    }
    return false;
}

bool runFrameLoop() {
    for (;;) {
        if (pumpMessages() != 0) return false;
        if (clearFrame() != 0) return false;
        uint8_t snapshot[256];
        readKeyboard(snapshot);
        updateKeyHeld(snapshot);
        // An action the shell asked for before this frame, in place of the screen's step when
        // it leaves.
        if (applyGameAction(takeGameAction())) {
            endOfPass();
            return true;
        }
        bool ended = false;
        switch (screenState) {
            case ModeSelect:
                stepModeSelect();
                break;
            case StageSelect:
                stepStageSelect();
                break;
            case Play:
                ended = playFrame();
                break;
            case MusicRoom:
                stepMusicRoom();
                break;
            default:
                break;  // no screen: the frame stays black
        }
        if (ended) {
            endOfPass();
            return false;
        }
        // An action that ended a result screen's wait during the step.
        if (applyGameAction(takeGameAction())) {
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
        currentMusic = titleMusic;
        setTextSize(20);
        resetGameState();
        playSound(titleMusic, 3, 1);
        if (presentFrame() != 0) return;
        const bool leftForTitle = runFrameLoop();
        if (!leftForTitle && !game.playerDead && !game.gameCleared) return;
    }
}

void shutDown() {
    deleteSound(titleMusic, 0);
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
