// The Animator's recorder steps: recording a frame after the write-out, playing a frame back
// before the update, and the one-block memory that playback places frames into.
#include <cstring>

#include "animation/Animator.h"
#include "foundation/Log.h"

using namespace kinerva;

void Animator::LogRecorderWarning(const char* message)
{
    if (m_LogRecorderWarnings)
        LogMessage(message, 0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0);
}

void Animator::RecordFrame(float dt)
{
    if (m_RecorderMode != kRecorderRecord || m_Speed < 0 || m_Bindings.memory == nullptr)
        return;
    // Recording keeps the memory in one block, so each frame is a copy of it.
    if (m_Recorder.GetCapacity() != -1)
        CompactAvatarMemory();
    if (m_Bindings.memory != nullptr)
        m_Recorder.RecordFrame(dt * m_Speed, *m_Bindings.memory, m_Bindings.avatarMemorySize);
}

namespace
{
// Frees a live AvatarMemory: one block once compacted, else the record and its controller graph.
void FreeLiveMemory(AnimatorBindings& b, memory::Allocator& allocator)
{
    if (b.avatarMemorySize == 0)
        DestroyControllerMemory(b.controllerMemory, allocator);
    memory::FreeBlock(b.memory, allocator);
    b.memory = nullptr;
    b.controllerMemory = nullptr;
    b.avatarMemorySize = 0;
}
}  // namespace

void Animator::CompactAvatarMemory()
{
    AnimatorBindings& b = m_Bindings;
    if (b.avatarMemorySize != 0 || b.memory == nullptr)
        return;
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    const uint32_t size = WriteAvatarMemoryBlob(*b.memory, blob);
    void* block = m_Allocator.Allocate(size, 16);
    if (block == nullptr)
        return;
    std::memcpy(block, blob.data(), size);
    // The old records are all freed here: from now on the controller memory lives inside the block.
    FreeLiveMemory(b, m_Allocator);
    b.memory = static_cast<AvatarMemory*>(block);
    b.avatarMemorySize = size;
    b.controllerMemory = b.memory->m_ControllerMemory.Get();
}

void Animator::PlaybackRecorder(float time)
{
    void* frame = nullptr;
    float frameTime = 0;
    if (!m_Recorder.FindFrame(time, frame, frameTime))
    {
        LogRecorderWarning("Can't playback from recorder, no recorded data found");
        m_PendingPlaybackDelta = 0;
        m_PlaybackTime = 0;
        return;
    }
    if (time < frameTime)
        LogRecorderWarning(m_RecorderMode == kRecorderRecord && m_Speed < 0
                               ? "Cannot rewind Animator Recorder anymore. No more recorded data"
                               : "Animator Recorder does not have recorded data at given time");
    else if (time > m_Recorder.GetLastTime())
        LogRecorderWarning("Animator Recorder does not have recorded data at given time, Animator will update based "
                           "on current AnimatorParameters");
    CompactAvatarMemory();
    m_PlaybackTime = time;

    AnimatorBindings& b = m_Bindings;
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    const uint32_t size = WriteAvatarMemoryBlob(*static_cast<const AvatarMemory*>(frame), scratch);
    void* placed = nullptr;
    if (b.memory != nullptr && b.avatarMemorySize != 0)
    {
        memory::InPlaceAllocator inPlace(b.memory, b.avatarMemorySize);
        placed = inPlace.Allocate(size, 16);
    }
    if (placed == nullptr)
    {
        FreeLiveMemory(b, m_Allocator);
        placed = m_Allocator.Allocate(size, 16);
    }
    if (placed == nullptr)
    {
        FreeLiveMemory(b, m_Allocator);
        LogRecorderWarning("Can't playback from recorder, cannot allocate memory for recorded data.");
        m_PendingPlaybackDelta = 0;
        m_PlaybackTime = 0;
        return;
    }
    std::memcpy(placed, scratch.data(), size);
    b.memory = static_cast<AvatarMemory*>(placed);
    b.avatarMemorySize = size;
    b.controllerMemory = b.memory->m_ControllerMemory.Get();
    m_PendingPlaybackDelta = time - frameTime;
}
