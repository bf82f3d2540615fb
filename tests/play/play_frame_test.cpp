// The Play frame as a whole: the end check, the stage's first frame and its music, the order
// of drawing, the boss-mode branch, the result screens, and a whole game from the title to a
// pit and back to a reset title through the real frame loop.
#include <algorithm>

#include "stage_fixture.h"

namespace {

using PlayFrame = StageFixture;

std::vector<std::string> between(const std::vector<std::string>& log, const std::string& from,
                                 const std::string& to) {
    auto b = std::find(log.begin(), log.end(), from);
    auto e = std::find(b, log.end(), to);
    return e == log.end() ? std::vector<std::string>{} : std::vector<std::string>(b, e + 1);
}

TEST_F(PlayFrame, EndCheckStopsTheMusicAndReturnsToTheTitleDrawingNothing) {
    struct Case {
        bool dead, cleared;
        const char* track;
        const char* stem;
    };
    const Case cases[] = {
        {true, false, "./BGM/music01.mp3", "music01"},
        {false, true, "./BGM/music05.mp3", "music05"},
    };
    for (const Case& c : cases) {
        world.game = GameState{};
        world.game.playerDead = c.dead;
        world.game.gameCleared = c.cleared;
        world.screenState = Play;
        world.currentMusic = loadSound(c.track, 3, -1);
        fake::clearLog();
        EXPECT_TRUE(playFrame(world));
        const std::vector<std::string> expected = {std::string("stopSound ") + c.stem,
                                                   std::string("deleteSound ") + c.stem + " 0"};
        EXPECT_EQ(fake::log(), expected);
        EXPECT_EQ(world.screenState, ModeSelect);
    }
}

TEST_F(PlayFrame, StageFirstFrameReplacesTheTitleMusicWithItsTrack) {
    const char* tracks[4] = {"music01", "music02", "music03", "music04"};
    for (int stage = 0; stage < 4; ++stage) {
        world.game = GameState{};
        world.game.stageIndex = stage;
        world.currentMusic = world.titleMusic;
        fake::clearLog();
        EXPECT_FALSE(playFrame(world));
        const std::vector<std::string> first3(fake::log().begin(), fake::log().begin() + 3);
        const std::string t = tracks[stage];
        const std::vector<std::string> expected = {
            "stopSound music00", "loadSound ./BGM/" + t + ".mp3 3 -1", "playSound " + t + " 3 1"};
        EXPECT_EQ(first3, expected);
        ASSERT_FALSE(fake::musicLoads().empty());  // the track follows the music volume
        EXPECT_EQ(fake::musicLoads().back(), "./BGM/" + t + ".mp3");
        EXPECT_EQ(world.game.stageFrames, 1);
        fake::clearLog();
        playFrame(world);
        EXPECT_TRUE(fake::logOf({"loadSound", "stopSound", "playSound"}).empty());
        EXPECT_EQ(world.game.stageFrames, 2);
    }
}

TEST_F(PlayFrame, MapWithThePreviousCameraThenThePlayerLastThenTheCamera) {
    place(0, 1000, 416);
    world.game.stageFrames = 5;
    world.game.cameraX = 680;
    setCounters({{KeyRight, 4}});
    playFrame(world);
    const auto d = draws();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front(), (Draw{-8, 0, "back", 1}));  // column 21 cut by 8 pixels
    EXPECT_EQ(d.back(), (Draw{322, 416, "charactor", 1}));
    const auto isPlayer = [](const Draw& x) { return x.image == "charactor"; };
    EXPECT_EQ(std::count_if(d.begin(), d.end(), isPlayer), 1);
    EXPECT_EQ(world.game.cameraX, 682);
    EXPECT_EQ(world.game.stageFrames, 6);
}

TEST_F(PlayFrame, UpAtTheDoorEntersBossModeAndTheFrameRunsOn) {
    place(0, 3744, 416);
    world.game.stageFrames = 9;
    world.game.cameraX = 3200;
    setCounters({{KeyUp, 1}});
    EXPECT_FALSE(playFrame(world));
    EXPECT_TRUE(world.game.bossMode);
    EXPECT_TRUE(world.game.doorFade);
    EXPECT_EQ(fake::logOf({"playSound"}), std::vector<std::string>{"playSound 襖開閉音 1 1"});
    EXPECT_EQ(draws().back(), (Draw{544, 416, "charactor", 1}));
}

TEST_F(PlayFrame, DoorFadeDrawsTheStagesArenaAndHoldsThePlayer) {
    place(1, 96, 416);
    world.game.bossMode = world.game.doorFade = true;
    world.game.stageFrames = 300;
    setCounters({{KeyRight, 5}, {KeyC, 1}});
    EXPECT_FALSE(playFrame(world));
    // Arena 5's top row ends in a wall at column 19; stage 2's does not.
    const auto d = draws();
    EXPECT_NE(std::find(d.begin(), d.end(), Draw{608, 0, "floor1", 1}), d.end());
    EXPECT_EQ(d[d.size() - 2], (Draw{world.game.bossX, world.game.bossY, "boss", 1}));
    EXPECT_EQ(d.back(), (Draw{96, 416, "charactor", 1}));
    EXPECT_EQ(world.game.playerVY, 0);  // no movement, no jump while the fade runs
    EXPECT_EQ(world.game.stageFrames, 300);
    EXPECT_TRUE(fake::logOf({"loadSound"}).empty());
}

TEST_F(PlayFrame, FadesLastFrameSwitchesToTheArenaAndThePlayerMovesAtOnce) {
    place(1, 96, 416);
    world.game.bossMode = world.game.doorFade = true;
    world.game.fadeLevel = 255;
    setCounters({{KeyRight, 5}});
    EXPECT_FALSE(playFrame(world));
    EXPECT_EQ(world.game.stageIndex, arenaMapOf(1));
    EXPECT_FALSE(world.game.doorFade);
    // The arena drawn is stage 2's: the fade already moved stageIndex there, not to be moved again.
    const auto d = draws();
    EXPECT_NE(std::find(d.begin(), d.end(), Draw{608, 0, "floor1", 1}), d.end());
    EXPECT_EQ(d.back(), (Draw{98, 416, "charactor", 1}));
    EXPECT_TRUE(fake::logOf({"loadSound"}).empty());  // the boss music starts next frame
}

TEST_F(PlayFrame, BossEndingTheFrameSkipsArenaFireballsAndPlayer) {
    struct Case {
        const char* what;
        bool airborne;
        int y, vy, hp;
        bool dead, cleared;
    };
    const Case cases[] = {
        // The boss rises to y 281 in its step; the player stands beside it on the ground.
        {"touch on the ground", false, 300, 0, 3, true, false},
        // Falling onto it from above with its last hit point left.
        {"last stomp", true, 250, 10, 1, false, true},
    };
    for (const Case& c : cases) {
        world.game = GameState{};
        place(arenaMapOf(0), 480, c.y, 0, c.vy, c.airborne);
        world.game.bossMode = true;
        world.game.bossFrames = 1;
        world.game.bossHP = c.hp;
        world.game.worldWidth = 640;
        setCounters({});
        fake::clearLog();
        EXPECT_FALSE(playFrame(world)) << c.what;
        EXPECT_EQ(world.game.playerDead, c.dead) << c.what;
        EXPECT_EQ(world.game.gameCleared, c.cleared) << c.what;
        EXPECT_EQ(fake::log().back(), "waitAnyKey 0") << c.what;
        for (const Draw& d : draws())
            EXPECT_TRUE(d.image == "boss" || d.image == "title") << c.what << ": " << d.image;
    }
}

TEST_F(PlayFrame, FirstArenaFrameStartsTheBossMusicAndNarrowsTheWorld) {
    place(arenaMapOf(0), 96, 416);
    world.game.bossMode = true;
    world.game.cameraX = 0;
    world.currentMusic = loadSound("./BGM/music01.mp3", 3, -1);
    setCounters({});
    fake::clearLog();
    EXPECT_FALSE(playFrame(world));
    const std::vector<std::string> first4(fake::log().begin(), fake::log().begin() + 4);
    const std::vector<std::string> expected = {"stopSound music01", "deleteSound music01 0",
                                               "loadSound ./BGM/music05.mp3 3 -1",
                                               "playSound music05 3 1"};
    EXPECT_EQ(first4, expected);
    EXPECT_EQ(world.game.worldWidth, 640);
    const auto d = draws();
    EXPECT_EQ(d.back(), (Draw{96, 416, "charactor", 1}));
    EXPECT_EQ(d[d.size() - 2], (Draw{world.game.bossX, world.game.bossY, "boss", 1}));
}

TEST_F(PlayFrame, FallingOutOfAnArenaIsGameOver) {
    place(arenaMapOf(0), 256, 470, 0, 12, true);  // over the arena floor's gap, columns 7..12
    world.game.bossMode = true;
    world.game.bossFrames = 1;
    world.game.worldWidth = 640;
    setCounters({});
    EXPECT_FALSE(playFrame(world));
    EXPECT_TRUE(world.game.playerDead);
    EXPECT_EQ(fake::log().back(), "waitAnyKey 0");
}

TEST_F(PlayFrame, ResultScreensInOrder) {
    world.currentMusic = loadSound("./BGM/music05.mp3", 3, -1);
    fake::clearLog();
    runGameOver(world);
    EXPECT_TRUE(world.game.playerDead);
    const std::vector<std::string> over = {"playSound 自機やられ音 1 1",
                                           "stopSound music05",
                                           "setTextSize 64",
                                           "drawImage 0 0 title 0",
                                           "drawText 200 200 GameOver ff0000 0",
                                           "presentFrame",
                                           "playSound music07 1 1",
                                           "waitAnyKey 0"};
    EXPECT_EQ(fake::log(), over);

    world.game = GameState{};
    fake::clearLog();
    runGameClear(world);
    EXPECT_TRUE(world.game.gameCleared);
    EXPECT_FALSE(world.game.bossAlive);
    EXPECT_FALSE(world.game.playerDead);
    const std::vector<std::string> clear = {"playSound ボス撃破音 1 1",
                                            "stopSound music05",
                                            "setTextSize 64",
                                            "drawImage 0 0 title 0",
                                            "drawText 200 200 GameClear 00ff00 0",
                                            "presentFrame",
                                            "playSound music06 1 1",
                                            "waitAnyKey 0"};
    EXPECT_EQ(fake::log(), clear);
}

TEST(WholeGame, APitEndsTheGameAndAKeyReturnsToAResetTitle) {
    fake::reset();
    resetRunState();
    // Title: Enter. Stage select: Down, Enter (stage 2). Stage 2 starts on blocks with a pit
    // at its left end: dash left into it. The result screen waits for a fresh key; then the
    // end check's frame, the title, and stage 2 chosen again for one frame.
    fake::scriptKeys({{KeyEnter}, {}, {KeyDown}, {KeyEnter}});
    for (int i = 0; i < 80; ++i) fake::pushKeys({KeyLeft, KeyZ});
    fake::scriptKeys({{}, {KeyEnter}, {}, {KeyEnter}, {}, {KeyEnter}, {}});
    EXPECT_EQ(runGame(), 0);
    const auto& log = fake::log();
    // The fall ends the 45th dash frame; the result screen then consumes the dash snapshots
    // still scripted, the release and the fresh press.
    const std::string wait = "waitAnyKey " + std::to_string(80 - 45 + 2);

    const std::vector<std::string> result = {"playSound 自機やられ音 1 1",
                                             "stopSound music02",
                                             "setTextSize 64",
                                             "drawImage 0 0 title 0",
                                             "drawText 200 200 GameOver ff0000 0",
                                             "presentFrame",
                                             "playSound music07 1 1",
                                             wait};
    EXPECT_EQ(between(log, "playSound 自機やられ音 1 1", wait), result);

    // The frame after: no drawing, the stage track stopped and released, a new game.
    const std::vector<std::string> back = {wait,
                                           "presentFrame",
                                           "clearFrame",
                                           "stopSound music02",
                                           "deleteSound music02 0",
                                           "setTextSize 20",
                                           "playSound music00 3 1",
                                           "presentFrame",
                                           "clearFrame",
                                           "drawImage 0 0 title 0"};
    EXPECT_EQ(between(log, wait, "drawImage 0 0 title 0"), back);

    // Stage 2 again: its track is loaded anew and the player starts where it did.
    EXPECT_EQ(std::count(log.begin(), log.end(), "loadSound ./BGM/music02.mp3 3 -1"), 2);
    EXPECT_EQ(world.screenState, Play);
    EXPECT_FALSE(world.game.playerDead);
    EXPECT_EQ(world.game.stageIndex, 1);
    EXPECT_EQ(world.game.stageFrames, 1);
    EXPECT_EQ(world.game.playerX, 128);
    EXPECT_EQ(world.game.playerY, 288);
    EXPECT_EQ(world.game.cameraX, 0);
    EXPECT_EQ(fake::logOf({"drawImage"}).back(), "drawImage 128 288 charactor 1");
}

}  // namespace
