#pragma once

#include "shell/Classes/ShellEngine.h"

// The shell tests' engine: StartEngine makes
// the screen manager (portrait requested), creates the graphics side of the main display
// (CreatePlatformGfxDevice, then OnMainDisplayReady); a frame clears the default framebuffer and
// presents the main display (PresentContext); the target frame rate stays -1; settings are the
// player settings' defaults (32-bit colour, 24-bit depth, no OS autorotation, native resolution,
// 60 Hz accelerometer, no anti-aliasing); render-surface handles are small records of their own;
// the blit draws the texture with the host's texture drawer.
class ShellTestEngine : public IShellEngine
{
public:
    void StartEngine(const std::string& bundlePath) override;
    void LoadFirstLevelAndBeginStats() override {}
    int GetTargetFrameRate() override { return m_TargetFrameRate; }
    void InputTick() override {}
    void RunFrame() override;
    void SetPlayerPaused(bool paused) override { m_Paused = paused; }
    void QuitPlayerAndCleanup() override;

    GfxDevice* CreateGfxDeviceGLES20() override { return nullptr; }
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
    void SetCameraWindowRect(float x, float y, float width, float height) override {}
    int GetNPOTRenderTextureSupport() override { return 2; }

    bool UseDisplayBuffer32Bit() override { return true; }
    bool UseDepthBuffer24Bit() override { return true; }
    bool UseOSAutorotation() override { return false; }
    int GetTargetResolution() override { return 0; }
    float GetAccelerometerFrequency() override { return m_AccelerometerFrequency; }
    int GetQualityAntiAliasingSamples(int fallback) override { return fallback; }

    unsigned DefaultFramebuffer() const { return m_DefaultFramebuffer; }
    bool IsPaused() const { return m_Paused; }
    int FrameCount() const { return m_Frames; }
    void SetTargetFrameRate(int rate) { m_TargetFrameRate = rate; }
    void SetAccelerometerFrequency(float frequency) { m_AccelerometerFrequency = frequency; }

private:
    unsigned m_DefaultFramebuffer = ~0u;
    bool m_Paused = false;
    int m_Frames = 0;
    int m_TargetFrameRate = -1;
    float m_AccelerometerFrequency = 60.0f;
};
