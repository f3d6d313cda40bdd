#pragma once

#include <vector>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"

struct NativeEvent;

// One nested clip area: its visible part (absolute, clipped against the parent), the rectangle as
// pushed (parent coordinates), its scroll offset, the scroll summed from the root and the render
// offset of what draws inside it.
struct GUIClipEntry
{
    Rectf visible;
    Rectf pushed;
    Vector2f scroll;
    Vector2f accumulatedScroll;
    Vector2f renderOffset;
};

// The nested clip areas of the running OnGUI call, the GUI matrix, the conversions between
// absolute GUI positions and the top clip's local ones, and in a repaint the device transform for
// drawing in those local coordinates. Clipping is not done with scissors: the top clip's visible
// rectangle goes to the clip texture's matrix and the GUI shaders fade what lies outside. Every
// operation works on the event it is given (the state's current event). Main thread.
class GUIClipStack
{
public:
    GUIClipStack();
    // A fresh stack for the event: the root entry (clip-local equals absolute), identity matrix.
    void ResetForEvent(NativeEvent& event);
    // Reports unbalanced pushes (not for types 11 and 12), removes the root and gives the event
    // back its absolute mouse position and delta.
    void FinishEvent(NativeEvent& event);
    void Push(NativeEvent& event, const Rectf& screenRect, Vector2f scroll, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(NativeEvent& event);
    // Empties the stack (after an exception in a script's GUI code).
    void Clear() { m_Entries.clear(); }

    Vector2f Clip(const Vector2f& absolute) const;
    Vector2f Unclip(const Vector2f& local) const;
    // Refused (logged) when the matrix has no inverse.
    void SetMatrix(NativeEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }

    // The mouse, the visible rectangle and (repaint) the device for the top entry.
    void ApplyTop(NativeEvent& event);

    // The top clip's visible part in its own coordinates.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    void SetMouseInside(bool inside) { m_MouseInside = inside ? 1 : 0; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMouse; }
    int GetCount() const { return (int)m_Entries.size(); }
    const GUIClipEntry& GetTop() const { return m_Entries.back(); }

private:
    void RefreshEventMouse(NativeEvent& event);
    void LoadDeviceTransform();

    std::vector<GUIClipEntry> m_Entries;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMouse;
    Vector2f m_PreviousAbsoluteMouse;
    Rectf m_VisibleRect;
    int m_MouseInside = 0;
};

// The projective map of a point through a matrix (x, y, 0, 1); (0, 0) when w is about 0.
Vector2f GUIMatrixApply(const Matrix4x4f& m, const Vector2f& p);
