// A recording fake of the media kit, linked into the game's tests in place of SDL.
// Every kit call is logged as one readable line ("drawImage 0 0 title 0"), with handles shown
// as the stem of the file they were loaded from; keyboard, closing and random numbers are
// scripted by the test.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "media/media.h"

namespace fake {

// Forget every call, handle and script; the next loads start from fresh handles.
void reset();

// The calls made since the last reset or clearLog, one line each.
const std::vector<std::string>& log();
void clearLog();
// Only the lines whose first word is one of `ops` ("playSound", "drawText", ...).
std::vector<std::string> logOf(std::initializer_list<const char*> ops);

// Keys down in the snapshots that readKeyboard and waitAnyKey read, one entry per read.
// When the script runs out, readKeyboard reports no key down and, if closeWhenScriptEnds,
// pumpMessages reports the window closed from then on.
void scriptKeys(std::initializer_list<std::set<int>> snapshots);
void pushKeys(const std::set<int>& snapshot);
extern bool closeWhenScriptEnds;
// A game action delivered once `afterReads` snapshots have been read (by readKeyboard and
// waitAnyKey): takeGameAction returns it from then on, once, and a waitAnyKey ends at it.
void scriptAction(uint64_t afterReads, int code);

// Long runs: with recording off no call is logged (the log stays empty), and a snapshot
// source, when set, replaces the scripted snapshots: it fills one snapshot per read and
// returns false once the run is over, which then counts as the end of the script.
extern bool recording;
using SnapshotSource = bool (*)(uint8_t snapshot[256]);
extern SnapshotSource snapshotSource;

// Paths that fail to load (loadImage/loadSound return -1).
void failLoad(const std::string& path);
// Results of randomUpTo, in order, whatever state it is given; when empty it returns 0.
void scriptRandom(std::initializer_list<int> values);
// presentFrame returns -1 from this call number on (1-based); 0 = never.
extern int failPresentAt;
// initMedia returns this.
extern int initResult;
// textLanguage returns this.
extern Language language;
// The keys boundKeyName names: the USB usage bound to a game key (KeyEnter, KeyC, ...); a game
// key not in the map has its default key.
extern std::map<int, int> boundKeys;
// What boundKeyName takes the player to hold: other than Keys, it names the controls.
extern InputKind inputKind;

// Sound handles alive (loaded and not deleted).
int liveSounds();
// Loads of sounds so far.
int soundLoads();
// The paths of the loads that named their sound music (SoundKind::Music), in order; the log's
// loadSound lines do not show it.
const std::vector<std::string>& musicLoads();

}  // namespace fake
