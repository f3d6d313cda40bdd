#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "textures/BaseVideoTexture.h"
#include "platform/host/HostPixelBuffer.h"
#include "platform/app/HostCapture.h"

class HostCacheTexture;
class HostTextureCache;

// Camera capture: the engine texture WebCamTexture (class 158) fed by the capture controller
// MyAVController over the host's capture session (platform/app/HostCapture.h). A readable
// texture receives frames on the serial "cameraQueue", copies each into the video texture's image
// and uploads it; a non-readable one receives them on the main thread and shows each frame through
// a texture-cache texture bound to the texture's ID. The frame copy (camera queue) and the upload
// (main thread) take one lock, and the frame size is checked on every frame: a frame of another
// size re-makes the image before anything is copied into it.

// One entry of the camera list: its unique name and flags (1 = front facing).
struct WebCamDevice
{
    std::string name;
    int flags = 0;
};

class MyAVController : public HostCaptureOutputDelegate
{
public:
    ~MyAVController() override;

    // Opens the device with the preset nearest the requested width; true when the session exists.
    bool initCapture(int deviceIndex, int width, int height, int fps, bool readable);
    // No texture cache and no frame memory yet.
    bool needInitTexture() const { return cvTextureCache == nullptr && m_ImageBuffer == nullptr; }
    // The frame memory (its frame size) or, without one, a new texture cache.
    void initTexture(UInt32* imageBuffer, int memoryWidth, int memoryHeight);
    // Texture-cache path: the last camera image as a cache texture bound to the engine texture.
    void updateTexture(TextureID texture);
    void start();
    void pause();
    void stop();

    void CaptureOutputDidOutputSampleBuffer(HostPixelBuffer& frame) override;

    HostCaptureSession* captureSession() const { return m_CaptureSession.get(); }
    std::mutex& FrameLock() { return m_FrameLock; }

    UInt32* m_ImageBuffer = nullptr;
    int m_MemoryWidth = 0, m_MemoryHeight = 0;  // the frame size the memory was made for
    HostTextureCache* cvTextureCache = nullptr;
    HostCacheTexture* cvTextureCacheTexture = nullptr;
    HostPixelBufferRef cvImageBuffer;
    unsigned m_Width = 0, m_Height = 0;
    std::atomic<bool> m_IsUpdated{false};
    bool m_isFrontFacing = false;
    int bindCount = 0;  // mappings made by updateTexture (tests)

private:
    std::unique_ptr<HostCaptureSession> m_CaptureSession;
    std::mutex m_FrameLock;
};

class WebCamTexture : public BaseVideoTexture
{
public:
    // Registered by the shell as a module class over Texture.
    QUARN_CLASS_PREAMBLE(WebCamTexture, BaseVideoTexture)

    WebCamTexture(MemoryLabel label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int GetBufferTextureFormat() const override;

    int GetRotationAngle() const;
    bool IsFlippedVertically() const;
    // Whether the readable flag may change to `readable` now (logs why not).
    bool CanChangeReadable(bool readable) const;
    // SetKeepsImageBuffer when CanChangeReadable allows it.
    void SetReadable(bool readable);
    bool IsReadable() const { return KeepsImageBuffer(); }

    static void GetDevices(std::vector<WebCamDevice>& devices);
    void InitCapture();

    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    bool IsCaptureCreated() const { return m_IsCreated; }
    MyAVController* GetController() const { return m_Controller; }

private:
    void ReleaseController();

    std::string m_DeviceName;
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    bool m_IsCreated = false;
    MyAVController* m_Controller = nullptr;
};

// The index of the named camera (empty: the first), or -1 with the message.
int FindWebCamDevice(const std::string& name);
// Appends " 1", " 2", ... while the list holds the name.
void MakeUniqueDeviceName(std::string& name, const std::vector<WebCamDevice>& list);
