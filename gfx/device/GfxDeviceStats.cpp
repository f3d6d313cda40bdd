/*
 * Keeps one record of draw counters together with an estimate of screen memory. Construction
 * zeroes the counters through the same reset that later starts a new count, and copying between
 * records moves the counters but leaves the screen fields of the target alone.
 */
#include "gfx/device/GfxDeviceStats.h"

GfxDeviceStats::GfxDeviceStats()
    : screenWidth(64), screenHeight(64), frontBufferBytes(4), backBufferBytes(4), depthBufferBytes(4), samples(0),
      screenBytes(49152), screenReserved0(0), screenReserved1(0), frameStartTime(0.0), frameTime(0.0),
      insideFrameStats(false)
{
    // The initializer list leaves the counters out, so they have no defined value until this call.
    ResetCounters();
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes,
                                     int sampleCount)
{
    screenWidth = width;
    screenHeight = height;
    // Zero is a real value here and is stored; a negative argument keeps the earlier setting.
    if (backBytes >= 0)
        backBufferBytes = backBytes;
    if (frontBytes >= 0)
        frontBufferBytes = frontBytes;
    if (depthBytes >= 0)
        depthBufferBytes = depthBytes;
    if (sampleCount >= 0)
        samples = sampleCount;
    // 0 and 1 samples both count as one. The front buffer is not multiplied: 64 × 64 at 4 bytes
    // each gives 4096 × (4 + 8) = 49152, the constructor's value, and 4 samples give 4096 × (4 + 4
    // × 8) = 147456.
    int sampleFactor = samples > 1 ? samples : 1;
    screenBytes = screenWidth * screenHeight * (frontBufferBytes + sampleFactor * (backBufferBytes + depthBufferBytes));
}

// A new counter needs a line here and in CopyCountersFrom, or it starts undefined and is lost on a
// copy.
void GfxDeviceStats::ResetCounters()
{
    renderTargetChanges = 0;
    vertexBufferUploads = 0;
    vertexBufferUploadBytes = 0;
    indexBufferUploads = 0;
    indexBufferUploadBytes = 0;
    drawCalls = 0;
    triangles = 0;
    triangleCount2 = 0;
    vertices = 0;
    batches = 0;
    batchedDrawCalls = 0;
    batchedTriangles = 0;
    batchedVertices = 0;
    reservedTicks = 0;
    batchingTime = 0;
    profilerInt0 = 0;
    profilerInt1 = 0;
    profilerTicks = 0;
    clearTime = 0;
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& from)
{
    renderTargetChanges = from.renderTargetChanges;
    vertexBufferUploads = from.vertexBufferUploads;
    vertexBufferUploadBytes = from.vertexBufferUploadBytes;
    indexBufferUploads = from.indexBufferUploads;
    indexBufferUploadBytes = from.indexBufferUploadBytes;
    drawCalls = from.drawCalls;
    triangles = from.triangles;
    triangleCount2 = from.triangleCount2;
    vertices = from.vertices;
    batches = from.batches;
    batchedDrawCalls = from.batchedDrawCalls;
    batchedTriangles = from.batchedTriangles;
    batchedVertices = from.batchedVertices;
    reservedTicks = from.reservedTicks;
    batchingTime = from.batchingTime;
    profilerInt0 = from.profilerInt0;
    profilerInt1 = from.profilerInt1;
    profilerTicks = from.profilerTicks;
    clearTime = from.clearTime;
    // Travels with the counters although ResetCounters does not zero it; frameStartTime is not
    // copied.
    frameTime = from.frameTime;
}
