// Renders every text line the game prepares at start-up with the desktop's font path into the
// browser build's text atlases, one per language (the page fetches the starting language's
// before the title and the other behind it). The game's own start-up runs over the null kit,
// whose prepareText hook lists the lines with the language that shows them, and the kit's
// overlays give theirs, so new texts are picked up without a list kept here.
//   text_atlas OUT_FOLDER   (writes text_atlas_ja.bin and text_atlas_en.bin there)
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/game_loop.h"
#include "media/null/null_kit.h"
#include "media/platform.h"
#include "media/web/key_usage.h"
#include "media/web/text_atlas_format.h"
#include "screens/screens.h"
#include "shell/pause_menu.h"
#include "shell/progress_view.h"

namespace {

using Line = std::tuple<int, uint32_t, std::string>;  // size, colour, text
std::set<Line> prepared[kTextLanguages];              // by Language

int clampTextSize(int size) { return size < 1 ? 1 : size > 512 ? 512 : size; }

void notePrepared(int size, const char* text, uint32_t colour, std::optional<Language> shownIn) {
    if (!text || !*text) return;
    for (Language language : {Language::Japanese, Language::English})
        if (!shownIn || *shownIn == language)
            prepared[int(language)].insert({clampTextSize(size), colour & 0xffffff, text});
}

// One language's lines rendered, packed and written; false (after a line saying why) on failure.
bool writeAtlas(const std::set<Line>& lines, const std::string& path) {
    std::vector<uint8_t> bytes(kTextAtlasMagic, kTextAtlasMagic + kTextAtlasMagicSize);
    for (const auto& [size, colour, text] : lines) {
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
        if (!platform::renderLine(size, text.c_str(), colour, w, h, argb)) {
            std::fprintf(stderr, "text_atlas: cannot render \"%s\"\n", text.c_str());
            return false;
        }
        // The atlas keeps only the alpha: every visible pixel must be the line's colour, and
        // every invisible one the same value.
        uint32_t zero = 0;
        bool zeroSeen = false;
        for (uint32_t p : argb) {
            if (p >> 24) {
                if ((p & 0xffffff) != colour) {
                    std::fprintf(stderr, "text_atlas: \"%s\" is not one colour\n", text.c_str());
                    return false;
                }
            } else if (!zeroSeen) {
                zero = p;
                zeroSeen = true;
            } else if (p != zero) {
                std::fprintf(stderr, "text_atlas: \"%s\" has mixed clear pixels\n", text.c_str());
                return false;
            }
        }
        putTextAtlasU(bytes, uint32_t(size), 2);
        putTextAtlasU(bytes, colour, 4);
        putTextAtlasU(bytes, zero, 4);
        putTextAtlasU(bytes, uint32_t(text.size()), 2);
        bytes.insert(bytes.end(), text.begin(), text.end());
        putTextAtlasU(bytes, uint32_t(w), 2);
        putTextAtlasU(bytes, uint32_t(h), 2);
        for (uint32_t p : argb) bytes.push_back(uint8_t(p >> 24));
    }
    std::vector<uint8_t> packed;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool written = packTextAtlas(bytes, packed) && f &&
                   std::fwrite(packed.data(), 1, packed.size(), f) == packed.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "text_atlas: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("text_atlas: %s: %zu lines, %zu bytes\n", path.c_str(), lines.size(),
                packed.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_atlas OUT_FOLDER\n");
        return 2;
    }
    nullKitPreparedText = notePrepared;
    if (!startUp()) return 1;
    // The pieces the game's lines that name keys are put together from, for any key the
    // browser can bind (font.cpp composes them).
    std::vector<std::string> names;
    for (int usage : browserKeyUsages()) names.push_back(keyName(usage));
    // ... and for the touch controls and a pad's buttons, which the lines name instead while
    // the player holds them.
    for (InputKind input : {InputKind::Touch, InputKind::Pad})
        for (Language language : {Language::Japanese, Language::English})
            for (int key = 0; key < kGameKeyCount; ++key)
                names.push_back(controlName(key, input, language));
    std::vector<const char*> namePointers;
    for (const std::string& name : names) namePointers.push_back(name.c_str());
    prepareKeyLinePieces(namePointers.data(), int(namePointers.size()));
    // The kit's own overlay lines (pause menu, notes, hint) in every language, with the values
    // the menu can show: every volume, scale and switch of the settings table, and every key's
    // name. The hint names the default keys only: rebinding a key dismisses it (comforts.cpp).
    // The progress shown over the picture: its labels and the characters times are drawn with,
    // in each of its colours.
    const char* const* labels = nullptr;
    const int labelCount = viewLabels(labels);
    for (uint32_t colour : {kViewColour, kViewBrightColour}) {
        for (int i = 0; i < labelCount; ++i)
            notePrepared(kOverlayTextSize, labels[i], colour, std::nullopt);
        for (const char* glyph : kTimeGlyphs)
            notePrepared(kOverlayTextSize, glyph, colour, std::nullopt);
    }
    for (Language language : {Language::Japanese, Language::English}) {
        int count = 0;
        const char* const* texts = overlayTexts(language, count);
        for (int i = 0; i < count; ++i) notePrepared(kOverlayTextSize, texts[i], 0, language);
        auto noteOverlayLines = [language](const Overlay& overlay) {
            for (int i = 0; i < overlay.textCount; ++i)
                notePrepared(kOverlayTextSize, overlay.texts[i].text, overlay.texts[i].colour,
                             language);
        };
        Overlay overlay;
        Settings settings;
        hintOverlay(settings, language, overlay);
        noteOverlayLines(overlay);
        for (bool saved : {true, false})
            notePrepared(kOverlayTextSize, screenshotNoteText(language, saved), 0, language);
        for (MenuPage page : {MenuPage::Main, MenuPage::Controls})
            for (int value = 0; value <= kMaxVolume; ++value) {
                PauseMenu menu;
                menu.open = true;
                menu.page = page;
                menu.screenshotOffered = false;  // as the browser shows it (F12 is the browser's)
                for (const SettingRow& row : kSettingRows) {
                    if (row.kind == SettingKind::Volume) settings.*row.number = value;
                    if (row.kind == SettingKind::Scale) settings.*row.number = value % 5;
                    if (row.kind == SettingKind::Switch) settings.*row.flag = value % 2 == 0;
                }
                menuOverlay(menu, settings, language, overlay);
                noteOverlayLines(overlay);
            }
        // The main page's help line with P, Esc or both bound to game keys (they then no longer
        // open the menu, and the line does not name them).
        for (int dash : {29, 19})
            for (int jump : {6, 41}) {
                PauseMenu menu;
                menu.open = true;
                menu.screenshotOffered = false;
                Settings rebound;
                rebound.bindings[GkDash] = dash;
                rebound.bindings[GkJump] = jump;
                menuOverlay(menu, rebound, language, overlay);
                noteOverlayLines(overlay);
            }
        // Every key the browser can bind, as the Controls page names it.
        for (int usage : browserKeyUsages()) {
            PauseMenu menu;
            menu.open = true;
            menu.page = MenuPage::Controls;
            Settings rebound;
            rebound.bindings[GkConfirm] = usage;
            menuOverlay(menu, rebound, language, overlay);
            noteOverlayLines(overlay);
        }
    }
    if (!platform::startFonts()) return 1;
    bool written = true;
    for (Language language : {Language::Japanese, Language::English})
        written = written && writeAtlas(prepared[int(language)],
                                        std::string(argv[1]) + "/" + textAtlasFile(language));
    platform::stopFonts();
    return written ? 0 : 1;
}
