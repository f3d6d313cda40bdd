/*
 * Keeps a tree of views and answers geometry, layout and hit-test questions on it, next to the
 * window list, the single screen and the controllers' orientation and status bar queries. A view
 * stores its centre, bounds and transform, and its frame is computed from them on demand. In a
 * subview list the last entry is the foremost. Views are linked by plain pointers and do not own
 * their subviews. The key window, the counters and the animation switch are globals without
 * locking, so calls must not run concurrently.
 */
#include "platform/app/HostView.h"

#include <algorithm>
#include <cmath>

#include "platform/app/HostObjectRuntime.h"

namespace
{
bool g_AnimationsEnabled = true;
HostWindow* g_KeyWindow = nullptr;
int g_RotationAttempts = 0;
// Raised when a view gets other contents, changes its hidden state, or is added or removed. One
// call may raise it more than once (moving a view to a new parent does), so compare it for change
// and do not count with it.
uint64_t g_AppearanceGeneration = 0;

std::vector<HostWindow*>& Windows()
{
    // Being local to the function, the list is built on first use, so even a window constructed
    // during static initialisation finds it ready.
    static std::vector<HostWindow*> windows;
    return windows;
}
}

// ----- HostLayer

HostRect HostLayer::Bounds() const
{
    return m_View->Bounds();
}

float HostLayer::ContentsScale() const
{
    return m_View->ContentScaleFactor();
}

// ----- HostView

HostView::HostView(const HostRect& frame, HostLayer::Kind layerKind) : m_Layer(this, layerKind)
{
    SetFrame(frame);
}

HostView::~HostView()
{
    // Unlinks both ways: the parent drops this view from its list, and the children, which are not
    // deleted, lose their pointer to it. Otherwise either side would later follow a dangling
    // pointer.
    RemoveFromSuperview();
    for (HostView* child : m_Subviews)
        child->m_Superview = nullptr;
}

HostRect HostView::Frame() const
{
    // The axis-aligned box around the transformed bounds, centred on the centre.
    const float w = m_Bounds.size.width, h = m_Bounds.size.height;
    // Absolute values keep the size positive under rotation or mirroring. A quarter turn (a = 0, b
    // = 1, c = -1, d = 0) of 100 by 50 bounds gives a frame 50 wide and 100 high.
    const float fw = std::fabs(m_Transform.a * w) + std::fabs(m_Transform.c * h);
    const float fh = std::fabs(m_Transform.b * w) + std::fabs(m_Transform.d * h);
    return HostRect(m_Center.x - fw * 0.5f, m_Center.y - fh * 0.5f, fw, fh);
}

void HostView::SetFrame(const HostRect& frame)
{
    // A frame at (10, 20) of 100 by 50 puts the centre at (60, 45). The bounds origin is left
    // alone, and a move without a change of size does not ask for layout.
    m_Center = {frame.origin.x + frame.size.width * 0.5f, frame.origin.y + frame.size.height * 0.5f};
    if (m_Bounds.size != frame.size)
        m_NeedsLayout = true;
    m_Bounds.size = frame.size;
}

void HostView::SetBounds(const HostRect& bounds)
{
    if (m_Bounds.size != bounds.size)
        m_NeedsLayout = true;
    m_Bounds = bounds;
}

void HostLayer::SetContents(std::shared_ptr<HostImage> image)
{
    // Images are compared by pointer, so setting the same object again does not raise the
    // generation, whatever its pixels hold.
    if (image == m_Contents)
        return;
    m_Contents = std::move(image);
    ++g_AppearanceGeneration;
}

void HostView::SetHidden(bool hidden)
{
    if (hidden != m_Hidden)
        ++g_AppearanceGeneration;
    m_Hidden = hidden;
}

uint64_t HostView::AppearanceGeneration()
{
    return g_AppearanceGeneration;
}

void HostView::AddSubview(HostView* view)
{
    if (view == nullptr || view == this)
        return;
    ++g_AppearanceGeneration;
    // A view that is already a child only moves to the front; it is not listed twice and no new
    // layout is requested for it.
    if (view->m_Superview == this)
    {
        BringSubviewToFront(view);
        return;
    }
    // Leaving the old parent first keeps a view in at most one subview list, which the destructor
    // relies on because it unlinks from one parent only.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
    view->m_NeedsLayout = true;
}

void HostView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    ++g_AppearanceGeneration;
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void HostView::BringSubviewToFront(HostView* view)
{
    // The front is the end of the list, where HitTest starts looking. A view that is not a subview
    // is ignored.
    auto it = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (it == m_Subviews.end())
        return;
    m_Subviews.erase(it);
    m_Subviews.push_back(view);
}

// Climbs to the root and lets the root answer. Here a root gets null for itself, so a non-null
// result can only come from a root whose class answers Window() differently.
HostWindow* HostView::Window()
{
    HostView* v = this;
    while (v->m_Superview != nullptr)
        v = v->m_Superview;
    return v == this ? nullptr : v->Window();
}

void HostView::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so a resize made during LayoutSubviews sets the flag again and
        // is handled by the next pass.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // A copy: layout may add or remove subviews.
    std::vector<HostView*> children = m_Subviews;
    // Children are visited even when this view needed no layout, since a flag may be set deeper
    // down. The copy holds plain pointers, so layout must not delete a view still waiting in it.
    for (HostView* child : children)
        child->LayoutIfNeeded();
}

HostView* HostView::HitTest(HostPoint pointInSuperview)
{
    if (m_Hidden || !m_UserInteraction)
        return nullptr;
    const HostRect frame = Frame();
    if (!frame.Contains(pointInSuperview))
        return nullptr;
    // Moves the point from the parent's coordinates into this view's bounds. With the frame at
    // (10, 20) and the bounds origin at (0, 100), the point (15, 50) becomes (5, 130).
    const HostPoint local = {pointInSuperview.x - frame.origin.x + m_Bounds.origin.x,
                             pointInSuperview.y - frame.origin.y + m_Bounds.origin.y};
    // Walks from the foremost subview back, so the topmost hit wins. Subviews are reached only
    // through a point inside this view's frame, so parts of them reaching beyond it get no hits.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
        if (HostView* hit = (*it)->HitTest(local))
            return hit;
    return this;
}

HostPoint HostView::ConvertFromWindow(HostPoint pointInWindow) const
{
    // The root's coordinates count as window coordinates, so the root returns the point unchanged;
    // each level below then applies the same shift as HitTest.
    if (m_Superview == nullptr)
        return pointInWindow;
    const HostPoint inSuper = m_Superview->ConvertFromWindow(pointInWindow);
    const HostRect frame = Frame();
    return {inSuper.x - frame.origin.x + m_Bounds.origin.x, inSuper.y - frame.origin.y + m_Bounds.origin.y};
}

void HostView::SetAnimationsEnabled(bool enabled)
{
    g_AnimationsEnabled = enabled;
}

bool HostView::AreAnimationsEnabled()
{
    return g_AnimationsEnabled;
}

// ----- HostWindow

HostWindow::HostWindow(const HostRect& frame) : HostView(frame)
{
    // A window starts hidden and stays so until MakeKeyAndVisible or SetHidden(false), but it is
    // listed in AllWindows from construction on.
    SetHidden(true);
    Windows().push_back(this);
}

HostWindow::~HostWindow()
{
    // No other window takes over as key, so KeyWindow() gives null until the next
    // MakeKeyAndVisible.
    if (g_KeyWindow == this)
        g_KeyWindow = nullptr;
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void HostWindow::MakeKeyAndVisible()
{
    // The former key window loses only its key status; it stays visible and the window order does
    // not change.
    g_KeyWindow = this;
    SetHidden(false);
}

HostWindow* HostWindow::KeyWindow()
{
    return g_KeyWindow;
}

const std::vector<HostWindow*>& HostWindow::AllWindows()
{
    return Windows();
}

// ----- HostScreen

HostScreen::HostScreen() = default;

HostScreen* HostScreen::MainScreen()
{
    static HostScreen screen;
    return &screen;
}

std::vector<HostScreen*> HostScreen::Screens()
{
    return {MainScreen()};
}

void HostScreen::Configure(HostSize points, float scale)
{
    m_Points = points;
    m_Scale = scale;
}

// ----- HostViewController

namespace
{
// Looks up a method registered at run time for the object's dynamic type and calls it; the
// fallback, the C++ class's own answer, runs only when there is none. Results travel as intptr_t
// and each caller converts back. Since typeid(*self) is evaluated, self must not be null.
template <typename Fallback>
intptr_t Ask(HostViewController* self, const char* selector, intptr_t argument, Fallback fallback)
{
    if (HostMethodImp imp = HostClassGetMethod(typeid(*self), selector))
        return imp(self, argument);
    return fallback();
}
}

bool HostViewController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return Ask(this, "shouldAutorotateToInterfaceOrientation:", orientation,
               [&] { return (intptr_t)ClassShouldAutorotateToInterfaceOrientation(orientation); }) != 0;
}

unsigned HostViewController::SupportedInterfaceOrientations()
{
    return (unsigned)Ask(this, "supportedInterfaceOrientations", 0,
                         [&] { return (intptr_t)ClassSupportedInterfaceOrientations(); });
}

bool HostViewController::ShouldAutorotate()
{
    return Ask(this, "shouldAutorotate", 0, [&] { return (intptr_t)ClassShouldAutorotate(); }) != 0;
}

bool HostViewController::PrefersStatusBarHidden()
{
    return Ask(this, "prefersStatusBarHidden", 0, [&] { return (intptr_t)ClassPrefersStatusBarHidden(); }) != 0;
}

int HostViewController::PreferredStatusBarStyle()
{
    return (int)Ask(this, "preferredStatusBarStyle", 0, [&] { return (intptr_t)ClassPreferredStatusBarStyle(); });
}

void HostViewController::AttemptRotationToDeviceOrientation()
{
    // Only records the request; a caller notices a new one by comparing RotationAttemptCount()
    // with the value it saw before.
    ++g_RotationAttempts;
}

int HostViewController::RotationAttemptCount()
{
    return g_RotationAttempts;
}
