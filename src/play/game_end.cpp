// The end of a game: the game-over and game-clear sequences and the result screen they show.
// The result screen is presented in the middle of the frame that ended the game and blocks
// until a fresh key press; the next frame's end check returns to the title.
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

void showResultScreen(ResultForm form) {
    const bool over = form == ResultForm::GameOver;
    stopSound(currentMusic);
    setTextSize(64);
    drawImage(0, 0, assets.title, 0);
    drawText(200, 200, over ? "GameOver" : "GameClear",
             over ? makeColor(255, 0, 0) : makeColor(0, 255, 0), 0);
    presentFrame();
    playSound(over ? assets.music07 : assets.music06, 1, 1);
    waitAnyKey();
}

void runGameOver() {
    playSound(assets.自機やられ音, 1, 1);
    game.playerDead = true;
    showResultScreen(ResultForm::GameOver);
}

void runGameClear() {
    playSound(assets.ボス撃破音, 1, 1);
    game.bossAlive = false;
    game.gameCleared = true;
    showResultScreen(ResultForm::GameClear);
}
