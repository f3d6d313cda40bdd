#pragma once

#include <memory>
#include <string>

#include "platform/app/HostView.h"

class HostImage;

// The launch image of the bundle (the splash screen) and the spinning activity indicator over it,
// shown from launch until the game's view appears (ShowSplashScreen, ShowActivityIndicator and
// the hide calls of ShellServices.h). The image fits the device and orientation: "Default" plus
// "-568h" on a phone whose screen is 568 points high, "-Portrait" or "-Landscape" on a tablet,
// then "@2x" on a screen of scale above 1; a missing file leaves the view without an image.

// The five orientation flags of the property list's "UISupportedInterfaceOrientations".
struct SplashOrientationFlags
{
    bool autorotate = false;  // more than one entry
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;
};
SplashOrientationFlags ReadSplashOrientationFlags();

// The launch image's resource name for a device (tablet or phone, screen scale and point height)
// held in orientation o (1..4) with the property list's flags.
std::string SplashImageName(bool tablet, float scale, float screenHeight, int orientation,
                            const SplashOrientationFlags& flags);

class SplashScreen : public HostView
{
public:
    explicit SplashScreen(const HostRect& frame);
    ~SplashScreen() override;
    static SplashScreen* Instance();

    // Releases the image, if any.
    void unloadImage();
    // Chooses, loads and sets the image for orientation o; splashImageOrient becomes o.
    void updateOrientation(int orientation);

    int splashImageOrient = 0;
    const std::shared_ptr<HostImage>& Image() const { return m_Image; }
    // The resource name last chosen ("Default@2x", ...).
    const std::string& ImageName() const { return m_ImageName; }

private:
    std::shared_ptr<HostImage> m_Image;
    std::string m_ImageName;
};

class SplashScreenController : public HostViewController
{
public:
    SplashScreenController();
    ~SplashScreenController() override;
    static SplashScreenController* Instance();

    // Builds the splash view over the window and shows the image for the current orientation.
    void create(HostWindow* window);
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    const SplashOrientationFlags& Flags() const { return m_Flags; }

protected:
    bool ClassShouldAutorotate() override { return m_Flags.autorotate; }
    unsigned ClassSupportedInterfaceOrientations() override;

private:
    SplashOrientationFlags m_Flags;
    std::unique_ptr<SplashScreen> m_Splash;
    friend void HideSplashScreen();
};

class ActivityIndicator : public HostView
{
public:
    explicit ActivityIndicator(int style);
    ~ActivityIndicator() override;
    static ActivityIndicator* Instance();

    void LayoutSubviews() override;
    void startAnimating() { m_Animating = true; }
    void stopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }
    int Style() const { return m_Style; }
    HostView* parent = nullptr;

private:
    int m_Style;
    bool m_Animating = false;
};
