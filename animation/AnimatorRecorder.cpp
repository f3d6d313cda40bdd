/*
 * Keeps a history of an animator's runtime state as self-contained memory blobs, one per recorded
 * frame, that can be found again by time. A blob is either a straight copy of state that already
 * lies in one block or the product of a walk that packs scattered records together and rewrites
 * their offset pointers. Frames sit in a fixed ring or in a growing array; the first, last and
 * cursor indices mark the recorded stretch and are all -1 while it is empty. Finding a frame moves
 * the cursor, and the next recording continues from there, discarding the frames after it.
 */
#include "animation/AnimatorRecorder.h"

#include <algorithm>
#include <cstring>

#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "core/serialize/BlobWriteTransfer.h"
#include "foundation/Log.h"

using namespace kinerva;

namespace
{
// The blob keeps every record in its in-memory layout: a record is copied whole into its element
// and each of its offset pointers is then pointed at the element its target lands in (the cache
// slot stays 0). Records with float4 or xform members are aligned to 16, others to their own
// alignment but at least 4; an array of records takes count times the record size.
class MemoryBlobWalk
{
public:
    explicit MemoryBlobWalk(dynamic_array<uint8_t>& blob) : m_Blob(blob), m_Writer(blob) {}

    template <class T>
    static constexpr size_t Alignment()
    {
        return alignof(T) > 4 ? alignof(T) : 4;
    }

    // Opens the element of `count` records at `source` and copies them in; the element's start.
    template <class T>
    uint32_t Push(const T* source, uint32_t count)
    {
        // Widened before multiplying so that a large count does not overflow 32 bits.
        const size_t size = sizeof(T) * (size_t)count;
        m_Writer.PushElement(size, source, Alignment<T>());
        const uint32_t start = m_Writer.GetTopElement().start;
        // The blob's address is read only after the element is opened, since growing the array can
        // move it. For the same reason the walk passes positions around instead of pointers into
        // the blob.
        std::memcpy(m_Blob.data() + start, source, size);
        m_Writer.PopElement();
        return start;
    }

    // The pointer field at blob position `field` (copied from `pointer`) is pointed at the blob
    // copy of its `count` targets, which are written next; each written target is passed to
    // `walkTarget(position, target)` so its own pointers follow it, depth first.
    template <class T, class WalkTarget>
    void Pointer(uint32_t field, const OffsetPtr<T>& pointer, uint32_t count, WalkTarget&& walkTarget)
    {
        const T* target = pointer.Get();
        // The copied field still holds the offset that was right for the source's location, so it
        // is cleared first. A null target or a count of zero leaves it at 0.
        std::memset(m_Blob.data() + field, 0, sizeof(OffsetPtr<T>));
        if (target == nullptr || count == 0)
            return;
        const uint32_t start = Push(target, count);
        // Offsets are relative to the field itself: a field at 8 whose target starts at 48 stores
        // 40.
        m_Writer.WriteOffset(field, (int32_t)(start - field));
        // All targets are written side by side before any is walked, so they stay one contiguous
        // array. The callback gets the source record, not the copy, because only the source's own
        // pointers can still be followed.
        for (uint32_t i = 0; i < count; ++i)
            walkTarget(start + (uint32_t)(i * sizeof(T)), target[i]);
    }
    template <class T>
    void Pointer(uint32_t field, const OffsetPtr<T>& pointer, uint32_t count)
    {
        Pointer(field, pointer, count, [](uint32_t, const T&) {});
    }

    // The element count was already copied with the record, so only the data pointer needs repair.
    // `offset` is the position of that pointer within the record.
    template <class T>
    void Array(uint32_t record, const OffsetArray<T>& array, size_t offset)
    {
        Pointer(record + (uint32_t)offset, array.m_Data, array.m_Count);
    }

    // A template because ValueArray and ValueArrayMask have the same member names but different
    // layouts. Each offset adds the array's place in the record to the place of m_Data in the
    // array.
    template <class Values>
    void ValueArrays(uint32_t at, const Values& v)
    {
        Array(at, v.m_Bool, offsetof(Values, m_Bool) + offsetof(decltype(v.m_Bool), m_Data));
        Array(at, v.m_Int, offsetof(Values, m_Int) + offsetof(decltype(v.m_Int), m_Data));
        Array(at, v.m_Float, offsetof(Values, m_Float) + offsetof(decltype(v.m_Float), m_Data));
        Array(at, v.m_Position, offsetof(Values, m_Position) + offsetof(decltype(v.m_Position), m_Data));
        Array(at, v.m_Quaternion, offsetof(Values, m_Quaternion) + offsetof(decltype(v.m_Quaternion), m_Data));
        Array(at, v.m_Scale, offsetof(Values, m_Scale) + offsetof(decltype(v.m_Scale), m_Data));
    }

    void BlendTree(uint32_t at, const BlendTreeMemory& m)
    {
        Pointer(at + offsetof(BlendTreeMemory, m_NodeDurationArray), m.m_NodeDurationArray, m.m_NodeCount);
    }

    void State(uint32_t at, const StateMemory& m)
    {
        // Two levels of pointers: the array of pointer slots is written first, then each slot is
        // pointed at its own single tree. State machines and their states follow the same pattern.
        Pointer(at + offsetof(StateMemory, m_BlendTreeMemoryArray), m.m_BlendTreeMemoryArray, m.m_BlendTreeCount,
                [this](uint32_t slot, const OffsetPtr<BlendTreeMemory>& tree) {
                    Pointer(slot, tree, 1, [this](uint32_t p, const BlendTreeMemory& t) { BlendTree(p, t); });
                });
    }

    void StateMachine(uint32_t at, const StateMachineMemory& m)
    {
        Pointer(at + offsetof(StateMachineMemory, m_MotionSetAutoWeightArray), m.m_MotionSetAutoWeightArray,
                m.m_MotionSetCount);
        Pointer(at + offsetof(StateMachineMemory, m_StateMemoryArray), m.m_StateMemoryArray, m.m_StateMemoryCount,
                [this](uint32_t slot, const OffsetPtr<StateMemory>& state) {
                    Pointer(slot, state, 1, [this](uint32_t p, const StateMemory& s) { State(p, s); });
                });
    }

    void Blending(uint32_t at, const BlendingState& b)
    {
        Pointer(at + offsetof(BlendingState, m_DynamicValuesBlending), b.m_DynamicValuesBlending, 1,
                [this](uint32_t p, const ValueArray& v) { ValueArrays(p, v); });
        Pointer(at + offsetof(BlendingState, m_DynamicValuesBlendingMask), b.m_DynamicValuesBlendingMask, 1,
                [this](uint32_t p, const ValueArrayMask& v) { ValueArrays(p, v); });
        // The motion and human pose records are copied whole, with no pointers followed inside
        // them.
        Pointer(at + offsetof(BlendingState, m_MotionBlending), b.m_MotionBlending, 1);
        Pointer(at + offsetof(BlendingState, m_HumanPoseBlending), b.m_HumanPoseBlending, 1);
    }

    void Controller(uint32_t at, const ControllerMemory& m)
    {
        Pointer(at + offsetof(ControllerMemory, m_StateMachineMemory), m.m_StateMachineMemory, m.m_StateMachineCount,
                [this](uint32_t slot, const OffsetPtr<StateMachineMemory>& machine) {
                    Pointer(slot, machine, 1, [this](uint32_t p, const StateMachineMemory& s) { StateMachine(p, s); });
                });
        // The blending states are stored by value, one per layer, so there is a single level of
        // pointers here and each element is walked directly.
        Pointer(at + offsetof(ControllerMemory, m_InteruptedTransitionsBlendingStateArray),
                m.m_InteruptedTransitionsBlendingStateArray, m.m_LayerCount,
                [this](uint32_t p, const BlendingState& b) { Blending(p, b); });
        Pointer(at + offsetof(ControllerMemory, m_LayerWeights), m.m_LayerWeights, m.m_LayerCount);
        Pointer(at + offsetof(ControllerMemory, m_Values), m.m_Values, 1,
                [this](uint32_t p, const ValueArray& v) { ValueArrays(p, v); });
    }

    uint32_t Avatar(const AvatarMemory& m)
    {
        // The root is pushed before anything else, so in an empty output array it lies at the
        // front and the blob can be read as an AvatarMemory.
        const uint32_t at = Push(&m, 1);
        Pointer(at + offsetof(AvatarMemory, m_ControllerMemory), m.m_ControllerMemory, 1,
                [this](uint32_t p, const ControllerMemory& c) { Controller(p, c); });
        return at;
    }

private:
    dynamic_array<uint8_t>& m_Blob;
    BlobWriteTransfer m_Writer;
};
}  // namespace

uint32_t WriteAvatarMemoryBlob(const AvatarMemory& memory, dynamic_array<uint8_t>& out)
{
    const size_t before = out.size();
    MemoryBlobWalk(out).Avatar(memory);
    // Counts only the bytes appended by this call, padding included, as `out` may already hold
    // data.
    return (uint32_t)(out.size() - before);
}

// ---- AnimatorRecorder ---------------------------------------------------------------------------

void AnimatorRecorder::FreeFrame(RecordedFrame& frame)
{
    memory::FreeBlock(frame.blob, m_Allocator);
    // Cleared so that freeing the slot again, as Reset does for every slot, cannot release the
    // same block twice.
    frame.blob = nullptr;
    frame.time = 0;
}

void AnimatorRecorder::Reset(int32_t capacity)
{
    for (RecordedFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear_dealloc();
    // The capacity picks the mode: -1 (and anything below) turns recording off, 0 lets the array
    // grow without limit, and a positive value is the size of the ring.
    m_Capacity = capacity < -1 ? -1 : capacity;
    // A ring has all its slots from the start, with null blobs, so that they can be assigned by
    // index and freed whether used or not.
    if (m_Capacity > 0)
        m_Frames.resize_initialized((size_t)m_Capacity, RecordedFrame{nullptr, 0});
    m_First = m_Last = m_Cursor = -1;
}

int32_t AnimatorRecorder::GetFrameCount() const
{
    if (m_First < 0)
        return 0;
    if (m_Capacity <= 0)
        return m_Last - m_First + 1;
    // Adding the capacity keeps the difference from going negative once the ring has wrapped: with
    // capacity 4, first 3 and last 1 this is (1 - 3 + 4) % 4 + 1 = 3 frames, in slots 3, 0 and 1.
    return (m_Last - m_First + m_Capacity) % m_Capacity + 1;
}

const AnimatorRecorder::RecordedFrame& AnimatorRecorder::GetFrame(int32_t ringPosition) const
{
    // Position 0 is the oldest frame. With capacity 4 and first 3, position 2 is slot 5 % 4 = 1.
    // The position must be below GetFrameCount.
    const int32_t index = m_Capacity > 0 ? (m_First + ringPosition) % m_Capacity : m_First + ringPosition;
    return m_Frames[(size_t)index];
}

void AnimatorRecorder::RecordFrame(float dt, const AvatarMemory& memory, uint32_t contiguousSize)
{
    if (m_Capacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    const bool empty = m_First < 0;
    // Time runs on from the cursor, not from the last frame, so after a rewind to 0.5 a step of
    // 0.25 records 0.75. The first frame is at 0 whatever `dt` is.
    const float time = empty ? 0.0f : m_Frames[(size_t)m_Cursor].time + dt;

    void* blob = nullptr;
    // A nonzero size means the state is one block of that many bytes starting at `memory`. Its
    // offsets are relative, so they still hold in a plain copy.
    if (contiguousSize != 0)
    {
        blob = m_Allocator.Allocate(contiguousSize, 16);
        if (blob != nullptr)
            std::memcpy(blob, &memory, contiguousSize);
    }
    else
    {
        dynamic_array<uint8_t> scratch(kMemTempAlloc);
        const uint32_t size = WriteAvatarMemoryBlob(memory, scratch);
        // Aligned to 16 because the walk aligns records relative to the start of the blob. If the
        // allocation fails, the frame is still stored with its time and a null blob, which
        // FindFrame passes over.
        blob = m_Allocator.Allocate(size, 16);
        if (blob != nullptr)
            std::memcpy(blob, scratch.data(), size);
    }

    if (!empty && m_Cursor != m_Last)
    {
        // Recording after a rewind: the frames after the cursor are a future that no longer happens.
        for (int32_t i = Next(m_Cursor);; i = Next(i))
        {
            // The blobs are freed before the array is shortened, since the entries hold the only
            // pointers to them.
            FreeFrame(m_Frames[(size_t)i]);
            if (i == m_Last)
                break;
        }
        // In the growing mode the array has to end at the cursor, so that the push_back below
        // lands at the new cursor index.
        if (m_Capacity == 0)
            m_Frames.resize_uninitialized((size_t)m_Cursor + 1);
        m_Last = m_Cursor;
    }
    m_Cursor = empty ? 0 : Next(m_Cursor);
    if (empty)
        m_First = 0;
    else if (m_Cursor == m_First)
    {
        // A full ring wraps: the oldest frame gives way.
        FreeFrame(m_Frames[(size_t)m_Cursor]);
        // With capacity 3, first 0 and last 2, the new cursor is 0: that frame is freed, first
        // becomes 1 and last becomes 0, which is still three frames.
        m_First = Next(m_First);
    }
    m_Last = m_Cursor;
    if (m_Capacity == 0)
        m_Frames.push_back(RecordedFrame{blob, time});
    else
        m_Frames[(size_t)m_Cursor] = RecordedFrame{blob, time};
}

// Picks the latest frame with a blob at or before `time`, or the earliest one with a blob if all
// are later. With frames at 0, 1 and 2, a time of 1.5 gives the frame at 1 and -1 gives the one at
// 0. The blob stays owned by the recorder.
bool AnimatorRecorder::FindFrame(float time, void*& blob, float& frameTime)
{
    blob = nullptr;
    frameTime = 0;
    if (m_First < 0)
        return false;
    int32_t answer = -1;
    for (int32_t i = m_First;; i = Next(i))
    {
        const RecordedFrame& frame = m_Frames[(size_t)i];
        if (frame.blob != nullptr)
        {
            if (frame.time > time)
            {
                if (answer < 0)
                    answer = i;
                // Times are taken to rise from first to last, so no later frame can be a better
                // answer.
                break;
            }
            answer = i;
        }
        if (i == m_Last)
            break;
    }
    if (answer < 0)
        return false;
    // From here on RecordFrame continues after this frame. A failed search leaves the cursor where
    // it was.
    m_Cursor = answer;
    blob = m_Frames[(size_t)answer].blob;
    frameTime = m_Frames[(size_t)answer].time;
    return true;
}

float AnimatorRecorder::GetCursorTime() const { return m_Cursor < 0 ? -1.0f : m_Frames[(size_t)m_Cursor].time; }

// The cursor serves as the test for emptiness, since it and m_Last are set and cleared together.
float AnimatorRecorder::GetLastTime() const { return m_Cursor < 0 ? -1.0f : m_Frames[(size_t)m_Last].time; }
