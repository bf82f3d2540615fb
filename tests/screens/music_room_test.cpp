// The music room over the fake kit: cursor, commentary, track replacement and leaving.
#include <gtest/gtest.h>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "media/media.h"
#include "play/game_state.h"
#include "screens/screens.h"

namespace {

// Runs the full start-up (ten sounds loaded), treats the start-up title music as the one playing,
// and opens on the music room with an empty log.
struct MusicRoomTest : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
        startUp();
        world.currentMusic = world.titleMusic;
        world.screenState = MusicRoom;
        fake::clearLog();
    }
    // One music-room frame with `keys` freshly pressed.
    void press(std::set<int> keys) {
        uint8_t snapshot[256] = {};
        for (int k : keys) snapshot[k] = 1;
        // All counters are zeroed first so each key in `keys` counts as freshly pressed in this
        // frame.
        for (int32_t& k : world.keyHeld) k = 0;
        updateKeyHeld(world, snapshot);
        fake::clearLog();
        stepMusicRoom(world);
    }
    // Commentary lines are the texts drawn at x 10; the cursor mark ■ shares that x and is left
    // out.
    std::vector<std::string> commentary() {
        std::vector<std::string> lines;
        for (const std::string& l : fake::logOf({"drawText"}))
            if (l.rfind("drawText 10 ", 0) == 0 && l.find("■") == std::string::npos)
                lines.push_back(l);
        return lines;
    }
};

TEST_F(MusicRoomTest, CursorWrapsAndMovesInTheFrameOfThePress) {
    struct Case {
        int from;
        int key;
        int to;
    };
    // Eight tracks wrap both ways; the cursor mark is drawn last, at y 65 + 30 * track (track 7 at
    // 275), already in the frame of the press, with one select sound.
    const Case cases[] = {{0, KeyUp, 7}, {7, KeyDown, 0}, {3, KeyDown, 4}, {3, KeyUp, 2}};
    for (const Case& c : cases) {
        world.trackCursor = c.from;
        press({c.key});
        EXPECT_EQ(world.trackCursor, c.to);
        const std::string cursor = "drawText 10 " + std::to_string(65 + 30 * c.to) + " ■ 000000 0";
        EXPECT_EQ(fake::logOf({"drawText"}).back(), cursor);
        EXPECT_EQ(fake::logOf({"playSound"}), std::vector<std::string>{"playSound 選択音 1 1"});
    }
}

TEST_F(MusicRoomTest, CommentaryLinesPerTrackAndTheirPositions) {
    // Lines of commentary for tracks 0 to 7; the first line sits at y 310, the rest from 345 at
    // steps of 20.
    const int lines[8] = {7, 7, 7, 7, 7, 6, 2, 6};
    const int ys[7] = {310, 345, 365, 385, 405, 425, 445};
    for (int t = 0; t < 8; ++t) {
        world.trackCursor = t;
        press({});
        auto got = commentary();
        ASSERT_EQ(static_cast<int>(got.size()), lines[t]) << "track " << t;
        for (int i = 0; i < lines[t]; ++i)
            EXPECT_EQ(got[i].rfind("drawText 10 " + std::to_string(ys[i]) + " ", 0), 0u) << got[i];
    }
    world.trackCursor = 6;
    press({});
    EXPECT_EQ(commentary()[1], "drawText 10 345 やったぜ。 000000 0");
}

TEST_F(MusicRoomTest, ScreenDrawsBackgroundHeadingListAndCursorInOrder) {
    world.trackCursor = 2;
    press({});
    const auto& log = fake::log();
    // Order of the frame: background, heading, key line, then the eight track titles from y 65 at
    // steps of 30 (log[3] to log[10]), then the cursor mark, here at 125 for track 2.
    ASSERT_GE(log.size(), 12u);
    EXPECT_EQ(log[0], "drawImage 0 0 musicback 0");
    EXPECT_EQ(log[1], "drawText 265 0 Music Room 000000 0");
    EXPECT_EQ(log[2], "drawText 115 20 エンターで再生します。Cを押すと戻ります。 000000 0");
    EXPECT_EQ(log[3], "drawText 40 65 No.01 次行く先は天か地か 000000 0");
    EXPECT_EQ(log[5], "drawText 40 125 No.03 フォールアンドフォール\u3000\uff5e 風吹く空 000000 0");
    EXPECT_EQ(log[10], "drawText 40 275 No.08 無念の一撃 000000 0");
    EXPECT_EQ(log.back(), "drawText 10 125 ■ 000000 0");
}

TEST_F(MusicRoomTest, EnterReplacesTheMusicWithTheTrackLoopedFromItsStart) {
    world.trackCursor = 6;
    press({KeyEnter});
    // The first Enter only stops the start-up title music, with no deleteSound, then loads and
    // plays the chosen track.
    const std::vector<std::string> first = {"playSound 決定音 1 1", "stopSound music00",
                                            "loadSound ./BGM/music06.mp3 3 -1",
                                            "playSound music06 3 1"};
    EXPECT_EQ(fake::logOf({"playSound", "stopSound", "loadSound", "deleteSound"}), first);
    // Again on the same track: the playing copy is stopped and released, a fresh one starts.
    press({KeyEnter});
    const std::vector<std::string> again = {
        "playSound 決定音 1 1", "stopSound music06", "deleteSound music06 0",
        "loadSound ./BGM/music06.mp3 3 -1", "playSound music06 3 1"};
    EXPECT_EQ(fake::logOf({"playSound", "stopSound", "loadSound", "deleteSound"}), again);
    EXPECT_EQ(world.screenState, MusicRoom);
}

TEST_F(MusicRoomTest, CStartsAFreshTitleMusicAndLeaves) {
    press({KeyC});
    const std::vector<std::string> expected = {"playSound 決定音 1 1", "stopSound music00",
                                               "loadSound ./BGM/music00.mp3 3 -1",
                                               "playSound music00 3 1"};
    EXPECT_EQ(fake::logOf({"playSound", "stopSound", "loadSound", "deleteSound"}), expected);
    // C loads a fresh title music rather than replaying the start-up handle, so currentMusic
    // differs from titleMusic.
    EXPECT_NE(world.currentMusic, world.titleMusic);  // the start-up handle is never played here
    EXPECT_EQ(world.screenState, ModeSelect);
    // Leaving takes effect for the next frame; this frame still draws the room.
    EXPECT_FALSE(fake::logOf({"drawText"}).empty());  // the room is still drawn in this frame
}

TEST_F(MusicRoomTest, CAndEnterTogetherLeaveWithTheChosenTrackPlaying) {
    world.trackCursor = 4;
    // With both keys pressed, the last sound started is track 4 and the only release logged is of
    // a music00 copy, so the chosen track keeps playing after the return to the title.
    press({KeyC, KeyEnter});
    EXPECT_EQ(world.screenState, ModeSelect);
    EXPECT_EQ(fake::logOf({"playSound"}).back(), "playSound music04 3 1");
    EXPECT_EQ(fake::logOf({"deleteSound"}), std::vector<std::string>{"deleteSound music00 0"});
}

TEST_F(MusicRoomTest, ReplacedTracksAreReleasedSoHandlesStayFlat) {
    const int before = fake::liveSounds();
    // Every press loads one sound, giving 10 + 1000 loads, yet only one more handle stays live,
    // because each replaced track is released; C's swap to the title music keeps the count the
    // same.
    for (int i = 0; i < 1000; ++i) {
        world.trackCursor = i % 8;
        press({KeyEnter});
    }
    EXPECT_EQ(fake::soundLoads(), 10 + 1000);   // ten sounds at start-up
    EXPECT_EQ(fake::liveSounds(), before + 1);  // only the track now playing is added
    press({KeyC});
    EXPECT_EQ(fake::liveSounds(), before + 1);
}

TEST_F(MusicRoomTest, AMissingTrackLeavesSilenceAndTheRoomGoesOn) {
    fake::failLoad("./BGM/music03.mp3");
    world.trackCursor = 3;
    // A failed load leaves currentMusic at -1; the next Enter still tries to stop that -1 handle
    // and then plays track 4 normally.
    press({KeyEnter});
    EXPECT_EQ(world.currentMusic, -1);
    press({KeyDown});
    press({KeyEnter});
    EXPECT_EQ(fake::logOf({"stopSound"}), std::vector<std::string>{"stopSound -1"});
    EXPECT_EQ(fake::logOf({"playSound"}).back(), "playSound music04 3 1");
}

TEST(MusicRoomEntry, EnterHeldFromTheTitlePlaysNothingAndEachEntryStartsOnTrackOne) {
    fake::reset();
    resetRunState();
    world.modeCursor = 1;
    // Enter into the room and keep holding it; Down; C back to the title; enter again.
    fake::scriptKeys(
        {{KeyEnter}, {KeyEnter}, {KeyEnter}, {}, {KeyDown}, {}, {KeyC}, {}, {KeyEnter}, {}});
    runGame();
    // Only C's title music is loaded after start-up, so the Enter held on arrival plays no track,
    // and the Down pressed earlier does not carry over: the second entry starts on track 0.
    EXPECT_EQ(fake::logOf({"loadSound"}).size(), 10u + 1u);  // start-up, then only C's title music
    EXPECT_EQ(world.screenState, MusicRoom);
    EXPECT_EQ(world.trackCursor, 0);
}

}  // namespace
