#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/HostPixelBuffer.h"

// Stands for the device's camera capture (capture devices, a session with one input and one video
// output, the serial dispatch queue the output delivers on). There are no cameras unless
// <home>/Device.cfg lists them or a test sets them:
//   cameras = [Front:front:low+medium, Back:back:low+medium+640x480+1280x720]
// each entry "name:front|back:presets" with the presets the camera accepts ("low" 192 × 144,
// "medium" 480 × 360, "640x480", "1280x720"). A running session makes BGRA frames of its preset's
// size (or the size a test forces) holding a test pattern: frame n's top half is
// (R 255, G 16 n mod 256, B 0), its bottom half (R 0, G 16 n mod 256, B 255). Frames come at the
// output's rate on the run-loop clock (HostApplication::PerformAfterDelay) while an application
// runs; tests without one call EmitFrame. They are delivered on the serial queue given to the
// output (its own thread) or, with none, on the calling (main) thread.
// Limitations: no focus, exposure, torch or audio; every camera accepts what its entry says.

struct HostCaptureDevice
{
    std::string localizedName;
    int position = 1;  // 1 back, 2 front
    std::vector<std::string> presets;
};

// The capture framework exists (a test may take it away).
bool HostCaptureAvailable();
void SetHostCaptureAvailable(bool available);
// The video devices in the platform's order: Device.cfg's list on first use, or the test's.
const std::vector<HostCaptureDevice>& HostCaptureDevices();
void SetHostCaptureDevices(const std::vector<HostCaptureDevice>& devices);
// Parses a "cameras" list; entries that do not parse are skipped.
std::vector<HostCaptureDevice> ParseHostCaptureDevices(const std::vector<std::string>& entries);
// The frame size of a preset name; false for an unknown one.
bool HostCapturePresetSize(const std::string& preset, int& width, int& height);

// A serial queue with its own thread: blocks run one after another in order.
class HostSerialQueue
{
public:
    explicit HostSerialQueue(std::string label);
    ~HostSerialQueue();  // runs what is queued, then joins
    void Async(std::function<void()> block);
    // Waits until every block queued so far has run.
    void Drain();
    const std::string& Label() const { return m_Label; }

private:
    void Run();
    std::string m_Label;
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Idle;
    std::deque<std::function<void()>> m_Blocks;
    bool m_Busy = false, m_Quit = false;
    std::thread m_Thread;
};

class HostCaptureOutputDelegate
{
public:
    virtual ~HostCaptureOutputDelegate() = default;
    // A new frame; the buffer lives at least for the call (retain it to keep it).
    virtual void CaptureOutputDidOutputSampleBuffer(HostPixelBuffer& frame) = 0;
};

class HostCaptureSession
{
public:
    HostCaptureSession() = default;
    ~HostCaptureSession();

    // The input: a device index of HostCaptureDevices; false for an index out of range.
    bool AddInput(int deviceIndex);
    // The video output: the delegate gets frames on the queue (null: the main thread), at most
    // `framesPerSecond` a second (0 or less: 30).
    void AddOutput(HostCaptureOutputDelegate* delegate, std::shared_ptr<HostSerialQueue> queue, int framesPerSecond);
    void RemoveInput();
    void RemoveOutput();

    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& SessionPreset() const { return m_Preset; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }

    // One frame now (tests): made and delivered as a timed frame would be; the queue's delivery is
    // waited for. Nothing without input, output or while stopped.
    void EmitFrame();
    // Forces the frame size (0 × 0: the preset's).
    void SetFrameSize(int width, int height) { m_ForcedWidth = width; m_ForcedHeight = height; }
    int64_t FramesMade() const { return m_Frame; }

    // Fills a buffer with frame n's pattern.
    static void FillPattern(HostPixelBuffer& buffer, int64_t frameNumber);

private:
    void ScheduleNext();
    void Deliver(bool wait);

    int m_Device = -1;
    HostCaptureOutputDelegate* m_Delegate = nullptr;
    std::shared_ptr<HostSerialQueue> m_Queue;
    int m_FramesPerSecond = 30;
    std::string m_Preset = "high";
    bool m_Running = false;
    int m_ForcedWidth = 0, m_ForcedHeight = 0;
    int64_t m_Frame = 0;
    // Shared with scheduled run-loop blocks, so a block of a destroyed session does nothing.
    std::shared_ptr<HostCaptureSession*> m_Self = std::make_shared<HostCaptureSession*>(this);
};
