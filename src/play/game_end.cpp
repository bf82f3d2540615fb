// The end of a game: the game-over and game-clear sequences and the result screen they show.
// The result screen is presented in the middle of the frame that ended the game and blocks
// until a fresh key press; the next frame's end check returns to the title.
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

constexpr int kResultTextSize = 64;
const char* resultText(bool over) { return over ? "GameOver" : "GameClear"; }
uint32_t resultColour(bool over) { return over ? makeColor(255, 0, 0) : makeColor(0, 255, 0); }

}  // namespace

void prepareResultTexts() {
    for (bool over : {true, false})
        prepareTextLater(kResultTextSize, resultText(over), resultColour(over));
}

void showResultScreen(ResultForm form) {
    const bool over = form == ResultForm::GameOver;
    stopSound(currentMusic);
    setTextSize(kResultTextSize);
    drawImage(0, 0, assets.title, 0);
    drawText(200, 200, resultText(over), resultColour(over), 0);
    presentFrame();
    playSound(over ? assets.music07 : assets.music06, 1, 1);
    waitAnyKey();
}

void runGameOver() {
    playSound(assets.playerDeathSound, 1, 1);
    game.playerDead = true;
    showResultScreen(ResultForm::GameOver);
}

void runGameClear() {
    playSound(assets.bossDefeatSound, 1, 1);
    game.bossAlive = false;
    game.gameCleared = true;
    showResultScreen(ResultForm::GameClear);
}
