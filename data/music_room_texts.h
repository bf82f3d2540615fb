// The music room's constant texts: per track the list text, the file Enter plays and up to
// seven lines of commentary, in Japanese and in English.
#pragma once

constexpr int kMusicTrackCount = 8;
constexpr int kMaxCommentLines = 7;

struct MusicTrack {
    const char* listText;  // "No.01 ..." as listed
    const char* path;      // loaded by Enter, exactly as passed to the kit
    int commentLines;      // 2 to 7
    const char* comment[kMaxCommentLines];
};

extern const MusicTrack kMusicTracks[kMusicTrackCount];
// The same tracks with their titles and commentary in English (same files, same lines).
extern const MusicTrack kMusicTracksEnglish[kMusicTrackCount];
