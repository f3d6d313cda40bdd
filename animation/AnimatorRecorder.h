#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "foundation/DynamicArray.h"

namespace kinerva
{
struct AvatarMemory;
}

// Lays an animator's AvatarMemory and everything it reaches through offset pointers (the
// controller memory, its state machines, states and blend trees, the interrupted-transition
// blending states with their values, masks, motion and pose, the layer weights and parameters)
// out into one relocatable blob with the engine's blob writer: depth first in field order, each
// record at the blob's aligned end in its in-memory layout, so the blob can stand in for the live
// records at any 16-aligned address. The blob is appended to `out`; the AvatarMemory is at its
// first aligned position. Returns the blob's size.
uint32_t WriteAvatarMemoryBlob(const kinerva::AvatarMemory& memory, dynamic_array<uint8_t>& out);

// A timed series of snapshots of one animator's run-time state: a ring of `capacity` frames
// (0 grows without bound; -1, the initial state, has no frame table and refuses to record). Frame
// blobs come from the recorder's own allocator and are freed when overwritten, truncated or with
// the recorder. Main thread only.
class AnimatorRecorder
{
public:
    struct RecordedFrame
    {
        void* blob;
        float time;
    };

    explicit AnimatorRecorder(MemoryLabel label = kMemAnimation) : m_Frames(label), m_Allocator(label) {}
    ~AnimatorRecorder() { Reset(-1); }
    AnimatorRecorder(const AnimatorRecorder&) = delete;
    AnimatorRecorder& operator=(const AnimatorRecorder&) = delete;

    // Frees every frame and sets up the frame table for `capacity` frames (-1 none, 0 unbounded).
    void Reset(int32_t capacity);

    // Appends a snapshot of the memory after the cursor frame, at the cursor frame's time + dt
    // (0 for the first frame). Frames after the cursor (left by a rewind) are dropped first; a
    // full ring drops its oldest. A failed allocation stores a null blob. A memory that is already
    // one block laid out by the blob walk (contiguousSize bytes, not 0) is copied as it stands:
    // the walk would give the same bytes.
    void RecordFrame(float dt, const kinerva::AvatarMemory& memory, uint32_t contiguousSize = 0);
    // The frame in force at `time` (the last one not after it; the first when all are after it;
    // a null blob frame is skipped towards older ones); the cursor moves to it. False when empty.
    bool FindFrame(float time, void*& blob, float& frameTime);
    float GetCursorTime() const;
    float GetLastTime() const;

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetFirst() const { return m_First; }
    int32_t GetLast() const { return m_Last; }
    int32_t GetCursor() const { return m_Cursor; }
    // The frames in ring order from the oldest; count frames.
    int32_t GetFrameCount() const;
    const RecordedFrame& GetFrame(int32_t ringPosition) const;

private:
    int32_t Next(int32_t index) const { return m_Capacity > 0 ? (index + 1) % m_Capacity : index + 1; }
    void FreeFrame(RecordedFrame& frame);

    dynamic_array<RecordedFrame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_First = -1;
    int32_t m_Last = -1;
    int32_t m_Cursor = -1;
    kinerva::memory::KinervaAllocator m_Allocator;
};
