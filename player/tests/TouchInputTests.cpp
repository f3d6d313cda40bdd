/*
 * Drives TouchInput with invented touches and checks the touch list, the simulated mouse and the
 * queued GUI events that come out. Event() feeds one platform event into the slots, Tick() turns
 * what has gathered into the frame's touches and mouse state, and EndFrame() closes the input
 * manager's frame. Touch locations go in as points with y down and come out as pixels with y up,
 * at two pixels a point. The platform, the screen size and the GUI queue are all replaced by the
 * fixture, which registers its input manager globally and takes it out again afterwards.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <vector>

#include "core/GameManager.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/screen/ScreenManager.h"
#include "player/GUIEventSeam.h"
#include "player/InputManager.h"
#include "player/TouchInput.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
// A platform of plain records: a touch is a FakeTouch, a view a FakeView whose bounds are its
// size and whose origin sits at `offset` in the main view.
struct FakeView
{
    TouchPoint size;
    TouchPoint offset;
};

struct FakeTouch
{
    int phase = kTouchBegan;
    const FakeView* view = nullptr;
    int tapCount = 1;
    double timestamp = 0.0;
    TouchPoint location{0, 0};  // in the touch's own view
    TouchPoint previous{0, 0};
};

class FakePlatform : public TouchPlatform
{
public:
    // What the const queries below answer; a test changes these fields directly to alter the
    // platform's state between calls.
    const FakeView* mainView = nullptr;
    bool multipleTouch = true;
    int orientationStops = 0;

    int GetPhase(const void* t) const override { return T(t).phase; }
    const void* GetView(const void* t) const override { return T(t).view; }
    int GetTapCount(const void* t) const override { return T(t).tapCount; }
    double GetTimestamp(const void* t) const override { return T(t).timestamp; }
    TouchPoint GetLocationInView(const void* t, const void* view) const override
    {
        return In(T(t).location, T(t), view);
    }
    TouchPoint GetPreviousLocationInView(const void* t, const void* view) const override
    {
        return In(T(t).previous, T(t), view);
    }
    TouchPoint GetViewBoundsSize(const void* view) const override { return static_cast<const FakeView*>(view)->size; }
    const void* GetMainView() const override { return mainView; }
    bool IsMultipleTouchEnabled() const override { return multipleTouch; }
    void StopDeviceOrientationNotifications() override { ++orientationStops; }

private:
    // TouchInput handles touches as opaque pointers, so each pointer passed in must come from a
    // FakeTouch.
    static const FakeTouch& T(const void* t) { return *static_cast<const FakeTouch*>(t); }
    // Locations are kept in the touch's own view; another view is the main view.
    static TouchPoint In(TouchPoint p, const FakeTouch& touch, const void* view)
    {
        // A touch at (160, 25) in a view with offset (0, 430) lies at (160, 455) in the main view.
        // The touch must have a view by now, since its offset is read.
        if (view == touch.view)
            return p;
        return TouchPoint{p.x + touch.view->offset.x, p.y + touch.view->offset.y};
    }
};

// The queue callback is a lambda without captures, so it reaches the running test's event list
// through this pointer. It is set only while a fixture exists.
std::vector<NativeEvent>* g_Queued = nullptr;

class TouchInputTest : public ::testing::Test
{
protected:
    TouchInputTest()
    {
        SetManagerAt(kInputManager, m_Input.get());
        InitScreenManager();
        // 320 x 480 points on a 640 x 960 pixel screen.
        GetScreenManager().SetScreenSize(640.0f, 960.0f);
        m_Platform.mainView = &m_View;
        m_Touches.SetPlatform(&m_Platform);
        g_Queued = &m_Events;
        SetGUIEventQueue([](const NativeEvent& e) { g_Queued->push_back(e); });
    }
    ~TouchInputTest() override
    {
        // The callback goes before the pointer it dereferences, so no event can arrive while
        // g_Queued is null.
        SetGUIEventQueue(nullptr);
        g_Queued = nullptr;
        CleanupScreenManager();
        SetManagerAt(kInputManager, nullptr);
    }

    // One touch event of `touch` in `phase` at (x, y) in points, at time t.
    void Event(FakeTouch& touch, int phase, float x, float y, double t = 0.0)
    {
        // A beginning touch has no earlier location, so both are the same and it starts with no
        // movement. This also keeps a reused FakeTouch from carrying its old location into the new
        // touch.
        touch.previous = phase == kTouchBegan ? TouchPoint{x, y} : touch.location;
        touch.location = TouchPoint{x, y};
        touch.phase = phase;
        touch.timestamp = t;
        if (touch.view == nullptr)
            touch.view = &m_View;
        // m_Down stands for the fingers on the glass, kept from one event to the next; only its
        // keys matter.
        if (phase != kTouchBegan && phase != kTouchMoved && phase != kTouchStationary)
            m_Down.erase(&touch);
        else
            m_Down[&touch] = true;
        std::vector<const void*> all;
        for (auto& entry : m_Down)
            all.push_back(entry.first);
        // The lifted touch has just left m_Down but still belongs to the event that reports its
        // end. Without it the full list would lack a touch that is being reported as changed.
        if (phase == kTouchEnded || phase == kTouchCanceled)
            all.push_back(&touch);
        const void* changed[] = {&touch};
        m_Touches.ProcessTouchEvents(changed, 1, all.data(), all.size());
    }

    // The display-link tick, then the end of the frame that follows it.
    void Tick() { m_Touches.InputFrameStep(); }
    // Kept apart from Tick() so that a test can read the button edges of a frame before the input
    // manager moves on.
    void EndFrame() { m_Input->NewFrame(); }

    std::vector<Touch> Current() const
    {
        std::vector<Touch> touches;
        Touch t;
        // Relies on GetCurrentTouch returning false past the last touch; the count is then checked
        // against what the loop found.
        for (unsigned i = 0; m_Touches.GetCurrentTouch(i, t); ++i)
            touches.push_back(t);
        EXPECT_EQ(touches.size(), m_Touches.GetCurrentTouchCount());
        return touches;
    }

    ManagerFixture<InputManager> m_Input;
    FakeView m_View{{320.0f, 480.0f}, {0.0f, 0.0f}};
    FakePlatform m_Platform;
    // Declared after m_Platform, whose address it holds, and therefore destroyed before it.
    TouchInput m_Touches;
    std::vector<NativeEvent> m_Events;
    std::map<const void*, bool> m_Down;
};
}

TEST_F(TouchInputTest, TapBetweenTwoTicksReadsBeganThenEndedThenNothing)
{
    FakeTouch finger;
    Event(finger, kTouchBegan, 100.0f, 120.0f, 1.0);
    Event(finger, kTouchEnded, 100.0f, 120.0f, 1.01);

    Tick();
    std::vector<Touch> touches = Current();
    ASSERT_EQ(touches.size(), 1u);
    // The end has already arrived but is held back for one tick, so a quick tap is still seen to
    // begin.
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[0].fingerId, 0);
    // Pixels, y up: (2 * 100, 960 - 2 * 120); the raw position stays in points.
    EXPECT_FLOAT_EQ(touches[0].position[0], 200.0f);
    EXPECT_FLOAT_EQ(touches[0].position[1], 720.0f);
    EXPECT_FLOAT_EQ(touches[0].rawPosition[0], 100.0f);
    EXPECT_FLOAT_EQ(touches[0].rawPosition[1], 120.0f);
    // The time of the held-back end event is already counted: 1.01 - 1.0 = 0.01.
    EXPECT_NEAR(touches[0].deltaTime, 0.01f, 1e-4f);
    EXPECT_TRUE(m_Input->GetMouseButtonDown(0));
    EndFrame();

    Tick();
    touches = Current();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    EXPECT_EQ(touches[0].deltaPosition[0], 0.0f);
    EXPECT_EQ(touches[0].deltaPosition[1], 0.0f);
    EXPECT_TRUE(m_Input->GetMouseButtonUp(0));
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    EndFrame();

    Tick();
    EXPECT_TRUE(Current().empty());
    EXPECT_EQ(m_Touches.GetActiveTouchCount(), 0);
}

TEST_F(TouchInputTest, PhasesAndDeltasOverFrames)
{
    FakeTouch finger;
    Event(finger, kTouchBegan, 10.0f, 10.0f, 0.0);
    // Moves in the interval of Began add up and keep the phase Began.
    Event(finger, kTouchMoved, 20.0f, 10.0f, 0.1);
    Event(finger, kTouchMoved, 30.0f, 5.0f, 0.2);
    Tick();
    Touch t = Current().at(0);
    EXPECT_EQ(t.phase, kTouchBegan);
    // From x = 10 to 30 is 20 points, or 40 pixels. In y the finger goes from 10 to 5, which is
    // upwards, so the delta is +10 pixels.
    EXPECT_FLOAT_EQ(t.deltaPosition[0], 40.0f);
    EXPECT_FLOAT_EQ(t.deltaPosition[1], 10.0f);
    EXPECT_NEAR(t.deltaTime, 0.2f, 1e-5f);

    // Resting without events: Stationary with zero delta, frame after frame.
    for (int frame = 0; frame < 2; ++frame)
    {
        Tick();
        t = Current().at(0);
        EXPECT_EQ(t.phase, kTouchStationary);
        EXPECT_EQ(t.deltaPosition[0], 0.0f);
        EXPECT_EQ(t.deltaPosition[1], 0.0f);
    }

    // Two moves in a later interval: Moved, with the interval's deltas and time only.
    Event(finger, kTouchMoved, 35.0f, 5.0f, 0.5);
    Event(finger, kTouchMoved, 40.0f, 5.0f, 0.6);
    Tick();
    t = Current().at(0);
    EXPECT_EQ(t.phase, kTouchMoved);
    EXPECT_FLOAT_EQ(t.deltaPosition[0], 20.0f);
    EXPECT_FLOAT_EQ(t.deltaPosition[1], 0.0f);
    // Measured from the last event at 0.2, not from the ticks in between: 0.6 - 0.2 = 0.4.
    EXPECT_NEAR(t.deltaTime, 0.4f, 1e-5f);
}

TEST_F(TouchInputTest, TwoFingersHoldButtonsZeroAndOneAtTheirMidpointAndDragWithButtonBit)
{
    FakeTouch a, b;
    Event(a, kTouchBegan, 100.0f, 100.0f);
    Event(b, kTouchBegan, 200.0f, 300.0f);
    Tick();
    // Keys 323 and 324 are mouse buttons 0 and 1, one for each finger down; the next key stays up
    // because there is no third finger.
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_TRUE(m_Input->GetKey(324));
    EXPECT_FALSE(m_Input->GetKey(325));
    // Midpoint of (200, 760) and (400, 360) in pixels.
    EXPECT_FLOAT_EQ(m_Input->m_MousePosition[0], 300.0f);
    EXPECT_FLOAT_EQ(m_Input->m_MousePosition[1], 560.0f);
    // Both buttons went down: one mouse down each (button 0 then 1), after the move from (0, 0).
    ASSERT_EQ(m_Events.size(), 3u);
    EXPECT_EQ(m_Events[0].type, NativeEvent::kMouseMove);
    EXPECT_EQ(m_Events[1].type, NativeEvent::kMouseDown);
    EXPECT_EQ(m_Events[1].button, 0);
    EXPECT_EQ(m_Events[2].type, NativeEvent::kMouseDown);
    EXPECT_EQ(m_Events[2].button, 1);
    // GUI positions count y from the top.
    EXPECT_FLOAT_EQ(m_Events[1].mousePosition[0], 300.0f);
    // The midpoint is 560 pixels from the bottom, and 960 - 560 = 400 from the top.
    EXPECT_FLOAT_EQ(m_Events[1].mousePosition[1], 400.0f);
    EXPECT_FLOAT_EQ(m_Events[1].pressure, 1.0f);
    EXPECT_EQ(m_Events[1].clickCount, 1);
    EndFrame();

    m_Events.clear();
    Event(a, kTouchMoved, 110.0f, 100.0f);
    Tick();
    ASSERT_EQ(m_Events.size(), 1u);
    EXPECT_EQ(m_Events[0].type, NativeEvent::kMouseDrag);
    // Two buttons are held but a single drag is queued, with button 1.
    EXPECT_EQ(m_Events[0].button, 1);
    // The mean of (220, 760) and (400, 360) moved by 10 pixels in x.
    EXPECT_FLOAT_EQ(m_Events[0].delta[0], 10.0f);
    // Finger a moved 10 points, which is 20 pixels; the mean of two fingers moves by half of that.
    EXPECT_FLOAT_EQ(m_Input->m_MouseDelta[0], 10.0f);
    EXPECT_FLOAT_EQ(m_Input->m_MouseDelta[1], 0.0f);
}

TEST_F(TouchInputTest, LiftingAFingerQueuesAMouseUpThenOneAtTheLargestFloat)
{
    FakeTouch finger;
    Event(finger, kTouchBegan, 50.0f, 50.0f);
    Tick();
    EndFrame();
    Event(finger, kTouchEnded, 50.0f, 50.0f);
    // Drops the mouse move and mouse down queued by the first tick, so the indexes below start at
    // the release.
    m_Events.clear();
    Tick();
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[0].type, NativeEvent::kMouseUp);
    EXPECT_EQ(m_Events[0].button, 0);
    EXPECT_FLOAT_EQ(m_Events[0].mousePosition[0], 100.0f);
    EXPECT_FLOAT_EQ(m_Events[0].mousePosition[1], 100.0f);
    EXPECT_EQ(m_Events[1].type, NativeEvent::kMouseUp);
    EXPECT_EQ(m_Events[1].button, 0);
    // The second release repeats the button at a position far outside the 640 x 960 screen, with
    // no pressure and no click count. The order matters: the release at the real position comes
    // first.
    EXPECT_EQ(m_Events[1].mousePosition[0], FLT_MAX);
    EXPECT_EQ(m_Events[1].mousePosition[1], FLT_MAX);
    EXPECT_EQ(m_Events[1].pressure, 0.0f);
    EXPECT_EQ(m_Events[1].clickCount, 0);
    EXPECT_FALSE(m_Input->GetKey(323));
}

TEST_F(TouchInputTest, ReusedTouchObjectTakesTheLowestFreeSlot)
{
    FakeTouch a, b;
    Event(a, kTouchBegan, 1.0f, 1.0f);
    Event(b, kTouchBegan, 2.0f, 2.0f);
    Tick();
    Event(a, kTouchEnded, 1.0f, 1.0f);
    Tick();
    // a's slot 0 still shows Ended when the platform reuses the object for a new touch: that
    // touch gets a new slot, and slot 0 is free again only at this event.
    Event(a, kTouchBegan, 5.0f, 5.0f);
    Tick();
    std::vector<Touch> touches = Current();
    ASSERT_EQ(touches.size(), 2u);
    // The new touch shows slot 0 and its id again, with the phase Began and not the Ended that
    // slot held a tick ago; b keeps slot 1 throughout.
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[1].fingerId, 1);
    EXPECT_EQ(touches[1].phase, kTouchStationary);
}

TEST_F(TouchInputTest, SeventeenthTouchWaitsForAFreeSlotAndKeepsItsEventsPhase)
{
    FakeTouch fingers[17];
    for (int i = 0; i < 17; ++i)
        Event(fingers[i], kTouchBegan, (float)i, 0.0f);
    Tick();
    // There are 16 slots, so the last finger's Began finds none free and leaves no trace in the
    // list.
    EXPECT_EQ(Current().size(), 16u);
    EXPECT_EQ(m_Touches.GetActiveTouchCount(), 16);

    Event(fingers[3], kTouchEnded, 3.0f, 0.0f);
    Tick();
    // The slot of finger 3 is freed by the next event, which the 17th touch takes.
    Event(fingers[16], kTouchMoved, 16.0f, 8.0f);
    Tick();
    std::vector<Touch> touches = Current();
    ASSERT_EQ(touches.size(), 16u);
    // With all 16 slots in use, the index in the list equals the slot number. Finger 16 takes over
    // id 3 and appears as Moved: its Began was lost and is not made up afterwards.
    EXPECT_EQ(touches[3].fingerId, 3);
    EXPECT_EQ(touches[3].phase, kTouchMoved);
    EXPECT_FLOAT_EQ(touches[3].rawPosition[0], 16.0f);
}

TEST_F(TouchInputTest, TouchMissingFromAnEventIsCanceledAndLoggedOnce)
{
    FakeTouch a, b;
    Event(a, kTouchBegan, 1.0f, 1.0f);
    Tick();
    ConsoleCapture console;
    // An event whose list of touches lacks a: the platform lost it without an end.
    b.view = &m_View;
    // Set by hand because Event() is bypassed: it would add a from m_Down to the full list, and
    // nothing would be missing.
    b.phase = kTouchBegan;
    const void* changed[] = {&b};
    m_Touches.ProcessTouchEvents(changed, 1, changed, 1);
    EXPECT_EQ(console.size(), 1u);
    EXPECT_EQ(console.Count(ConsoleCapture::LogLine("Stale touch detected!", 311)), 1u);
    // The canceled touch still holds slot 0 during this event, so b goes to slot 1.
    EXPECT_EQ(m_Touches.GetSlot(0).record.phase, kTouchCanceled);
    EXPECT_EQ(m_Touches.GetSlot(1).record.phase, kTouchBegan);
    // A canceled slot is not canceled again.
    m_Touches.ProcessTouchEvents(changed, 1, changed, 1);
    EXPECT_EQ(console.size(), 1u);
}

TEST_F(TouchInputTest, IgnoredViewsAreDroppedAndRedirectedViewsMeasureInTheMainView)
{
    FakeView banner{{320.0f, 50.0f}, {0.0f, 430.0f}};
    FakeTouch onBanner;
    onBanner.view = &banner;

    m_Touches.SetViewTouchMode(&banner, 0);
    Event(onBanner, kTouchBegan, 160.0f, 25.0f);
    Tick();
    EXPECT_TRUE(Current().empty());
    // Sent although the view is ignored, because it takes the touch out of m_Down; otherwise later
    // events would still list it.
    Event(onBanner, kTouchEnded, 160.0f, 25.0f);

    // Mode 1: the banner's touch counts as a touch on the game where it lies in the main view.
    m_Touches.SetViewTouchMode(&banner, 1);
    FakeTouch second;
    second.view = &banner;
    Event(second, kTouchBegan, 160.0f, 25.0f);
    Tick();
    std::vector<Touch> touches = Current();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_FLOAT_EQ(touches[0].rawPosition[1], 455.0f);
    EXPECT_FLOAT_EQ(touches[0].position[0], 320.0f);
    // The raw y is 25 + 430 = 455 of 480 points, which leaves 25 points, or 50 pixels, from the
    // bottom.
    EXPECT_FLOAT_EQ(touches[0].position[1], 960.0f * (1.0f - 455.0f / 480.0f));

    // Any other mode, and clearing, leave the view in neither set: its own coordinates again.
    for (int mode : {2, -1})
    {
        m_Touches.SetViewTouchMode(&banner, mode);
        FakeTouch other;
        other.view = &banner;
        Event(other, kTouchBegan, 160.0f, 25.0f);
        // The touch must end within the loop body: its FakeTouch is destroyed there, and m_Down
        // would otherwise keep its address.
        Event(other, kTouchEnded, 160.0f, 25.0f);
        Tick();
        bool found = false;
        // The touch of the mode 1 part is still down and in the list, so the new one is looked up
        // by phase and by its unshifted y of 25, where the other has 455.
        for (const Touch& t : Current())
            found = found || (t.phase == kTouchBegan && t.rawPosition[1] == 25.0f);
        EXPECT_TRUE(found) << mode;
        // The tick above showed Began; this one uses up the held-back Ended before the next mode
        // is tried.
        Tick();
    }
}

TEST_F(TouchInputTest, QueriesBeyondTheCountAndResets)
{
    Touch untouched{};
    untouched.fingerId = 77;
    EXPECT_FALSE(m_Touches.GetCurrentTouch(0, untouched));
    // A failed query leaves the caller's record as it was, so the 77 survives.
    EXPECT_EQ(untouched.fingerId, 77);

    EXPECT_TRUE(m_Touches.IsMultiTouchEnabled());
    m_Platform.multipleTouch = false;
    EXPECT_FALSE(m_Touches.IsMultiTouchEnabled());
    m_Touches.SetPlatform(nullptr);
    // Without a platform the answer is false and no call is made through the null pointer. The
    // platform is put back because the events below need it.
    EXPECT_FALSE(m_Touches.IsMultiTouchEnabled());
    m_Touches.SetPlatform(&m_Platform);

    FakeTouch finger;
    Event(finger, kTouchBegan, 1.0f, 1.0f);
    Tick();
    Tick();
    // The counter starts at 1, so two ticks give 3.
    EXPECT_EQ(m_Touches.GetFrameCounter(), 3u);
    m_Touches.ShutdownInputState();
    EXPECT_EQ(m_Platform.orientationStops, 1);
    // Shutdown drops the touches and stops the orientation notifications but keeps the frame
    // counter; only ResetInputState takes it back to 1.
    EXPECT_EQ(m_Touches.GetFrameCounter(), 3u);
    EXPECT_EQ(m_Touches.GetActiveTouchCount(), 0);
    m_Touches.ResetInputState();
    EXPECT_EQ(m_Touches.GetFrameCounter(), 1u);
    for (int i = 0; i < TouchInput::kSlotCount; ++i)
    {
        // A reset slot carries its own index as finger id, and the phase Canceled marks it as
        // free.
        EXPECT_EQ(m_Touches.GetSlot(i).record.fingerId, i);
        EXPECT_EQ(m_Touches.GetSlot(i).record.phase, kTouchCanceled);
        EXPECT_EQ(m_Touches.GetSlot(i).touchObject, nullptr);
    }
}

TEST(NativeEvent, CopiesOwnTheirCommandName)
{
    NativeEvent source;
    EXPECT_EQ(source.type, NativeEvent::kIgnore);
    EXPECT_STREQ(source.GetCommandName(), "");
    source.SetCommandName("Copy");
    source.button = 2;
    {
        NativeEvent copy(source);
        // The pointers must differ: with a shared string, the end of the inner scope would release
        // the name that source still uses.
        EXPECT_NE(copy.commandName, source.commandName);
        EXPECT_STREQ(copy.commandName, "Copy");
        EXPECT_EQ(copy.button, 2);
    }
    EXPECT_STREQ(source.commandName, "Copy");
    NativeEvent target;
    target.SetCommandName("Old");
    target = source;
    // Assignment replaces the earlier name with a copy of the new one.
    EXPECT_STREQ(target.commandName, "Copy");
    target = NativeEvent();
    // Assigning an event without a command name leaves a null pointer, not the previous name.
    EXPECT_EQ(target.commandName, nullptr);
}
