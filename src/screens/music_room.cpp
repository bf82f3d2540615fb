// The music room: lists the eight tracks with the commentary of the one under the cursor and
// plays the chosen track in a loop. Keys act before the texts are drawn, so a cursor move
// shows in the frame of the press.
#include "media/media.h"
#include "music_room_texts.h"
#include "play/game_state.h"
#include "play/music.h"
#include "screens/screens.h"

namespace {

// Screen y of each commentary line: the first stands apart from the rest.
constexpr int kCommentY[kMaxCommentLines] = {310, 345, 365, 385, 405, 425, 445};

constexpr const char* kHeading = "Music Room";
constexpr const char* kHelp = "エンターで再生します。Cを押すと戻ります。";
constexpr const char* kHelpEnglish = "Enter plays the track. C takes you back.";
constexpr const char* kCursorMark = "■";

const MusicTrack* tracks(Language language) {
    return language == Language::English ? kMusicTracksEnglish : kMusicTracks;
}
const char* help(Language language) { return language == Language::English ? kHelpEnglish : kHelp; }

uint32_t textColour() { return makeColor(0, 0, 0); }
void text(int x, int y, const char* s) { drawText(x, y, s, textColour(), 0); }

}  // namespace

void prepareMusicRoomTexts() {
    const Language first = textLanguage();
    for (const char* s : {kHeading, kCursorMark}) prepareTextLater(20, s, textColour());
    for (Language language :
         {first, first == Language::English ? Language::Japanese : Language::English}) {
        prepareTextLater(20, help(language), textColour(), language);
        for (int n = 0; n < kMusicTrackCount; ++n) {
            const MusicTrack& track = tracks(language)[n];
            prepareTextLater(20, track.listText, textColour(), language);
            for (int line = 0; line < track.commentLines; ++line)
                prepareTextLater(20, track.comment[line], textColour(), language);
        }
    }
}

void stepMusicRoom() {
    drawImage(0, 0, assets.musicback, 0);
    if (keyPressed(KeyDown)) {
        playSound(assets.selectSound, 1, 1);
        trackCursor = (trackCursor + 1) % kMusicTrackCount;
    }
    if (keyPressed(KeyUp)) {
        playSound(assets.selectSound, 1, 1);
        trackCursor = (trackCursor + kMusicTrackCount - 1) % kMusicTrackCount;
    }
    // C goes back to a fresh copy of the title music.
    // Quirk: the step still finishes this frame, so an Enter in the same frame replaces it
    // with the chosen track on the title; kept for exactness.
    if (keyPressed(KeyC)) {
        playSound(assets.confirmSound, 1, 1);
        replaceMusic("./BGM/music00.mp3");
        screenState = ModeSelect;
    }
    if (keyPressed(KeyEnter)) {
        playSound(assets.confirmSound, 1, 1);
        replaceMusic(tracks(textLanguage())[trackCursor].path);
    }
    drawMusicRoomText();
}

void drawMusicRoomText() {
    const Language language = textLanguage();
    text(265, 0, kHeading);
    text(115, 20, help(language));
    for (int n = 0; n < kMusicTrackCount; ++n) text(40, 65 + 30 * n, tracks(language)[n].listText);
    const MusicTrack& track = tracks(language)[trackCursor];
    for (int line = 0; line < track.commentLines; ++line)
        text(10, kCommentY[line], track.comment[line]);
    text(10, 65 + 30 * trackCursor, kCursorMark);
}
