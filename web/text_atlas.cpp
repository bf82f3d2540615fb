// Renders every text line the game prepares at start-up with the desktop's font path into the
// browser build's text atlas. The game's own start-up runs over the null kit, whose
// prepareText hook lists the lines, and the kit's overlays give theirs, so new texts are picked
// up without a list kept here.
//   text_atlas OUT.bin
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/game_loop.h"
#include "media/null/null_kit.h"
#include "media/platform.h"
#include "media/web/key_usage.h"
#include "media/web/text_atlas_format.h"
#include "shell/pause_menu.h"

namespace {

std::set<std::tuple<int, uint32_t, std::string>> prepared;

int clampTextSize(int size) { return size < 1 ? 1 : size > 512 ? 512 : size; }

void notePrepared(int size, const char* text, uint32_t colour) {
    if (text && *text) prepared.insert({clampTextSize(size), colour & 0xffffff, text});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_atlas OUT.bin\n");
        return 2;
    }
    nullKitPreparedText = notePrepared;
    if (!startUp()) return 1;
    // The kit's own overlay lines (pause menu, notes, hint) in every language, with the values
    // the menu can show: every volume, scale and switch of the settings table, and every key's
    // name. The hint names the default keys only: rebinding a key dismisses it (comforts.cpp).
    for (Language language : {Language::Japanese, Language::English}) {
        int count = 0;
        const char* const* texts = overlayTexts(language, count);
        for (int i = 0; i < count; ++i) notePrepared(kOverlayTextSize, texts[i], 0);
        auto noteOverlayLines = [](const Overlay& overlay) {
            for (int i = 0; i < overlay.textCount; ++i)
                notePrepared(kOverlayTextSize, overlay.texts[i].text, overlay.texts[i].colour);
        };
        Overlay overlay;
        Settings settings;
        hintOverlay(settings, language, overlay);
        noteOverlayLines(overlay);
        for (bool saved : {true, false})
            notePrepared(kOverlayTextSize, screenshotNoteText(language, saved), 0);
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
    std::vector<uint8_t> bytes(kTextAtlasMagic, kTextAtlasMagic + kTextAtlasMagicSize);
    for (const auto& [size, colour, text] : prepared) {
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
        if (!platform::renderLine(size, text.c_str(), colour, w, h, argb)) {
            std::fprintf(stderr, "text_atlas: cannot render \"%s\"\n", text.c_str());
            return 1;
        }
        // The atlas keeps only the alpha: every visible pixel must be the line's colour, and
        // every invisible one the same value.
        uint32_t zero = 0;
        bool zeroSeen = false;
        for (uint32_t p : argb) {
            if (p >> 24) {
                if ((p & 0xffffff) != colour) {
                    std::fprintf(stderr, "text_atlas: \"%s\" is not one colour\n", text.c_str());
                    return 1;
                }
            } else if (!zeroSeen) {
                zero = p;
                zeroSeen = true;
            } else if (p != zero) {
                std::fprintf(stderr, "text_atlas: \"%s\" has mixed clear pixels\n", text.c_str());
                return 1;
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
    platform::stopFonts();
    std::vector<uint8_t> packed;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!packTextAtlas(bytes, packed) || !f ||
        std::fwrite(packed.data(), 1, packed.size(), f) != packed.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "text_atlas: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("text_atlas: %zu lines, %zu bytes\n", prepared.size(), packed.size());
    return 0;
}
