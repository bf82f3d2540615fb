// The stages in play order, one row each with what sets them apart: the track that loops while
// the stage is played and its name on the stage select. The number of stages is this table's
// length. Each stage's two maps (maps.cpp) and its enemy roster (roster.cpp) are listed in the
// same order, and the compiler refuses either list if it does not have one entry per row.
#pragma once

#include <iterator>

struct StageInfo {
    const char* music;         // looping track, loaded afresh on every entry to the stage
    const char* nameJapanese;  // stage-select entry, 20 pixels high
    const char* nameEnglish;
};

inline constexpr StageInfo kStages[] = {
    {"./BGM/music01.mp3", "ステージ1", "Stage 1"},  // stageIndex 0
    {"./BGM/music02.mp3", "ステージ2", "Stage 2"},  // 1
    {"./BGM/music03.mp3", "ステージ3", "Stage 3"},  // 2
    {"./BGM/music04.mp3", "ステージ4", "Stage 4"},  // 3
};

constexpr int kStageCount = static_cast<int>(std::size(kStages));
