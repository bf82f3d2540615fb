// Every text the game and the pause menu show, in Japanese and in English, rendered with the
// kit's own font and measured: each fits the screen at its place, and the menu's texts fit
// their panel without running into the value beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/kit_internal.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"
#include "screens/screens.h"
#include "shell/pause_menu.h"

namespace {

struct Drawn {
    int x, y, size;
    std::string text;
};

// The drawText calls in trace events ("[\"drawText\",x,y,\"text\",[r,g,b]]"), each with the
// text size set before it.
std::vector<Drawn> drawnTexts(const std::string& events) {
    std::vector<Drawn> drawn;
    int size = 20;
    size_t at = 0;
    auto number = [&]() {
        size_t end = events.find_first_of(",]", at);
        int n = std::stoi(events.substr(at, end - at));
        at = end + 1;
        return n;
    };
    while ((at = events.find("[\"", at)) != std::string::npos) {
        at += 2;
        const size_t nameEnd = events.find('"', at);
        const std::string name = events.substr(at, nameEnd - at);
        at = nameEnd + 2;
        if (name == "setTextSize") size = number();
        if (name != "drawText") continue;
        Drawn d{number(), number(), size, ""};
        for (++at; events[at] != '"'; ++at) {
            if (events[at] == '\\') ++at;
            d.text += events[at];
        }
        drawn.push_back(d);
    }
    return drawn;
}

class TextFit : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        MediaOptions options;
        options.headless = true;
        options.traceEvents = options.traceDraws = true;
        options.language = GetParam();
        configureMedia(options);
        ASSERT_EQ(initMedia(), 0);
    }
    void TearDown() override { shutdownMedia(); }
};

TEST_P(TextFit, EveryScreenTextFitsTheScreen) {
    setTextSize(20);
    stepModeSelect(world);
    stepStageSelect(world);
    for (world.trackCursor = 0; world.trackCursor < 8; ++world.trackCursor)
        drawMusicRoomText(world);
    showResultScreen(world, ResultForm::GameOver);
    showResultScreen(world, ResultForm::GameClear);
    const std::vector<Drawn> drawn = drawnTexts(takeTraceEvents());
    ASSERT_GT(drawn.size(), 70u);
    for (const Drawn& d : drawn) {
        const int width = kit::textWidth(d.text.c_str(), d.size);
        ASSERT_GT(width, 0) << d.text;
        // The music room's lines start 10 pixels from the left; they keep that margin right.
        EXPECT_LE(d.x + width, kScreenWidth - std::min(d.x, 10)) << d.text << " at " << d.x;
        EXPECT_LE(d.y + d.size, kScreenHeight) << d.text;
    }
}

TEST_P(TextFit, PauseMenuTextsFitTheirPanel) {
    PauseMenu menu;
    openMenu(menu);
    Settings settings;
    settings.scale = 16;
    settings.bindings[GkDash] = 225;  // "Left Shift", a long key name
    // Each page with each thing the player may hold (their help lines differ); on the main
    // page also the note on a scale that did not fit and Quit asking, in place of the help; on
    // the Controls page a key waiting for its new key.
    const struct {
        MenuPage page;
        InputKind input;
        bool variant;  // refused scale, Quit asking, or rebinding
    } cases[] = {
        {MenuPage::Main, InputKind::Keys, false},    {MenuPage::Main, InputKind::Keys, true},
        {MenuPage::Main, InputKind::Touch, false},   {MenuPage::Main, InputKind::Touch, true},
        {MenuPage::Main, InputKind::Pad, false},     {MenuPage::Controls, InputKind::Keys, false},
        {MenuPage::Controls, InputKind::Keys, true}, {MenuPage::Controls, InputKind::Touch, false},
        {MenuPage::Controls, InputKind::Pad, false},
    };
    for (const auto& c : cases) {
        menu.page = c.page;
        menu.input = c.input;
        {
            const bool main = c.page == MenuPage::Main;
            menu.rebinding = !main && c.variant ? 1 : -1;
            menu.refusedScale = main && c.variant && c.input == InputKind::Keys ? 16 : 0;
            menu.quitAsked = main && c.variant && c.input == InputKind::Touch;
            menu.cursor = menu.refusedScale ? RowScale : menu.quitAsked ? RowQuit : 0;
            Overlay o;
            menuOverlay(menu, settings, GetParam(), o);
            const OverlayRect& panel = o.panels[0];
            for (int i = 0; i < o.textCount; ++i) {
                const OverlayText& t = o.texts[i];
                const int width = kit::textWidth(t.text, kOverlayTextSize);
                ASSERT_GT(width, 0) << t.text;
                EXPECT_LE(t.x + width, panel.x + panel.w - 4) << t.text;
                // A text ends before the next one on its line begins.
                for (int j = 0; j < o.textCount; ++j) {
                    if (o.texts[j].y != t.y || o.texts[j].x <= t.x) continue;
                    EXPECT_LE(t.x + width + 8, o.texts[j].x) << t.text << " | " << o.texts[j].text;
                }
            }
        }
    }
    for (InputKind input : {InputKind::Keys, InputKind::Touch, InputKind::Pad}) {
        Overlay hint;
        hintOverlay(settings, GetParam(), hint, input);
        EXPECT_LE(hint.texts[0].x + kit::textWidth(hint.texts[0].text, kOverlayTextSize),
                  kScreenWidth - hint.texts[0].x)
            << hint.texts[0].text;
        noteOverlay(retryNoteText(GetParam(), input), hint);
        EXPECT_LE(hint.texts[0].x + kit::textWidth(hint.texts[0].text, kOverlayTextSize),
                  kScreenWidth - hint.texts[0].x)
            << hint.texts[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TextFit,
                         ::testing::Values(Language::Japanese, Language::English),
                         [](const auto& info) {
                             return info.param == Language::English ? "English" : "Japanese";
                         });

}  // namespace
