// Keys, pad buttons and focus through the kit's event entry with the shell registered, as the
// backend reports them, on a headless kit: what reaches the game's keyboard snapshot, and
// whether the pause menu holds the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/kit_internal.h"
#include "media/media.h"
#include "media/responder.h"
#include "play/game_state.h"
#include "shell/shell.h"

namespace {

// USB HID usages.
constexpr int kA = 4, kC = 6, kP = 19, kR = 21, kX = 27, kZ = 29, kReturn = 40, kEscape = 41,
              kPause = 72, kDown = 81, kUp = 82, kKeypadEnter = 88;

struct Event {
    enum Kind : uint8_t { Down, Up, Pad, FocusLost, TouchDown, TouchUp } kind;
    int usage = 0;
    PadButton button = PadButton::Other;
};
Event down(int usage) { return {Event::Down, usage}; }
Event up(int usage) { return {Event::Up, usage}; }
Event pad(PadButton button) { return {Event::Pad, 0, button}; }
Event focusLost() { return {Event::FocusLost}; }
// The page's touch controls: the key they stand for, told as touch (web/events.cpp).
std::vector<Event> touchTap(int usage) {
    return {{Event::TouchDown, usage}, {Event::TouchUp, usage}};
}

// Hands `e` to the kit as a backend does.
void send(const Event& e) {
    if (e.kind == Event::Pad) return kit::padButtonPressed(e.button);
    if (e.kind == Event::FocusLost) return kit::focusChanged(false);
    const bool touch = e.kind == Event::TouchDown || e.kind == Event::TouchUp;
    const bool down = e.kind == Event::Down || e.kind == Event::TouchDown;
    if (down) kit::inputSeen(touch ? InputKind::Touch : InputKind::Keys);
    kit::keyChanged(kit::kOtherKey, down, e.usage);
}

// A key pressed and let go.
std::vector<Event> tap(std::vector<int> usages) {
    std::vector<Event> events;
    for (int u : usages) {
        events.push_back(down(u));
        events.push_back(up(u));
    }
    return events;
}

// The menu's way to the Controls page and the Dash row (Resume, Music, Effects, Controls;
// then Confirm, Dash), and the start of a rebinding there.
std::vector<Event> rebindDash() {
    return tap({kEscape, kDown, kDown, kDown, kReturn, kDown, kReturn});
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The scan codes down in the game's snapshot (kit::kOtherKey: some key the game does not read).
std::vector<int> snapshot() {
    uint8_t keys[256];
    readKeyboard(keys);
    std::vector<int> held;
    for (int k = 0; k < 256; ++k)
        if (keys[k]) held.push_back(k);
    return held;
}

struct Case {
    const char* name;
    bool shell;                           // the shell registered
    std::function<void(Settings&)> file;  // the settings file's changes to the defaults
    std::vector<Event> events;
    std::vector<int> gameKeys;  // scan codes down for the game afterwards, ascending
    bool paused;                // the menu holds the game
};

TEST(KeyRouting, ThroughTheKitsEventEntry) {
    const auto none = [](Settings&) {};
    constexpr int kOther = kit::kOtherKey;
    const auto dashOnX = [](Settings& s) { s.bindings[GkDash] = kX; };
    const auto jumpOnA = [](Settings& s) { s.bindings[GkJump] = kA; };
    const auto jumpOnP = [](Settings& s) { s.bindings[GkJump] = kP; };
    const auto noFocusPause = [](Settings& s) { s.pauseOnFocusLoss = false; };
    const auto back = pad(PadButton::Back);
    // One case a line: name, shell registered, settings file, events, game keys down, paused.
    // clang-format off
    const Case cases[] = {
        {"default places", true, none, {down(kReturn), down(kZ), down(kC), down(kUp)}, {KeyEnter, KeyZ, KeyC, KeyUp}, false},
        {"a release lets go of the game key", true, none, tap({kZ}), {}, false},
        {"keypad Enter is Confirm too", true, none, {down(kKeypadEnter)}, {KeyEnter}, false},
        {"a key the game does not read", true, none, {down(kA)}, {kOther}, false},
        {"the settings file's binding", true, dashOnX, {down(kX)}, {KeyZ}, false},
        {"... and the key it replaced", true, dashOnX, {down(kZ)}, {kOther}, false},
        {"two keys of one game key: down until both are up", true, jumpOnA, {down(kA), down(kKeypadEnter), up(kA)}, {KeyEnter}, false},
        {"Esc opens the menu; neither press nor release is the game's", true, none, tap({kEscape}), {}, true},
        {"P opens it", true, none, {down(kP)}, {}, true},
        {"Pause opens it", true, none, {down(kPause)}, {}, true},
        {"P bound to Jump is Jump, not the menu", true, jumpOnP, {down(kP)}, {KeyC}, false},
        {"in the menu the game's keys are the menu's", true, none, tap({kEscape}) + tap({kZ}), {}, false},
        {"the key that closed the menu is not the game's while held", true, none, tap({kEscape}) + std::vector{down(kReturn)}, {}, false},
        {"Pause closes the menu", true, none, tap({kEscape, kDown, kPause}), {}, false},
        {"rebinding moves a game key", true, none, rebindDash() + tap({kX, kPause}) + std::vector{down(kX)}, {KeyZ}, false},
        {"... and the key it replaced", true, none, rebindDash() + tap({kX, kPause}) + std::vector{down(kZ)}, {kOther}, false},
        {"the rebinding key is the menu's", true, none, rebindDash() + std::vector{down(kX)}, {}, true},
        {"the pad's Back opens the menu", true, none, {back}, {}, true},
        {"the pad's Start closes it", true, none, {back, pad(PadButton::Start)}, {}, false},
        {"the pad's B backs out of it", true, none, {back, pad(PadButton::B)}, {}, false},
        {"the pad's A resumes", true, none, {back, pad(PadButton::A)}, {}, false},
        {"the pad's Start alone does nothing", true, none, {pad(PadButton::Start)}, {}, false},
        {"losing the keyboard opens the menu", true, none, {down(kZ), focusLost()}, {}, true},
        {"unless the player switched that off", true, noFocusPause, {focusLost()}, {}, false},
        {"no shell: Esc is a key like any other", false, none, {down(kEscape)}, {kOther}, false},
        {"no shell: the default places", false, none, {down(kZ), down(kKeypadEnter)}, {KeyEnter, KeyZ}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ShellOptions shell;
        c.file(shell.settings);
        configureShell(shell);
        setResponder(c.shell ? &shellResponder : nullptr);
        MediaOptions media;
        media.headless = true;
        configureMedia(media);
        ASSERT_EQ(initMedia(), 0) << c.name;
        for (const Event& e : c.events) send(e);
        // The keys held: the first snapshot also shows the presses made since the last one.
        snapshot();
        EXPECT_EQ(snapshot(), c.gameKeys) << c.name;
        EXPECT_EQ(c.shell && shellResponder.holdsGame(), c.paused) << c.name;
        shutdownMedia();
    }
    setResponder(nullptr);
}

// The game actions the shell asks for: R on the game-over screen, the menu's Retry stage and
// Back to title in a stage; what the game then takes, and what its keyboard shows.
TEST(KeyRouting, RetryAndBackToTitleReachTheGameAsActions) {
    enum Where { Title, Stage, GameOver };
    const auto none = [](Settings&) {};
    const auto jumpOnR = [](Settings& s) { s.bindings[GkJump] = kR; };
    constexpr int kOther = kit::kOtherKey;
    // Up from Resume: Quit, Back to title, Retry stage (in a stage); Pause when inactive.
    // clang-format off
    const struct {
        const char* name;
        Where where;
        std::function<void(Settings&)> file;
        std::vector<Event> events;
        int action;                 // what the game takes next, 0 for none
        std::vector<int> gameKeys;  // scan codes down for the game afterwards
        bool paused;
    } cases[] = {
        {"R on the game-over screen retries", GameOver, none, tap({kR}), RetryStage, {}, false},
        {"R held there is not the game's", GameOver, none, {down(kR)}, RetryStage, {}, false},
        {"R in play is a key like any other", Stage, none, {down(kR)}, 0, {kOther}, false},
        {"R on the title too", Title, none, {down(kR)}, 0, {kOther}, false},
        {"R bound to Jump is Jump on the game-over screen", GameOver, jumpOnR, {down(kR)}, 0, {KeyC}, false},
        {"the menu's Retry stage", Stage, none, tap({kEscape, kUp, kUp, kUp, kReturn}), RetryStage, {}, false},
        {"the menu's Back to title", Stage, none, tap({kEscape, kUp, kUp, kReturn}), BackToTitle, {}, false},
        {"the menu over the game-over screen offers them too", GameOver, none, tap({kEscape, kUp, kUp, kUp, kReturn}), RetryStage, {}, false},
        {"on the title the menu has neither", Title, none, tap({kEscape, kUp, kUp, kUp}), 0, {}, true},
        {"the menu closed on Resume asks nothing", Stage, none, tap({kEscape, kReturn}), 0, {}, false},
        {"the touch Retry on the game-over screen", GameOver, none, touchTap(kRetryUsage), RetryStage, {}, false},
        {"... also with R bound to Jump", GameOver, jumpOnR, touchTap(kRetryUsage), RetryStage, {}, false},
        {"the menu's Quit asks first", Stage, none, tap({kEscape, kUp, kReturn}), 0, {}, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRunState();
        if (c.where != Title) {
            world.screenState = Play;
            world.stageNumber = 1;
            world.game.playerDead = c.where == GameOver;
        }
        ShellOptions shell;
        c.file(shell.settings);
        configureShell(shell);
        setResponder(&shellResponder);
        MediaOptions media;
        media.headless = true;
        configureMedia(media);
        ASSERT_EQ(initMedia(), 0);
        for (const Event& e : c.events) send(e);
        EXPECT_EQ(snapshot(), c.gameKeys);
        EXPECT_EQ(takeGameAction(), c.action);
        EXPECT_EQ(takeGameAction(), 0) << "taken once";
        EXPECT_EQ(shellResponder.holdsGame(), c.paused);
        shutdownMedia();
    }
    setResponder(nullptr);
    resetRunState();
}

}  // namespace

namespace {

// The game's texts name what the player last pressed with: the key bound, the touch control or
// the pad's button; a touch control never binds a key on the Controls page.
TEST(KeyRouting, TheKeyNamesFollowWhatThePlayerHolds) {
    resetRunState();
    ShellOptions shell;
    configureShell(shell);
    setResponder(&shellResponder);
    MediaOptions media;
    media.headless = true;
    media.language = Language::English;
    configureMedia(media);
    ASSERT_EQ(initMedia(), 0);
    auto named = [](int key) {
        char name[kKeyNameSize];
        const int rebound = boundKeyName(key, name);
        return std::to_string(rebound) + " " + name;
    };
    send(down(kZ));
    send(up(kZ));
    EXPECT_EQ(lastInputKind(), InputKind::Keys);
    EXPECT_EQ(named(KeyC), "0 C");
    for (const Event& e : touchTap(kC)) send(e);
    EXPECT_EQ(lastInputKind(), InputKind::Touch);
    EXPECT_EQ(named(KeyC), "1 Jump");
    EXPECT_EQ(named(KeyEnter), "1 OK");
    EXPECT_EQ(named(KeyUp), "1 ▲");
    kit::padButtonPressed(PadButton::A);
    EXPECT_EQ(named(KeyC), "1 A");
    EXPECT_EQ(named(KeyEnter), "1 Start");
    // A rebinding started on the keyboard, then a touch control: nothing is bound.
    for (const Event& e : rebindDash() + touchTap(kC)) send(e);
    for (const Event& e : tap({kEscape, kEscape})) send(e);
    EXPECT_EQ(named(KeyZ), "0 Z");
    EXPECT_EQ(named(KeyC), "0 C");
    // ... and a Controls page reached by touch starts none: the touch control's key is then
    // the menu's (Enter, Dash), never a new binding.
    for (const Event& e :
         tap({kEscape, kDown, kDown, kDown, kReturn, kDown}) + touchTap(kReturn) + touchTap(kZ))
        send(e);
    for (const Event& e : tap({kEscape, kEscape})) send(e);
    EXPECT_EQ(named(KeyZ), "0 Z");
    EXPECT_EQ(named(KeyEnter), "0 Return");
    shutdownMedia();
    setResponder(nullptr);
    resetRunState();
}

}  // namespace
