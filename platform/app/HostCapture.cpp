/*
 * Makes synthetic camera frames and hands them to a delegate, at a steady rate or on request. A
 * running session arms a delayed run-loop block that delivers one frame and arms the next;
 * EmitFrame takes the same delivery path and waits for the queue. With a serial queue the delegate
 * runs on that queue's thread, otherwise on the caller's. The queue's mutex guards only the
 * queue's own state, while the session's fields and the shared device list have no lock.
 */
#include "platform/app/HostCapture.h"

#include <cstring>

#include "platform/app/HostApplication.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostValue.h"

namespace
{
struct CaptureState
{
    bool available = true;
    bool loaded = false;
    std::vector<HostCaptureDevice> devices;
};

CaptureState& State()
{
    static CaptureState state;
    return state;
}

// Keeps empty parts: "a::b" gives "a", "" and "b", and an empty text gives one empty part. The
// field count in ParseHostCaptureDevices relies on this.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}
}

bool HostCaptureAvailable()
{
    return State().available;
}

void SetHostCaptureAvailable(bool available)
{
    State().available = available;
}

const std::vector<HostCaptureDevice>& HostCaptureDevices()
{
    CaptureState& state = State();
    if (!state.loaded)
    {
        // Marked before the read, so a missing file or key settles on an empty list instead of
        // being looked up on each call.
        state.loaded = true;
        HostDictionary config;
        if (ReadHostConfigFile(HostHomeFolder() + "/Device.cfg", config))
            if (auto it = config.find("cameras"); it != config.end())
            {
                std::vector<std::string> entries;
                if (it->second.IsArray())
                    for (const HostValue& v : it->second.Array())
                        entries.push_back(v.String());
                else
                    entries.push_back(it->second.String());
                state.devices = ParseHostCaptureDevices(entries);
            }
    }
    return state.devices;
}

void SetHostCaptureDevices(const std::vector<HostCaptureDevice>& devices)
{
    // Marking the list as loaded keeps a later HostCaptureDevices call from replacing it with the
    // file's.
    State().loaded = true;
    State().devices = devices;
}

std::vector<HostCaptureDevice> ParseHostCaptureDevices(const std::vector<std::string>& entries)
{
    std::vector<HostCaptureDevice> devices;
    for (const std::string& entry : entries)
    {
        const std::vector<std::string> fields = Split(entry, ':');
        // "Back:back:low+medium" splits into exactly three fields. An unknown preset does not
        // reject the entry: it is dropped below, and the camera stays listed even if no preset is
        // left.
        if (fields.size() != 3 || fields[0].empty() || (fields[1] != "front" && fields[1] != "back"))
            continue;
        HostCaptureDevice device;
        device.localizedName = fields[0];
        device.position = fields[1] == "front" ? 2 : 1;
        for (const std::string& preset : Split(fields[2], '+'))
        {
            int w, h;
            if (HostCapturePresetSize(preset, w, h))
                device.presets.push_back(preset);
        }
        devices.push_back(device);
    }
    return devices;
}

// Width and height are written only on a match; for an unknown name they keep what the caller had.
bool HostCapturePresetSize(const std::string& preset, int& width, int& height)
{
    struct Size
    {
        const char* name;
        int w, h;
    };
    static const Size sizes[] = {
        {"low", 192, 144}, {"medium", 480, 360}, {"640x480", 640, 480}, {"1280x720", 1280, 720}, {"high", 640, 480}};
    for (const Size& s : sizes)
        if (preset == s.name)
        {
            width = s.w;
            height = s.h;
            return true;
        }
    return false;
}

// The thread starts running here, so m_Thread has to stay the last member: the mutex, conditions,
// deque and flags that Run uses are then already constructed.
HostSerialQueue::HostSerialQueue(std::string label) : m_Label(std::move(label)), m_Thread([this] { Run(); })
{
}

HostSerialQueue::~HostSerialQueue()
{
    {
        // Changing the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void HostSerialQueue::Async(std::function<void()> block)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(std::move(block));
    }
    m_Wake.notify_all();
}

// Must not be called from a block on this same queue: m_Busy stays true until that block returns,
// so the wait would not end.
void HostSerialQueue::Drain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty deque is not enough, because Run removes a block before calling it; m_Busy covers
    // that last block.
    m_Idle.wait(lock, [this] { return m_Blocks.empty() && !m_Busy; });
}

void HostSerialQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (true)
    {
        m_Wake.wait(lock, [this] { return m_Quit || !m_Blocks.empty(); });
        // Waking with nothing queued means m_Quit is set. Blocks still queued at that point are
        // run first, which lets the destructor finish them.
        if (m_Blocks.empty())
            return;
        std::function<void()> block = std::move(m_Blocks.front());
        m_Blocks.pop_front();
        m_Busy = true;
        // The block runs unlocked, so other threads, and the block itself, can queue more work
        // meanwhile.
        lock.unlock();
        block();
        lock.lock();
        m_Busy = false;
        if (m_Blocks.empty())
            m_Idle.notify_all();
    }
}

// The shared back pointer is cleared first, so a pending run-loop block finds null and stops.
// Draining then lets queued deliveries finish.
HostCaptureSession::~HostCaptureSession()
{
    *m_Self = nullptr;
    if (m_Queue)
        m_Queue->Drain();
}

bool HostCaptureSession::AddInput(int deviceIndex)
{
    if (deviceIndex < 0 || deviceIndex >= (int)HostCaptureDevices().size())
        return false;
    m_Device = deviceIndex;
    return true;
}

void HostCaptureSession::AddOutput(HostCaptureOutputDelegate* delegate, std::shared_ptr<HostSerialQueue> queue,
                                   int framesPerSecond)
{
    m_Delegate = delegate;
    m_Queue = std::move(queue);
    // A positive rate is needed because ScheduleNext divides by it.
    m_FramesPerSecond = framesPerSecond > 0 ? framesPerSecond : 30;
}

void HostCaptureSession::RemoveInput()
{
    m_Device = -1;
}

void HostCaptureSession::RemoveOutput()
{
    // Queued blocks hold a plain delegate pointer, so they must finish before the caller may
    // destroy the delegate.
    if (m_Queue)
        m_Queue->Drain();
    m_Delegate = nullptr;
    m_Queue.reset();
}

bool HostCaptureSession::CanSetSessionPreset(const std::string& preset) const
{
    // The index is checked again because SetHostCaptureDevices may have put in a shorter list
    // since AddInput.
    if (m_Device < 0 || m_Device >= (int)HostCaptureDevices().size())
        return false;
    for (const std::string& p : HostCaptureDevices()[(size_t)m_Device].presets)
        if (p == preset)
            return true;
    return false;
}

void HostCaptureSession::StartRunning()
{
    if (m_Running)
        return;
    m_Running = true;
    ScheduleNext();
}

void HostCaptureSession::StopRunning()
{
    // Cleared before draining, so a run-loop block that fires later delivers nothing and does not
    // rearm.
    m_Running = false;
    if (m_Queue)
        m_Queue->Drain();
}

void HostCaptureSession::ScheduleNext()
{
    HostApplication* application = HostApplication::Shared();
    if (application == nullptr)
        return;
    std::weak_ptr<HostCaptureSession*> self = m_Self;
    application->PerformAfterDelay(1.0 / m_FramesPerSecond, [self] {
        std::shared_ptr<HostCaptureSession*> session = self.lock();
        if (!session || *session == nullptr || !(*session)->m_Running)
            return;
        (*session)->Deliver(false);
        (*session)->ScheduleNext();
    });
}

void HostCaptureSession::EmitFrame()
{
    Deliver(true);
}

void HostCaptureSession::FillPattern(HostPixelBuffer& buffer, int64_t frameNumber)
{
    // The green value repeats every 16 frames: frame 15 gives 240, and frame 16 gives 256, which
    // wraps to 0.
    const uint8_t green = (uint8_t)((frameNumber * 16) & 255);
    const uint8_t top[4] = {0, green, 255, 255};     // B, G, R, A
    const uint8_t bottom[4] = {255, green, 0, 255};
    buffer.LockBaseAddress();
    for (int y = 0; y < buffer.Height(); ++y)
    {
        const uint8_t* colour = y < buffer.Height() / 2 ? top : bottom;
        uint8_t* row = buffer.Row(y);
        for (int x = 0; x < buffer.Width(); ++x)
            std::memcpy(row + (size_t)x * 4, colour, 4);
    }
    buffer.UnlockBaseAddress();
}

void HostCaptureSession::Deliver(bool wait)
{
    if (!m_Running || m_Device < 0 || m_Delegate == nullptr)
        return;
    int width = m_ForcedWidth, height = m_ForcedHeight;
    // Both forced sides must be positive; a size such as 100 by 0 falls back to the preset for
    // both.
    if (width <= 0 || height <= 0)
        if (!HostCapturePresetSize(m_Preset, width, height))
            return;
    HostPixelBufferRef frame(HostPixelBuffer::Create(width, height));
    if (!frame)
        return;
    // Numbered only once a buffer exists, so a failed creation leaves no gap in the count.
    FillPattern(*frame, m_Frame++);
    HostCaptureOutputDelegate* delegate = m_Delegate;
    if (!m_Queue)
    {
        delegate->CaptureOutputDidOutputSampleBuffer(*frame);
        return;
    }
    // The block carries its own frame reference and a copy of the delegate pointer, so it does not
    // touch the session from the queue's thread.
    m_Queue->Async([delegate, frame] { delegate->CaptureOutputDidOutputSampleBuffer(*frame.Get()); });
    if (wait)
        m_Queue->Drain();
}
