// Shared set-up for the Play screen's tests: the start-up assets loaded into the fake kit (so
// the log names images and sounds by their stems), key counters set or stepped, and the
// player placed on a map.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "fake_kit.h"
#include "media/media.h"
#include "play/game_state.h"
#include "play/play.h"

struct StageFixture : ::testing::Test {
    void SetUp() override {
        fake::reset();
        resetRunState();
        ASSERT_TRUE(startUp());
        world.currentMusic = world.titleMusic;
        world.game = GameState{};
        fake::clearLog();
    }

    // Sets each key's hold counter directly (1 pressed, >1 held); every other key is up.
    static void setCounters(const std::map<int, int>& counters) {
        for (int32_t& k : world.keyHeld) k = 0;
        for (auto [key, count] : counters) world.keyHeld[key] = count;
    }

    // One frame of the keyboard as the frame loop reads it: `down` are the keys down now.
    static void stepKeys(const std::set<int>& down) {
        uint8_t snapshot[256] = {};
        for (int k : down) snapshot[k] = 1;
        updateKeyHeld(world, snapshot);
    }

    static void place(int map, int x, int y, int vx = 0, int vy = 0, bool airborne = false) {
        world.game.stageIndex = map;
        world.game.playerX = x;
        world.game.playerY = y;
        world.game.playerVX = vx;
        world.game.playerVY = vy;
        world.game.airborne = airborne;
    }

    struct Draw {
        int x, y;
        std::string image;
        int transparent;
        bool operator==(const Draw&) const = default;
    };
    // The drawImage calls logged so far, parsed.
    static std::vector<Draw> draws() {
        std::vector<Draw> out;
        for (const std::string& line : fake::logOf({"drawImage"})) {
            std::istringstream in(line.substr(line.find(' ') + 1));
            Draw d{};
            in >> d.x >> d.y >> d.image >> d.transparent;
            out.push_back(d);
        }
        return out;
    }
};
