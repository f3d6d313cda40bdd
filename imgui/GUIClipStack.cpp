/*
 * Keeps nested clip areas in absolute GUI coordinates and translates the event's mouse into the
 * local space of the top one. An event runs through ResetForEvent, balanced Push and Pop calls,
 * then FinishEvent. Push, Pop and SetMatrix end in ApplyTop, which rewrites the event's mouse and,
 * in a repaint, the device transform. The local values are worked out anew from the stored
 * absolute positions, so errors do not build up with nesting.
 */
#include "imgui/GUIClipStack.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/screen/ScreenManager.h"
#include "textures/RenderTexture.h"
#include "imgui/GUIDrawing.h"
#include "player/NativeEvent.h"

Vector2f GUIMatrixApply(const Matrix4x4f& m, const Vector2f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3)) / w,
                    (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3)) / w);
}

GUIClipStack::GUIClipStack()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

void GUIClipStack::ResetForEvent(NativeEvent& event)
{
    // The absolute positions must be saved before ApplyTop, which overwrites the event's mouse
    // with local values.
    m_AbsoluteMouse = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    m_PreviousAbsoluteMouse = m_AbsoluteMouse - Vector2f(event.delta[0], event.delta[1]);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Entries.clear();
    GUIClipEntry root;
    // The visible origin of -10000 and the scroll of 10000 add up to 0, so local and absolute
    // positions agree in the root while its area reaches from -10000 to 30000.
    root.visible = root.pushed = Rectf(-10000, -10000, 40000, 40000);
    root.scroll = Vector2f(10000, 10000);
    m_Entries.push_back(root);
    ApplyTop(event);
}

void GUIClipStack::FinishEvent(NativeEvent& event)
{
    if (m_Entries.size() != 1 && event.type != NativeEvent::kIgnore && event.type != NativeEvent::kUsed)
    {
        if (m_Entries.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Takes off a single entry. After surplus pushes the others stay until ResetForEvent clears
    // the stack.
    if (!m_Entries.empty())
        m_Entries.pop_back();
    event.mousePosition[0] = m_AbsoluteMouse.x;
    event.mousePosition[1] = m_AbsoluteMouse.y;
    // The previous position was stored as mouse minus delta, so this difference brings back the
    // delta the event arrived with.
    event.delta[0] = m_AbsoluteMouse.x - m_PreviousAbsoluteMouse.x;
    event.delta[1] = m_AbsoluteMouse.y - m_PreviousAbsoluteMouse.y;
}

void GUIClipStack::Push(NativeEvent& event, const Rectf& r, Vector2f s, const Vector2f& o, bool reset)
{
    if (m_Entries.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry& p = m_Entries.back();
    // The pushed rectangle is relative to the parent's scrolled origin, so the visible corner and
    // scroll are added to make it absolute.
    float left = r.x + p.visible.x + p.scroll.x;
    if (left < p.visible.x)
    {
        // The part cut off goes into the scroll, which keeps the content in place. With the
        // parent's edge at 100 and left at 80, the scroll drops by 20 and left becomes 100, so
        // local 0 still lies at 80. The scroll has to change before left is overwritten.
        s.x += left - p.visible.x;
        left = p.visible.x;
    }
    float top = r.y + p.visible.y + p.scroll.y;
    if (top < p.visible.y)
    {
        s.y += top - p.visible.y;
        top = p.visible.y;
    }
    const float right = std::min(p.scroll.x + p.visible.x + r.x + r.width, p.visible.x + p.visible.width);
    const float bottom = std::min(p.scroll.y + p.visible.y + r.y + r.height, p.visible.y + p.visible.height);
    GUIClipEntry e;
    // A rectangle wholly outside the parent gets size 0, not a negative one: left 250 with right
    // limited to 200 gives width 0.
    e.visible = Rectf(left, top, std::max(left, right) - left, std::max(top, bottom) - top);
    e.pushed = r;
    e.scroll = s;
    e.accumulatedScroll = s + p.accumulatedScroll;
    // After a reset the offset cancels the clip's own origin, so the device translation becomes -o
    // and, with o at 0 and an identity matrix, local (0, 0) is drawn at the target's top left.
    // Otherwise the parent's offset carries on.
    e.renderOffset = reset ? Vector2f(s.x + left + o.x, s.y + top + o.y) : p.renderOffset + o;
    // p refers into the vector and may dangle once this call reallocates it, so the parent must
    // not be read afterwards.
    m_Entries.push_back(e);
    ApplyTop(event);
}

void GUIClipStack::Pop(NativeEvent& event)
{
    // The root entry cannot be popped here; FinishEvent removes it.
    if (m_Entries.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Entries.pop_back();
    ApplyTop(event);
}

Vector2f GUIClipStack::Clip(const Vector2f& absolute) const
{
    if (m_Entries.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& t = m_Entries.back();
    // With an identity matrix, visible (100, 50) and scroll (0, -30), the absolute point (120, 60)
    // becomes (20, 40).
    return GUIMatrixApply(m_InverseMatrix, absolute) - Vector2f(t.visible.x + t.scroll.x, t.visible.y + t.scroll.y);
}

Vector2f GUIClipStack::Unclip(const Vector2f& local) const
{
    if (m_Entries.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& t = m_Entries.back();
    return GUIMatrixApply(m_Matrix, local) + Vector2f(t.visible.x + t.scroll.x, t.visible.y + t.scroll.y);
}

void GUIClipStack::SetMatrix(NativeEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale "
                    "by 0 on Z-axis?");
        return;
    }
    // Both matrices change together, and only after the inversion succeeded, so a refused matrix
    // leaves the old pair in force.
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Entries.empty())
        ApplyTop(event);
}

// Needs at least one entry, since it reads the top; ApplyTop checks this first.
void GUIClipStack::RefreshEventMouse(NativeEvent& event)
{
    const Vector2f local = Clip(m_AbsoluteMouse);
    event.mousePosition[0] = local.x;
    event.mousePosition[1] = local.y;
    const GUIClipEntry& t = m_Entries.back();
    const Vector2f p = GUIMatrixApply(m_InverseMatrix, m_AbsoluteMouse);
    m_MouseInside = p.x >= t.visible.x && p.x < t.visible.x + t.visible.width && p.y >= t.visible.y &&
                    p.y < t.visible.y + t.visible.height;
    // A scroll wheel event keeps its delta as it came. For other types it is the difference of two
    // local positions, so a matrix scaling by 2 turns a movement of 10 into 5.
    if (event.type != NativeEvent::kScrollWheel)
    {
        const Vector2f previous = Clip(m_PreviousAbsoluteMouse);
        event.delta[0] = local.x - previous.x;
        event.delta[1] = local.y - previous.y;
    }
}

void GUIClipStack::ApplyTop(NativeEvent& event)
{
    if (m_Entries.empty())
        return;
    RefreshEventMouse(event);
    const GUIClipEntry& t = m_Entries.back();
    // In local coordinates the visible part starts at minus the scroll: a scroll of (0, -30) shows
    // the content from y 30 on.
    m_VisibleRect = Rectf(-t.scroll.x, -t.scroll.y, t.visible.width, t.visible.height);
    if (event.type == NativeEvent::kRepaint)
        LoadDeviceTransform();
}

// Clip-local (x, y) lands on the pixel M·(x, y) + (visible + scroll - render offset), counted from
// the top left of the target: the Unclip position moved by the render offset.
void GUIClipStack::LoadDeviceTransform()
{
    if (!IsGfxDeviceCreated())
        return;
    const GUIClipEntry& t = m_Entries.back();
    int width = 0, height = 0;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetGLWidth();
        height = active->GetGLHeight();
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = screen->GetWidth();
        height = screen->GetHeight();
    }
    GfxDevice& device = GetGfxDevice();
    // Without a screen size (tools, tests) the current viewport is the target.
    if (width <= 0 || height <= 0)
    {
        int viewport[4];
        device.GetViewport(viewport);
        width = viewport[2];
        height = viewport[3];
    }
    device.SetViewport(0, 0, width, height);
    Matrix4x4f projection;
    // The top is 0 and the bottom is the height, which makes y run downwards as in GUI
    // coordinates.
    projection.SetOrtho(0.0f, (float)width, (float)height, 0.0f, -1.0f, 100.0f);
    Matrix4x4f view;
    // Adding 0.5 and taking the floor puts the translation on whole pixels, so 10.5 becomes 11.
    // The GUI matrix is multiplied in afterwards and therefore acts on a point before this
    // translation.
    view.SetTranslate(Vector3f(std::floor(t.visible.x + t.scroll.x - t.renderOffset.x + 0.5f),
                               std::floor(t.visible.y + t.scroll.y - t.renderOffset.y + 0.5f), 0.0f));
    view.MultiplyInPlace(m_Matrix);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    LoadClipTextureRect(m_VisibleRect);
}
