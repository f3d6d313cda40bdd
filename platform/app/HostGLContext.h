#pragma once

#include <memory>

class HostLayer;
class HostTextureBlitter;
struct HostGLSharegroupState;

// Stands for the platform's GL context object: an OpenGL ES 2.0 context (through SDL's EGL
// backend in a window, through EGL alone when headless: HostPlatform.h), the process's
// current-context record, and the
// bridge between a GL layer and the renderbuffer that holds its pixels.
//
// A layer's drawable is a plain GL renderbuffer here: RenderbufferStorageFromDrawable gives the
// bound renderbuffer storage of the layer's pixel size (bounds times contents scale, rounded) in
// the layer's colour format. PresentRenderbuffer shows the bound renderbuffer: in a window it is
// copied to the screen's window by a second context of the same share group and the window is
// swapped (vsync); headless it is flushed and counted. Either way the caller's GL state is left
// as it was.
// Limitations: API 2 only; one screen; the window shows the buffer scaled to its size, upright.
// Main thread only.
class HostGLContext
{
public:
    // A context of `api` (only 2 is offered: other values give an invalid context), sharing
    // objects with `share`'s group when given. Initialises the host platform when needed.
    explicit HostGLContext(int api, const HostGLContext* share = nullptr);
    ~HostGLContext();
    HostGLContext(const HostGLContext&) = delete;
    HostGLContext& operator=(const HostGLContext&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    int API() const { return m_API; }
    // Contexts of one group share textures, renderbuffers, buffers and programs.
    bool SharesWith(const HostGLContext& other) const { return m_Group != nullptr && m_Group == other.m_Group; }

    // Null makes no context current. False when the platform refuses (the record is unchanged).
    static bool SetCurrentContext(HostGLContext* context);
    static HostGLContext* CurrentContext();

    // For the renderbuffer bound to GL_RENDERBUFFER in this (current) context. A null layer
    // detaches the renderbuffer from its layer. False for another target, no bound renderbuffer
    // or a layer that is not a GL layer.
    bool RenderbufferStorageFromDrawable(unsigned target, HostLayer* layer);
    // See above. False for another target or a renderbuffer without a layer.
    bool PresentRenderbuffer(unsigned target);

    // A textured-quad drawer for this context (made on first use, lives with the context).
    HostTextureBlitter& Blitter();

    // Presents made by every context since start.
    static int PresentCount();
    // When the first of them was made, in seconds of the steady clock (std::chrono::steady_clock,
    // CLOCK_MONOTONIC); negative before it.
    static double FirstPresentTime();

    // The managed runtime has started (its threads made): headless without SDL, the loading
    // thread may load the GL driver now (HostPlatform::StartDriverLoad). Nothing in a window.
    static void RuntimeStarted();
    // After RuntimeStarted: whether the first context is still being made beside the main thread
    // (headless without SDL, the driver's loading thread not yet joined). False in a window.
    static bool FirstContextMadeBeside();

    void* PlatformContext() const { return m_Context; }

private:
    bool PresentToWindow(unsigned renderbuffer, HostLayer* layer);

    void* m_Context = nullptr;  // HostPlatform::GLContext
    int m_API = 0;
    std::shared_ptr<HostGLSharegroupState> m_Group;
    std::unique_ptr<HostTextureBlitter> m_Blitter;
};

// Draws a 2D texture over the whole current viewport of the current framebuffer (linear or
// nearest as the texture's own filters say). Saves and restores the state it changes: program,
// active texture unit and its 2D binding, array-buffer binding, vertex attribute 0's enable flag,
// the colour write mask and the blend, depth, stencil, scissor and cull switches (vertex attribute 0's pointer is left
// pointing at the drawer's own data). Lives in, and must be used with, its own context.
class HostTextureBlitter
{
public:
    HostTextureBlitter() = default;
    ~HostTextureBlitter();
    HostTextureBlitter(const HostTextureBlitter&) = delete;
    HostTextureBlitter& operator=(const HostTextureBlitter&) = delete;

    // False when the drawing program could not be built (the reason is printed once). Blended,
    // the texture's alpha-premultiplied pixels are composed over the framebuffer's.
    bool Draw(unsigned texture, bool blended = false);

private:
    bool EnsureProgram();

    unsigned m_Program = 0;
    int m_SamplerLocation = -1;
    bool m_Failed = false;
};
