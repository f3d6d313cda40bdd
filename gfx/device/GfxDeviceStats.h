#pragma once

#include <cstdint>

// What the device draws in one frame, and the screen-memory estimate.
//
// The draw code adds to the counters; the player loop resets them per frame; the shell reads them
// when it presents. The device keeps two records: the frame's and a saved copy
// (GfxDevice::SaveStats / RestoreStats) around work that must not count.
class GfxDeviceStats
{
public:
    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}

    // Stores width and height; each other value only when it is not negative. Then
    // screenBytes = width × height × (front + max(1, samples) × (back + depth)).
    virtual void SetScreenParams(int width, int height, int backBufferBytes, int frontBufferBytes,
                                 int depthBufferBytes, int samples);
    // Takes one int and does nothing.
    virtual void ReservedStatsOperation(int) {}

    // Zeroes the counters (the draw, batch and timing fields); screen fields and the frame clock stay.
    void ResetCounters();
    // Copies the counters and frameTime from `from`; the screen fields and insideFrameStats stay.
    void CopyCountersFrom(const GfxDeviceStats& from);

    // Per-draw bookkeeping of the draw code: one draw call with its primitives and vertices.
    void AddDrawCall(int primitives, int vertexCount)
    {
        ++drawCalls;
        triangles += primitives;
        triangleCount2 += primitives;
        vertices += vertexCount;
    }
    // One dynamic batch: its meshes, primitives, vertices and elapsed ticks.
    void AddBatch(int meshes, int primitives, int vertexCount, uint64_t ticks)
    {
        ++batches;
        batchedDrawCalls += meshes;
        batchedTriangles += primitives;
        batchedVertices += vertexCount;
        batchingTime += ticks;
    }

    // Written by the render-surface and buffer code.
    int renderTargetChanges;
    int vertexBufferUploads;
    int vertexBufferUploadBytes;
    int indexBufferUploads;
    int indexBufferUploadBytes;

    int drawCalls;
    int triangles;
    int triangleCount2;
    int vertices;

    int batches;
    int batchedDrawCalls;
    int batchedTriangles;
    int batchedVertices;

    uint64_t reservedTicks;  // not written by the device
    uint64_t batchingTime;   // ticks of the absolute clock
    int profilerInt0;        // read by the profiler, not written by the device
    int profilerInt1;
    uint64_t profilerTicks;

    int screenWidth;
    int screenHeight;
    int frontBufferBytes;
    int backBufferBytes;
    int depthBufferBytes;
    int samples;
    int screenBytes;
    int screenReserved0;
    int screenReserved1;

    // Written by the cameras: ticks of the absolute clock spent in their clears.
    uint64_t clearTime;

    double frameStartTime;  // seconds
    double frameTime;       // seconds accumulated
    bool insideFrameStats;
};
