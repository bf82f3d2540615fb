// The music room: lists the eight tracks with the commentary of the one under the cursor and
// plays the chosen track in a loop. Keys act before the texts are drawn, so a cursor move
// shows in the frame of the press.
#include "media/media.h"
#include "music_room_texts.h"
#include "play/effects.h"
#include "play/game_state.h"
#include "play/music.h"
#include "screens/key_words.h"
#include "screens/screens.h"

namespace {

// Screen y of each commentary line: the first stands apart from the rest.
constexpr int kCommentY[kMaxCommentLines] = {310, 345, 365, 385, 405, 425, 445};

constexpr const char* kHeading = "Music Room";
constexpr KeyLine kHelp = {
    {{"エンター", {KeyEnter}}, {"で再生します。"}, {"C", {KeyC}}, {"を押すと戻ります。"}}};
constexpr KeyLine kHelpEnglish = {
    {{"Enter", {KeyEnter}}, {" plays the track. "}, {"C", {KeyC}}, {" takes you back."}}};
constexpr const char* kCursorMark = "■";

const MusicTrack* tracks(Language language) {
    return language == Language::English ? kMusicTracksEnglish : kMusicTracks;
}
const KeyLine& helpLine(Language language) {
    return language == Language::English ? kHelpEnglish : kHelp;
}
// The help line as the player's keys make it, in `composed`.
const char* help(Language language, char (&composed)[kKeyLineSize]) {
    return composeKeyLine(helpLine(language), composed);
}

uint32_t textColour() { return makeColor(0, 0, 0); }
void text(const World& w, int x, int y, const char* s) { drawText(w, x, y, s, textColour(), 0); }

}  // namespace

void prepareMusicRoomTexts() {
    const Language first = textLanguage();
    char composed[kKeyLineSize];
    for (const char* s : {kHeading, kCursorMark}) prepareTextLater(20, s, textColour());
    for (Language language :
         {first, first == Language::English ? Language::Japanese : Language::English}) {
        prepareTextLater(20, help(language, composed), textColour(), language);
        for (int n = 0; n < kMusicTrackCount; ++n) {
            const MusicTrack& track = tracks(language)[n];
            prepareTextLater(20, track.listText, textColour(), language);
            for (int line = 0; line < track.commentLines; ++line)
                prepareTextLater(20, track.comment[line], textColour(), language);
        }
    }
}

void prepareMusicRoomKeyWords() {
    for (Language language : {Language::Japanese, Language::English})
        prepareKeyLineWords(helpLine(language), 20, textColour(), language);
}

void stepMusicRoom(World& w) {
    const Assets& assets = w.assets;
    int32_t& trackCursor = w.trackCursor;
    drawImage(w, 0, 0, assets.musicback, 0);
    if (keyPressed(w, KeyDown)) {
        playSound(w, assets.selectSound, 1, 1);
        trackCursor = (trackCursor + 1) % kMusicTrackCount;
    }
    if (keyPressed(w, KeyUp)) {
        playSound(w, assets.selectSound, 1, 1);
        trackCursor = (trackCursor + kMusicTrackCount - 1) % kMusicTrackCount;
    }
    // C (the key bound to it) goes back to a fresh copy of the title music.
    // Quirk: the step still finishes this frame, so an Enter in the same frame replaces it
    // with the chosen track on the title; kept for exactness.
    if (keyPressed(w, KeyC)) {
        playSound(w, assets.confirmSound, 1, 1);
        replaceMusic(w, "./BGM/music00.mp3");
        w.screenState = ModeSelect;
    }
    if (keyPressed(w, KeyEnter)) {
        playSound(w, assets.confirmSound, 1, 1);
        replaceMusic(w, tracks(textLanguage())[trackCursor].path);
    }
    drawMusicRoomText(w);
}

void drawMusicRoomText(const World& w) {
    if (w.quiet) return;
    const Language language = textLanguage();
    const int32_t trackCursor = w.trackCursor;
    text(w, 265, 0, kHeading);
    char composed[kKeyLineSize];
    text(w, 115, 20, help(language, composed));
    for (int n = 0; n < kMusicTrackCount; ++n)
        text(w, 40, 65 + 30 * n, tracks(language)[n].listText);
    const MusicTrack& track = tracks(language)[trackCursor];
    for (int line = 0; line < track.commentLines; ++line)
        text(w, 10, kCommentY[line], track.comment[line]);
    text(w, 10, 65 + 30 * trackCursor, kCursorMark);
}
