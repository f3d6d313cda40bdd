#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/app/HostGeometry.h"

// Stands for the platform's screens, windows, views, layers and view controllers: the geometry
// (frame, bounds, centre, transform, content scale), the view tree, layout passes, hit testing and
// touch delivery, and the rotation and status-bar questions the platform asks view controllers.
//
// Ownership: views and controllers are owned by whoever created them; a superview only lists its
// subviews. Destroying a view takes it out of its superview and detaches its subviews.
// Limitations: hit testing and point conversion use frames and ignore transforms; one screen;
// no animations (the enable flag is kept); the host never rotates the device by itself.
// Depends on nothing but the host's own layer.

class HostView;
class HostWindow;
class HostTouch;
struct HostEvent;
class HostImage;
struct SDL_Window;

// The formats a GL layer's drawable may have.
enum HostColorFormat
{
    kHostColorFormatRGBA8,
    kHostColorFormatRGB565,
};

// A view's backing layer. An EAGL layer can give its drawable's storage to a GL renderbuffer
// (HostGLContext::RenderbufferStorageFromDrawable).
class HostLayer
{
public:
    enum Kind
    {
        kPlainLayer,
        kEAGLLayer,
    };
    struct DrawableProperties
    {
        bool retainedBacking = false;
        HostColorFormat colorFormat = kHostColorFormatRGBA8;
    };

    Kind GetKind() const { return m_Kind; }
    bool IsEAGLLayer() const { return m_Kind == kEAGLLayer; }
    // The layer's bounds are its view's bounds; its contents scale is the view's content scale.
    HostRect Bounds() const;
    float ContentsScale() const;
    HostView* View() const { return m_View; }

    bool IsOpaque() const { return m_Opaque; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }
    // The image the layer shows, stretched over its view (null: none). In a window the views'
    // contents are drawn over the GL content in view-tree order (HostWindowCompositor.h).
    const std::shared_ptr<HostImage>& Contents() const { return m_Contents; }
    void SetContents(std::shared_ptr<HostImage> image);
    // Contents are drawn as they are (their alpha ignored) unless blended: then their pixels are
    // taken as alpha-premultiplied and composed over what lies below.
    bool BlendsContents() const { return m_BlendsContents; }
    void SetBlendsContents(bool blends) { m_BlendsContents = blends; }
    const DrawableProperties& GetDrawableProperties() const { return m_Drawable; }
    void SetDrawableProperties(const DrawableProperties& properties) { m_Drawable = properties; }

private:
    friend class HostView;
    HostLayer(HostView* view, Kind kind) : m_View(view), m_Kind(kind) {}

    HostView* m_View;
    Kind m_Kind;
    bool m_Opaque = false;
    bool m_BlendsContents = false;
    DrawableProperties m_Drawable;
    std::shared_ptr<HostImage> m_Contents;
};

// Autoresizing mask bits.
enum HostAutoresizing : unsigned
{
    kHostAutoresizingFlexibleWidth = 1u << 1,
    kHostAutoresizingFlexibleHeight = 1u << 4,
};

class HostView
{
public:
    explicit HostView(const HostRect& frame, HostLayer::Kind layerKind = HostLayer::kPlainLayer);
    virtual ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    // The frame is the transformed bounds placed around the centre, in the superview's points.
    HostRect Frame() const;
    void SetFrame(const HostRect& frame);
    HostRect Bounds() const { return m_Bounds; }
    // A change of size asks for a layout pass.
    void SetBounds(const HostRect& bounds);
    HostPoint Center() const { return m_Center; }
    void SetCenter(HostPoint center) { m_Center = center; }
    const HostAffineTransform& Transform() const { return m_Transform; }
    void SetTransform(const HostAffineTransform& transform) { m_Transform = transform; }

    float ContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
    unsigned AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool IsUserInteractionEnabled() const { return m_UserInteraction; }
    void SetUserInteractionEnabled(bool enabled) { m_UserInteraction = enabled; }
    bool IsHidden() const { return m_Hidden; }
    virtual void SetHidden(bool hidden);

    // Counts the changes to what windows show besides their GL content: layer contents, hidden
    // flags and the view tree.
    static uint64_t AppearanceGeneration();

    HostLayer* Layer() { return &m_Layer; }
    const HostLayer* Layer() const { return &m_Layer; }

    // The view tree. Adding a view that has another superview moves it; adding it again to the
    // same superview brings it to the front.
    void AddSubview(HostView* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(HostView* view);
    const std::vector<HostView*>& Subviews() const { return m_Subviews; }
    HostView* Superview() const { return m_Superview; }
    // The window at the root of the tree, or null.
    virtual HostWindow* Window();

    // Layout: SetNeedsLayout marks the view; LayoutIfNeeded lays out marked views of the tree,
    // parents first. The run loop does it every turn for visible windows.
    void SetNeedsLayout() { m_NeedsLayout = true; }
    bool NeedsLayout() const { return m_NeedsLayout; }
    void LayoutIfNeeded();
    virtual void LayoutSubviews() {}

    // Touch delivery: the touches of one phase that belong to this view, and their event.
    virtual void TouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent& event) {}
    virtual void TouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent& event) {}
    virtual void TouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent& event) {}
    virtual void TouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent& event) {}

    // The deepest visible, interactive view at a point given in this view's superview
    // coordinates (this view's frame space); null when none.
    HostView* HitTest(HostPoint pointInSuperview);
    // A point in window coordinates converted into this view's bounds coordinates.
    HostPoint ConvertFromWindow(HostPoint pointInWindow) const;

    // View animations (kept as a flag: the host does not animate).
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

private:
    HostLayer m_Layer;
    HostRect m_Bounds;
    HostPoint m_Center;
    HostAffineTransform m_Transform;
    float m_ContentScale = 1.0f;
    unsigned m_AutoresizingMask = 0;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_UserInteraction = true;
    bool m_Hidden = false;
    bool m_NeedsLayout = true;
    HostView* m_Superview = nullptr;
    std::vector<HostView*> m_Subviews;
};

class HostScreen;
class HostViewController;

class HostWindow : public HostView
{
public:
    explicit HostWindow(const HostRect& frame);
    ~HostWindow() override;

    HostScreen* Screen() const { return m_Screen; }
    // Null takes the window off every screen.
    void SetScreen(HostScreen* screen) { m_Screen = screen; }
    // Makes this the key window and shows it on its screen.
    void MakeKeyAndVisible();
    bool IsKeyWindow() const { return KeyWindow() == this; }
    HostViewController* RootViewController() const { return m_RootViewController; }
    void SetRootViewController(HostViewController* controller) { m_RootViewController = controller; }
    HostWindow* Window() override { return this; }

    // The key window, or null.
    static HostWindow* KeyWindow();
    // Every live window, oldest first.
    static const std::vector<HostWindow*>& AllWindows();

private:
    HostScreen* m_Screen = nullptr;
    HostViewController* m_RootViewController = nullptr;
};

// The screen: its bounds in points (portrait), its scale and its modes. The host has one.
class HostScreen
{
public:
    static HostScreen* MainScreen();
    // Every connected screen, main first.
    static std::vector<HostScreen*> Screens();

    HostRect Bounds() const { return HostRect(0, 0, m_Points.width, m_Points.height); }
    float Scale() const { return m_Scale; }
    // The mode sizes in pixels (the screen's pixel size).
    bool HasPreferredMode() const { return true; }
    HostSize PreferredModeSize() const { return {m_Points.width * m_Scale, m_Points.height * m_Scale}; }
    HostSize CurrentModeSize() const { return PreferredModeSize(); }
    bool SupportsOverscanCompensation() const { return false; }

    // Sets the size in points and the scale (from the device facts at start, or by tests).
    void Configure(HostSize points, float scale);

    // The platform window that shows this screen's key window; null before the application
    // created it (tests that never run the application have none).
    SDL_Window* PlatformWindow() const { return m_PlatformWindow; }
    void SetPlatformWindow(SDL_Window* window) { m_PlatformWindow = window; }

private:
    HostScreen();

    HostSize m_Points{320.0f, 480.0f};
    float m_Scale = 2.0f;
    SDL_Window* m_PlatformWindow = nullptr;
};

// Interface orientations, numbered as the platform numbers them.
enum HostInterfaceOrientation
{
    kHostOrientationPortrait = 1,
    kHostOrientationPortraitUpsideDown = 2,
    kHostOrientationLandscapeRight = 3,
    kHostOrientationLandscapeLeft = 4,
};

// The rotation and status-bar questions a controller answers. Each answer is, in this order: a
// method added to the controller's exact class at run time (HostClassAddMethod), the class's own
// override, the platform's default. The selectors are the platform's names:
//   "shouldAutorotateToInterfaceOrientation:" (asked only on systems before 6.0),
//   "supportedInterfaceOrientations", "shouldAutorotate", "prefersStatusBarHidden",
//   "preferredStatusBarStyle".
class HostViewController
{
public:
    HostViewController() = default;
    virtual ~HostViewController() = default;
    HostViewController(const HostViewController&) = delete;
    HostViewController& operator=(const HostViewController&) = delete;

    HostView* View() const { return m_View; }
    void SetView(HostView* view) { m_View = view; }
    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }
    // The orientation the interface shows; the platform sets it when it rotates.
    int InterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }

    // The questions, answered as described above.
    bool ShouldAutorotateToInterfaceOrientation(int orientation);
    unsigned SupportedInterfaceOrientations();
    bool ShouldAutorotate();
    bool PrefersStatusBarHidden();
    int PreferredStatusBarStyle();

    // The rotation steps the platform runs around a rotation (from, to in platform numbers).
    virtual void WillRotateToInterfaceOrientation(int orientation, double duration) {}
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation) {}
    // Asks the platform to rotate to the device's orientation now (the host's device never
    // turns, so this only counts the requests).
    static void AttemptRotationToDeviceOrientation();
    static int RotationAttemptCount();

protected:
    // Class overrides of the platform defaults.
    virtual bool ClassShouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }
    virtual unsigned ClassSupportedInterfaceOrientations() { return 26; }
    virtual bool ClassShouldAutorotate() { return true; }
    virtual bool ClassPrefersStatusBarHidden() { return false; }
    virtual int ClassPreferredStatusBarStyle() { return 0; }

private:
    HostView* m_View = nullptr;
    bool m_WantsFullScreenLayout = false;
    int m_InterfaceOrientation = kHostOrientationPortrait;
};
