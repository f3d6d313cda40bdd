/*
 * Turns a pending screenshot request into a PNG file. IsScreenshotRequested moves a request into
 * g_Request, and CaptureScreenshotNow reads the window's pixels, directly or as an interleaved set
 * of shifted passes for a larger image. The finished image then goes to a writer thread, which
 * converts and stores it. One thread object serves all writes, so a new one waits for the previous
 * one.
 */
#include "shell/Classes/iPhone/Screenshot.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/ImageCodecs.h"
#include "textures/Texture.h"
#include "player/ApplicationServices.h"
#include "player/PlayerLoop.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"

namespace
{
// A hook that is set replaces the real render pass or pixel read; a null one leaves the engine's
// own in use.
ScreenshotCaptureHooks g_Hooks;
bool g_Pending = false;
ScreenshotRequest g_Request;
// Created with the process, joined before every new write and at shutdown.
Thread g_Writer;

struct WriteRequest
{
    EngineString path;
    std::unique_ptr<ImageBuffer> image;
};

int ScreenshotWriterThread(void* userData)
{
    // Takes over the request allocated in CaptureScreenshotNow, so it is freed on success and
    // failure alike.
    std::unique_ptr<WriteRequest> request(static_cast<WriteRequest*>(userData));
    ImageBuffer& image = *request->image;
    // The file holds RGB whatever the frame's alpha.
    image.ConvertFrom(image.View(), image.GetWidth(), image.GetHeight(), kTexFormatRGB24, 0);
    if (!WritePNGFile(image.View(), request->path))
        LogMessage("Failed to store screen shot", 0, "", 0, kLogModeError, 0, 0);
    return 0;
}

void RenderPass()
{
    if (g_Hooks.renderPass != nullptr)
    {
        g_Hooks.renderPass();
        return;
    }
    RunPlayerLoopSlot(PlayerLoopSlot::Cameras);
    RunPlayerLoopSlot(PlayerLoopSlot::GUIRepaint);
}

bool ReadPixels(int x, int y, int width, int height, uint8_t* dest)
{
    if (g_Hooks.readPixels != nullptr)
        return g_Hooks.readPixels(x, y, width, height, dest);
    return GetGfxDevice().ReadPixelsRGBA(x, y, width, height, dest);
}

// Holds an instance ID, not a pointer: the render passes run player loop slots between recording
// and restoring, and an object that no longer resolves by then is skipped. RecordedTexture does
// the same.
struct RecordedCamera
{
    int32_t instanceID;
    Rectf viewport;
};

struct RecordedTexture
{
    int32_t instanceID;
    float mipBias;
};

Camera* ResolveCamera(int32_t id)
{
    return PPtr<Camera>(id).Dereference();
}

Texture* ResolveTexture(int32_t id)
{
    return PPtr<Texture>(id).Dereference();
}

// Renders factor x factor passes of normal size, each shifted by a fraction of a pixel, and
// interleaves their pixels into one image. Cameras, texture mip biases and anisotropy limits are
// recorded first and put back at the end. Returns null when a pixel read fails.
std::unique_ptr<ImageBuffer> CaptureSuperSized(int x, int y, int width, int height, int factor)
{
    auto image = std::make_unique<ImageBuffer>(width * factor, height * factor, kTexFormatRGBA32);
    ImageBuffer tile(width, height, kTexFormatRGBA32);

    std::vector<RecordedCamera> cameras;
    if (CameraManager* manager = GetCameraManagerPtr())
    {
        for (const CameraManager::CameraList* list : {&manager->GetTextureCameras(), &manager->GetScreenCameras()})
            for (size_t i = 0; i < list->size(); ++i)
                if (Camera* camera = (*list)[i].Dereference())
                    cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});
    }

    // Sharper mip levels for the larger image.
    const float bias = SuperSizeMipBias(factor);
    std::vector<RecordedTexture> textures;
    {
        dynamic_array<Object*> found;
        Object::FindAllDerivedObjectPointers(Texture::kClassID, &found, false);
        for (size_t i = 0; i < found.size(); ++i)
        {
            Texture* texture = static_cast<Texture*>(found[i]);
            // Recorded before the bias is changed, since the restore writes this value back.
            textures.push_back({texture->GetInstanceID(), texture->GetSettings().m_MipBias});
            if (texture->HasMipChain())
                texture->GetSettings().m_MipBias += bias;
            texture->ApplySettings();
        }
    }
    int minAniso = 0, maxAniso = 0;
    GetGlobalAnisoLimits(minAniso, maxAniso);
    SetGlobalAnisoLimits(16, 16);

    bool ok = true;
    for (int i = 0; i < factor && ok; ++i)
    {
        for (int j = 0; j < factor && ok; ++j)
        {
            for (const RecordedCamera& recorded : cameras)
            {
                Camera* camera = ResolveCamera(recorded.instanceID);
                if (camera == nullptr)
                    continue;
                // Drops the shift of the previous pass, which would otherwise add up from pass to
                // pass.
                camera->ResetProjectionMatrix();
                const Rectf rect = camera->GetScreenViewportRect();
                Matrix4x4f m = camera->GetProjectionMatrix();
                // The viewport spans 2 units in clip space, so one pixel is 2 / width. With factor
                // 2 the shifts are -0.5 and 0 pixels; with factor 4 they are -0.5, -0.25, 0 and
                // 0.25.
                const float dx = ((float)j / (float)factor - 0.5f) / (rect.width * 0.5f);
                const float dy = ((float)i / (float)factor - 0.5f) / (rect.height * 0.5f);
                // An orthographic projection has w = 1, so the translation is changed directly. In
                // perspective x and y are divided by w = -z, so the shift goes into the z column
                // with the opposite sign; both cases move the picture by -dx and -dy.
                if (camera->GetOrthographic())
                {
                    m[12] -= dx;
                    m[13] -= dy;
                }
                else
                {
                    m[8] += dx;
                    m[9] += dy;
                }
                camera->SetProjectionMatrix(m);
            }
            RenderPass();
            ok = ReadPixels(x, y, width, height, tile.GetData());
            // Tile pixel (tx, ty) goes to (tx * factor + j, ty * factor + i).
            for (int ty = 0; ok && ty < height; ++ty)
            {
                // With factor 2, pixel (3, 1) of pass i = 0, j = 1 lands at (7, 2). Rows are
                // located by each image's own row size in bytes.
                const uint8_t* src = tile.GetData() + (size_t)ty * (size_t)tile.GetRowBytes();
                uint8_t* row = image->GetData() + (size_t)(ty * factor + i) * (size_t)image->GetRowBytes();
                for (int tx = 0; tx < width; ++tx)
                    std::memcpy(row + (size_t)(tx * factor + j) * 4, src + (size_t)tx * 4, 4);
            }
        }
    }

    // A failed read only ends the loops, so the restore from here on runs in that case too.
    SetGlobalAnisoLimits(minAniso, maxAniso);
    for (const RecordedTexture& recorded : textures)
        if (Texture* texture = ResolveTexture(recorded.instanceID))
        {
            texture->GetSettings().m_MipBias = recorded.mipBias;
            texture->ApplySettings();
        }
    for (const RecordedCamera& recorded : cameras)
        if (Camera* camera = ResolveCamera(recorded.instanceID))
        {
            camera->SetNormalizedViewportRect(recorded.viewport);
            // Removes the last pass's shift from the camera.
            camera->ResetProjectionMatrix();
        }
    if (!ok)
        image.reset();
    return image;
}
}

ScreenshotCaptureHooks& GetScreenshotCaptureHooks()
{
    return g_Hooks;
}

// Each doubling of the factor lowers the bias by one level: factor 2 gives -2, factor 4 gives -3.
float SuperSizeMipBias(int factor)
{
    return -1.0f - std::log2((float)factor);
}

int64_t ScreenshotImageBytes(int width, int height, int factor)
{
    // A factor below 2 means a plain capture and counts as 1. At 2048 x 1536, factor 16 gives
    // 3221225472 bytes, above the limit CaptureScreenshotNow sets.
    const int64_t a = factor < 2 ? 1 : factor;
    return (a * (int64_t)width) * (a * (int64_t)height) * 4;
}

bool IsScreenshotRequested()
{
    ScreenshotRequest request;
    if (TakeScreenshotRequest(request))
    {
        // A request made after an earlier one waited replaces it.
        g_Request = request;
        g_Pending = true;
    }
    // Stays true over repeated calls until CaptureScreenshotNow has dealt with the request.
    return g_Pending;
}

void CaptureScreenshotNow()
{
    // Fetches a new request itself, so no earlier call of IsScreenshotRequested is needed.
    IsScreenshotRequested();
    if (!g_Pending)
        return;
    // Without a camera manager the area stays empty, the size test below fails and the capture
    // ends with the error message.
    Rectf area(0.0f, 0.0f, 0.0f, 0.0f);
    if (CameraManager* manager = GetCameraManagerPtr())
        area = manager->GetWindowRect();
    const int x = (int)area.x, y = (int)area.y, width = (int)area.width, height = (int)area.height;
    const int factor = g_Request.superSize;

    std::unique_ptr<ImageBuffer> image;
    // The final image's size in 64 bits: 16 × 16 passes of a large window overflow 32-bit sizes.
    const int64_t bytes = ScreenshotImageBytes(width, height, factor);
    if (width > 0 && height > 0 && bytes <= 0x7FFFFFFF)
    {
        if (factor < 2)
        {
            image = std::make_unique<ImageBuffer>(width, height, kTexFormatRGBA32);
            if (!ReadPixels(x, y, width, height, image->GetData()))
                image.reset();
        }
        else
            image = CaptureSuperSized(x, y, width, height, factor);
    }

    if (image != nullptr)
    {
        // The writer thread owns this object from Run on; it has its own path, so g_Request can be
        // reset below while the file is being written.
        auto* request = new WriteRequest{g_Request.path, std::move(image)};
        // An earlier write finishes first.
        g_Writer.WaitForExit(true);
        g_Writer.Run(&ScreenshotWriterThread, request);
    }
    else
        LogMessage("Failed to capture screen shot", 0, "", 0, kLogModeError, 0, 0);
    // Cleared after a failure as well, so a failed capture is not tried again.
    g_Pending = false;
    g_Request = ScreenshotRequest();
}

void WaitForScreenshotWriter()
{
    // Blocks until the file being written, if there is one, is finished.
    g_Writer.WaitForExit(true);
}
