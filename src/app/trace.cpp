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

std::string traceLine(const World& run, int64_t frame, std::string_view events) {
    LineWriter w;
    w.s.reserve(1024 + events.size());
    w.field("frame", frame);
    w.field("screen", run.screenState);
    w.key("keyHeld");
    w.s += '[';
    for (size_t i = 0; i < std::size(kTraceKeys); ++i) {
        if (i) w.s += ',';
        w.num(run.keyHeld[kTraceKeys[i]]);
    }
    w.s += ']';
    w.field("modeCursor", run.modeCursor);
    w.field("stageCursor", run.stageCursor);
    w.field("stageNumber", run.stageNumber);
    w.field("trackCursor", run.trackCursor);
    w.field("stageIndex", run.game.stageIndex);
    w.field("stageFrames", run.game.stageFrames);
    w.field("playerX", run.game.playerX);
    w.field("playerY", run.game.playerY);
    w.field("playerVX", run.game.playerVX);
    w.field("playerVY", run.game.playerVY);
    w.field("facingLeft", run.game.facingLeft);
    w.boolField("airborne", run.game.airborne);
    w.boolField("hitLock", run.game.hitLock);
    w.field("cameraX", run.game.cameraX);
    w.field("worldWidth", run.game.worldWidth);
    w.boolField("bossMode", run.game.bossMode);
    w.boolField("doorFade", run.game.doorFade);
    w.field("fadeLevel", run.game.fadeLevel);
    w.field("bossFrames", run.game.bossFrames);
    w.field("bossX", run.game.bossX);
    w.field("bossY", run.game.bossY);
    w.field("bossVX", run.game.bossVX);
    w.field("bossVY", run.game.bossVY);
    w.field("bossHP", run.game.bossHP);
    w.boolField("bossAlive", run.game.bossAlive);
    w.boolField("playerDead", run.game.playerDead);
    w.boolField("gameCleared", run.game.gameCleared);

    w.key("fireballs");
    w.s += '[';
    for (int i = 0; i < kFireballSlots; ++i) {
        const Fireball& f = run.game.fireballs[i];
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
    const int block = ((run.game.stageIndex % kStageCount) + kStageCount) % kStageCount;
    int count = run.enemyCount[block];
    if (count < 0) count = 0;
    if (count > kEnemySlotsPerStage) count = kEnemySlotsPerStage;
    w.key("enemies");
    w.s += '[';
    for (int i = 0; i < count; ++i) {
        const Enemy& e = run.game.enemies[block * kEnemySlotsPerStage + i];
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
