// Per-frame work time for benchmarks: from the frame's start (pumpMessages) to the end of its
// present's drawing, without the pacing sleep or a result screen's wait for a key. On only when
// the environment names a file in HANEMARI_FRAME_STATS; the figures are written at shutdown
// (with HANEMARI_FRAME_STATS_ALL set too, also one `f N WALL_US CPU_US` line per frame).
#pragma once

namespace kit {

void frameStatsStart();  // initMedia: reads the environment
void frameWorkBegin();   // pumpMessages: a new frame starts now
void frameWorkEnd();     // presentFrame, before pacing: the frame's work is done
void frameWorkResume();  // presentFrame, after pacing: later work counts from here
void frameWaitBegin();   // waitAnyKey: time until frameWaitEnd is not work
void frameWaitEnd();
void frameStatsFinish();  // shutdownMedia: writes the figures

}  // namespace kit
