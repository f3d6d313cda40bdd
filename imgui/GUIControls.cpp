/*
 * Runs buttons, toggles and labels against the current event. Buttons and toggles share one
 * handler, which claims shared->hotControl on a press inside and gives it up on the release, so a
 * mouse click spans two events that must arrive with the same ID. Labels bypass that handler and
 * act only on a repaint.
 */
#include "imgui/GUIControls.h"

#include "imgui/GUIContent.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIState.h"

namespace
{
// The right and bottom edges are excluded, so abutting rectangles never both take a point: with x
// 0 and width 10, a pointer at 10 is outside.
bool Inside(const Rectf& r, const NativeEvent& e)
{
    const float x = e.mousePosition[0], y = e.mousePosition[1];
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The shared input handling of buttons and toggles: true for a click (release inside) or Space
// on the focused control. Draws on a repaint.
bool ButtonLogic(const Rectf& r, int id, bool on, const GUIContent& content, const GUIStyle& style)
{
    IMGUIState& state = GetIMGUIState();
    NativeEvent& event = state.GetEvent();
    switch (state.GetTypeForControl(event, id))
    {
    case NativeEvent::kMouseDown:
        if (Inside(r, event))
        {
            // From here on drag and release are matched by this ID, wherever the pointer has
            // moved.
            state.shared->hotControl = id;
            event.type = NativeEvent::kUsed;
        }
        return false;
    case NativeEvent::kMouseUp:
        if (state.shared->hotControl != id)
            return false;
        // Given up before the inside test, so letting go elsewhere cancels the click without
        // leaving the control hot.
        state.shared->hotControl = 0;
        event.type = NativeEvent::kUsed;
        if (!Inside(r, event))
            return false;
        state.changed = 1;
        return true;
    case NativeEvent::kMouseDrag:
        if (state.shared->hotControl == id)
            event.type = NativeEvent::kUsed;
        return false;
    case NativeEvent::kKeyDown:
        if (event.character == 32 && id == state.keyboardControl)
        {
            event.type = NativeEvent::kUsed;
            state.changed = 1;
            return true;
        }
        return false;
    case NativeEvent::kRepaint: style.DrawWithControlID(r, content, id, on); return false;
    default: return false;
    }
}
}

bool DoButton(const Rectf& r, const GUIContent& content, const GUIStyle& style)
{
    const int id = GetIMGUIState().GetControlID(kButtonHint, 0, r);
    return ButtonLogic(r, id, false, content, style);
}

bool DoToggle(const Rectf& r, int id, bool value, const GUIContent& content, const GUIStyle& style)
{
    // The caller owns the value: a click only returns its opposite.
    return ButtonLogic(r, id, value, content, style) ? !value : value;
}

void DoLabel(const Rectf& r, const GUIContent& content, const GUIStyle& style)
{
    IMGUIState& state = GetIMGUIState();
    const NativeEvent& event = state.GetEvent();
    if (event.type != NativeEvent::kRepaint)
        return;
    style.Draw(r, content, false, false, false, false);
    if (content.HasTooltip() && Inside(r, event))
    {
        // A label can be partly clipped away, so the pointer must also lie in the visible
        // rectangle.
        const Rectf& v = state.clipStack.GetVisibleRect();
        const float x = event.mousePosition[0], y = event.mousePosition[1];
        if (x >= v.x && x < v.x + v.width && y >= v.y && y < v.y + v.height)
            state.SetMouseTooltip(content.tooltip);
    }
}
