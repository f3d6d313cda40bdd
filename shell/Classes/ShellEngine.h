#pragma once

#include <string>

class GfxDevice;
struct RenderSurfaceBase;
struct WebRequestLimits;

// What the app shell asks of the engine: start-up and shutdown, frames, pause, the graphics
// device's services for the display surfaces, and the settings the shell reads. The shell calls
// the engine only through this interface; the player's engine serves unless another is installed
// (tests install a recording double).
class IShellEngine
{
public:
    virtual ~IShellEngine() = default;

    // ----- Start-up, frames, shutdown
    // Starts the engine from the bundle folder; a failure ends the process there (status 1).
    virtual void StartEngine(const std::string& bundlePath) = 0;
    virtual void LoadFirstLevelAndBeginStats() = 0;
    // The scripts' target frame rate (-1 until a script or setting sets one).
    virtual int GetTargetFrameRate() = 0;
    // Motion sampling and the touch-table step of one display-link tick.
    virtual void InputTick() = 0;
    // One pass of the player loop.
    virtual void RunFrame() = 0;
    virtual void SetPlayerPaused(bool paused) = 0;
    // The player's pause state (0 running, 1 paused, 2 paused without notifying the scripts).
    virtual void SetPlayerPauseState(int state) { SetPlayerPaused(state != 0); }
    virtual void QuitPlayerAndCleanup() = 0;
    // Loads the running level again from its file on disk (the data was built again while the
    // game runs); nothing where the engine has no levels.
    virtual void ReloadLevelFromDisk() {}

    // ----- The graphics device
    // A new OpenGL ES 2.0 device for the current context, or null.
    virtual GfxDevice* CreateGfxDeviceGLES20() = 0;
    virtual void FinishRendering() = 0;
    // The GL extension test of the graphics layer.
    virtual bool HasGLExtension(const char* name) = 0;
    // The device's default framebuffer (bound whenever it renders to the back buffer).
    virtual void SetDefaultFramebuffer(unsigned framebuffer) = 0;
    // Render-surface handles standing for the shell's GL colour texture or renderbuffer and depth
    // renderbuffer; an existing handle is updated and returned.
    virtual RenderSurfaceBase* CreateColorSurface(int api, RenderSurfaceBase* existing, unsigned texture,
                                                  unsigned renderbuffer, int width, int height, bool use32bitColor) = 0;
    virtual RenderSurfaceBase* CreateDepthSurface(int api, RenderSurfaceBase* existing, unsigned renderbuffer,
                                                  int width, int height, bool use24bitDepth) = 0;
    // Null is ignored.
    virtual void DestroyColorSurface(RenderSurfaceBase* surface) = 0;
    virtual void DestroyDepthSurface(RenderSurfaceBase* surface) = 0;
    // Finishes GL work; every camera rendering into one of the two handles renders to the back
    // buffer again.
    virtual void DetachCamerasFromBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth) = 0;
    // Draws the GL texture (targetWidth × targetHeight) over the whole current framebuffer of
    // screenWidth × screenHeight pixels, after clearing its colour, without depth testing.
    virtual void BlitTargetToScreen(unsigned texture, int targetWidth, int targetHeight, int screenWidth,
                                    int screenHeight) = 0;
    // The camera manager's window rectangle (re-applied to every on-screen camera).
    virtual void SetCameraWindowRect(float x, float y, float width, float height) = 0;
    // The graphics capabilities' support for non-power-of-two render textures (0 none, 1, 2).
    virtual int GetNPOTRenderTextureSupport() = 0;

    // ----- Settings (player and quality settings)
    virtual bool UseDisplayBuffer32Bit() = 0;
    virtual bool UseDepthBuffer24Bit() = 0;
    virtual bool UseOSAutorotation() = 0;
    virtual int GetTargetResolution() = 0;
    virtual float GetAccelerometerFrequency() = 0;
    // The current quality level's anti-aliasing samples when quality settings exist, else the
    // fallback (not yet clamped).
    virtual int GetQualityAntiAliasingSamples(int fallback) = 0;
};

// The installed engine (the player's engine, PlayerShellEngine, until another is installed).
IShellEngine& GetShellEngine();
// Null goes back to the player's engine. The engine must outlive its use.
void SetShellEngine(IShellEngine* engine);

// The player's engine: start-up, frames, pause and shutdown are the player's (player/
// EngineStartup.h, player/PlayerLoop.h); the graphics device is the OpenGL ES 2.0 device; the
// settings come from the player and quality settings once loaded (their defaults before: 32-bit
// colour, 24-bit depth, OS autorotation, native resolution, 60 Hz accelerometer). The
// render-surface handles are small records of the shell's GL names until the device wraps shell
// surfaces itself; the blit is BlitLowerResTarget. StartEngine first
// installs the shell's steps and services into the player (InstallShellFrameSteps) and the device's
// screen manager kind.
class PlayerShellEngine : public IShellEngine
{
public:
    void StartEngine(const std::string& bundlePath) override;
    void LoadFirstLevelAndBeginStats() override;
    int GetTargetFrameRate() override;
    void InputTick() override;
    void RunFrame() override;
    void SetPlayerPaused(bool paused) override;
    void SetPlayerPauseState(int state) override;
    void QuitPlayerAndCleanup() override;
    void ReloadLevelFromDisk() override;

    GfxDevice* CreateGfxDeviceGLES20() override;
    void FinishRendering() override;
    bool HasGLExtension(const char* name) override;
    void SetDefaultFramebuffer(unsigned framebuffer) override { m_DefaultFramebuffer = framebuffer; }
    RenderSurfaceBase* CreateColorSurface(int api, RenderSurfaceBase* existing, unsigned texture, unsigned renderbuffer,
                                          int width, int height, bool use32bitColor) override;
    RenderSurfaceBase* CreateDepthSurface(int api, RenderSurfaceBase* existing, unsigned renderbuffer, int width,
                                          int height, bool use24bitDepth) override;
    void DestroyColorSurface(RenderSurfaceBase* surface) override;
    void DestroyDepthSurface(RenderSurfaceBase* surface) override;
    void DetachCamerasFromBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void BlitTargetToScreen(unsigned texture, int targetWidth, int targetHeight, int screenWidth,
                            int screenHeight) override;
    void SetCameraWindowRect(float x, float y, float width, float height) override;
    int GetNPOTRenderTextureSupport() override { return 2; }

    bool UseDisplayBuffer32Bit() override;
    bool UseDepthBuffer24Bit() override;
    bool UseOSAutorotation() override;
    int GetTargetResolution() override;
    float GetAccelerometerFrequency() override;
    int GetQualityAntiAliasingSamples(int fallback) override;

    unsigned DefaultFramebuffer() const { return m_DefaultFramebuffer; }

private:
    unsigned m_DefaultFramebuffer = ~0u;
};

// Installs the shell's steps into the player loop's slots (motion sampling, the touch table's
// per-tick step with the controllers, application events, the message queue, the Game Center
// queue) and gives the player the shell's services (the display link's rate, the main display,
// the motion sensors' start, the hardware report, the process's static clean-up, the touch
// table's reset and shutdown over the host's touches).
void InstallShellFrameSteps();
// The web requests' bounds from the main bundle's information keys (player/README.md lists them).
WebRequestLimits ReadWebRequestLimits();

// The shell's GL helpers the engines share: whole-name extension test on the current context's
// list, surface records.
bool ContextHasGLExtension(const char* name);
RenderSurfaceBase* MakeSurfaceRecord(RenderSurfaceBase* existing, unsigned texture, unsigned renderbuffer, int width,
                                     int height, bool highPrecision);
void DestroySurfaceRecord(RenderSurfaceBase* surface);

// Draws the display's reduced-size GL colour texture (targetWidth × targetHeight) over the whole
// bound framebuffer of screenWidth × screenHeight through a LowerResBlitTexture and the
// "Hidden/BlitCopy" material (both made on first use): the camera manager's window rectangle is
// the screen's while it draws and is given back after; the colour is cleared and depth testing is
// off. Nothing happens without a graphics device.
void BlitLowerResTarget(unsigned texture, int targetWidth, int targetHeight, int screenWidth, int screenHeight);

