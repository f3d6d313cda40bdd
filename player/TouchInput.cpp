/*
 * Turns the platform's touch events into a fixed table of per-finger records and plays a mouse
 * from them for code that knows only mouse input. Between frames ProcessTouchEvents gathers events
 * into slots and stamps each with m_FrameCounter; InputFrameStep then closes the interval, ages
 * the slots that got no event and raises the counter, which makes the stamped slots the current
 * ones. After that the mouse position, buttons and GUI events are derived from the current
 * touches. The free functions at the end forward to one table shared by the process.
 */
#include "player/TouchInput.h"

#include <algorithm>
#include <cfloat>

#include "foundation/Log.h"
#include "gfx/screen/ScreenManager.h"
#include "player/GUIEventSeam.h"
#include "player/InputManager.h"

namespace
{
inline bool IsEndPhase(int phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

void ScreenSize(float& width, float& height)
{
    // Without a screen manager the size is 0 by 0, which places every converted touch at the
    // origin when the view has a real size.
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? (float)screen->GetWidth() : 0.0f;
    height = screen != nullptr ? (float)screen->GetHeight() : 0.0f;
}

bool Contains(const std::vector<const void*>& set, const void* item)
{
    return std::find(set.begin(), set.end(), item) != set.end();
}

void Remove(std::vector<const void*>& set, const void* item)
{
    set.erase(std::remove(set.begin(), set.end(), item), set.end());
}
}

TouchInput::TouchInput()
{
    // At load the geometry is zero; the reset sets the rest.
    for (Slot& slot : m_Slots)
        slot = Slot{};
    ResetInputState();
}

void TouchInput::ResetSlots()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        Slot& slot = m_Slots[i];
        // The finger ID is the slot's index, so it stays the same for the whole touch and is used
        // again by a later touch in that slot.
        slot.record.fingerId = i;
        slot.touchObject = nullptr;
        slot.lastFrame = 0;
        slot.record.phase = kTouchCanceled;
        slot.pendingEndPhase = 0;
    }
}

void TouchInput::ResetInputState()
{
    // One ahead of the lastFrame of 0 that ResetSlots writes, so the first event in any slot
    // counts as the first of its interval and starts a fresh record.
    m_FrameCounter = 1;
    ResetSlots();
    // The motion sensors' acceleration events are cleared here once they exist.
}

void TouchInput::ShutdownInputState()
{
    ResetSlots();
    if (m_Platform != nullptr)
        m_Platform->StopDeviceOrientationNotifications();
}

bool TouchInput::IsSlotCurrent(const Slot& slot) const
{
    // Readers ask after InputFrameStep has raised the counter, so the frame just closed is
    // m_FrameCounter - 1. After a reset the empty slots match that number as well (0 and 1 - 1);
    // the null test keeps them out.
    return slot.touchObject != nullptr && slot.lastFrame == m_FrameCounter - 1;
}

int TouchInput::FindLiveSlot(const void* touch) const
{
    // For a slot stamped in an earlier frame the pending end alone decides, because
    // ProcessTouchEvents has already emptied those whose recorded phase was an end. If a touch
    // begins and ends in frame 5 and its pointer returns in frame 6 for a new touch, the old slot
    // doesn't match; the new touch takes another slot while the old one still has its end to show.
    for (int i = 0; i < kSlotCount; ++i)
    {
        const Slot& slot = m_Slots[i];
        if (slot.touchObject != touch)
            continue;
        // The platform reuses touch objects: a slot whose touch has finished never matches again.
        const bool live = slot.lastFrame < m_FrameCounter
                              ? !IsEndPhase(slot.pendingEndPhase)
                              : !IsEndPhase(slot.record.phase) && !IsEndPhase(slot.pendingEndPhase);
        if (live)
            return i;
    }
    return -1;
}

void TouchInput::ProcessTouchEvents(const void* const* changed, size_t changedCount, const void* const* all,
                                    size_t allCount)
{
    if (m_Platform == nullptr)
        return;

    // Slots whose end was reported in an earlier frame are free again.
    for (Slot& slot : m_Slots)
        if (slot.touchObject != nullptr && slot.lastFrame < m_FrameCounter && IsEndPhase(slot.record.phase))
            slot.touchObject = nullptr;

    for (size_t n = 0; n < changedCount; ++n)
    {
        const void* touch = changed[n];
        // The view decides how the touch is treated: events in an ignored view never reach a slot,
        // and those in a redirected view are measured against the main view further down.
        const void* view = m_Platform->GetView(touch);
        if (Contains(m_IgnoredViews, view))
            continue;

        int index = FindLiveSlot(touch);
        if (index < 0)
        {
            for (int i = 0; i < kSlotCount && index < 0; ++i)
                if (m_Slots[i].touchObject == nullptr)
                    index = i;
            // No free slot: the touch waits for one of its later events.
            if (index < 0)
                continue;
            m_Slots[index].touchObject = touch;
        }
        Slot& slot = m_Slots[index];
        Touch& record = slot.record;

        const int phase = m_Platform->GetPhase(touch);
        const double timestamp = m_Platform->GetTimestamp(touch);
        // The first event of an interval starts the sums again and takes the platform's phase as
        // it is. Later events in the same interval only add to the sums and may change the phase
        // under the rules below, so a touch that began and then moved still reads as Began in that
        // frame.
        if (phase == kTouchBegan || slot.lastFrame < m_FrameCounter)
        {
            if (phase == kTouchBegan)
                slot.lastTimestamp = (float)timestamp;
            record.tapCount = 0;
            record.deltaTime = 0.0f;
            record.deltaPosition[0] = record.deltaPosition[1] = 0.0f;
            record.phase = phase;
            slot.pendingEndPhase = 0;
        }
        else if (IsEndPhase(phase))
        {
            // An end in the interval of Began waits for the next frame, so Began is seen once.
            if (record.phase == kTouchBegan)
                slot.pendingEndPhase = phase;
            else
                record.phase = phase;
        }
        else if (phase == kTouchMoved && record.phase == kTouchStationary)
            record.phase = kTouchMoved;

        const void* reference = Contains(m_RedirectedViews, view) ? m_Platform->GetMainView() : view;
        // Both points must use the same reference view, or their difference would include the
        // offset between two views.
        const TouchPoint location = m_Platform->GetLocationInView(touch, reference);
        const TouchPoint previous = m_Platform->GetPreviousLocationInView(touch, reference);
        const TouchPoint screen = TouchLocationToScreen(location, reference);
        const TouchPoint screenPrevious = TouchLocationToScreen(previous, reference);
        record.position[0] = screen.x;
        record.position[1] = screen.y;
        record.rawPosition[0] = location.x;
        record.rawPosition[1] = location.y;
        // Summed, since several events can arrive in one frame: moves of 5 and then 3 pixels
        // report 8.
        record.deltaPosition[0] += screen.x - screenPrevious.x;
        record.deltaPosition[1] += screen.y - screenPrevious.y;
        record.tapCount = m_Platform->GetTapCount(touch);

        // The last timestamp is kept as a float and may have been rounded up past the exact value,
        // which would make this slightly negative; the clamp turns that into 0.
        const float d = (float)(timestamp - (double)slot.lastTimestamp);
        record.deltaTime += std::max(0.0f, d);
        record.deltaTime = std::max(0.0f, record.deltaTime);
        slot.lastTimestamp = std::max(0.0f, (float)timestamp);
        // The stamp keeps InputFrameStep from turning this touch stationary and makes it current
        // once the counter is raised.
        slot.lastFrame = m_FrameCounter;
    }

    // Touches the platform stopped reporting without an end.
    for (Slot& slot : m_Slots)
    {
        // Touches that have ended or have an end waiting may rightly be absent from the full list,
        // so they are not taken for stale.
        if (slot.touchObject == nullptr || IsEndPhase(slot.record.phase) || IsEndPhase(slot.pendingEndPhase))
            continue;
        if (std::find(all, all + allCount, slot.touchObject) != all + allCount)
            continue;
        slot.record.phase = kTouchCanceled;
        LogMessage("Stale touch detected!", 0, "", 311, kLogModeError, 0, 0);
    }
}

void TouchInput::InputFrameStep()
{
    for (Slot& slot : m_Slots)
    {
        // Slots that had an event in this interval keep what it recorded. Ended ones are not
        // stamped again, so an end is current for one frame and then drops out of the count.
        if (slot.touchObject == nullptr || slot.lastFrame >= m_FrameCounter || IsEndPhase(slot.record.phase))
            continue;
        if (IsEndPhase(slot.pendingEndPhase))
        {
            // The held-back end of a touch that began and ended in one interval.
            slot.record.phase = slot.pendingEndPhase;
            slot.pendingEndPhase = 0;
        }
        else
            slot.record.phase = kTouchStationary;
        // A touch without events has not moved; the last frame's movement would otherwise be
        // reported again.
        slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
        // Stamped before the counter is raised, so that a resting finger stays among the current
        // touches.
        slot.lastFrame = m_FrameCounter;
    }
    // Must come before the mouse emulation, whose touch queries look for slots stamped with the
    // counter minus one.
    ++m_FrameCounter;
    EmulateMouseFromTouches();
    // The game controllers are polled here once their support exists.
}

// Includes touches that end in this frame, so their last position can still be read.
// GetActiveTouchCount leaves those out, which is why a button is released in the same frame that
// shows the end.
unsigned TouchInput::GetCurrentTouchCount() const
{
    unsigned count = 0;
    for (const Slot& slot : m_Slots)
        if (IsSlotCurrent(slot))
            ++count;
    return count;
}

bool TouchInput::GetCurrentTouch(unsigned index, Touch& out) const
{
    for (const Slot& slot : m_Slots)
    {
        if (!IsSlotCurrent(slot))
            continue;
        // The index counts current slots only and is not a finger ID: with slots 0 and 2 current,
        // index 1 returns finger 2. When the index is too high, out is left unchanged.
        if (index == 0)
        {
            out = slot.record;
            return true;
        }
        --index;
    }
    return false;
}

int TouchInput::GetActiveTouchCount() const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
        if (slot.touchObject != nullptr && !IsEndPhase(slot.record.phase))
            ++count;
    return count;
}

bool TouchInput::IsMultiTouchEnabled() const
{
    return m_Platform != nullptr && m_Platform->IsMultipleTouchEnabled();
}

void TouchInput::SetViewTouchMode(const void* view, int mode)
{
    // Clearing first keeps a view in at most one list and only once. A mode other than 0 or 1
    // therefore just restores normal handling.
    ClearViewTouchMode(view);
    if (mode == 0)
        m_IgnoredViews.push_back(view);
    else if (mode == 1)
        m_RedirectedViews.push_back(view);
}

void TouchInput::ClearViewTouchMode(const void* view)
{
    // The lists hold bare addresses. One left behind after its view is gone would apply to a later
    // view created at the same address.
    Remove(m_IgnoredViews, view);
    Remove(m_RedirectedViews, view);
}

TouchPoint TouchInput::TouchLocationToScreen(TouchPoint location, const void* view) const
{
    float width, height;
    ScreenSize(width, height);
    const TouchPoint bounds = m_Platform != nullptr ? m_Platform->GetViewBoundsSize(view) : TouchPoint{0.0f, 0.0f};
    // Scales from view units to pixels and turns y around, as the screen counts it from the
    // bottom. For a 200 by 400 screen and a view of 100 by 200, the location (25, 50) becomes (50,
    // 300).
    return TouchPoint{width * location.x / bounds.x, height * (1.0f - location.y / bounds.y)};
}

void TouchInput::EmulateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;

    // One finger holds button 0, two fingers buttons 0 and 1, three or more all three.
    int active = 0;
    // Going from three fingers to one keeps button 0 down and releases 1 and 2. A button is
    // released only if the previous frame's touches held it; otherwise its key state is not
    // written.
    for (int b = 0; b < 3; ++b)
    {
        active = GetActiveTouchCount();
        if (b < active)
            input->SetKeyState(kMouseButton0 + b, 1);
        else if (b < m_PreviousActiveCount)
            input->SetKeyState(kMouseButton0 + b, 0);
    }
    m_PreviousActiveCount = active;

    // The mouse follows the mean of this frame's touches; without touches it stays where it is.
    const unsigned count = GetCurrentTouchCount();
    if (count > 0)
    {
        float sum[2] = {0.0f, 0.0f};
        for (unsigned i = 0; i < count; ++i)
        {
            Touch touch;
            if (GetCurrentTouch(i, touch))
            {
                sum[0] += touch.position[0];
                sum[1] += touch.position[1];
            }
        }
        // Fingers at (100, 200) and (300, 400) put the mouse at (200, 300).
        const float scale = 1.0f / (float)count;
        const float average[2] = {sum[0] * scale, sum[1] * scale};
        input->m_MousePosition[0] = average[0];
        input->m_MousePosition[1] = average[1];
        input->m_MouseDelta[0] = average[0] - m_PreviousAverage[0];
        input->m_MouseDelta[1] = average[1] - m_PreviousAverage[1];
        input->m_MouseDelta[2] = 0.0f;
        m_PreviousAverage[0] = average[0];
        m_PreviousAverage[1] = average[1];
    }

    SendMouseMoveEvents();
}

NativeEvent TouchInput::MakeMouseEvent() const
{
    const InputManager& input = GetInputManager();
    float width, height;
    ScreenSize(width, height);
    NativeEvent event;
    // The GUI counts y from the top of the screen.
    event.mousePosition[0] = input.m_MousePosition[0];
    // With a height of 400, a mouse y of 300 becomes 100.
    event.mousePosition[1] = height - input.m_MousePosition[1];
    event.delta[0] = input.m_MouseDelta[0];
    event.delta[1] = input.m_MouseDelta[1];
    event.pressure = 1.0f;
    event.clickCount = 1;
    // The event carries the highest tap count among the touches, and at least 1, so a double tap
    // arrives as a double click.
    const int active = GetActiveTouchCount();
    for (int i = 0; i < active; ++i)
    {
        Touch touch;
        if (GetCurrentTouch((unsigned)i, touch))
            event.clickCount = std::max(event.clickCount, touch.tapCount);
    }
    return event;
}

// Movement is queued before button changes, so the GUI knows the new position when a press
// arrives. EmulateMouseFromTouches has already returned if there is no input manager, so the
// reference can be taken here.
void TouchInput::SendMouseMoveEvents()
{
    const InputManager& input = GetInputManager();
    const float dx = input.m_MouseDelta[0], dy = input.m_MouseDelta[1], dz = input.m_MouseDelta[2];
    const float lengthSquared = dx * dx + dy * dy + dz * dz;
    // Compared with the square, so movements of up to about 0.001 pixels send nothing.
    if (lengthSquared > 1e-6f)
    {
        NativeEvent event = MakeMouseEvent();
        event.type = NativeEvent::kMouseMove;
        event.button = 0;
        // A drag needs the button down now and already reported as down. In the frame of the press
        // m_PreviousButton is still false, so the GUI gets a plain move followed by the press.
        if (input.GetKey(kMouseButton0) && m_PreviousButton[0])
            event.type = NativeEvent::kMouseDrag;
        if (input.GetKey(kMouseButton0 + 1) && m_PreviousButton[1])
        {
            event.type = NativeEvent::kMouseDrag;
            event.button |= 1;
        }
        QueueGUIEvent(event);
    }

    // Buttons 0 and 1 report their changes; button 2 has no GUI event.
    for (int b = 0; b < 2; ++b)
    {
        const bool pressed = input.GetKey(kMouseButton0 + b);
        if (pressed != m_PreviousButton[b])
        {
            SendMouseButtonEvent(b, pressed);
            // Holds the state last reported to the GUI, so a held button sends one press and no
            // repeats.
            m_PreviousButton[b] = pressed;
        }
    }
}

void TouchInput::SendMouseButtonEvent(int button, bool pressed)
{
    NativeEvent event = MakeMouseEvent();
    event.button = button;
    event.type = pressed ? NativeEvent::kMouseDown : NativeEvent::kMouseUp;
    QueueGUIEvent(event);
    if (pressed)
        return;
    // A release also takes the pointer off every control.
    NativeEvent away;
    away.type = NativeEvent::kMouseUp;
    away.button = 0;
    away.mousePosition[0] = away.mousePosition[1] = FLT_MAX;
    // Queued after the real release, so the control under the finger receives its release first.
    QueueGUIEvent(away);
}

// ----- The process's table

TouchInput& GetTouchInput()
{
    // Created at the first call and never deleted, so the reference stays valid even while other
    // static objects are destroyed at exit.
    static TouchInput* const input = new TouchInput();
    return *input;
}

void ProcessTouchEvents(const void* const* changed, size_t changedCount, const void* const* all, size_t allCount)
{
    GetTouchInput().ProcessTouchEvents(changed, changedCount, all, allCount);
}

void InputFrameStep()
{
    GetTouchInput().InputFrameStep();
}

void ResetInputState()
{
    GetTouchInput().ResetInputState();
}

void ShutdownInputState()
{
    GetTouchInput().ShutdownInputState();
}

unsigned GetCurrentTouchCount()
{
    return GetTouchInput().GetCurrentTouchCount();
}

bool GetCurrentTouch(unsigned index, Touch& out)
{
    return GetTouchInput().GetCurrentTouch(index, out);
}

int GetActiveTouchCount()
{
    return GetTouchInput().GetActiveTouchCount();
}

bool IsMultiTouchEnabled()
{
    return GetTouchInput().IsMultiTouchEnabled();
}

void SetViewTouchMode(const void* view, int mode)
{
    GetTouchInput().SetViewTouchMode(view, mode);
}

void ClearViewTouchMode(const void* view)
{
    GetTouchInput().ClearViewTouchMode(view);
}
