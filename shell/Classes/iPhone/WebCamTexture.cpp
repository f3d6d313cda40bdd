/*
 * Feeds camera frames to an engine texture. Play opens a capture session through MyAVController,
 * whose callback records each frame's size and either copies the pixels into the texture's memory
 * or retains the frame for the texture cache. Update, on the main thread, makes whichever storage
 * is needed after the first frame, then binds or uploads the latest one. The two sides share the
 * frame fields under FrameLock and signal through m_IsUpdated. Changes to the requested size, rate
 * or device take effect at the next InitCapture.
 */
#include "shell/Classes/iPhone/WebCamTexture.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/screen/ScreenManager.h"
#include "platform/app/HostTextureCache.h"
#include "shell/Classes/Quarn/CMVideoSampling.h"

namespace
{
// Name of a session preset with its nominal size; only the width takes part in the choice.
struct CameraPreset
{
    int width, height;
    const char* preset;
};

// Walked in index order when a session preset is chosen.
const CameraPreset kCameraPresetTable[] = {
    {192, 144, "low"}, {480, 360, "medium"}, {640, 480, "640x480"}, {1280, 720, "1280x720"}};
}

QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(WebCamTexture, "WebCamTexture", kTextureClassID, nullptr, nullptr, nullptr);

// ----- MyAVController

MyAVController::~MyAVController()
{
    stop();
}

bool MyAVController::initCapture(int deviceIndex, int width, int height, int fps, bool readable)
{
    (void)height;  // heights play no part in the preset choice
    // Pointers are cleared here, not released, so the controller must be new or already stopped.
    m_ImageBuffer = nullptr;
    m_MemoryWidth = m_MemoryHeight = 0;
    m_Width = m_Height = 0;
    cvTextureCache = nullptr;
    cvTextureCacheTexture = nullptr;
    cvImageBuffer.Reset();

    m_CaptureSession = std::make_unique<HostCaptureSession>();
    if (!m_CaptureSession->AddInput(deviceIndex))
    {
        m_CaptureSession.reset();
        return false;
    }
    // Position 2 is the front camera. The lookup comes after AddInput has accepted the index.
    m_isFrontFacing = HostCaptureDevices()[(size_t)deviceIndex].position == 2;
    std::shared_ptr<HostSerialQueue> queue;
    // Without a queue the frames arrive on the main thread; a readable texture's pixel copy is
    // moved off it.
    if (readable)
        queue = std::make_shared<HostSerialQueue>("cameraQueue");
    m_CaptureSession->AddOutput(this, queue, fps);

    int best = -1;
    for (int i = 0; i < (int)(sizeof(kCameraPresetTable) / sizeof(kCameraPresetTable[0])); ++i)
    {
        const CameraPreset& preset = kCameraPresetTable[i];
        // The first preset the session supports is the starting point, whatever its distance from
        // the request.
        if (best < 0)
        {
            if (m_CaptureSession->CanSetSessionPreset(preset.preset))
                best = i;
            continue;
        }
        // Strictly nearer wins, so a tie keeps the earlier entry: for width 560, 480 and 640 are
        // both 80 away and "medium" stays. A width of 0 picks "low" if it is supported.
        if (std::abs(preset.width - width) < std::abs(kCameraPresetTable[best].width - width) &&
            m_CaptureSession->CanSetSessionPreset(preset.preset))
            best = i;
    }
    // If no preset is supported, the session keeps its own setting and the capture still counts as
    // opened.
    if (best >= 0)
        m_CaptureSession->SetSessionPreset(kCameraPresetTable[best].preset);
    return true;
}

void MyAVController::initTexture(UInt32* imageBuffer, int memoryWidth, int memoryHeight)
{
    std::lock_guard<std::mutex> lock(m_FrameLock);
    // The controller works with frame memory or a texture cache, not both; the callback and
    // updateTexture tell the two paths apart by these pointers.
    cvTextureCache = imageBuffer != nullptr ? nullptr : MakeTextureCache();
    m_ImageBuffer = imageBuffer;
    m_MemoryWidth = imageBuffer != nullptr ? memoryWidth : 0;
    m_MemoryHeight = imageBuffer != nullptr ? memoryHeight : 0;
}

// The caller holds FrameLock, because the image and its size are read here. On the frame-memory
// path there is no cache and nothing happens.
void MyAVController::updateTexture(TextureID texture)
{
    if (cvTextureCache == nullptr)
        return;
    if (cvTextureCacheTexture != nullptr)
    {
        // The old texture is released before the flush, since the cache can recycle only textures
        // that are no longer referenced.
        cvTextureCacheTexture->Release();
        cvTextureCacheTexture = nullptr;
        FlushTextureCache(cvTextureCache);
    }
    cvTextureCacheTexture =
        MakeCacheTexture(cvTextureCache, cvImageBuffer.Get(), (int)m_Width, (int)m_Height, kGLBGRA, kGLRGBA,
                         kGLUnsignedByte);
    if (cvTextureCacheTexture == nullptr)
        return;
    const unsigned name = CacheTextureGLName(cvTextureCacheTexture);
    // The cache may hand back the GL name already mapped; the binding and parameters are then
    // still in place.
    if (TextureIDMapFind(texture) == name)
        return;
    TextureIDMapSet(texture, name);
    ++bindCount;
    GfxDevice& device = GetGfxDevice();
    // Filter and wrap settings belong to the GL texture object, so a newly mapped name needs them
    // set again.
    device.SetTexture(0, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    device.SetTextureParams(texture, kTexDim2D, 1, 1, 1, false, 0);
}

void MyAVController::start()
{
    if (m_CaptureSession)
        m_CaptureSession->StartRunning();
}

void MyAVController::pause()
{
    // The session keeps its input and output, so start can resume it without another initCapture.
    if (m_CaptureSession)
        m_CaptureSession->StopRunning();
}

void MyAVController::stop()
{
    // Capture ends first, because the session delivers frames to this object. Each resource is
    // nulled once released, which lets the destructor call stop again after ReleaseController has.
    if (m_CaptureSession)
    {
        m_CaptureSession->StopRunning();
        m_CaptureSession->RemoveInput();
        m_CaptureSession->RemoveOutput();
        m_CaptureSession.reset();
    }
    if (cvTextureCacheTexture != nullptr)
    {
        cvTextureCacheTexture->Release();
        cvTextureCacheTexture = nullptr;
    }
    cvImageBuffer.Reset();
    if (cvTextureCache != nullptr)
    {
        ReleaseTextureCache(cvTextureCache);
        cvTextureCache = nullptr;
    }
}

void MyAVController::CaptureOutputDidOutputSampleBuffer(HostPixelBuffer& frame)
{
    std::lock_guard<std::mutex> lock(m_FrameLock);
    cvImageBuffer.Reset();
    if (cvTextureCache != nullptr)
    {
        // The extra reference keeps the frame alive after this callback, until the next frame or
        // stop replaces it.
        frame.Retain();
        cvImageBuffer = HostPixelBufferRef(&frame);
    }
    // The memory holds frames of the size it was made for: a frame of another size only records
    // its size, and the next update re-makes the memory.
    UInt32* destination =
        (m_ImageBuffer != nullptr && frame.Width() == m_MemoryWidth && frame.Height() == m_MemoryHeight)
            ? m_ImageBuffer
            : nullptr;
    // The size is reported even without a destination. If memory made for 640x480 meets a 480x640
    // frame, nothing is copied, but Update sees the new size.
    int width = 0, height = 0;
    CopyPixelBufferFlipped(frame, width, height, destination);
    m_Width = (unsigned)width;
    m_Height = (unsigned)height;
    m_IsUpdated = true;
}

// ----- WebCamTexture

WebCamTexture::WebCamTexture(MemoryLabel label, ObjectCreationMode mode) : BaseVideoTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    ReleaseController();
}

void WebCamTexture::ReleaseController()
{
    if (m_Controller == nullptr)
        return;
    // A cache texture's GL name is the cache's: only the map's entry goes.
    if (m_Controller->cvTextureCache != nullptr && m_TexID.IsValid() &&
        TextureIDMapFind(m_TexID) == CacheTextureGLName(m_Controller->cvTextureCacheTexture))
        TextureIDMapErase(m_TexID);
    // Follows the map check above, because stop releases the cache texture whose GL name is
    // compared there.
    m_Controller->stop();
    delete m_Controller;
    m_Controller = nullptr;
}

int WebCamTexture::GetBufferTextureFormat() const
{
    return kTexFormatBGRA32;
}

void WebCamTexture::GetDevices(std::vector<WebCamDevice>& devices)
{
    devices.clear();
    if (!HostCaptureAvailable())
    {
        LogString("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return;
    }
    for (const HostCaptureDevice& device : HostCaptureDevices())
    {
        WebCamDevice entry;
        entry.name = device.localizedName;
        entry.flags = device.position == 2 ? 1 : 0;
        // Names are compared with the entries already listed, and the order of the host's list is
        // kept, so an index found here also fits AddInput.
        MakeUniqueDeviceName(entry.name, devices);
        devices.push_back(entry);
    }
}

void MakeUniqueDeviceName(std::string& name, const std::vector<WebCamDevice>& list)
{
    // Suffixes accumulate: three cameras called "Cam" become "Cam", "Cam 1" and "Cam 1 2". The
    // loop ends because the name grows on each pass while the list is finite.
    for (int counter = 1;; ++counter)
    {
        bool taken = false;
        for (const WebCamDevice& device : list)
            taken = taken || device.name == name;
        if (!taken)
            return;
        name += " " + std::to_string(counter);
    }
}

int FindWebCamDevice(const std::string& name)
{
    std::vector<WebCamDevice> devices;
    WebCamTexture::GetDevices(devices);
    if (name.empty())
    {
        if (devices.empty())
        {
            LogString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                      "other applications (like Skype).");
            return -1;
        }
        return 0;
    }
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return (int)i;
    LogString(("Cannot find webcam device " + name + ".").c_str());
    return -1;
}

void WebCamTexture::InitCapture()
{
    const int index = FindWebCamDevice(m_DeviceName);
    if (index < 0)
        return;
    MyAVController* controller = new MyAVController();
    // The readable state is fixed for this controller here, as it decides which thread receives
    // frames. The frame rate loses its fraction: 29.97 becomes 29.
    if (!controller->initCapture(index, m_RequestedWidth, m_RequestedHeight, (int)m_RequestedFPS,
                                 KeepsImageBuffer()))
    {
        delete controller;
        return;
    }
    // Set only on success, so after a failure the next Play tries to open the camera again.
    m_Controller = controller;
    m_IsCreated = true;
}

void WebCamTexture::Play()
{
    if (!m_IsCreated)
        InitCapture();
    if (m_Controller != nullptr)
        m_Controller->start();
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_Controller != nullptr)
        m_Controller->pause();
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_IsCreated)
    {
        // The controller goes before the image buffer, because it holds a pointer into that memory
        // and its queue may copy into it.
        ReleaseController();
        m_IsCreated = false;
        ReleaseImageBuffer();
    }
    BaseVideoTexture::Stop();
}

void WebCamTexture::Update()
{
    MyAVController* controller = m_Controller;
    if (controller == nullptr || !controller->m_IsUpdated)
        return;
    const bool readable = KeepsImageBuffer();
    bool needInit;
    unsigned width, height;
    {
        // Size and storage state are read together under the lock, so they describe one and the
        // same frame.
        std::lock_guard<std::mutex> lock(controller->FrameLock());
        needInit = controller->needInitTexture();
        width = controller->m_Width;
        height = controller->m_Height;
    }
    const bool sizeChanged = (int)width != GetVideoWidth() || (int)height != GetVideoHeight();
    if (needInit || (sizeChanged && (readable || controller->cvTextureCache != nullptr)))
    {
        if (readable)
        {
            // The camera queue waits while the memory is re-made; its frame after that is copied.
            std::lock_guard<std::mutex> lock(controller->FrameLock());
            controller->m_ImageBuffer = nullptr;
            controller->m_MemoryWidth = controller->m_MemoryHeight = 0;
        }
        // Runs without the lock. With the pointer cleared above, a frame arriving now records its
        // size instead of writing into memory that is being replaced.
        InitVideoMemory((int)width, (int)height);
        if (readable && GetImageBuffer() != nullptr)
            controller->initTexture(GetImageBuffer(), (int)width, (int)height);
        else if (!readable && needInit)
            controller->initTexture(nullptr, 0, 0);
    }
    // The lock spans the upload, so the camera queue cannot overwrite pixels halfway through.
    // Clearing the flag inside it means a frame that arrives afterwards sets it again and is not
    // lost.
    std::lock_guard<std::mutex> lock(controller->FrameLock());
    controller->updateTexture(GetTextureID());
    UploadFrame();
    controller->m_IsUpdated = false;
}

int WebCamTexture::GetRotationAngle() const
{
    const bool front = m_Controller != nullptr && m_Controller->m_isFrontFacing;
    ScreenManager* screen = GetScreenManagerPtr();
    // Only codes 3 and 4 depend on the camera: code 3 gives 0 for a rear camera and 180 for a
    // front one. Without a screen manager the angle is 0.
    switch (screen != nullptr ? screen->GetScreenOrientation() : 0)
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        return 0;
    }
}

bool WebCamTexture::IsFlippedVertically() const
{
    // Applies to the cache path only; frames copied into memory are flipped during the copy, so
    // the answer is false for them.
    return m_Controller != nullptr && m_Controller->cvTextureCacheTexture != nullptr &&
           m_Controller->cvTextureCacheTexture->IsFlipped();
}

bool WebCamTexture::CanChangeReadable(bool readable) const
{
    if (IsPlaying())
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    // Turning readable on needs no texture cache; turning it off does, because frames are then
    // shown through one.
    if (readable || TextureCacheAvailable())
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

void WebCamTexture::SetReadable(bool readable)
{
    if (CanChangeReadable(readable))
        SetKeepsImageBuffer(readable);
}
