// Start-up, the outer and frame loops and shutdown, in the order the game has always run them.
#include "app/game_loop.h"

#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"
#include "screens/screens.h"

bool startUp() {
    ChangeWindowMode(1);
    // A kit that cannot start (no display, no renderer) has said why; a failure is no success.
    if (initMedia() != 0) return false;
    selectBackBuffer(kBackBuffer);
    setWindowTitle("跳鞠譚");
    setScreenMode(kScreenWidth, kScreenHeight, 32, 60);

    titleMusic = loadSound("./BGM/music00.mp3", 3, -1);
    assets.floor1 = loadImage("./image/floor1.png", 0);
    assets.floor2 = loadImage("./image/floor2.png", 0);
    assets.icefloor = loadImage("./image/icefloor.png", 0);
    assets.husuma = loadImage("./image/husuma.png", 0);
    assets.back = loadImage("./image/back.png", 0);
    assets.title = loadImage("./image/title.jpg", 0);
    assets.musicback = loadImage("./image/musicback.jpg", 0);
    assets.boss = loadImage("./image/boss.png", 0);
    assets.charactor = loadImage("./image/charactor.png", 0);
    assets.charactor2 = loadImage("./image/charactor2.png", 0);
    assets.fire = loadImage("./image/fire.png", 0);
    assets.zako1 = loadImage("./image/zako1.png", 0);
    assets.zako2 = loadImage("./image/zako2.png", 0);
    assets.zako3 = loadImage("./image/zako3.png", 0);
    assets.music06 = loadSound("./BGM/music06.mp3", 3, -1);
    assets.music07 = loadSound("./BGM/music07.mp3", 3, -1);
    assets.ジャンプ音 = loadSound("./SE/ジャンプ音.mp3", 3, -1);
    assets.ボス撃破音 = loadSound("./SE/ボス撃破音.mp3", 3, -1);
    assets.襖開閉音 = loadSound("./SE/襖開閉音.mp3", 3, -1);
    assets.決定音 = loadSound("./SE/決定音.mp3", 3, -1);
    assets.雑魚踏みつけ音 = loadSound("./SE/雑魚踏みつけ音.mp3", 3, -1);
    assets.自機やられ音 = loadSound("./SE/自機やられ音.mp3", 3, -1);
    assets.選択音 = loadSound("./SE/選択音.mp3", 3, -1);

    enemyCount[0] = 9;
    enemyCount[1] = 5;
    enemyCount[2] = 26;
    enemyCount[3] = 0;
    fireballPeriod[0] = 70;
    fireballPeriod[1] = 75;
    // Every text rendered now, so that no frame stalls on rasterising one.
    prepareMenuTexts();
    prepareMusicRoomTexts();
    prepareResultTexts();
    return true;
}

void updateKeyHeld(const uint8_t snapshot[256]) {
    for (int k = 0; k < 256; ++k) keyHeld[k] = snapshot[k] ? keyHeld[k] + 1 : 0;
}

void resetGameState() {
    // The fireballs keep their positions across games; only their slots are freed.
    Fireball kept[kFireballSlots];
    for (int i = 0; i < kFireballSlots; ++i) kept[i] = game.fireballs[i];
    game = GameState{};
    for (int i = 0; i < kFireballSlots; ++i) game.fireballs[i] = {kept[i].x, kept[i].y, true};
    resetEnemies();
}

void runFrameLoop() {
    for (;;) {
        if (pumpMessages() != 0) return;
        if (clearFrame() != 0) return;
        uint8_t snapshot[256];
        readKeyboard(snapshot);
        updateKeyHeld(snapshot);
        bool ended = false;
        switch (screenState) {
            case ModeSelect: stepModeSelect(); break;
            case StageSelect: stepStageSelect(); break;
            case Play: ended = playFrame(); break;
            case MusicRoom: stepMusicRoom(); break;
            default: break;  // no screen: the frame stays black
        }
        if (ended) {
            endOfPass();
            return;
        }
        int presented = presentFrame();
        endOfPass();
        if (presented != 0) return;
    }
}

void runOuterLoop() {
    for (;;) {
        currentMusic = titleMusic;
        setTextSize(20);
        resetGameState();
        playSound(titleMusic, 3, 1);
        if (presentFrame() != 0) return;
        runFrameLoop();
        if (!game.playerDead && !game.gameCleared) return;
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
