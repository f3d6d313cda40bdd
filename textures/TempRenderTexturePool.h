#pragma once

#include <cstdint>
#include <list>
#include <set>

#include "core/PPtr.h"
#include "textures/RenderTexture.h"

// Request flags of GetTempBuffer.
enum TempBufferFlags
{
    kTempBufferCubeMap = 1,          // dimension 4 instead of 2
    kTempBufferWillOverwrite = 2,    // the caller overwrites it all: contents are discarded
    kTempBufferDepthSurface = 4,     // the depth-surface option
};

// Read/write mode of GetTempBuffer.
enum TempBufferReadWrite
{
    kTempBufferDefault = 0,  // sRGB in linear colour space
    kTempBufferLinear = 1,
    kTempBufferSRGB = 2,
};

// Short-lived render targets handed out by size and settings: a returned texture keeps its
// surfaces and is handed out again for the next equal request; textures nobody asked for over a
// number of frames are destroyed by ReleaseUnused. The pool's textures are ordinary registered
// objects (hide flags 4, named "TempBuffer <n>"). One pool per process. Main thread.
class TempRenderTexturePool
{
public:
    static void Create();
    static void Destroy();

    // Null for an invalid request (cube map not square or not a power of two, anti-aliasing not
    // 1, 2, 4 or 8, size 0 without a current camera).
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, unsigned flags = 0,
                                 int readWrite = kTempBufferDefault, int antiAliasing = 1);
    // Logs "Attempting to release RenderTexture that were not gotten as a temp buffer" for a
    // texture that is not handed out (or released twice); null does nothing.
    void Release(RenderTexture* texture);
    // One frame later: destroys every free texture older than maxAge frames.
    void ReleaseUnused(int maxAge);
    void DestroyAllTextures();

    int GetFreeCount() const { return (int)m_Free.size(); }
    int GetTakenCount() const { return (int)m_Taken.size(); }

private:
    struct Entry
    {
        int32_t lastUsedFrame;
        PPtr<RenderTexture> texture;
    };
    std::list<Entry> m_Free;
    std::set<int32_t> m_Taken;
    int32_t m_NameCounter = 0;
    int32_t m_FrameCounter = 0;
};

// Null before Create and after Destroy.
TempRenderTexturePool* GetTempRenderTexturePool();
