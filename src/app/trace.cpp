// Formats the trace line. Only integers, booleans and the kit's own event text go in, so the
// same run gives the same bytes on every machine and build.
#include "app/trace.h"

#include <charconv>

#include "media/media.h"
#include "play/game_state.h"

namespace {

struct LineWriter {
    std::string s;
    bool first = true;

    void key(const char* name) {
        s += first ? "{\"" : ",\"";
        first = false;
        s += name;
        s += "\":";
    }
    void num(int64_t v) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
    }
    void flag(bool v) { s += v ? "true" : "false"; }
    void field(const char* name, int64_t v) {
        key(name);
        num(v);
    }
    void boolField(const char* name, bool v) {
        key(name);
        flag(v);
    }
};

// The key counters in trace order: Enter, Z, C, Up, Left, Right, Down.
constexpr int kTraceKeys[] = {KeyEnter, KeyZ, KeyC, KeyUp, KeyLeft, KeyRight, KeyDown};

}  // namespace

std::string traceLine(int64_t frame, std::string_view events) {
    LineWriter w;
    w.s.reserve(1024 + events.size());
    w.field("frame", frame);
    w.field("screen", screenState);
    w.key("keyHeld");
    w.s += '[';
    for (size_t i = 0; i < std::size(kTraceKeys); ++i) {
        if (i) w.s += ',';
        w.num(keyHeld[kTraceKeys[i]]);
    }
    w.s += ']';
    w.field("modeCursor", modeCursor);
    w.field("stageCursor", stageCursor);
    w.field("stageNumber", stageNumber);
    w.field("trackCursor", trackCursor);
    w.field("stageIndex", game.stageIndex);
    w.field("stageFrames", game.stageFrames);
    w.field("playerX", game.playerX);
    w.field("playerY", game.playerY);
    w.field("playerVX", game.playerVX);
    w.field("playerVY", game.playerVY);
    w.field("facingLeft", game.facingLeft);
    w.boolField("airborne", game.airborne);
    w.boolField("hitLock", game.hitLock);
    w.field("cameraX", game.cameraX);
    w.field("worldWidth", game.worldWidth);
    w.boolField("bossMode", game.bossMode);
    w.boolField("doorFade", game.doorFade);
    w.field("fadeLevel", game.fadeLevel);
    w.field("bossFrames", game.bossFrames);
    w.field("bossX", game.bossX);
    w.field("bossY", game.bossY);
    w.field("bossVX", game.bossVX);
    w.field("bossVY", game.bossVY);
    w.field("bossHP", game.bossHP);
    w.boolField("bossAlive", game.bossAlive);
    w.boolField("playerDead", game.playerDead);
    w.boolField("gameCleared", game.gameCleared);

    w.key("fireballs");
    w.s += '[';
    for (int i = 0; i < kFireballSlots; ++i) {
        const Fireball& f = game.fireballs[i];
        w.s += i ? ",[" : "[";
        w.num(f.x);
        w.s += ',';
        w.num(f.y);
        w.s += ',';
        w.flag(f.spent);
        w.s += ']';
    }
    w.s += ']';

    // The block of the stage being played, or of the stage whose arena it is; -1 (stage select
    // before the first choice) gives the last stage's block (stage 4's, which holds no enemies).
    const int block = ((game.stageIndex % kStageCount) + kStageCount) % kStageCount;
    int count = enemyCount[block];
    if (count < 0) count = 0;
    if (count > kEnemySlotsPerStage) count = kEnemySlotsPerStage;
    w.key("enemies");
    w.s += '[';
    for (int i = 0; i < count; ++i) {
        const Enemy& e = game.enemies[block * kEnemySlotsPerStage + i];
        w.s += i ? ",[" : "[";
        w.flag(e.alive != 0);
        w.s += ',';
        w.num(e.x);
        w.s += ',';
        w.num(e.y);
        w.s += ',';
        w.num(e.vx);
        w.s += ',';
        w.num(e.vy);
        w.s += ']';
    }
    w.s += ']';

    w.key("events");
    w.s += '[';
    w.s += events;
    w.s += "]}\n";
    return w.s;
}
