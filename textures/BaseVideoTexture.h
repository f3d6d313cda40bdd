#pragma once

#include <vector>

#include "textures/Texture.h"

class HostPixelBuffer;

// The base of textures fed frame by frame from a video source (the camera texture). It keeps a
// processor-side image of 32-bit pixels (GetBufferTextureFormat) one pixel wider and one row taller than the frame
// (clamped to the texture), so bilinear sampling at the right and bottom edges repeats the last
// pixel; a GPU texture rounded up to powers of two where the device lacks non-power-of-two
// support, updated with a sub-rectangle upload per frame; and the UV scale of the part the frame
// covers. Every live video texture is on one global list that the audio module's update, pause
// and stop calls walk. A texture that keeps no image (a camera texture fed by the texture cache)
// has its GPU texture filled from outside. Main thread, except where a subclass guards the image
// with FrameLock.
class BaseVideoTexture : public Texture
{
public:
    typedef Texture Super;

    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
    // Frees the image, leaves the list and deletes the GPU texture.
    ~BaseVideoTexture() override;

    // ----- Texture
    int DimensionCode() const override { return kTexDim2D; }
    // The current frame (video width × height of the image) blitted into dest; false without an
    // image.
    bool CopyImageOut(const struct ImageView& dest, int imageIndex) override;
    int PixelDataWidth() const override { return m_VideoWidth; }
    int PixelDataHeight() const override { return m_VideoHeight; }
    bool HasMipChain() const override { return false; }
    int MipLevelCount() const override { return 1; }
    void DropGpuCopy(bool) override {}
    void RecreateGpuCopy() override {}
    // Four bytes per texel of the GPU texture's size.
    size_t GetRuntimeMemorySize() const override { return (size_t)m_TextureWidth * m_TextureHeight * 4; }

    // ----- Video operations
    // A frame update, called by UpdateAll while playing.
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoFormat() const;
    // The byte layout of the image: what image extraction describes it as and what the uploads
    // pass (ARGB32 here; BGRA32 for camera frames, which arrive in that layout).
    virtual int GetBufferTextureFormat() const;

    // Sets the frame size: the texture and image sizes, a fresh black image (when the texture
    // keeps one) and a new GPU texture. A padded image of 2^30 pixels or more logs "integer
    // overflow in multiplication" and leaves the texture without image and without new GPU
    // texture.
    void InitVideoMemory(int width, int height);
    // After a new frame was written into the image: repeats the last column and row into the
    // padding and uploads the image as a sub-rectangle. Without an image only the updated flag
    // changes (set when the texture keeps no image).
    void UploadFrame();
    void ReleaseImageBuffer();

    // The image's row 0 (rows bottom first, BufferWidth pixels each); null when none.
    UInt32* GetImageBuffer() const { return m_ImageBuffer; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetBufferWidth() const { return m_BufferWidth; }
    int GetBufferHeight() const { return m_BufferHeight; }
    bool IsUpdated() const { return m_IsUpdated; }
    // Whether InitVideoMemory makes a processor-side image ("readable"); true at construction.
    bool KeepsImageBuffer() const { return m_KeepsImageBuffer; }
    void SetKeepsImageBuffer(bool keep) { m_KeepsImageBuffer = keep; }

    // The live video textures, oldest first.
    static const std::vector<BaseVideoTexture*>& GetVideoTextureList();
    // For each texture: clears updated, then Update when playing.
    static void UpdateAll();
    static void PauseAll();
    // Stop of each, then its GPU unload and reload.
    static void StopAll();

protected:
    void CreateGfxTexture(bool uploadFrame);

private:
    void UploadWholeTexture(UInt8* pixels);

    UInt32* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_BufferWidth = 0, m_BufferHeight = 0;
    bool m_IsPlaying = false;
    bool m_IsUpdated = false;
    bool m_KeepsImageBuffer = true;
};

// Copies a camera frame into a video texture's image, bottom row first (the camera's rows are top
// first): width and height out get the frame's size; with a destination each source row's pixels
// (Width × 4 bytes, never the row padding) go to consecutive destination rows of
// CalculateRowBytes(width, 5) bytes, where the width is one more than the frame's when the frame
// width is not a power of two and the device lacks non-power-of-two support. The destination must
// hold height such rows.
void CopyPixelBufferFlipped(HostPixelBuffer& buffer, int& widthOut, int& heightOut, UInt32* destination);
