#pragma once

#include <cstddef>

// The shell's frame statistics: what a frame cost and what the engine holds, for a game maker.
//
// Per frame: its time (the real time the engine's frame took, start to present: it varies from
// run to run even on the headless virtual clock), the device's draw calls and triangles, and the
// GL calls through the engine's dispatch table (gGL; the shell's and the host's own calls at the
// present are not among them: on the title screen the game benchmark's preloaded counter, which
// sees every call, counts 34 where this counts 28). Now and then: the managed heap (used bytes as it
// stands, no collection; the collector's size), the resident set and the allocators' totals
// (player/MemoryFigures.h), and the mixer's voices playing (IAudio). The frame times of the last second of run-loop time give the median
// and the worst. The overlay's own drawing and its GL calls are not counted.
//
// `--stats [N]` prints one line every Nth drawn frame on standard output (headless or not):
//   stats frame=60 frameMs=0.412 medianMs=0.398 worstMs=1.204 drawCalls=12 glCalls=143
//   triangles=24 voices=2 managed=1234567 managedHeap=4194304 resident=89128960 total=12345678 NAME=bytes ...
// In a window F3 shows and hides the overlay: a dark box in the band at the bottom of the screen
// (below the game's board, its text made smaller until it fits there) with the same figures, refreshed
// four times a second (--stats starts it shown). Headless nothing is drawn: the frames stay the
// same with and without --stats.
//
// Off (no --stats, no overlay) a frame costs two clock reads and a store; the GL calls are only
// counted (a counting table in front of the driver's) while the statistics are on, and the
// resident set is read at most four times a second of real time. Main thread.

// Reads --stats and installs the player's frame-drawn step; once, after the engine started.
void StartFrameStats();
// Around the engine's frame (PlayerShellEngine::RunFrame).
void FrameStatsBeginFrame();
void FrameStatsEndFrame();
// F3 in the window.
void ToggleStatsOverlay();
// Removes the GL call counting (shutdown).
void StopFrameStats();

// The frame times of the last second: a ring of the recent frames' end times and durations, with
// the median and the worst of those that ended within `window` seconds of the newest. No
// allocation.
class FrameTimeWindow
{
public:
    static constexpr int kCapacity = 512;

    void Add(double endTime, float milliseconds);
    int Count() const { return m_Count; }
    // The newest frame's time; 0 when there is none.
    float Last() const;
    // Over the frames that ended after newest - window (the newest included); 0 when empty. The
    // median of an even count is the mean of the two middle values.
    void Summary(double window, float& median, float& worst, int& frames) const;

private:
    double m_End[kCapacity] = {};
    float m_Ms[kCapacity] = {};
    int m_Next = 0;
    int m_Count = 0;
};
