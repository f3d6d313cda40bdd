// The GUI core without a device or a managed runtime: behaviours are plain C++ callbacks that
// call the native controls, the way OnGUI code calls them through the bindings.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/ConsoleCapture.h"
#include "imgui/GUIClipStack.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIControls.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/GUIWindows.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"

namespace
{
// Fields not passed here, such as the scroll delta, keep what NativeEvent's own constructor gives
// them.
NativeEvent MakeEvent(int type, float x = 0, float y = 0, uint16_t character = 0, int modifiers = 0)
{
    NativeEvent e;
    e.type = type;
    e.mousePosition[0] = x;
    e.mousePosition[1] = y;
    e.character = character;
    e.modifiers = modifiers;
    return e;
}

// A behaviour: its control IDs, its GUI code and a log of the event types it saw. The call
// follows the order of a script behaviour's OnGUI call (fresh clip stack, enter, code, leave).
struct TestBehaviour
{
    GUIBehaviourLink link;
    ControlIDTable table;
    std::function<void(TestBehaviour&)> gui;
    std::vector<int> seen;
    std::string name;

    explicit TestBehaviour(std::string n) : name(std::move(n))
    {
        // The link points back at this object, so a TestBehaviour must stay at its address while
        // linked; the fixture holds each one through a unique_ptr for that reason.
        link.object = this;
        link.call = &Call;
        link.controlIDs = [](void* o) { return &static_cast<TestBehaviour*>(o)->table; };
    }

    static bool Call(void* object, int, int)
    {
        TestBehaviour& b = *static_cast<TestBehaviour*>(object);
        IMGUIState& state = GetIMGUIState();
        NativeEvent& event = state.GetEvent();
        state.clipStack.ResetForEvent(event);
        state.EnterBehaviourGUI(&b.table);
        // The type is logged before the GUI code runs, since a control that takes the event
        // changes it to kUsed in the same record.
        b.seen.push_back(event.type);
        if (b.gui)
            b.gui(b);
        state.LeaveBehaviourGUI();
        state.clipStack.FinishEvent(event);
        // Read after the GUI code, so the result tells whether that code used the event.
        return event.type == NativeEvent::kUsed;
    }
};

class IMGUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The GUI state is global to the process; stopping and starting it keeps hot control,
        // focus and queue of an earlier test out of this one.
        StopImmediateGUI();
        StartImmediateGUI();
    }
    void TearDown() override
    {
        // Links come off while the behaviours still exist: the owned vector is destroyed only
        // after TearDown has run.
        for (TestBehaviour* b : behaviours)
            b->link.Unlink();
        StopImmediateGUI();
        StartImmediateGUI();
    }
    // Links in call order, which the depth and Tab tests rely on. The returned reference stays
    // good when more are added, because the vector moves pointers and not the behaviours.
    TestBehaviour& Add(const std::string& name)
    {
        owned.emplace_back(new TestBehaviour(name));
        behaviours.push_back(owned.back().get());
        GetIMGUIManager().LinkBehaviour(owned.back()->link);
        return *owned.back();
    }
    // Queues and dispatches in one go, so the callbacks have run when this returns and the test
    // can check at once.
    void Send(const NativeEvent& e)
    {
        GetIMGUIManager().PushInputEvent(e);
        GetIMGUIManager().DispatchQueuedEvents();
    }

    // Owns the behaviours; the vector of raw pointers beside it lists the same objects for
    // unlinking.
    std::vector<std::unique_ptr<TestBehaviour>> owned;
    std::vector<TestBehaviour*> behaviours;
    GUIStyle style;
    GUIContent content;
};

// ----- Clip stack

TEST_F(IMGUITest, ChildClipPushedLeftOfItsParentStartsAtTheParentsEdge)
{
    NativeEvent e = MakeEvent(NativeEvent::kMouseDown, 55, 65);
    GUIClipStack& clip = GetIMGUIState().clipStack;
    clip.ResetForEvent(e);
    clip.Push(e, Rectf(50, 60, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    // The child starts at 50 - 20 = 30 and 60 + 10 = 70 absolute and ends at x = 80. Cut at the
    // parent's left edge of 50, it keeps a width of 30, and the 20 cut away show up as a scroll of
    // -20.
    clip.Push(e, Rectf(-20, 10, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    const GUIClipEntry& top = clip.GetTop();
    EXPECT_EQ(Rectf(50, 70, 30, 50), top.visible);
    EXPECT_EQ(Vector2f(-20, 0), top.scroll);
    // Clip-local coordinates stay where the script expects them: (55, 65) absolute is (25, -5)
    // inside the child.
    EXPECT_EQ(25, e.mousePosition[0]);
    EXPECT_EQ(-5, e.mousePosition[1]);
    // The mouse is at y = 65, above the child's top at 70, although its x of 55 lies within the
    // visible part.
    EXPECT_FALSE(clip.IsMouseInside());
    // A child wholly outside its parent is empty.
    clip.Push(e, Rectf(500, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(0, clip.GetTop().visible.width);
    clip.Pop(e);
    clip.Pop(e);
    clip.Pop(e);
    // Back at the root: absolute coordinates.
    EXPECT_EQ(55, e.mousePosition[0]);
    EXPECT_TRUE(clip.IsMouseInside());
    ConsoleCapture console;
    // The three pushes are already undone, so this pop meets the root entry: it must log the error
    // and leave the root in place, which the count of 1 confirms.
    clip.Pop(e);
    EXPECT_EQ(1, (int)console.CountContaining("Invalid GUIClip stack popping"));
    EXPECT_EQ(1, clip.GetCount());
    clip.FinishEvent(e);
}

TEST_F(IMGUITest, ClipAndUnclipAndTheMatrix)
{
    NativeEvent e = MakeEvent(NativeEvent::kScrollWheel, 30, 40);
    e.delta[0] = 3;
    e.delta[1] = -7;
    GUIClipStack& clip = GetIMGUIState().clipStack;
    clip.ResetForEvent(e);
    clip.Push(e, Rectf(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    // Clip and Unclip must undo each other, whatever the offset of the group.
    EXPECT_EQ(Vector2f(12, 13), clip.Unclip(clip.Clip(Vector2f(12, 13))));
    // A scroll-wheel event keeps its delta.
    EXPECT_EQ(3, e.delta[0]);
    EXPECT_EQ(-7, e.delta[1]);

    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(e, scaled);
    // The matrix scales the point within the group and the group's offset is added afterwards: 12
    // becomes 24 and then 34, 13 becomes 26 and then 36. The offset itself is not doubled.
    EXPECT_EQ(Vector2f(10 + 24, 10 + 26), clip.Unclip(Vector2f(12, 13)));
    ConsoleCapture console;
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(e, flat);
    EXPECT_EQ(1, (int)console.CountContaining("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to "
                                                "be invertible. Did you scale by 0 on Z-axis?"));
    // The first element is 2 in the accepted matrix and 1 in the flat one, so it shows that the
    // refused matrix replaced nothing.
    EXPECT_EQ(scaled.GetPtr()[0], clip.GetMatrix().GetPtr()[0]);
    clip.Pop(e);
    clip.FinishEvent(e);
}

TEST_F(IMGUITest, UnbalancedClipsAreReportedAtTheEndOfTheCall)
{
    NativeEvent e = MakeEvent(NativeEvent::kRepaint);
    GUIClipStack& clip = GetIMGUIState().clipStack;
    ConsoleCapture console;
    clip.ResetForEvent(e);
    // Pushed without a matching pop on purpose; FinishEvent has to notice the extra entry.
    clip.Push(e, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.FinishEvent(e);
    EXPECT_EQ(1, (int)console.CountContaining("You are pushing more GUIClips than you are popping"));
    // A used event says nothing.
    e.type = NativeEvent::kUsed;
    clip.ResetForEvent(e);
    clip.Push(e, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.FinishEvent(e);
    // The same capture still holds the first report, which also contains this word, so a count of
    // 1 means the used event added nothing.
    EXPECT_EQ(1, (int)console.CountContaining("GUIClips"));
}

TEST_F(IMGUITest, AZeroSizedClipMapsEveryPointOntoTheTransparentBorder)
{
    LoadClipTextureRect(Rectf(10, 20, 100, 50));
    // The clip rectangle maps onto 1/16 to 15/16 of the texture, leaving a border of one sixteenth
    // on each side: the near corner gives 0.0625 and the far corner (110, 70) gives 0.9375.
    EXPECT_FLOAT_EQ(0.0625f, GUIClipTexCoord(10, 20).x);
    EXPECT_FLOAT_EQ(0.9375f, GUIClipTexCoord(110, 70).y);
    // With no width there is no scale to map by, yet points on, right of and far left of the
    // rectangle must all land in the border, where nothing is drawn.
    LoadClipTextureRect(Rectf(10, 20, 0, 50));
    for (const Vector2f& p : {Vector2f(10, 20), Vector2f(11, 30), Vector2f(-500, 900)})
    {
        const Vector2f uv = GUIClipTexCoord(p.x, p.y);
        EXPECT_TRUE(uv.x < 1.0f / 16 || uv.y < 1.0f / 16) << p.x << "," << p.y;
    }
    // The loaded rectangle outlives the test, so one with a size replaces the empty one.
    LoadClipTextureRect(Rectf(0, 0, 1, 1));
}

// ----- Control IDs and event filters

TEST_F(IMGUITest, ControlIDsFollowTheOrderOfHints)
{
    IMGUIState& state = GetIMGUIState();
    ControlIDTable table;
    NativeEvent& e = state.GetEvent();
    e.type = NativeEvent::kLayout;
    state.EnterBehaviourGUI(&table);
    // The same hint twice: the IDs must still differ, because the order of the requests tells
    // equal hints apart.
    const int a = state.GetControlID(5, 1);
    const int b = state.GetControlID(5, 1);
    const int c = state.GetControlID(9, 0);
    state.LeaveBehaviourGUI();
    EXPECT_NE(a, b);
    // A pass of another event type asks with the same hints in the same order and must get the IDs
    // the layout pass handed out. This is what lets a control recognise itself between events.
    e.type = NativeEvent::kRepaint;
    state.EnterBehaviourGUI(&table);
    EXPECT_EQ(a, state.GetControlID(5, 1));
    EXPECT_EQ(b, state.GetControlID(5, 1));
    EXPECT_EQ(c, state.GetControlID(9, 0));
    state.LeaveBehaviourGUI();
    // A control that disappears is skipped; the one after keeps its ID.
    state.EnterBehaviourGUI(&table);
    EXPECT_EQ(a, state.GetControlID(5, 1));
    EXPECT_EQ(c, state.GetControlID(9, 0));
    state.LeaveBehaviourGUI();
    e.type = NativeEvent::kUsed;
    state.EnterBehaviourGUI(&table);
    // Under a used event no real ID is given; callers get -1.
    EXPECT_EQ(-1, state.GetControlID(5, 1));
    state.LeaveBehaviourGUI();
    e.type = NativeEvent::kIgnore;
}

TEST_F(IMGUITest, TypesForControlsFollowHotControlMouseAndEnabled)
{
    IMGUIState& state = GetIMGUIState();
    struct Case
    {
        // The last two columns are the expected results: the type the GUI as a whole sees, and the
        // type control 7 sees. They are plain event type numbers, so 1 is kMouseUp, 3 is
        // kMouseDrag and 4 is kKeyDown.
        int enabled, inside, hot, keyboard, type, filtered, forControl7;
    };
    const int I = NativeEvent::kIgnore;
    // In the rows with hot control 3, control 7 stands for a bystander. It loses drag and scroll
    // with the mouse outside, yet gets the key event when it holds the keyboard focus, whoever is
    // hot.
    const Case cases[] = {
        // Disabled with nothing hot: only repaint, layout and used.
        {0, 1, 0, 0, NativeEvent::kMouseDown, I, I},
        {0, 1, 0, 0, NativeEvent::kRepaint, 7, 7},
        {0, 1, 0, 0, NativeEvent::kLayout, 8, 8},
        {0, 1, 0, 0, NativeEvent::kUsed, 12, 12},
        {0, 1, 0, 0, NativeEvent::kKeyDown, I, I},
        // Mouse down and up need the mouse inside the clip.
        {1, 0, 0, 0, NativeEvent::kMouseDown, I, I},
        {1, 0, 0, 0, NativeEvent::kMouseDrag, 3, 3},
        {1, 1, 0, 0, NativeEvent::kMouseUp, 1, 1},
        // A hot control gets the mouse wherever it is; others only inside.
        {1, 0, 7, 0, NativeEvent::kMouseUp, I, 1},
        {1, 0, 3, 0, NativeEvent::kMouseDrag, 3, I},
        {1, 0, 3, 7, NativeEvent::kKeyDown, 4, 4},
        {1, 0, 3, 0, NativeEvent::kScrollWheel, 6, I},
        {0, 1, 3, 0, NativeEvent::kMouseDrag, I, I},
        {0, 0, 3, 0, 13, I, 13},
    };
    NativeEvent e;
    for (const Case& c : cases)
    {
        state.enabled = c.enabled;
        // Sets the mouse flag directly, so the cases need no clip geometry.
        state.clipStack.SetMouseInside(c.inside != 0);
        state.shared->hotControl = c.hot;
        state.keyboardControl = c.keyboard;
        e.type = c.type;
        // The message carries the type and the hot control, which is how a failing row is found in
        // the table.
        EXPECT_EQ(c.filtered, state.GetFilteredEventType(e)) << c.type << " hot " << c.hot;
        EXPECT_EQ(c.forControl7, state.GetTypeForControl(e, 7)) << c.type << " hot " << c.hot;
    }
    state.enabled = 1;
    state.shared->hotControl = 0;
    state.keyboardControl = 0;
}

// ----- Dispatch

TEST_F(IMGUITest, ButtonClicksOnReleaseInsideOnly)
{
    int clicks = 0;
    TestBehaviour& b = Add("buttons");
    b.gui = [&](TestBehaviour&) {
        // DoButton runs in each pass but returns true only in the one that completes a click, so
        // the counter goes up once per click and not once per pass.
        if (DoButton(Rectf(10, 50, 120, 40), content, style))
            ++clicks;
    };
    Send(MakeEvent(NativeEvent::kMouseDown, 20, 60));
    // The press alone makes the button hot and uses the mouse; the click is counted at the
    // release.
    EXPECT_NE(0, GetIMGUIState().shared->hotControl);
    EXPECT_TRUE(GetIMGUIManager().GetMouseUsed());
    Send(MakeEvent(NativeEvent::kMouseUp, 20, 60));
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(0, GetIMGUIState().shared->hotControl);
    // Pressed, dragged out, released outside: no click, the hot control is cleared.
    Send(MakeEvent(NativeEvent::kMouseDown, 20, 60));
    // The point (300, 200) is outside the button, which spans x 10 to 130 and y 50 to 90. The
    // button still has to see the release there, or the hot control would stay set.
    Send(MakeEvent(NativeEvent::kMouseDrag, 300, 200));
    Send(MakeEvent(NativeEvent::kMouseUp, 300, 200));
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(0, GetIMGUIState().shared->hotControl);
    // Every event runs a layout pass first.
    EXPECT_EQ(NativeEvent::kLayout, b.seen[0]);
    EXPECT_EQ(NativeEvent::kMouseDown, b.seen[1]);
}

TEST_F(IMGUITest, AnUnusedMouseDownClearsTheKeyboardFocus)
{
    TestBehaviour& b = Add("focus");
    b.gui = [&](TestBehaviour&) { DoButton(Rectf(0, 0, 50, 50), content, style); };
    GetIMGUIManager().RunRepaint();
    IMGUIState& state = GetIMGUIState();
    // Give the focus by hand (as GUIUtility.keyboardControl does) inside an event.
    b.gui = [&](TestBehaviour&) {
        // Set while the behaviour's own GUI code runs, and only on the key event, so the later
        // passes cannot give the focus back and hide a missing clear.
        if (state.GetEvent().type == NativeEvent::kKeyDown)
            state.keyboardControl = 42;
        DoButton(Rectf(0, 0, 50, 50), content, style);
    };
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 'a'));
    // A used mouse down keeps the focus.
    Send(MakeEvent(NativeEvent::kMouseDown, 10, 10));
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ(42, state.keyboardControl);
    // Lets go of the button first, so the next press starts with nothing hot.
    Send(MakeEvent(NativeEvent::kMouseUp, 10, 10));
    // The point (300, 300) misses the 50 × 50 button, so no control uses this press and the focus
    // of 42 must go.
    Send(MakeEvent(NativeEvent::kMouseDown, 300, 300));
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ(0, state.keyboardControl);
}

TEST_F(IMGUITest, EqualDepthsGetInputInEnableOrderAndDrawReversed)
{
    std::vector<std::string> order;
    TestBehaviour& first = Add("first");
    TestBehaviour& second = Add("second");
    TestBehaviour& low = Add("low");
    // Layout calls are left out, so each behaviour adds its name once per pass.
    auto record = [&](TestBehaviour& b) {
        if (GetIMGUIState().GetEvent().type != NativeEvent::kLayout)
            order.push_back(b.name);
    };
    first.gui = second.gui = record;
    low.gui = [&](TestBehaviour& b) {
        // Linked last but asking for depth 0, this behaviour must get input first and draw last,
        // on top of the others. That makes depth, not link order, the first sorting key; link
        // order settles ties.
        GetIMGUIState().depth = 0;
        record(b);
    };
    Send(MakeEvent(NativeEvent::kKeyUp));
    EXPECT_EQ((std::vector<std::string>{"low", "first", "second"}), order);
    order.clear();
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ((std::vector<std::string>{"second", "first", "low"}), order);
}

TEST_F(IMGUITest, TabWrapsAcrossBehavioursAndShiftTabGoesBack)
{
    IMGUIState& state = GetIMGUIState();
    std::vector<int> ids[2];
    TestBehaviour& a = Add("a");
    TestBehaviour& b = Add("b");
    auto controls = [&](int which) {
        // The parameter is captured by value because it is gone once controls returns, while ids
        // and state are the test's own and outlive the callbacks.
        return [&, which](TestBehaviour&) {
            // Each pass starts its list afresh, so it holds the IDs of the latest pass alone.
            ids[which].clear();
            for (int i = 0; i < 2; ++i)
                ids[which].push_back(state.GetControlID(77, 1));
        };
    };
    a.gui = controls(0);
    b.gui = controls(1);
    // Fills both ID lists before the first comparison.
    GetIMGUIManager().RunRepaint();
    // Character 9 is the tab. With no focus yet, the first one lands on the first control of the
    // first behaviour.
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9));
    EXPECT_EQ(ids[0][0], state.keyboardControl);
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9));
    EXPECT_EQ(ids[0][1], state.keyboardControl);
    // Two tabs in a row: the first crosses from a to the first control of b, the second reaches
    // b's last control, and the check comes after both.
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9));
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9));
    EXPECT_EQ(ids[1][1], state.keyboardControl);
    // From the last control of the last behaviour to the first of the first.
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9));
    EXPECT_EQ(ids[0][0], state.keyboardControl);
    // Shift-Tab from the first wraps to the last.
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9, 1));
    EXPECT_EQ(ids[1][1], state.keyboardControl);
    Send(MakeEvent(NativeEvent::kKeyDown, 0, 0, 9, 1));
    EXPECT_EQ(ids[1][0], state.keyboardControl);
}

TEST_F(IMGUITest, DisabledGUISeesOnlyLayoutRepaintAndUsed)
{
    IMGUIState& state = GetIMGUIState();
    std::vector<int> filtered;
    TestBehaviour& b = Add("disabled");
    b.gui = [&](TestBehaviour&) {
        // Set again in each call, before the filter is read, so every recorded type is what a
        // disabled GUI sees.
        state.enabled = 0;
        filtered.push_back(state.GetFilteredEventType(state.GetEvent()));
    };
    for (int type : {0, 1, 3, 4, 5, 6, 13})
        Send(MakeEvent(type, 5, 5));
    GetIMGUIManager().RunRepaint();
    // The filter may pass repaint (7), layout (8) and used (12); anything else must have become
    // ignore (11).
    for (int t : filtered)
        EXPECT_TRUE(t == 7 || t == 8 || t == 12 || t == 11) << t;
    EXPECT_NE(filtered.end(), std::find(filtered.begin(), filtered.end(), 7));
    // Each event makes two calls, layout and then the event, so odd entries are the event passes.
    // Seven events and one repaint give 16 entries: 1 to 13 must be ignored, and the bound leaves
    // out entry 15, the repaint itself.
    for (size_t i = 1; i < filtered.size(); i += 2)
        if (i + 1 < filtered.size())
        {
            EXPECT_EQ(11, filtered[i]);
        }
}

TEST_F(IMGUITest, WithoutBehavioursTheDispatchOnlyClearsTheMouseUsedFlag)
{
    GetIMGUIManager().PushInputEvent(MakeEvent(NativeEvent::kMouseMove, 1, 2));
    // A mouse move is not queued, but the manager still records its position, which the next line
    // reads.
    EXPECT_EQ(0, GetIMGUIManager().GetQueuedCount());
    EXPECT_EQ(2, GetIMGUIManager().GetLastEvent().mousePosition[1]);
    GetIMGUIManager().PushInputEvent(MakeEvent(NativeEvent::kIgnore));
    EXPECT_EQ(0, GetIMGUIManager().GetQueuedCount());
    Send(MakeEvent(NativeEvent::kMouseDown, 1, 2));
    // The press is taken off the queue even though nobody is linked to receive it.
    EXPECT_EQ(0, GetIMGUIManager().GetQueuedCount());
    EXPECT_FALSE(GetIMGUIManager().GetMouseUsed());
}

TEST_F(IMGUITest, APendingDialogRunsAlone)
{
    TestBehaviour& normal = Add("normal");
    // Static because the hook is a lambda without captures and cannot reach a local.
    static TestBehaviour* dialog = nullptr;
    // Not linked through Add: the hook is the only way the manager reaches it.
    TestBehaviour dialogBehaviour("dialog");
    dialog = &dialogBehaviour;
    IMGUIManager::s_DialogBehaviour = [] { return &dialog->link; };
    GetIMGUIManager().RunRepaint();
    // The hook is cleared before the second repaint so that the ordinary behaviour gets its turn,
    // and so that nothing returns this local's link after the test.
    IMGUIManager::s_DialogBehaviour = nullptr;
    EXPECT_TRUE(normal.seen.empty());
    EXPECT_EQ((std::vector<int>{NativeEvent::kLayout, NativeEvent::kRepaint}), dialogBehaviour.seen);
    GetIMGUIManager().RunRepaint();
    // One layout and one repaint, both from the second pass.
    EXPECT_EQ(2u, normal.seen.size());
}

// ----- Windows

struct WindowCalls
{
    // The window hook is a plain function without an object, so its log has to be static; the test
    // clears it because it outlives each run.
    static std::vector<int>& Log()
    {
        static std::vector<int> log;
        return log;
    }
    static void Call(GUIWindowRecord& window) { Log().push_back(window.id); }
};

TEST_F(IMGUITest, AWindowNotDeclaredDiesAtTheNextLayoutWithItsFocus)
{
    GetIMGUIScriptingHooks().callWindowFunction = &WindowCalls::Call;
    WindowCalls::Log().clear();
    // Captured by reference, so the test can stop declaring the window between passes without
    // replacing the callback.
    bool declare = true;
    TestBehaviour& b = Add("windows");
    b.gui = [&](TestBehaviour&) {
        if (declare)
            DoWindow(3, Rectf(20, 20, 100, 100), 1, content, 0, nullptr, 0, false, false);
    };
    // The point (50, 50) lies inside the window, which spans 20 to 120 on both axes.
    Send(MakeEvent(NativeEvent::kMouseDown, 50, 50));
    GetIMGUIManager().RunRepaint();
    ASSERT_FALSE(WindowCalls::Log().empty());
    EXPECT_EQ(3, WindowCalls::Log().back());
    // Clicking the window focused it.
    IMGUIState& state = GetIMGUIState();
    GUIWindowList* list = nullptr;
    b.gui = [&](TestBehaviour&) {
        if (declare)
            DoWindow(3, Rectf(20, 20, 100, 100), 1, content, 0, nullptr, 0, false, false);
        // The list is picked up inside the callback, while the behaviour is entered, and inspected
        // after the pass.
        list = state.windows;
    };
    GetIMGUIManager().RunRepaint();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, list->focusedWindow);
    EXPECT_EQ(1u, list->windows.size());
    declare = false;
    // The checks follow two passes without the window, so they hold whichever of the two layouts
    // removes the record.
    GetIMGUIManager().RunRepaint();
    GetIMGUIManager().RunRepaint();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->windows.empty());
    EXPECT_EQ(-1, list->focusedWindow);
    // The hooks are global, so the callback is taken out again for later tests.
    GetIMGUIScriptingHooks().callWindowFunction = nullptr;
}

// The scripts' master event, as the runtime's hook makes it current: its record becomes the state's
// current one. The hook is called again only once another record was made current in between, or
// when it could not run.
struct MasterEventCalls
{
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    static bool& Runs()
    {
        static bool runs = true;
        return runs;
    }
    static NativeEvent& Record()
    {
        static NativeEvent record;
        return record;
    }
    static bool Make()
    {
        // Counted before the check of Runs, so a call that fails counts too; the last expectation
        // of the test depends on it.
        ++Count();
        if (Runs())
            GetIMGUIState().SetEventRecord(&Record());
        return Runs();
    }
};

TEST_F(IMGUITest, TheMasterEventIsMadeCurrentOnlyWhenAnotherRecordWasCurrent)
{
    IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    // A copy of all hooks, written back at the end; the reference above it refers to the live
    // ones.
    const IMGUIScriptingHooks saved = hooks;
    hooks.makeMasterEventCurrent = &MasterEventCalls::Make;
    MasterEventCalls::Count() = 0;
    MasterEventCalls::Runs() = true;
    IMGUIState& state = GetIMGUIState();
    TestBehaviour& b = Add("events");
    int repaints = 0;
    b.gui = [&](TestBehaviour&) { repaints += state.GetEvent().type == NativeEvent::kRepaint ? 1 : 0; };

    GetIMGUIManager().RunRepaint();
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ(1, MasterEventCalls::Count()) << "the master event was still current";
    // Compares addresses: the state must use the hook's record itself, not a copy of it.
    EXPECT_EQ(&MasterEventCalls::Record(), &state.GetEvent());
    EXPECT_EQ(2, repaints) << "each pass still got its event";

    NativeEvent other;
    state.SetEventRecord(&other);  // what a script's `Event.current = e` does
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ(2, MasterEventCalls::Count());
    EXPECT_EQ(&MasterEventCalls::Record(), &state.GetEvent());
    // With no record set by hand the hook must be called again, just as after a foreign record.
    state.SetEventRecord(nullptr);
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ(3, MasterEventCalls::Count());

    // A hook that could not run (no runtime yet) is asked again at every event.
    MasterEventCalls::Runs() = false;
    state.SetEventRecord(nullptr);
    GetIMGUIManager().RunRepaint();
    GetIMGUIManager().RunRepaint();
    // Three calls so far and one more for each of the two passes. The failing hook set no record,
    // so the second pass had to ask again.
    EXPECT_EQ(5, MasterEventCalls::Count());
    hooks = saved;
}

// A window function that runs windows itself (its own BeginWindows/EndWindows, declaring none)
// drops every record at its layout, its own among them. Its record (its control IDs, its function
// handle) lives on until it returns: it is still the current window, and no handle of the records
// it dropped is released before then.
struct NestedWindowCalls
{
    // A one-shot switch: the test turns it on for a single pass and Call turns it off.
    static bool& Nest()
    {
        static bool nest = false;
        return nest;
    }
    static std::vector<uintptr_t>& Released()
    {
        static std::vector<uintptr_t> released;
        return released;
    }
    static std::vector<int>& Seen()
    {
        static std::vector<int> seen;
        return seen;
    }
    static void Release(uintptr_t handle) { Released().push_back(handle); }
    static void Call(GUIWindowRecord& window)
    {
        IMGUIState& state = GetIMGUIState();
        // Acts only in window 1 during layout, the pass in which records are dropped.
        if (window.id != 1 || !Nest() || state.GetEvent().type != NativeEvent::kLayout)
            return;
        // Cleared before the nested windows run, so later layouts leave the records alone.
        Nest() = false;
        BeginWindows(false, true);
        EndWindows(true);
        // Three facts noted while the window function is still running: handles released so far (0
        // expected), the current window's ID (1 expected), and whether a control ID can still be
        // had (1 for yes). The last would read the dropped record's own ID table.
        Seen().push_back(int(Released().size()));
        Seen().push_back(state.GetCurrentWindowID());
        Seen().push_back(state.GetControlID(0, 2) != 0 ? 1 : 0);
    }
};

TEST_F(IMGUITest, AWindowFunctionThatRunsWindowsKeepsTheRecordsItDropsUntilItReturns)
{
    IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    const IMGUIScriptingHooks saved = hooks;
    hooks.callWindowFunction = &NestedWindowCalls::Call;
    hooks.releaseReference = &NestedWindowCalls::Release;
    NestedWindowCalls::Seen().clear();
    NestedWindowCalls::Released().clear();
    TestBehaviour& b = Add("nested windows");
    GUIWindowList* list = nullptr;
    b.gui = [&](TestBehaviour&) {
        // The third argument is the function handle. The values 11 and 12 differ from the window
        // IDs, so the release log cannot confuse the two.
        DoWindow(1, Rectf(0, 0, 50, 50), 11, content, 0, nullptr, 0, false, false);
        DoWindow(2, Rectf(60, 0, 50, 50), 12, content, 0, nullptr, 0, false, false);
        list = GetIMGUIState().windows;
    };
    GetIMGUIManager().RunRepaint();
    // Forgets what the first pass released, so the log holds only what happens from the nested
    // pass on.
    NestedWindowCalls::Released().clear();
    NestedWindowCalls::Nest() = true;
    GetIMGUIManager().RunRepaint();
    ASSERT_EQ(3u, NestedWindowCalls::Seen().size());
    EXPECT_EQ(0, NestedWindowCalls::Seen()[0]);
    EXPECT_EQ(1, NestedWindowCalls::Seen()[1]);
    EXPECT_EQ(1, NestedWindowCalls::Seen()[2]);
    // The dropped records are freed (their handles released) once the window function returned.
    const std::vector<uintptr_t>& released = NestedWindowCalls::Released();
    EXPECT_NE(released.end(), std::find(released.begin(), released.end(), uintptr_t(11)));
    EXPECT_NE(released.end(), std::find(released.begin(), released.end(), uintptr_t(12)));
    // The next pass declares both windows again.
    GetIMGUIManager().RunRepaint();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2u, list->windows.size());
    hooks = saved;
}

TEST_F(IMGUITest, ASecondModalWindowIsRefused)
{
    ConsoleCapture console;
    Rectf second;
    TestBehaviour& b = Add("modal");
    b.gui = [&](TestBehaviour&) {
        DoWindow(1, Rectf(0, 0, 50, 50), 0, content, 0, nullptr, 0, true, true);
        // The returned rectangle is kept: a refused window must hand back the one it was given,
        // unchanged.
        second = DoWindow(2, Rectf(60, 0, 50, 50), 0, content, 0, nullptr, 0, true, true);
    };
    GetIMGUIManager().RunRepaint();
    EXPECT_EQ(Rectf(60, 0, 50, 50), second);
    // A lower bound, since the window is declared in the layout pass and again in the repaint and
    // may be reported in both.
    EXPECT_LE(1, (int)console.CountContaining("You cannot show two modal windows at once"));
}

// ----- Styles

TEST_F(IMGUITest, StylesWithoutBackgroundsUseNormal)
{
    GUIStyle s;
    // A text colour alone must not make a state eligible; without a background, PickState falls
    // back to the first state whatever its flags say.
    s.m_States[1].textColor = ColorRGBAf(1, 0, 0, 1);
    // Addresses are compared, so the test proves which state was picked and not merely that the
    // values are equal.
    EXPECT_EQ(&s.m_States[0], &s.PickState(true, true, false, true));
    EXPECT_EQ(&s.m_States[0], &s.PickState(true, false, true, false));
    EXPECT_TRUE(s.m_RichText);
    EXPECT_TRUE(s.m_StretchWidth);
    EXPECT_FALSE(s.m_StretchHeight);
}
}
