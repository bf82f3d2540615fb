// The end of a game: the game-over and game-clear sequences and the result screen they show.
// The result screen is presented in the middle of the frame that ended the game and blocks
// until a fresh key press; the next frame's end check returns to the title.
#include "media/media.h"
#include "play/effects.h"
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

void showResultScreen(World& w, ResultForm form) {
    if (w.quiet) {
        w.resultScreens += 1;
        return;
    }
    const bool over = form == ResultForm::GameOver;
    stopSound(w.currentMusic);
    setTextSize(kResultTextSize);
    drawImage(0, 0, w.assets.title, 0);
    drawText(200, 200, resultText(over), resultColour(over), 0);
    presentFrame();
    playSound(over ? w.assets.music07 : w.assets.music06, 1, 1);
    waitAnyKey();
}

void runGameOver(World& w) {
    playSound(w, w.assets.playerDeathSound, 1, 1);
    w.game.playerDead = true;
    showResultScreen(w, ResultForm::GameOver);
}

void runGameClear(World& w) {
    playSound(w, w.assets.bossDefeatSound, 1, 1);
    w.game.bossAlive = false;
    w.game.gameCleared = true;
    showResultScreen(w, ResultForm::GameClear);
}
