// The player: one frame of movement (input, vertical step, moves), its drawing, the door
// test, the camera and the fall test. Integer pixels and pixels per frame; every cell is
// position / 32 with C++'s truncation toward zero, which the probes near x 0 and above the
// map rely on.
#include "maps.h"
#include "play/effects.h"
#include "play/game_state.h"
#include "play/play.h"

namespace {

constexpr int kWalkSpeed = 2;
constexpr int kIceSpeed = 3;
constexpr int kJumpSpeed = -20;
constexpr int kBumpSpeed = 2;     // falling speed after hitting a ceiling
constexpr int kCameraLead = 320;  // the player is kept at the screen's centre line
constexpr int kFallOutY = 480;    // below this the player has left the map
constexpr int kFirstLandingRow = 1;
constexpr int kLastLandingRow = 13;

// A cell of the map the player is in.
struct Cells {
    int map;
    int operator()(int row, int col) const { return tileAt(map, row, col); }
};

bool holdsUp(int code) { return code == TileFloor || code == TileBlock || code == TileIce; }

}  // namespace

void updatePlayer(World& w) {
    GameState& g = w.game;
    const Cells tile{g.stageIndex};

    // Horizontal input. A key in its first frame (counter 1) neither starts nor stops a move.
    if (keyHeldDown(w, KeyRight)) {
        g.playerVX = kWalkSpeed;
        g.facingLeft = 0;
    }
    if (keyHeldDown(w, KeyLeft)) {
        g.playerVX = -kWalkSpeed;
        g.facingLeft = 1;
    }
    {
        const int r = g.playerY / kTileSize, c = g.playerX / kTileSize;
        const bool overIce = tile(r + 1, c) == TileIce || tile(r + 1, c + 1) == TileIce;
        if (w.keyHeld[KeyLeft] == 0 && w.keyHeld[KeyRight] == 0 && !overIce) g.playerVX = 0;
    }
    if ((keyHeldDown(w, KeyLeft) || keyHeldDown(w, KeyRight)) && keyHeldDown(w, KeyZ))
        g.playerVX *= 2;

    // Vertical step. Landing is tested only with the top edge in rows 1..13: above the map
    // and in the bottom row nothing holds the player up.
    const int r = g.playerY / kTileSize;
    bool support = false;
    if (r >= kFirstLandingRow && r <= kLastLandingRow && g.playerVY >= 0) {
        support = holdsUp(tile(r + 1, g.playerX / kTileSize)) ||
                  holdsUp(tile(r + 1, (g.playerX + 29) / kTileSize));
    }
    if (support) {
        g.playerVY = 0;
        // Quirk: landing takes two frames, the first stops the fall where it is, the second
        // (already standing) snaps to the row's top and starts any ice slide; kept for
        // exactness, every landing in the traces shows it.
        if (!g.airborne) {
            g.playerY = kTileSize * r;
            g.hitLock = false;
            if (tile(r + 1, g.playerX / kTileSize) == TileIce ||
                tile(r + 1, (g.playerX + 31) / kTileSize) == TileIce)
                g.playerVX = g.facingLeft == 1 ? -kIceSpeed : kIceSpeed;
        }
        g.airborne = false;
        if (keyPressed(w, KeyC)) {
            playSound(w, w.assets.jumpSound, 1, 1);
            g.airborne = true;
            g.playerVY = kJumpSpeed;
        }
    } else {
        // Floor stops a rising head; ice in the top row pushes the player down whichever way
        // it moves. Either way the player drops to the next row boundary.
        const int c = g.playerX / kTileSize;
        const bool floorAtHead = tile(r, c) == TileFloor || tile(r, c + 1) == TileFloor;
        const bool iceAtHead = tile(r, c) == TileIce || tile(r, c + 1) == TileIce;
        if ((r > 0 && g.playerVY < 0 && floorAtHead) || iceAtHead) {
            g.playerVY = kBumpSpeed;
            g.playerY = kTileSize * (r + 1);
        } else {
            g.playerVY += 1;
            g.airborne = true;
        }
    }

    // Horizontal move: only the row the top edge reaches this frame is probed. A door or a
    // marker in the pair lets the move through whatever the other cell holds.
    if (g.playerY < 0) {
        g.playerX += g.playerVX;
    } else {
        const int row = (g.playerY + g.playerVY) / kTileSize;
        const int c2 = (g.playerX + g.playerVX) / kTileSize;
        const int left = tile(row, c2), right = tile(row, c2 + 1);
        const bool passes = left == TileDoor || right == TileDoor ||
                            (left == TileEmpty && right == TileEmpty) || left == TileMarker ||
                            right == TileMarker;
        if (passes) g.playerX += g.playerVX;
    }
    g.playerY += g.playerVY;

    if (g.playerX > g.worldWidth - kTileSize) {
        g.playerX = g.worldWidth - kTileSize;
    } else if (g.playerX < 0) {
        g.playerX = 0;
    }
}

void drawPlayer(const World& w) {
    const GameState& game = w.game;
    drawImage(w, game.playerX - game.cameraX, game.playerY,
              game.facingLeft != 0 ? w.assets.charactor2 : w.assets.charactor, 1);
}

void checkDoor(World& w) {
    GameState& game = w.game;
    const Cells tile{game.stageIndex};
    // Looks one step ahead of the moved player; Up must be a fresh press.
    const int row = (game.playerY + game.playerVY) / kTileSize;
    const int c3 = (game.playerX + game.playerVX) / kTileSize;
    if ((tile(row, c3 + 1) == TileDoor || tile(row, c3) == TileDoor) && keyPressed(w, KeyUp)) {
        playSound(w, w.assets.doorSound, 1, 1);
        game.bossMode = true;
        game.doorFade = true;
    }
}

void updateCamera(World& w) {
    GameState& game = w.game;
    const int t = game.playerX - kCameraLead;
    const int last = game.worldWidth - kScreenWidth;
    game.cameraX = t < 0 ? 0 : (t < last ? t : last);
}

void checkFall(World& w) {
    if (w.game.playerY > kFallOutY) runGameOver(w);
}
