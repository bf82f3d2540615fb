// The pause menu's model: sequences of the player's inputs and what they leave behind (the
// menu's place, the settings, what the kit must do), and the rows its picture shows.
#include "shell/pause_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using In = MenuInput;
using R = MenuResult;

// A step: an input, or a key pressed while a game key waits for its new key.
struct Step {
    // The input a plain step hands to menuInput. A rebinding step ignores it, because the loop
    // below checks `key` first, so `key()` leaves it at Up.
    In input = In::Up;
    // Zero marks an ordinary menu input. The loop passes a negative key to menuRebind both as the
    // key and as its cancel flag.
    int key = 0;  // > 0: a rebinding key press; -1: Esc while rebinding
};
// A plain menu input with key 0, so the loop routes it to menuInput.
Step press(In i) { return {i, 0}; }
// A key pressed while a game key waits. The input stays at its default and goes unread, and
// key(-1) is the Esc that cancels.
Step key(int scancode) { return {In::Up, scancode}; }

// One input sequence, run on a freshly opened menu and default Settings, with the state the menu
// and settings must be left in.
struct MenuCase {
    const char* name;
    std::vector<Step> steps;
    bool open;
    MenuPage page;
    // On the Main page this is a row index such as RowMusic. On the Controls page it is a game key
    // such as GkDash, or kRowDefaults.
    int cursor;
    R last;                     // the result of the last step
    void (*expect)(Settings&);  // the settings expected, from the defaults
};

// Each case builds its own menu and settings, so no case depends on another. For example, "music
// down twice" moves Down to RowMusic and then presses Left twice; the pointer test reaches 9 with
// one step from the defaults, so these two steps leave 8.
TEST(PauseMenu, InputSequencesLeaveTheMenuAndSettingsAsExpected) {
    // USB HID usages, the same numbers the key routing tests name kX, kC and so on. The default
    // Dash key is 29, which the swap case hands to Jump.
    const int X = 27, Space = 44, C = 6;
    // Paths from Resume follow the main page's order. Down runs Music, Effects, Controls, Window
    // size, Whole pixels, Fullscreen. Up wraps to Quit, then the stage timer, then on to Language
    // at the fourth Up.
    const MenuCase cases[] = {
        {"Back closes", {press(In::Back)}, false, MenuPage::Main, 0, R::Close, [](Settings&) {}},
        {"Resume closes",
         {press(In::Confirm)},
         false,
         MenuPage::Main,
         0,
         R::Close,
         [](Settings&) {}},
        {"Up wraps to Quit, which asks",
         {press(In::Up), press(In::Confirm)},
         true,
         MenuPage::Main,
         RowQuit,
         R::Nothing,
         [](Settings&) {}},
        {"Quit chosen again quits",
         {press(In::Up), press(In::Confirm), press(In::Confirm)},
         false,
         MenuPage::Main,
         RowQuit,
         R::Quit,
         [](Settings&) {}},
        {"a move takes the question back",
         {press(In::Up), press(In::Confirm), press(In::Down), press(In::Up), press(In::Confirm)},
         true,
         MenuPage::Main,
         RowQuit,
         R::Nothing,
         [](Settings&) {}},
        {"music down twice",
         {press(In::Down), press(In::Left), press(In::Left)},
         true,
         MenuPage::Main,
         RowMusic,
         R::SoundChanged,
         [](Settings& s) { s.musicVolume = 8; }},
        {"effects up at the top changes nothing",
         {press(In::Down), press(In::Down), press(In::Right)},
         true,
         MenuPage::Main,
         RowEffects,
         R::Nothing,
         [](Settings&) {}},
        {"effects to silence and no further",
         {press(In::Down), press(In::Down), press(In::Left), press(In::Left), press(In::Left),
          press(In::Left), press(In::Left), press(In::Left), press(In::Left), press(In::Left),
          press(In::Left), press(In::Left), press(In::Left)},
         true,
         MenuPage::Main,
         RowEffects,
         R::Nothing,
         [](Settings& s) { s.effectsVolume = 0; }},
        {"scale steps from auto to 1 and back round to the largest",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Down), press(In::Right),
          press(In::Left), press(In::Left)},
         true,
         MenuPage::Main,
         RowScale,
         R::WindowChanged,
         [](Settings& s) { s.scale = 4; }},
        {"whole pixels by Enter",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Down), press(In::Down),
          press(In::Confirm)},
         true,
         MenuPage::Main,
         RowWholePixels,
         R::WindowChanged,
         [](Settings& s) { s.wholePixels = true; }},
        {"whole pixels on and off again by Right and Left",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Down), press(In::Down),
          press(In::Right), press(In::Left)},
         true,
         MenuPage::Main,
         RowWholePixels,
         R::WindowChanged,
         [](Settings&) {}},
        {"fullscreen by Enter",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Down), press(In::Down),
          press(In::Down), press(In::Confirm)},
         true,
         MenuPage::Main,
         RowFullscreen,
         R::WindowChanged,
         [](Settings& s) { s.fullscreen = true; }},
        {"language switches and is then set",
         {press(In::Up), press(In::Up), press(In::Up), press(In::Up), press(In::Right)},
         true,
         MenuPage::Main,
         RowLanguage,
         R::SettingsChanged,
         [](Settings& s) {
             // A language changed from the menu is expected to set both fields, so the saved file
             // records that the player chose it.
             s.languageSet = true;
             s.language = Language::English;
         }},
        {"the stage timer switched on, just above Quit",
         {press(In::Up), press(In::Up), press(In::Right)},
         true,
         MenuPage::Main,
         RowStageTimer,
         R::SettingsChanged,
         [](Settings& s) { s.stageTimer = true; }},
        {"controls page, Back returns to its row",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Confirm), press(In::Back)},
         true,
         MenuPage::Main,
         RowControls,
         R::Nothing,
         [](Settings&) {}},
        {"dash rebound to X",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Confirm), press(In::Down),
          press(In::Confirm), key(X)},
         true,
         MenuPage::Controls,
         GkDash,
         R::SettingsChanged,
         [](Settings& s) { s.bindings[GkDash] = 27; }},
        {"dash onto the jump key swaps the two",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Confirm), press(In::Down),
          press(In::Confirm), key(C)},
         true,
         MenuPage::Controls,
         GkDash,
         R::SettingsChanged,
         [](Settings& s) {
             // Dash takes C, and Jump takes the key Dash held before (29), so no key ends up bound
             // to two game keys.
             s.bindings[GkDash] = 6;
             s.bindings[GkJump] = 29;
         }},
        {"Esc cancels a rebinding",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Confirm), press(In::Confirm),
          key(-1)},
         true,
         MenuPage::Controls,
         GkConfirm,
         R::Nothing,
         [](Settings&) {}},
        {"restore defaults after a change",
         {press(In::Down), press(In::Down), press(In::Down), press(In::Confirm), press(In::Down),
          press(In::Down), press(In::Confirm), key(Space), press(In::Up), press(In::Up),
          press(In::Up), press(In::Up), press(In::Confirm)},
         true,
         MenuPage::Controls,
         kRowDefaults,
         R::SettingsChanged,
         [](Settings&) {}},
    };
    // All cases share this driver: open, replay the steps, then compare against defaults altered
    // by the case's function.
    for (const MenuCase& c : cases) {
        PauseMenu menu;
        // The menu must be opened first; a closed menu answers every input with Nothing, as
        // AClosedMenuTakesNoInput shows.
        openMenu(menu);
        Settings settings;
        R last = R::Nothing;
        // A step with a key goes to menuRebind, and a negative key also sets its Esc flag; any
        // other step is a menu input. Only the last result is kept.
        for (const Step& step : c.steps)
            last = step.key ? menuRebind(menu, settings, step.key, step.key < 0)
                            : menuInput(menu, settings, step.input);
        // The expected settings start from a default Settings and take only the changes the case
        // names, so any stray change elsewhere fails the comparison.
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(menu.open, c.open) << c.name;
        EXPECT_EQ(menu.page, c.page) << c.name;
        EXPECT_EQ(menu.cursor, c.cursor) << c.name;
        EXPECT_EQ(int(last), int(c.last)) << c.name;
        EXPECT_EQ(settings, expected) << c.name;
        // Every sequence ends with no game key waiting, including one cancelled by Esc and one
        // that completed a binding.
        EXPECT_EQ(menu.rebinding, -1) << c.name;
    }
}

// Clicks and taps on the menu's picture: rows are 26 pixels apart from y 107, labels at
// x 124, values from x 380 (the left half up to x 466 is less, the rest more).
TEST(PauseMenu, PointerPicksAndChangesRows) {
    // Rows start at y 107 and are 26 pixels apart, so 120 is 13 pixels into a row's slot. For
    // example, rowY(1) is 146, inside Music's band from 133 to 159.
    auto rowY = [](int slot) { return 120 + 26 * slot; };
    struct Click {
        int x, y;
    };
    // The scaleOffered flag decides whether the Window size row takes slot 4. When it is left out,
    // the rows below it move up one slot.
    struct PointerCase {
        const char* name;
        std::vector<Click> clicks;
        bool scaleOffered;
        bool open;
        MenuPage page;
        int cursor;
        int rebinding;
        R last;
        void (*expect)(Settings&);
    };
    // Leaves the defaults as they are, for clicks that should change no setting.
    auto same = [](Settings&) {};
    // The label column (x 200 or 300, below 380) selects a row, and a second click on a selected
    // label acts as Enter. Quit therefore needs three clicks, the same as select, ask, quit on the
    // keyboard.
    const PointerCase cases[] = {
        {"a row's label selects it",
         {{200, rowY(1)}},
         true,
         true,
         MenuPage::Main,
         RowMusic,
         -1,
         R::Nothing,
         same},
        {"the value's left half is less",
         {{400, rowY(1)}},
         true,
         true,
         MenuPage::Main,
         RowMusic,
         -1,
         R::SoundChanged,
         [](Settings& s) { s.musicVolume = 9; }},
        {"the value's right half is more, up to the top",
         {{530, rowY(2)}},
         true,
         true,
         MenuPage::Main,
         RowEffects,
         -1,
         R::Nothing,
         same},
        {"the selected row's label acts as Enter",
         {{200, rowY(0)}},
         true,
         false,
         MenuPage::Main,
         RowResume,
         -1,
         R::Close,
         same},
        {"Quit is only selected by one click",
         {{200, rowY(10)}},
         true,
         true,
         MenuPage::Main,
         RowQuit,
         -1,
         R::Nothing,
         same},
        {"Quit clicked twice asks",
         {{200, rowY(10)}, {300, rowY(10)}},
         true,
         true,
         MenuPage::Main,
         RowQuit,
         -1,
         R::Nothing,
         same},
        {"Quit clicked three times",
         {{200, rowY(10)}, {300, rowY(10)}, {300, rowY(10)}},
         true,
         false,
         MenuPage::Main,
         RowQuit,
         -1,
         R::Quit,
         same},
        {"a switch's value",
         {{400, rowY(6)}},
         true,
         true,
         MenuPage::Main,
         RowFullscreen,
         -1,
         R::WindowChanged,
         [](Settings& s) { s.fullscreen = true; }},
        {"the language's value",
         {{530, rowY(7)}},
         true,
         true,
         MenuPage::Main,
         RowLanguage,
         -1,
         R::SettingsChanged,
         [](Settings& s) {
             // The right half of Language's value (x 530, past 466) steps the language the same
             // way Right does.
             s.language = Language::English;
             s.languageSet = true;
         }},
        {"the scale's value, less from auto",
         {{400, rowY(4)}},
         true,
         true,
         MenuPage::Main,
         RowScale,
         -1,
         R::WindowChanged,
         [](Settings& s) { s.scale = 4; }},
        {"rows close up where the scale is left out",
         {{400, rowY(4)}},
         false,
         true,
         MenuPage::Main,
         RowWholePixels,
         -1,
         R::WindowChanged,
         [](Settings& s) { s.wholePixels = true; }},
        {"the heading", {{200, 90}}, true, true, MenuPage::Main, RowResume, -1, R::Nothing, same},
        {"beside the panel",
         {{60, rowY(1)}},
         true,
         true,
         MenuPage::Main,
         RowResume,
         -1,
         R::Nothing,
         same},
        {"the panel's border",
         {{85, rowY(1)}},
         true,
         true,
         MenuPage::Main,
         RowResume,
         -1,
         R::Nothing,
         same},
        {"the help line below the rows",
         {{200, rowY(11)}},
         true,
         true,
         MenuPage::Main,
         RowResume,
         -1,
         R::Nothing,
         same},
        {"into Controls and a key waiting",
         {{200, rowY(3)}, {200, rowY(3)}, {200, rowY(2)}, {400, rowY(2)}},
         true,
         true,
         MenuPage::Controls,
         GkJump,
         GkJump,
         R::Nothing,
         same},
        {"a click while a key waits does nothing",
         {{200, rowY(3)}, {200, rowY(3)}, {200, rowY(0)}, {200, rowY(8)}},
         true,
         true,
         MenuPage::Controls,
         GkConfirm,
         GkConfirm,
         R::Nothing,
         same},
        {"Restore defaults clicked twice",
         {{200, rowY(3)}, {200, rowY(3)}, {200, rowY(7)}, {200, rowY(7)}},
         true,
         true,
         MenuPage::Controls,
         kRowDefaults,
         -1,
         R::SettingsChanged,
         same},
    };
    // maxScale 4 bounds the Window size choices, so "less" from auto wraps to 4.
    for (const PointerCase& c : cases) {
        PauseMenu menu;
        menu.maxScale = 4;
        menu.scaleOffered = c.scaleOffered;
        openMenu(menu);
        Settings s;
        R last = R::Nothing;
        // Each click returns its own result, and only the last click's result is compared.
        for (const Click& click : c.clicks) last = menuPointer(menu, s, click.x, click.y);
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(menu.open, c.open) << c.name;
        EXPECT_EQ(menu.page, c.page) << c.name;
        EXPECT_EQ(menu.cursor, c.cursor) << c.name;
        EXPECT_EQ(menu.rebinding, c.rebinding) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
        EXPECT_EQ(s, expected) << c.name;
    }
}

// A menu that was never opened ignores input and stays closed; openMenu is what makes it take
// input.
TEST(PauseMenu, AClosedMenuTakesNoInput) {
    PauseMenu menu;
    Settings settings;
    EXPECT_EQ(menuInput(menu, settings, In::Left), R::Nothing);
    EXPECT_FALSE(menu.open);
}

// Only the first textCount entries belong to the latest render, so the copy stops there.
std::vector<std::string> textsOf(const Overlay& o) {
    std::vector<std::string> texts;
    for (int i = 0; i < o.textCount; ++i) texts.push_back(o.texts[i].text);
    return texts;
}

// A whole-string match, so "7" does not match "7x" or a longer line that contains it.
bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST(PauseMenu, ThePictureShowsTheRowsValuesAndCursorInTheChosenLanguage) {
    PauseMenu menu;
    openMenu(menu);
    Settings s;
    s.musicVolume = 7;
    // Dash on usage 27 must show as "X" once the Controls page is drawn below.
    s.bindings[GkDash] = 27;
    Overlay o;
    // The texts list holds the heading, the labels, the values (music at 7), the Window size row's
    // Auto and the cursor mark "■".
    menuOverlay(menu, s, Language::English, o);
    std::vector<std::string> texts = textsOf(o);
    for (const char* t : {"Paused", "Resume", "Music volume", "7", "10", "Auto", "Quit game", "■"})
        EXPECT_TRUE(has(texts, t)) << t;
    // An open menu dims the game behind the panel.
    EXPECT_TRUE(o.dim);
    // The same Overlay is drawn again in Japanese, and the bounds loop below checks that layout.
    menuOverlay(menu, s, Language::Japanese, o);
    EXPECT_TRUE(has(textsOf(o), "ゲームに戻る"));
    // Every row's text lies inside the panel, and the cursor sits on its row.
    for (int i = 0; i < o.textCount; ++i) {
        // Each text starts at or right of the panel's left edge and ends above its bottom edge.
        EXPECT_GE(o.texts[i].x, o.panels[0].x);
        EXPECT_LE(o.texts[i].y + kOverlayTextSize, o.panels[0].y + o.panels[0].h);
    }
    menu.page = MenuPage::Controls;
    menu.cursor = GkDash;
    menuOverlay(menu, s, Language::English, o);
    texts = textsOf(o);
    EXPECT_TRUE(has(texts, "Dash"));
    EXPECT_TRUE(has(texts, "X"));
    // The last text is the cursor mark (see the help-line lookup further down), so the highlight
    // must reach at least 10 pixels past the mark's top.
    EXPECT_GE(o.highlightRect.y + o.highlightRect.h, o.texts[o.textCount - 1].y + 10);
    // Closed: nothing drawn over the game.
    menu.open = false;
    menuOverlay(menu, s, Language::English, o);
    EXPECT_EQ(o.textCount, 0);
    EXPECT_FALSE(o.dim);
}

// Where the page sizes the picture the Window size row is not offered: the cursor steps over
// it both ways and the rows below it close up; offered, it is a row like the others.
// A scale from the settings that did not fit the screen: the row holds the scale the window
// has, and while it is selected the note under the rows says why; a scale chosen ends it.
TEST(PauseMenu, AScaleThatDidNotFitIsExplained) {
    // The menu remembers a refused scale of 7, while the settings hold the 2 the window actually
    // opened at.
    struct Case {
        const char* what;
        Language language;
        std::vector<In> steps;
        const char* value;  // the row's value afterwards
        const char* note;   // the line under the rows
    };
    // Seven Ups or four Downs from Resume reach Window size. The note appears only while that row
    // is selected, and a new scale (Right to 3x) removes it.
    const Case cases[] = {
        {"on Resume", Language::English, {}, "2x", "Esc: menu   F11: fullscreen   F12: screenshot"},
        {"on the row",
         Language::English,
         {In::Up, In::Up, In::Up, In::Up, In::Up, In::Up, In::Up},
         "2x",
         "The saved 7x does not fit this screen"},
        {"on the row",
         Language::Japanese,
         {In::Down, In::Down, In::Down, In::Down},
         "2倍",
         "保存された7倍はこの画面に入りません"},
        {"one down from the row",
         Language::English,
         {In::Down, In::Down, In::Down, In::Down, In::Down},
         "2x",
         "Esc: menu   F11: fullscreen   F12: screenshot"},
        {"a scale chosen",
         Language::English,
         {In::Down, In::Down, In::Down, In::Down, In::Right},
         "3x",
         "Esc: menu   F11: fullscreen   F12: screenshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PauseMenu menu;
        menu.maxScale = 4;
        // The scale from the settings file that did not fit; only the note may name it.
        menu.refusedScale = 7;
        openMenu(menu);
        Settings settings;
        settings.scale = 2;  // what the window opened at
        for (In step : c.steps) menuInput(menu, settings, step);
        Overlay o;
        menuOverlay(menu, settings, c.language, o);
        const std::vector<std::string> texts = textsOf(o);
        EXPECT_TRUE(has(texts, c.value)) << c.value;
        EXPECT_TRUE(has(texts, c.note)) << c.note;
        // Because `has` matches whole strings, this checks that 7x never appears as the row's
        // value; the note sentence that mentions it is a different string.
        EXPECT_FALSE(has(texts, "7x") || has(texts, "7倍"));
    }
}

// The Window size row is offered by default, as the refused-scale cases above rely on.
TEST(PauseMenu, TheWindowSizeRowIsOfferedOrLeftOut) {
    struct Case {
        bool offered;
        std::vector<In> steps;
        int cursor;
    };
    // With the row left out, four Downs land on Whole pixels and seven Ups stop at Controls; one
    // Up from Whole pixels goes straight back to Controls.
    const Case cases[] = {
        {true, {In::Down, In::Down, In::Down, In::Down}, RowScale},
        {false, {In::Down, In::Down, In::Down, In::Down}, RowWholePixels},
        {true, {In::Up, In::Up, In::Up, In::Up, In::Up, In::Up, In::Up}, RowScale},
        {false, {In::Up, In::Up, In::Up, In::Up, In::Up, In::Up, In::Up}, RowControls},
        {false, {In::Down, In::Down, In::Down, In::Down, In::Up}, RowControls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offered ? "offered" : "left out") + ", " +
                     std::to_string(c.steps.size()) + " steps");
        PauseMenu menu;
        menu.scaleOffered = c.offered;
        openMenu(menu);
        Settings settings;
        for (In step : c.steps) menuInput(menu, settings, step);
        EXPECT_EQ(menu.cursor, c.cursor);
        Overlay o;
        menuOverlay(menu, settings, Language::English, o);
        // The labels' heights, top to bottom, one row pitch apart with no gap.
        std::vector<int> rows;
        int cursorY = -1;
        for (int i = 0; i < o.textCount; ++i) {
            const std::string text = o.texts[i].text;
            if (text == "■") cursorY = o.texts[i].y;
            // Row labels share Resume's x (texts[1]); the heading is excluded by name, so the list
            // holds one y per main-page row.
            if (o.texts[i].x == o.texts[1].x && text != "Paused") rows.push_back(o.texts[i].y);
        }
        // Retry and Back to title are not offered outside a stage.
        ASSERT_EQ(rows.size(), size_t((c.offered ? kMainRows : kMainRows - 1) - kStageOnlyRows));
        // Every gap must equal the first, so a hidden row leaves no hole in the list.
        for (size_t i = 2; i < rows.size(); ++i)
            EXPECT_EQ(rows[i] - rows[i - 1], rows[1] - rows[0]);
        const std::vector<std::string> texts = textsOf(o);
        EXPECT_EQ(has(texts, "Window size"), c.offered);
        EXPECT_EQ(has(texts, "Auto"), c.offered);
        // The cursor and the highlight sit on the row the cursor names.
        const int shownAbove = c.cursor - (!c.offered && c.cursor > RowScale);
        // The cursor mark must sit on that row, and the highlight must cover the mark's full text
        // height.
        EXPECT_EQ(cursorY, rows[size_t(shownAbove)]);
        EXPECT_LE(o.highlightRect.y, cursorY);
        EXPECT_GE(o.highlightRect.y + o.highlightRect.h, cursorY + kOverlayTextSize);
    }
}

// In a stage the menu offers Retry stage and Back to title above Quit, each closing the menu
// with its result; elsewhere the cursor never reaches them.
TEST(PauseMenu, RetryAndBackToTitleAreOfferedInAStageOnly) {
    // Up from Resume in a stage goes to Quit, then Back to title, then Retry stage, then the stage
    // timer. Confirm on either stage row closes the menu with its result.
    const struct {
        bool inStage;
        std::vector<In> steps;
        bool open;
        int cursor;
        R last;
    } cases[] = {
        {true, {In::Up}, true, RowQuit, R::Nothing},
        {true, {In::Up, In::Up, In::Confirm}, false, RowBackToTitle, R::ToTitle},
        {true, {In::Up, In::Up, In::Up, In::Confirm}, false, RowRetry, R::Retry},
        {true, {In::Up, In::Up, In::Up, In::Up}, true, RowStageTimer, R::Nothing},
        {true, {In::Up, In::Up, In::Up, In::Down, In::Down, In::Down}, true, RowResume, R::Nothing},
        {false, {In::Up, In::Up}, true, RowStageTimer, R::Nothing},
        {false, {In::Up, In::Up, In::Down, In::Down}, true, RowResume, R::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inStage ? "in a stage, " : "elsewhere, ") +
                     std::to_string(c.steps.size()) + " steps");
        PauseMenu menu;
        // Without stageOffered, the second Up goes from Quit straight to the stage timer, skipping
        // both stage rows.
        menu.stageOffered = c.inStage;
        openMenu(menu);
        Settings settings;
        R last = R::Nothing;
        for (In step : c.steps) last = menuInput(menu, settings, step);
        EXPECT_EQ(menu.open, c.open);
        EXPECT_EQ(menu.cursor, c.cursor);
        EXPECT_EQ(int(last), int(c.last));
        // Neither the stage rows nor the moves change any setting.
        EXPECT_EQ(settings, Settings{});
    }
}

// With the two rows more the panel grows downwards to hold them: in either language every row
// stands a pitch below the one before, every line and the highlight inside the panel, the help
// line below the last row; outside a stage the panel is as it always was.
TEST(PauseMenu, ThePanelHoldsEveryRowShown) {
    // For each language, the panel is measured outside a stage first, so the in-stage pass can
    // compare against that panel.
    for (Language language : {Language::Japanese, Language::English}) {
        OverlayRect outside;
        for (bool inStage : {false, true}) {
            SCOPED_TRACE(std::string(inStage ? "in a stage, " : "elsewhere, ") +
                         (language == Language::English ? "English" : "Japanese"));
            PauseMenu menu;
            menu.stageOffered = inStage;
            openMenu(menu);
            Settings settings;
            // Quit is the last row, so this puts the highlight at the bottom of the list.
            menuInput(menu, settings, In::Up);  // the cursor on Quit, the last row
            Overlay o;
            menuOverlay(menu, settings, language, o);
            const OverlayRect p = o.panels[0];
            // Selects the label column: index 1 is English and index 0 is Japanese.
            const int l = language == Language::English;
            std::vector<int> rows;
            int helpY = -1;
            for (int i = 0; i < o.textCount; ++i) {
                const OverlayText& t = o.texts[i];
                EXPECT_GE(t.y, p.y) << t.text;
                EXPECT_LE(t.y + kOverlayTextSize, p.y + p.h) << t.text;
                // A text counts as a row when it equals some main-page row's label in this
                // language.
                for (int r = 0; r < kMainRows; ++r)
                    if (std::string(t.text) == settingOfMenuRow(r).label[l]) rows.push_back(t.y);
                // Each non-grey text overwrites helpY, so this keeps the last grey line drawn.
                if (t.colour != 0) helpY = t.y;  // the grey help line
            }
            ASSERT_EQ(rows.size(), size_t(kMainRows - (inStage ? 0 : kStageOnlyRows)));
            // Every shown row is 26 pixels below the one before, with or without the stage rows.
            for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i] - rows[i - 1], 26);
            const std::vector<std::string> texts = textsOf(o);
            EXPECT_EQ(has(texts, settingOfMenuRow(RowRetry).label[l]), inStage);
            EXPECT_EQ(has(texts, settingOfMenuRow(RowBackToTitle).label[l]), inStage);
            EXPECT_GE(o.highlightRect.y, p.y);
            EXPECT_LE(o.highlightRect.y + o.highlightRect.h, helpY);
            // The highlight's top sits 3 pixels above the label it covers.
            EXPECT_EQ(o.highlightRect.y + 3, rows.back()) << "the highlight on Quit";
            if (!inStage) {
                outside = p;
                // Outside a stage the panel spans y 62 to 428. In a stage it keeps that top, grows
                // downwards, and must stay on the canvas.
                EXPECT_EQ(p.y, 62);
                EXPECT_EQ(p.h, 366);
            } else {
                EXPECT_EQ(p.y, outside.y) << "the top where it always was";
                EXPECT_LE(p.y + p.h, kCanvasHeight);
            }
        }
    }
}

// The Whole pixels row is offered on every platform (the page sizes the picture too), its
// label and value in the chosen language, on the row below Window size where that is shown.
TEST(PauseMenu, TheWholePixelsRowShowsTheSettingInEitherLanguage) {
    const struct {
        Language language;
        bool whole, scaleOffered;
        const char *label, *value;
    } cases[] = {
        {Language::English, false, true, "Whole pixels only", "Off"},
        {Language::English, true, false, "Whole pixels only", "On"},
        {Language::Japanese, true, true, "整数倍で表示", "オン"},
        {Language::Japanese, false, false, "整数倍で表示", "オフ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.whole ? " on" : " off") +
                     (c.scaleOffered ? ", with Window size" : ""));
        PauseMenu menu;
        menu.scaleOffered = c.scaleOffered;
        openMenu(menu);
        Settings settings;
        settings.wholePixels = c.whole;
        Overlay o;
        menuOverlay(menu, settings, c.language, o);
        // The three starting values differ, so a label and a value that are both missing cannot
        // compare equal and pass.
        int labelY = -1, valueY = -2, resumeY = -3;
        for (int i = 0; i < o.textCount; ++i) {
            const std::string text = o.texts[i].text;
            if (text == c.label) labelY = o.texts[i].y;
            // Resume is the second text, after the heading.
            if (i == 1) resumeY = o.texts[i].y;
            // The value counts only if it is on the label's row. This relies on the label being
            // drawn before its value.
            if (text == c.value && o.texts[i].y == labelY) valueY = o.texts[i].y;
        }
        EXPECT_EQ(valueY, labelY);
        // Resume, Music, Effects, Controls, [Window size], then this row.
        const int rowsAbove = c.scaleOffered ? 5 : 4;
        EXPECT_EQ(labelY - resumeY, rowsAbove * (o.texts[2].y - o.texts[1].y));
        // With every row shown, the last row's highlight stays clear of the help line.
        menu.cursor = RowQuit;
        menuOverlay(menu, settings, c.language, o);
        // The cursor mark is drawn last and the help line just before it.
        const OverlayText& help = o.texts[o.textCount - 2];  // the cursor comes last
        EXPECT_LE(o.highlightRect.y + o.highlightRect.h, help.y);
        EXPECT_LE(help.y + kOverlayTextSize, o.panels[0].y + o.panels[0].h);
    }
}

// F12 is named in the help line only where a saved picture is kept (not in the browser).
TEST(PauseMenu, TheHelpLineNamesF12OnlyWherePicturesAreKept) {
    // When pictures are not kept, the shorter line must appear and the longer one must not. Both
    // checks are exact matches, so neither line stands in for the other.
    for (const bool offered : {true, false}) {
        PauseMenu menu;
        menu.screenshotOffered = offered;
        openMenu(menu);
        Overlay o;
        menuOverlay(menu, Settings{}, Language::English, o);
        const std::vector<std::string> texts = textsOf(o);
        EXPECT_EQ(has(texts, "Esc: menu   F11: fullscreen   F12: screenshot"), offered);
        EXPECT_EQ(has(texts, "Esc: menu   F11: fullscreen"), !offered);
    }
}

// The help line names only the keys that open the menu: Esc and P stop doing so once bound to
// a game key, and with both bound the Pause key is left.
TEST(PauseMenu, TheHelpLineNamesTheKeysThatOpenTheMenu) {
    // HID usages for Esc, P and X. Binding one of Esc or P to a game key removes it from the help
    // line, and binding both leaves only Pause.
    constexpr int kEsc = 41, kP = 19, kX = 27;
    struct Case {
        std::vector<std::pair<GameKey, int>> bound;
        Language language;
        const char* help;
    };
    const Case cases[] = {
        {{}, Language::Japanese, "Esc・P: メニュー　F11: 全画面　F12: 画面写真"},
        {{}, Language::English, "Esc: menu   F11: fullscreen   F12: screenshot"},
        {{{GkDash, kX}}, Language::Japanese, "Esc・P: メニュー　F11: 全画面　F12: 画面写真"},
        {{{GkDash, kP}}, Language::Japanese, "Esc: メニュー　F11: 全画面　F12: 画面写真"},
        {{{GkDash, kP}}, Language::English, "Esc: menu   F11: fullscreen   F12: screenshot"},
        {{{GkJump, kEsc}}, Language::Japanese, "P: メニュー　F11: 全画面　F12: 画面写真"},
        {{{GkJump, kEsc}}, Language::English, "P: menu   F11: fullscreen   F12: screenshot"},
        {{{GkJump, kEsc}, {GkDash, kP}},
         Language::Japanese,
         "Pause: メニュー　F11: 全画面　F12: 画面写真"},
        {{{GkJump, kEsc}, {GkDash, kP}},
         Language::English,
         "Pause: menu   F11: fullscreen   F12: screenshot"},
    };
    for (const Case& c : cases) {
        Settings s;
        // Each binding replaces a default in the settings, and the help line is built from the
        // settings that result.
        for (auto [key, usage] : c.bound) s.bindings[key] = usage;
        PauseMenu menu;
        openMenu(menu);
        Overlay o;
        menuOverlay(menu, s, c.language, o);
        EXPECT_TRUE(has(textsOf(o), c.help)) << c.help;
    }
}

// With the default bindings the hint names Z and C. Rebinding Dash to usage 27 changes only Dash's
// name, to X.
TEST(PauseMenu, TheHintNamesThePlayersOwnKeys) {
    Settings s;
    Overlay o;
    hintOverlay(s, Language::English, o);
    EXPECT_EQ(textsOf(o),
              std::vector<std::string>{"Esc: menu   Z: dash   C: jump   ↑ at a door: enter"});
    s.bindings[GkDash] = 27;
    hintOverlay(s, Language::English, o);
    EXPECT_NE(textsOf(o)[0].find("X: dash"), std::string::npos);
}

// What the player holds names the controls in the help lines, the hint and the game-over
// note; on touch or a pad the Controls page binds nothing (its keys are the keyboard's).
TEST(PauseMenu, TheLinesNameWhatThePlayerHolds) {
    const struct {
        InputKind input;
        const char* menuHelp;
        const char* controlsHelp;
        const char* hint;
        const char* retryNote;
        int rebinding;  // after Enter on the Controls page's first row
    } cases[] = {
        {InputKind::Keys, "Esc: menu   F11: fullscreen", "Press Enter, then the new key",
         "Esc: menu   Z: dash   C: jump   ↑ at a door: enter", "R: retry the stage", 0},
        {InputKind::Touch, "Tap a row twice to use it   ‖: resume",
         "On-screen controls are fixed (keyboard keys)",
         "‖: menu   hold Dash to run   ▲ at a door: enter", "Tap Retry to play the stage again",
         -1},
        {InputKind::Pad, "A: choose   B: back   ←→: change",
         "Pad buttons are fixed (keyboard keys)",
         "Back: menu   X: dash   A: jump   ↑ at a door: enter", "Back: menu, then Retry stage", -1},
    };
    for (const auto& c : cases) {
        Settings s;
        PauseMenu menu;
        // With no screenshot key, the keyboard's menu help is the short form without F12.
        menu.screenshotOffered = false;
        openMenu(menu);
        menu.input = c.input;
        Overlay o;
        menuOverlay(menu, s, Language::English, o);
        EXPECT_TRUE(has(textsOf(o), c.menuHelp)) << c.menuHelp;
        menu.page = MenuPage::Controls;
        // The first Controls row. On the keyboard, Confirm starts rebinding it (rebinding 0); on
        // touch or a pad, Confirm returns Nothing and binds nothing.
        menu.cursor = 0;
        menuOverlay(menu, s, Language::English, o);
        EXPECT_TRUE(has(textsOf(o), c.controlsHelp)) << c.controlsHelp;
        EXPECT_EQ(menuInput(menu, s, MenuInput::Confirm), MenuResult::Nothing);
        EXPECT_EQ(menu.rebinding, c.rebinding);
        // The hint takes the input kind directly, while the menu reads `menu.input`.
        hintOverlay(s, Language::English, o, c.input);
        EXPECT_EQ(textsOf(o), std::vector<std::string>{c.hint});
        EXPECT_STREQ(retryNoteText(Language::English, c.input), c.retryNote);
    }
    // The touch and pad names come from fixed tables. For the keyboard the name is empty, because
    // keyboard texts name the bound key instead.
    EXPECT_STREQ(controlName(GkConfirm, InputKind::Touch, Language::Japanese), "「決定」");
    EXPECT_STREQ(controlName(GkJump, InputKind::Pad, Language::English), "A");
    EXPECT_STREQ(controlName(GkJump, InputKind::Keys, Language::English), "");
}

// Quit asks once: the row says so, and the help line how to leave.
TEST(PauseMenu, QuitAsksOnceBeforeItLeaves) {
    Settings s;
    PauseMenu menu;
    openMenu(menu);
    // Up from Resume wraps to Quit, and the first Confirm only asks.
    menuInput(menu, s, MenuInput::Up);
    EXPECT_EQ(menuInput(menu, s, MenuInput::Confirm), MenuResult::Nothing);
    Overlay o;
    // The question replaces the Quit label in both languages. The Japanese render runs last, so
    // `o` then holds the Japanese help line checked below.
    for (Language language : {Language::English, Language::Japanese}) {
        menuOverlay(menu, s, language, o);
        const std::vector<std::string> texts = textsOf(o);
        EXPECT_TRUE(
            has(texts, language == Language::English ? "Really quit?" : "本当に終了しますか？"));
        EXPECT_FALSE(has(texts, language == Language::English ? "Quit game" : "ゲームを終了"));
    }
    EXPECT_TRUE(has(textsOf(o), "もう一度選ぶと終了します"));
    // Opening the menu again clears the pending question, so Quit asks once more.
    openMenu(menu);  // a menu opened again asks again
    EXPECT_FALSE(menu.quitAsked);
}

TEST(PauseMenu, PaintingDimsThePictureAndFillsThePanel) {
    // Every pixel starts as one opaque colour. Dimming halves each colour channel (0xc8 becomes
    // 0x64, 0x64 becomes 0x32, 0x20 becomes 0x10) and keeps alpha at 0xff.
    std::vector<uint32_t> pixels(kCanvasWidth * kCanvasHeight, 0xffc86420u);
    PauseMenu menu;
    openMenu(menu);
    Overlay o;
    menuOverlay(menu, Settings{}, Language::English, o);
    paintOverlay(pixels.data(), o);
    EXPECT_EQ(pixels[0], 0xff643210u);  // outside the panel: half brightness
    const OverlayRect p = o.panels[0];
    // A pixel 4 pixels in from the panel's bottom-left corner must differ from the dimmed colour
    // and stay opaque.
    const uint32_t inside = pixels[(p.y + p.h - 4) * kCanvasWidth + p.x + 4];
    EXPECT_NE(inside, 0xff643210u);
    EXPECT_EQ(inside >> 24, 0xffu);
}

}  // namespace

namespace {

// The lines rendered ahead hold every fixed line the menu, hint and notes show.
TEST(PauseMenu, EveryFixedLineShownIsAmongTheLinesRenderedAhead) {
    // Every text a render shows must be either in the list rendered ahead or composed into the
    // overlay's own buffer.
    for (Language language : {Language::Japanese, Language::English}) {
        int count = 0;
        const char* const* list = overlayTexts(language, count);
        const std::vector<std::string> ahead(list, list + count);
        PauseMenu menu;
        menu.stageOffered = true;  // every row of the main page
        openMenu(menu);
        Overlay o;
        for (MenuPage page : {MenuPage::Main, MenuPage::Controls}) {
            // Variant -1 is plain keys; 0 starts rebinding the first Controls row; 1 is touch; 2
            // is a pad; 3 has Quit asked. Together they cover each help-line and row-label form on
            // both pages.
            for (int variant : {-1, 0, 1, 2, 3}) {
                const int rebinding = variant == 0 ? 0 : -1;
                menu.page = page;
                menu.rebinding = page == MenuPage::Controls ? rebinding : -1;
                menu.input = variant == 1   ? InputKind::Touch
                             : variant == 2 ? InputKind::Pad
                                            : InputKind::Keys;
                menu.quitAsked = variant == 3;
                menuOverlay(menu, Settings{}, language, o);
                for (int i = 0; i < o.textCount; ++i) {
                    const std::string text = o.texts[i].text;
                    // A text that points at the overlay's own buffer slot was composed at draw
                    // time, so it is exempt from the list.
                    const bool madeUp = o.texts[i].text == o.buffer[i];  // values, key names
                    EXPECT_TRUE(madeUp || has(ahead, text)) << text;
                }
            }
        }
        // The screenshot notes, for both a saved and an unsaved picture, and the retry note for
        // each input kind must also be in the list, because no menu render shows them.
        for (bool saved : {true, false})
            EXPECT_TRUE(has(ahead, screenshotNoteText(language, saved)));
        for (InputKind input : {InputKind::Keys, InputKind::Touch, InputKind::Pad}) {
            EXPECT_TRUE(has(ahead, retryNoteText(language, input)));
            if (input == InputKind::Keys) continue;  // its hint names the player's own keys
            hintOverlay(Settings{}, language, o, input);
            EXPECT_TRUE(has(ahead, o.texts[0].text)) << o.texts[0].text;
        }
    }
}

}  // namespace
