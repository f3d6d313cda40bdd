/*
 * Puts the launch image and the activity indicator on screen and takes them down again.
 * ShowSplashScreen creates a controller, which reads the orientation flags, builds the splash view
 * and has it choose an image; HideSplashScreen detaches the view and deletes the controller, and
 * the view goes with it. Three file-level pointers hold the current splash view, controller and
 * indicator: the constructors set them and the destructors clear them, which is how the hide calls
 * and Instance functions find their objects.
 */
#include "shell/Classes/UI/SplashScreen.h"

#include "platform/app/HostApplication.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostDevice.h"
#include "platform/host/image/HostImage.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnViewController.h"

namespace
{
// None of these pointers frees its object by itself: the splash view belongs to its controller,
// while the controller and the indicator are deleted by the hide functions.
SplashScreen* g_Splash = nullptr;
SplashScreenController* g_Controller = nullptr;
ActivityIndicator* g_Indicator = nullptr;
bool g_MethodsInstalled = false;

// Headless nothing composites the window's views (the launch image is shown only in a window,
// until the game's first frame), so the image is neither read nor decoded there.
bool LaunchImageIsShown()
{
    const HostApplication* app = HostApplication::Shared();
    return app == nullptr || !app->IsHeadless();
}

bool IsTablet()
{
    return HostDevice::Current().UserInterfaceIdiom() != 0;
}

// The legacy rotation answer: only the orientations the property list lists.
intptr_t SplashShouldAutorotate(void* self, intptr_t orientation)
{
    // The receiver arrives untyped and is cast unchecked, so this answer may be installed on
    // SplashScreenController alone.
    const SplashOrientationFlags& f = static_cast<SplashScreenController*>(self)->Flags();
    switch (orientation)
    {
    case 1:
        return f.portrait;
    case 2:
        return f.portraitUpsideDown;
    case 3:
        return f.landscapeRight;
    case 4:
        return f.landscapeLeft;
    default:
        return 0;
    }
}
}

SplashOrientationFlags ReadSplashOrientationFlags()
{
    SplashOrientationFlags flags;
    const HostValue& list = HostBundle::Main().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    // Without a list all flags stay false, which SplashImageName takes as landscape on a tablet.
    if (!list.IsArray())
        return flags;
    // Counts the entries as they stand, so repeated, unknown or non-string ones count too.
    flags.autorotate = list.Array().size() > 1;
    for (const HostValue& entry : list.Array())
    {
        if (!entry.IsString())
            continue;
        const std::string& name = entry.String();
        // The names are compared whole, so the upside-down entry does not also set the portrait
        // flag; |= keeps what earlier entries set.
        flags.portrait |= name == "UIInterfaceOrientationPortrait";
        flags.portraitUpsideDown |= name == "UIInterfaceOrientationPortraitUpsideDown";
        flags.landscapeRight |= name == "UIInterfaceOrientationLandscapeRight";
        flags.landscapeLeft |= name == "UIInterfaceOrientationLandscapeLeft";
    }
    return flags;
}

std::string SplashImageName(bool tablet, float scale, float screenHeight, int orientation,
                            const SplashOrientationFlags& flags)
{
    std::string first;
    if (tablet)
    {
        const bool portraitAllowed = flags.portrait || flags.portraitUpsideDown;
        const bool noLandscape = !flags.landscapeRight && !flags.landscapeLeft;
        // Portrait needs a portrait flag and either a device not held in landscape or a list
        // without landscape. Held in 3 with portrait and landscape listed, a tablet gets
        // "-Landscape"; with portrait alone listed it gets "-Portrait".
        const bool usePortrait = portraitAllowed && ((orientation != 3 && orientation != 4) || noLandscape);
        first = usePortrait ? "-Portrait" : "-Landscape";
    }
    else if (screenHeight == 568.0f)
        first = "-568h";
    // A phone 568 points high at scale 2 gets "Default-568h@2x"; scale 3 adds the same "@2x".
    return "Default" + first + (scale > 1.0f ? "@2x" : "");
}

// ----- SplashScreen

SplashScreen::SplashScreen(const HostRect& frame) : HostView(frame)
{
    g_Splash = this;
}

SplashScreen::~SplashScreen()
{
    // A newer splash view may have taken the pointer over, so a view clears it only while it is
    // still its own.
    if (g_Splash == this)
        g_Splash = nullptr;
}

SplashScreen* SplashScreen::Instance()
{
    return g_Splash;
}

void SplashScreen::unloadImage()
{
    // Both references must go, the view's own and the layer's, or the image would stay in memory.
    m_Image.reset();
    Layer()->SetContents(nullptr);
}

void SplashScreen::updateOrientation(int orientation)
{
    HostScreen* screen = HostScreen::MainScreen();
    // The controller's flags are used when there is one; a splash view without a controller reads
    // the property list itself.
    const SplashOrientationFlags flags =
        SplashScreenController::Instance() != nullptr ? SplashScreenController::Instance()->Flags()
                                                      : ReadSplashOrientationFlags();
    // The name is chosen and kept even where no image is loaded, so ImageName() answers headless
    // too.
    m_ImageName = SplashImageName(IsTablet(), screen->Scale(), screen->Bounds().size.height, orientation, flags);
    unloadImage();
    if (LaunchImageIsShown())
        m_Image = HostImage::ImageWithContentsOfFile(HostBundle::Main().BundlePath() + "/" + m_ImageName + ".png");
    // In a window the view's layer shows the image until the game's first frame.
    Layer()->SetContents(m_Image);
    splashImageOrient = orientation;
}

// ----- SplashScreenController

SplashScreenController::SplashScreenController()
{
    g_Controller = this;
}

SplashScreenController::~SplashScreenController()
{
    if (g_Controller == this)
        g_Controller = nullptr;
}

SplashScreenController* SplashScreenController::Instance()
{
    return g_Controller;
}

unsigned SplashScreenController::ClassSupportedInterfaceOrientations()
{
    // The same bits as in the rotation answers: portrait with landscape right gives 2 + 8 = 10. An
    // empty list gives 0.
    return (m_Flags.portrait ? 2u : 0u) + (m_Flags.portraitUpsideDown ? 4u : 0u) + (m_Flags.landscapeRight ? 8u : 0u) +
           (m_Flags.landscapeLeft ? 16u : 0u);
}

void SplashScreenController::create(HostWindow* window)
{
    // Must come before updateOrientation, which takes the flags from this controller.
    m_Flags = ReadSplashOrientationFlags();
    HostScreen* screen = HostScreen::MainScreen();
    m_Splash = std::make_unique<SplashScreen>(screen->Bounds());
    m_Splash->SetContentScaleFactor(screen->Scale());
    // The controller keeps ownership through m_Splash; the view pointer and the window's subview
    // refer to the same object.
    SetView(m_Splash.get());
    SetWantsFullScreenLayout(true);
    window->AddSubview(m_Splash.get());
    window->SetRootViewController(this);
    window->BringSubviewToFront(m_Splash.get());
    const int orientation = ConvertFromInterfaceOrientation(InterfaceOrientation());
    m_Splash->updateOrientation(orientation);
    // A tablet's view is turned to the orientation its image was chosen for; a phone's is held at
    // 1.
    ApplyOrientationToView(m_Splash.get(), IsTablet() ? orientation : 1);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double)
{
    // Only a tablet has separate portrait and landscape images, so a phone keeps the one it has.
    if (IsTablet() && m_Splash != nullptr)
        m_Splash->updateOrientation(ConvertFromInterfaceOrientation(orientation));
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int)
{
    // A phone's splash stays upright in portrait.
    if (!IsTablet() && m_Splash != nullptr)
        ApplyOrientationToView(m_Splash.get(), 1);
}

// ----- ActivityIndicator

ActivityIndicator::ActivityIndicator(int style) : HostView(HostRect(0, 0, 20, 20)), m_Style(style)
{
    g_Indicator = this;
}

ActivityIndicator::~ActivityIndicator()
{
    if (g_Indicator == this)
        g_Indicator = nullptr;
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return g_Indicator;
}

void ActivityIndicator::LayoutSubviews()
{
    if (Superview() == nullptr)
        return;
    const HostRect bounds = Superview()->Bounds();
    // Centres the indicator in its parent: in one of 320 x 480 it sits at (160, 240).
    SetCenter(HostPoint{bounds.size.width * 0.5f, bounds.size.height * 0.5f});
}

// ----- The shell's services

void ShowSplashScreen(HostWindow* window)
{
    // The methods are added to the class, not to an object, so one installation serves later
    // splash screens as well. The new controller stays alive through g_Controller until
    // HideSplashScreen.
    if (!g_MethodsInstalled)
    {
        InstallLegacyAutorotateMethod(typeid(SplashScreenController), &SplashShouldAutorotate);
        InstallStatusBarMethods(typeid(SplashScreenController));
        g_MethodsInstalled = true;
    }
    (new SplashScreenController())->create(window);
}

void HideSplashScreen()
{
    // A second call finds no controller and does nothing. The view is taken out of the window
    // before the delete, so the window is not left holding a destroyed subview.
    if (g_Controller != nullptr)
    {
        if (SplashScreen* splash = g_Controller->m_Splash.get())
        {
            // The window no longer answers to a controller that is gone.
            if (HostWindow* window = splash->Window(); window != nullptr && window->RootViewController() == g_Controller)
                window->SetRootViewController(nullptr);
            splash->RemoveFromSuperview();
            splash->unloadImage();
        }
        // The destructor resets g_Controller, and destroying m_Splash resets g_Splash.
        delete g_Controller;
    }
}

HostViewController* GetSplashScreenController()
{
    return g_Controller;
}

HostView* GetSplashScreenView()
{
    return g_Splash;
}

void ShowActivityIndicator(HostView* parent, int style)
{
    // One indicator exists at a time: a further call is ignored until HideActivityIndicator. A
    // negative style means none is wanted.
    if (g_Indicator != nullptr || style < 0 || parent == nullptr)
        return;
    auto* indicator = new ActivityIndicator(style);
    indicator->SetContentScaleFactor(HostScreen::MainScreen()->Scale());
    indicator->parent = parent;
    parent->AddSubview(indicator);
    // Has to follow AddSubview, since the layout returns early without a superview.
    indicator->LayoutSubviews();
    indicator->startAnimating();
}

void HideActivityIndicator()
{
    if (g_Indicator == nullptr)
        return;
    g_Indicator->stopAnimating();
    g_Indicator->RemoveFromSuperview();
    // The destructor resets g_Indicator, so the next ShowActivityIndicator can make a new one.
    delete g_Indicator;
}
