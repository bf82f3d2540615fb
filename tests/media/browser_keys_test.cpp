// The browser's keys: KeyboardEvent.code values as the usages the bindings keep, and the text
// atlases (written by web/text_atlas before this runs, one per language) holding every line
// the pause menu and the hint can show in their language for any key a player can bind there
// and any value of its rows, so none is blank, and none of the other language's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fake_kit.h"
#include "media/media.h"
#include "media/web/key_usage.h"
#include "media/web/text_atlas_format.h"
#include "play/game_state.h"
#include "screens/screens.h"
#include "shell/pause_menu.h"

namespace {

TEST(BrowserKeys, CodesGiveTheUsagesOfTheirPlaces) {
    const struct {
        const char* code;
        int usage;
    } cases[] = {
        {"KeyA", 4},
        {"KeyZ", 29},
        {"Digit1", 30},
        {"Digit9", 38},
        {"Digit0", 39},
        {"F1", 58},
        {"F12", 69},
        {"F13", 0},
        {"F0", 0},
        {"Enter", 40},
        {"Escape", 41},
        {"Space", 44},
        {"Backquote", 53},
        {"Slash", 56},
        {"ArrowRight", 79},
        {"ArrowUp", 82},
        {"ControlLeft", 224},
        {"ShiftRight", 229},
        {"AltRight", 230},
        {"Key", 0},
        {"KeyAA", 0},
        {"Keya", 0},
        {"Digit", 0},
        {"Numpad1", 0},
        {"CapsLock", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keyUsageOf(c.code), c.usage) << c.code;
}

// The page names the player's keys by their codes: every bindable usage has one, and it leads
// back to the same usage; anything else has none.
TEST(BrowserKeys, EveryBindableUsageHasTheCodeThatGivesIt) {
    char code[16];
    for (int usage : browserKeyUsages()) {
        ASSERT_TRUE(keyCodeOf(usage, code)) << usage;
        EXPECT_EQ(keyUsageOf(code), usage) << code;
    }
    // Caps Lock, Print Screen, Pause, the keypad's Enter, the right GUI key, out of range.
    for (int usage : {0, 3, 57, 70, 72, 88, 231, 512, -1}) {
        EXPECT_FALSE(keyCodeOf(usage, code)) << usage;
        EXPECT_STREQ(code, "") << usage;
    }
}

// KeyboardEvent.code values a keyboard can send (W3C UI Events), written out here rather than
// taken from the backend, so a key the backend learns to bind is checked without being listed.
std::vector<std::string> everyKeyboardCode() {
    std::vector<std::string> codes = {"Backquote",
                                      "Backslash",
                                      "BracketLeft",
                                      "BracketRight",
                                      "Comma",
                                      "Equal",
                                      "IntlBackslash",
                                      "IntlRo",
                                      "IntlYen",
                                      "Minus",
                                      "Period",
                                      "Quote",
                                      "Semicolon",
                                      "Slash",
                                      "AltLeft",
                                      "AltRight",
                                      "Backspace",
                                      "CapsLock",
                                      "ContextMenu",
                                      "ControlLeft",
                                      "ControlRight",
                                      "Enter",
                                      "MetaLeft",
                                      "MetaRight",
                                      "ShiftLeft",
                                      "ShiftRight",
                                      "Space",
                                      "Tab",
                                      "Convert",
                                      "KanaMode",
                                      "Lang1",
                                      "Lang2",
                                      "NonConvert",
                                      "Delete",
                                      "End",
                                      "Help",
                                      "Home",
                                      "Insert",
                                      "PageDown",
                                      "PageUp",
                                      "ArrowDown",
                                      "ArrowLeft",
                                      "ArrowRight",
                                      "ArrowUp",
                                      "NumLock",
                                      "NumpadAdd",
                                      "NumpadComma",
                                      "NumpadDecimal",
                                      "NumpadDivide",
                                      "NumpadEnter",
                                      "NumpadEqual",
                                      "NumpadMultiply",
                                      "NumpadSubtract",
                                      "Escape",
                                      "PrintScreen",
                                      "ScrollLock",
                                      "Pause",
                                      "Fn",
                                      "AudioVolumeMute",
                                      "AudioVolumeDown",
                                      "AudioVolumeUp",
                                      "MediaPlayPause",
                                      "BrowserBack",
                                      "BrowserHome"};
    for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(std::string("Key") + c);
    for (char c = '0'; c <= '9'; ++c) {
        codes.push_back(std::string("Digit") + c);
        codes.push_back(std::string("Numpad") + c);
    }
    for (int f = 1; f <= 24; ++f) {
        std::string name = "F";
        name += std::to_string(f);
        codes.push_back(name);
    }
    return codes;
}

using AtlasLine = std::tuple<int, uint32_t, std::string>;  // size, colour, text

std::set<AtlasLine> readAtlas(Language language) {
    const std::string path = std::string(HANEMARI_TEXT_ATLASES) + "/" + textAtlasFile(language);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> packed{std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> bytes;
    std::set<AtlasLine> lines;
    if (!unpackTextAtlas(packed, bytes)) return lines;
    TextAtlasReader reader{bytes.data(), bytes.size(), 0};
    TextAtlasEntry e;
    while (reader.next(e)) lines.insert({e.size, e.colour, e.text});
    EXPECT_TRUE(reader.complete()) << path;
    return lines;
}

// Read once, by the first test that asks.
const std::set<AtlasLine>& atlasOf(Language language) {
    static const std::set<AtlasLine> atlases[] = {readAtlas(Language::Japanese),
                                                  readAtlas(Language::English)};
    return atlases[int(language)];
}

void expectInAtlas(const std::set<AtlasLine>& atlas, const Overlay& overlay, const char* what) {
    for (int i = 0; i < overlay.textCount; ++i) {
        const OverlayText& t = overlay.texts[i];
        EXPECT_TRUE(atlas.count({kOverlayTextSize, t.colour, t.text})) << what << ": " << t.text;
    }
}

TEST(BrowserKeys, TheTextAtlasNamesEveryKeyThePlayerCanBind) {
    for (Language language : {Language::Japanese, Language::English})
        ASSERT_FALSE(atlasOf(language).empty()) << textAtlasFile(language);
    int bindable = 0;
    for (const std::string& code : everyKeyboardCode()) {
        const int usage = keyUsageOf(code.c_str());
        if (usage == 0) continue;
        ++bindable;
        for (Language language : {Language::Japanese, Language::English})
            for (int gameKey = 0; gameKey < kGameKeyCount; ++gameKey) {
                PauseMenu menu;
                openMenu(menu);
                menu.page = MenuPage::Controls;
                Settings settings;
                menu.cursor = menu.rebinding = gameKey;
                menuRebind(menu, settings, usage, false);
                Overlay overlay;
                menuOverlay(menu, settings, language, overlay);
                expectInAtlas(atlasOf(language), overlay, code.c_str());
                // The main page too: its help line leaves out a menu key bound to a game key.
                menu.page = MenuPage::Main;
                menu.cursor = RowResume;
                menu.screenshotOffered = false;
                menuOverlay(menu, settings, language, overlay);
                expectInAtlas(atlasOf(language), overlay, code.c_str());
            }
    }
    EXPECT_EQ(bindable, int(browserKeyUsages().size()));
    for (Language language : {Language::Japanese, Language::English}) {
        Overlay overlay;
        hintOverlay(Settings{}, language, overlay);
        expectInAtlas(atlasOf(language), overlay, "the hint");
    }
}

// The main page as the browser shows it (no Window size row, no F12): every value each row can
// take, Whole pixels only among them, in both languages.
TEST(BrowserKeys, TheTextAtlasHoldsTheMainPageWithEveryValue) {
    for (Language language : {Language::Japanese, Language::English})
        for (int switches = 0; switches < 8; ++switches)
            for (int volume = 0; volume <= kMaxVolume; ++volume) {
                PauseMenu menu;
                openMenu(menu);
                menu.scaleOffered = menu.screenshotOffered = false;
                Settings settings;
                settings.wholePixels = switches & 1;
                settings.fullscreen = switches & 2;
                settings.pauseOnFocusLoss = switches & 4;
                settings.musicVolume = volume;
                settings.effectsVolume = kMaxVolume - volume;
                Overlay overlay;
                menuOverlay(menu, settings, language, overlay);
                expectInAtlas(atlasOf(language), overlay, "the main page");
            }
}

// The page fetches only the starting language's atlas before the title: neither carries a
// line of the other language's menu pages that its own does not show.
TEST(BrowserKeys, EachAtlasLeavesOutTheOtherLanguagesMenu) {
    auto menuLines = [](Language language) {
        std::set<AtlasLine> lines;
        for (MenuPage page : {MenuPage::Main, MenuPage::Controls}) {
            PauseMenu menu;
            openMenu(menu);
            menu.page = page;
            menu.scaleOffered = menu.screenshotOffered = false;
            Overlay overlay;
            menuOverlay(menu, Settings{}, language, overlay);
            for (int i = 0; i < overlay.textCount; ++i)
                lines.insert({kOverlayTextSize, overlay.texts[i].colour, overlay.texts[i].text});
        }
        return lines;
    };
    const std::set<AtlasLine> menus[] = {menuLines(Language::Japanese),
                                         menuLines(Language::English)};
    int othersOnly = 0;
    for (int own = 0; own < 2; ++own)
        for (const AtlasLine& line : menus[1 - own]) {
            if (menus[own].count(line)) continue;
            ++othersOnly;
            EXPECT_FALSE(atlasOf(Language(own)).count(line)) << own << ": " << std::get<2>(line);
        }
    EXPECT_GT(othersOnly, 20);  // the two menus' labels differ
}

// The screens' lines that name keys, with any key the browser can bind on each key they name,
// are drawn from the atlas: whole, or put together from its pieces as the browser's font does.
TEST(BrowserKeys, TheScreensLinesWithAnyKeyBoundAreMadeFromTheAtlas) {
    const std::vector<int> named = {KeyEnter, KeyC, KeyUp, KeyDown};
    int lines = 0;
    for (int usage : browserKeyUsages())
        for (int key : named)
            for (Language language : {Language::Japanese, Language::English})
                for (void (*step)(World&) : {stepModeSelect, stepStageSelect, stepMusicRoom}) {
                    fake::reset();
                    resetRunState();
                    fake::language = language;
                    fake::boundKeys = {{key, usage}};
                    // The touch controls' and a pad's names once, with the first usage.
                    if (usage == browserKeyUsages()[0] && key == KeyEnter)
                        for (InputKind input : {InputKind::Touch, InputKind::Pad}) {
                            fake::inputKind = input;
                            step(world);
                        }
                    fake::inputKind = InputKind::Keys;
                    step(world);
                    int size = 20;
                    for (const std::string& call : fake::log()) {
                        std::istringstream in(call);
                        std::string op;
                        in >> op;
                        if (op == "setTextSize") in >> size;
                        if (op != "drawText") continue;
                        // "drawText X Y TEXT RRGGBB EDGE": the text may hold spaces.
                        const size_t start = call.find(' ', call.find(' ', 9) + 1) + 1;
                        const size_t end = call.rfind(' ', call.rfind(' ') - 1);
                        const std::string text = call.substr(start, end - start);
                        const uint32_t colour =
                            uint32_t(std::stoul(call.substr(end + 1, 6), nullptr, 16));
                        const std::set<AtlasLine>& atlas = atlasOf(language);
                        std::vector<size_t> pieces;
                        EXPECT_TRUE(atlasPieces(
                            text,
                            [&](const std::string& piece) {
                                return atlas.count({size, colour, piece}) != 0;
                            },
                            pieces))
                            << text << " with usage " << usage;
                        ++lines;
                    }
                }
    EXPECT_GT(lines, 1000);
}

}  // namespace
