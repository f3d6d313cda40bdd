/*
 * Answers the platform's questions about rotation and the status bar from the requested
 * orientation and the bundle's property list, and adds these answers to controller classes as
 * methods at run time. Orientation numbers pass through the conversion functions, which turn
 * anything outside 1..4 into 1. Around a rotation the base controller informs its engine view and
 * posts a notification, first before the turn and again after it.
 */
#include "shell/Classes/UI/QuarnViewController.h"

#include "platform/app/HostBundle.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ProgramStart.h"

const char* const kQuarnViewWillRotate = "kQuarnViewWillRotate";
const char* const kQuarnViewDidRotate = "kQuarnViewDidRotate";

namespace
{
// Enable bit and platform mask bit of orientations 1..4.
const int kEnableBit[5] = {0, 1, 2, 4, 8};
const unsigned kPlatformMaskBit[5] = {0, 2, 4, 8, 16};

// Remembers a light style once it was found; false also stands for "not found yet".
bool g_StatusBarStyleLight = false;
}

int ConvertFromInterfaceOrientation(int orientation, int* enableBit)
{
    // An unknown orientation yields 1 as number and as enable bit, so the table is indexed with
    // 1..4 alone and its entry 0 is a filler.
    const bool known = orientation >= 1 && orientation <= 4;
    if (enableBit != nullptr)
        *enableBit = known ? kEnableBit[orientation] : 1;
    return known ? orientation : 1;
}

int ConvertToInterfaceOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

HostAffineTransform OrientationTransform(int orientation)
{
    switch (orientation)
    {
    case 2:
        return HostAffineTransform::Rotation(3.1415927f);
    case 3:
        return HostAffineTransform::Rotation(1.5707964f);
    case 4:
        return HostAffineTransform::Rotation(-1.5707964f);
    default:
        return HostAffineTransform::Identity();
    }
}

HostRect OrientationBounds(int orientation)
{
    HostRect bounds = HostScreen::MainScreen()->Bounds();
    if (orientation == 3 || orientation == 4)
        bounds = HostRect(bounds.origin.y, bounds.origin.x, bounds.size.height, bounds.size.width);
    return bounds;
}

// Transform and bounds belong together: on a 320 x 480 screen orientation 3 turns the view by π/2
// and gives it bounds of 480 x 320, which cover the screen after the turn.
void ApplyOrientationToView(HostView* view, int orientation)
{
    view->SetTransform(OrientationTransform(orientation));
    view->SetBounds(OrientationBounds(orientation));
}

// ----- Controllers

void QuarnViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // This setting holds for the length of the rotation; DidRotateFromInterfaceOrientation of this
    // class ends it.
    HostView::SetAnimationsEnabled(UseOSAutorotation());
    if (_quarnView != nullptr)
        _quarnView->willRotateTo(ConvertFromInterfaceOrientation(orientation));
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewWillRotate, this);
}

void QuarnViewControllerBase::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // The order matters to listeners: the notification goes out before the layout, while the
    // engine view's didRotate runs after it.
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewDidRotate, this);
    if (View() != nullptr)
        View()->LayoutSubviews();
    if (_quarnView != nullptr)
        _quarnView->didRotate();
    HostView::SetAnimationsEnabled(true);
}

void QuarnDefaultViewController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewDidRotate, this);
}

// ----- The answers

intptr_t ShouldAutorotateToInterfaceOrientationImpl(void*, intptr_t orientation)
{
    int bit = 1;
    const int engineOrientation = ConvertFromInterfaceOrientation((int)orientation, &bit);
    const int requested = GetRequestedOrientation();
    // With 5 the enable bit decides. With a fixed request the numbers must match: a request of 3
    // accepts 3 and refuses 4.
    if (requested == 5)
        return IsAutorotationAllowed(bit) ? 1 : 0;
    return engineOrientation == requested ? 1 : 0;
}

intptr_t SupportedInterfaceOrientationsImpl(void*, intptr_t)
{
    const int requested = GetRequestedOrientation();
    if (requested == 5)
    {
        // Each enabled orientation adds its platform bit, 1 shifted left by its number: with 1, 3
        // and 4 enabled the mask is 2 + 8 + 16 = 26.
        unsigned mask = 0;
        for (int o = 1; o <= 4; ++o)
            if (IsAutorotationAllowed(kEnableBit[o]))
                mask += kPlatformMaskBit[o];
        return (intptr_t)mask;
    }
    // A fixed request gives a mask of one bit; a number outside 1..5 falls back to 2, portrait.
    return requested >= 1 && requested <= 4 ? (intptr_t)kPlatformMaskBit[requested] : 2;
}

intptr_t ShouldAutorotateImpl(void*, intptr_t)
{
    return GetRequestedOrientation() == 5 ? 1 : 0;
}

intptr_t PrefersStatusBarHiddenImpl(void*, intptr_t)
{
    // A property list without the key hides the bar; an entry that reads as false shows it.
    const HostValue& hidden = HostBundle::Main().ObjectForInfoDictionaryKey("UIStatusBarHidden");
    return hidden.IsNil() || hidden.BoolValue() ? 1 : 0;
}

intptr_t PreferredStatusBarStyleImpl(void*, intptr_t)
{
    // The property list is read again on each call until a light style is found; from then on the
    // flag answers.
    if (!g_StatusBarStyleLight)
    {
        const std::string& style = HostBundle::Main().ObjectForInfoDictionaryKey("UIStatusBarStyle").String();
        g_StatusBarStyleLight = style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent";
    }
    return g_StatusBarStyleLight ? 1 : 0;
}

// ----- Installers

void InstallRotationMethods(const std::type_info& cls)
{
    // The last argument is an Objective-C type encoding: a char result, 12 bytes of arguments, the
    // receiver at 0, the selector at 4 and an int at 8.
    if (!SystemVersionFlags::atLeast60)
        HostClassAddMethod(cls, "shouldAutorotateToInterfaceOrientation:", &ShouldAutorotateToInterfaceOrientationImpl,
                           "c12@0:4i8");
    HostClassAddMethod(cls, "supportedInterfaceOrientations", &SupportedInterfaceOrientationsImpl, "I8@0:4");
    HostClassAddMethod(cls, "shouldAutorotate", &ShouldAutorotateImpl, "c8@0:4");
}

void InstallStatusBarMethods(const std::type_info& cls)
{
    HostClassAddMethod(cls, "prefersStatusBarHidden", &PrefersStatusBarHiddenImpl, "c8@0:4");
    HostClassAddMethod(cls, "preferredStatusBarStyle", &PreferredStatusBarStyleImpl, "i8@0:4");
}

void InstallRootControllerMethods(const std::type_info& cls)
{
    InstallRotationMethods(cls);
    InstallStatusBarMethods(cls);
}

void InstallLegacyAutorotateMethod(const std::type_info& cls, HostMethodImp implementation)
{
    if (!SystemVersionFlags::atLeast60)
        HostClassAddMethod(cls, "shouldAutorotateToInterfaceOrientation:", implementation, "c12@0:4i8");
}
