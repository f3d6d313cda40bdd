#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/NativeEvent.h"

// The touch state of the screen: a fixed table of 16 slots that follows the platform's touches,
// aged once per display-link tick, and the mouse that the touches emulate (buttons 0 to 2 by the
// number of fingers down, the position at their mean, GUI mouse events). The app shell hands every
// touch event to ProcessTouchEvents as it arrives and runs InputFrameStep once per tick before the
// player loop; scripts read the table through the Input natives and the emulated mouse through
// the input manager (slot 1). Main thread only; no locks.

// Touch phases, the platform's values.
enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// The public record of one touch, byte for byte the managed QuarnEngine.Touch.
struct Touch
{
    int32_t fingerId;          // the slot's index, 0 to 15
    float position[2];         // pixels from the bottom left of the screen
    float rawPosition[2];      // the platform location in the reference view, points, top left origin
    float deltaPosition[2];    // pixels moved over the current frame interval, y up
    float deltaTime;           // seconds between updates, summed over the interval
    int32_t tapCount;
    int32_t phase;             // TouchPhase
};
static_assert(sizeof(Touch) == 40, "the managed touch record is 40 bytes");

struct TouchPoint
{
    float x;
    float y;
};

// What the touch table asks of the platform about its touch objects and views. Touches and views
// are identities only: never retained, released or dereferenced by the table.
class TouchPlatform
{
public:
    virtual ~TouchPlatform() = default;
    virtual int GetPhase(const void* touch) const = 0;
    // The view the touch is on.
    virtual const void* GetView(const void* touch) const = 0;
    virtual int GetTapCount(const void* touch) const = 0;
    // Seconds of the touch's last change.
    virtual double GetTimestamp(const void* touch) const = 0;
    // The location, and the one before the last change, in the view's bounds (points, top left).
    virtual TouchPoint GetLocationInView(const void* touch, const void* view) const = 0;
    virtual TouchPoint GetPreviousLocationInView(const void* touch, const void* view) const = 0;
    // The view's bounds size in points.
    virtual TouchPoint GetViewBoundsSize(const void* view) const = 0;
    // The application controller's main view, or null.
    virtual const void* GetMainView() const = 0;
    // The engine GL view's multiple-touch setting; false when there is no such view.
    virtual bool IsMultipleTouchEnabled() const = 0;
    // Ends the device's orientation notifications when it generates them.
    virtual void StopDeviceOrientationNotifications() = 0;
};

// The table and the mouse emulation's memory between frames. The free functions below work on
// the process's one instance; tests may make their own.
class TouchInput
{
public:
    static constexpr int kSlotCount = 16;

    struct Slot
    {
        Touch record;
        const void* touchObject;   // null: a free slot
        uint32_t lastFrame;        // the frame counter at the slot's last update
        float lastTimestamp;       // the platform time stamp of the last update, never below 0
        int32_t pendingEndPhase;   // 3 or 4 when the touch ended in the interval it began in
    };

    TouchInput();

    // Null disables the platform queries: touch events are dropped, multiple touch answers false.
    void SetPlatform(TouchPlatform* platform) { m_Platform = platform; }
    TouchPlatform* GetPlatform() const { return m_Platform; }

    // One touch event: the touches that changed and every touch of the event. Touches on an
    // ignored view are dropped; a touch that finds no free slot is left out for this event. A slot
    // whose touch is missing from the event without having ended is canceled and "Stale touch
    // detected!" is logged once for it.
    void ProcessTouchEvents(const void* const* changed, size_t changedCount, const void* const* all, size_t allCount);
    // The per-tick step: delivers held-back ends, marks untouched slots Stationary, advances the
    // frame counter, emulates the mouse.
    void InputFrameStep();
    // Counter 1, every slot free and Canceled with its index as finger id.
    void ResetInputState();
    // The same slot reset without touching the counter, then the orientation notifications stop.
    void ShutdownInputState();

    // The touches of the current frame, in slot order.
    unsigned GetCurrentTouchCount() const;
    // Copies the i-th current touch; false (destination untouched) when there is none.
    bool GetCurrentTouch(unsigned index, Touch& out) const;
    // Touches not Ended or Canceled, whatever their frame.
    int GetActiveTouchCount() const;
    bool IsMultiTouchEnabled() const;

    // Mode 0 ignores the view's touches, mode 1 measures them in the main view; any other mode
    // (and ClearViewTouchMode) leaves the view in neither set.
    void SetViewTouchMode(const void* view, int mode);
    void ClearViewTouchMode(const void* view);

    // A location in the view's points to screen pixels, y up.
    TouchPoint TouchLocationToScreen(TouchPoint location, const void* view) const;
    void EmulateMouseFromTouches();

    const Slot& GetSlot(int index) const { return m_Slots[index]; }
    uint32_t GetFrameCounter() const { return m_FrameCounter; }

private:
    void ResetSlots();
    bool IsSlotCurrent(const Slot& slot) const;
    int FindLiveSlot(const void* touch) const;
    void SendMouseMoveEvents();
    void SendMouseButtonEvent(int button, bool pressed);
    NativeEvent MakeMouseEvent() const;

    TouchPlatform* m_Platform = nullptr;
    Slot m_Slots[kSlotCount];
    uint32_t m_FrameCounter = 0;
    std::vector<const void*> m_IgnoredViews;
    std::vector<const void*> m_RedirectedViews;

    // The mouse emulation's memory.
    int m_PreviousActiveCount = 0;
    float m_PreviousAverage[2] = {0.0f, 0.0f};
    bool m_PreviousButton[2] = {false, false};
};

// The process's table.
TouchInput& GetTouchInput();

// The shell's entries, on the process's table.
void ProcessTouchEvents(const void* const* changed, size_t changedCount, const void* const* all, size_t allCount);
void InputFrameStep();
void ResetInputState();
void ShutdownInputState();
unsigned GetCurrentTouchCount();
bool GetCurrentTouch(unsigned index, Touch& out);
int GetActiveTouchCount();
bool IsMultiTouchEnabled();
void SetViewTouchMode(const void* view, int mode);
void ClearViewTouchMode(const void* view);

// The touch queries the Input natives use: the count of this frame's touches and the index-th of
// them (false when there is none).
inline unsigned GetTouchCount()
{
    return GetCurrentTouchCount();
}
inline bool GetTouchAt(unsigned index, Touch& out)
{
    return GetCurrentTouch(index, out);
}
