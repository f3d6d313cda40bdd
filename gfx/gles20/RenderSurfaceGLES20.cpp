/*
 * Manages the colour and depth surfaces that GLES 2 rendering draws into, and tracks which of them
 * are the current target. Surfaces are created or wrapped here, made current by
 * SetRenderTargetsGLES20, and released by DestroyRenderSurfaceGLES20. Framebuffer objects are not
 * part of a surface: they are made on demand, cached by the surface pair and removed when either
 * surface is destroyed. Two static records stand for the back buffer, whose framebuffer name and
 * formats are read lazily from GL while it is still bound. Discard and clear hints set on a
 * surface wait until a target switch uses them up. Resolves, copies and pixel reads work from the
 * current target and put the framebuffer binding back afterwards.
 */
#include "gfx/gles20/RenderSurfaceGLES20.h"

#include <algorithm>
#include <map>
#include <utility>

#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/TextureUploadGLES20.h"
#include "gfx/image/ImageBuffer.h"

namespace
{
RenderSurfaceGLES20 g_BackBufferColor;
RenderSurfaceGLES20 g_BackBufferDepth;
// True once the three values below have been read from GL. InitBackBufferSurfacesGLES20 and
// ForgetBackBufferGLES20 reset it, so that the next use reads them again.
bool g_BackBufferKnown = false;
// The framebuffer that was bound when the back buffer was queried. It need not be 0, so code that
// returns to the back buffer must bind this name.
GLint g_BackBufferFramebuffer = 0;
int g_BackBufferDepthFormat = 0;
int g_BackBufferColorFormat = 0;

// What the last switch selected. For the back buffer colors[0] points to its record while
// colorCount is 0; for other targets colorCount is the number of colours passed in. Slots from the
// count onwards are null, except slot 0.
struct CurrentTarget
{
    RenderSurfaceGLES20* colors[8];
    int colorCount;
    RenderSurfaceGLES20* depth;
    int mipLevel;
    int face;
};
// Its pointers are null until InitBackBufferSurfacesGLES20 runs, which is why the readers below
// test colors[0] and treat null like the back buffer.
CurrentTarget g_Current;

// (colour key, depth key) -> framebuffer; a surface's key is its texture ID, or its renderbuffer
// name when it has no texture.
std::map<std::pair<UInt32, UInt32>, GLuint> g_FramebufferCache;

// Updates the record only, without a GL call. Mip level 0 and face -1 are the same values
// DestroyRenderSurfaceGLES20 passes for the back buffer, so SameTarget recognises a switch to it
// as redundant.
void MakeBackBufferCurrent()
{
    g_Current = CurrentTarget();
    g_Current.colors[0] = &g_BackBufferColor;
    g_Current.colorCount = 0;
    g_Current.depth = &g_BackBufferDepth;
    g_Current.mipLevel = 0;
    g_Current.face = -1;
}

// Gives the format number whose storage in ColorStorageOf has these bit counts: 5, 6, 5, 0 gives
// 4. A combination not listed, such as 8, 8, 8, 0, is reported as format 0.
int ColorFormatFromBits(int r, int g, int b, int a)
{
    if (r == 8 && g == 8 && b == 8 && a == 8)
        return 0;
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return 5;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return 4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return 6;
    return 0;
}
}

RenderSurfaceGLES20* GetBackBufferColorSurfaceGLES20()
{
    return &g_BackBufferColor;
}

RenderSurfaceGLES20* GetBackBufferDepthSurfaceGLES20()
{
    return &g_BackBufferDepth;
}

// Resets the state for a context. The cache is emptied without any GL call, so framebuffers it
// listed are not deleted here. The back buffer's properties are not read yet; that waits for
// EnsureBackBufferKnownGLES20.
void InitBackBufferSurfacesGLES20()
{
    g_BackBufferColor = RenderSurfaceGLES20();
    g_BackBufferColor.samples = 1;
    g_BackBufferColor.isBackBuffer = true;
    g_BackBufferColor.isColor = true;
    g_BackBufferDepth = RenderSurfaceGLES20();
    g_BackBufferDepth.samples = 1;
    g_BackBufferDepth.isBackBuffer = true;
    g_BackBufferKnown = false;
    g_FramebufferCache.clear();
    MakeBackBufferCurrent();
}

// Takes whatever framebuffer is bound at this moment as the back buffer, and the bit counts also
// describe the bound one. The first call after a reset must therefore come before anything else is
// bound, which is why SetRenderTargetsGLES20 calls it ahead of its own binds.
void EnsureBackBufferKnownGLES20()
{
    if (g_BackBufferKnown)
        return;
    g_BackBufferKnown = true;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &g_BackBufferFramebuffer);
    GLint depthBits = 0, r = 0, g = 0, b = 0, a = 0;
    gGL.GetIntegerv(GL_DEPTH_BITS, &depthBits);
    // No depth bits give 0, 16 bits give 1, and any other count, such as 24 or 32, gives 2. These
    // are the depthFormat numbers CreateDepthSurfaceGLES20 takes.
    g_BackBufferDepthFormat = depthBits == 0 ? 0 : (depthBits == 16 ? 1 : 2);
    gGL.GetIntegerv(GL_RED_BITS, &r);
    gGL.GetIntegerv(GL_GREEN_BITS, &g);
    gGL.GetIntegerv(GL_BLUE_BITS, &b);
    gGL.GetIntegerv(GL_ALPHA_BITS, &a);
    g_BackBufferColorFormat = ColorFormatFromBits(r, g, b, a);
}

// Meaningful only after EnsureBackBufferKnownGLES20; this getter does not trigger the query.
GLuint GetBackBufferFramebufferGLES20()
{
    return (GLuint)g_BackBufferFramebuffer;
}

int GetBackBufferDepthFormatGLES20()
{
    return g_BackBufferDepthFormat;
}

// Binds unconditionally and, unlike SetRenderTargetsGLES20, does no discard, clear or mipmap work
// for the target being left. The query comes first so that the bind has a valid name.
void BindBackBufferGLES20()
{
    EnsureBackBufferKnownGLES20();
    MakeBackBufferCurrent();
    gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)g_BackBufferFramebuffer);
}

// Makes the next use read the back buffer afresh, from whatever is bound then. No GL binding
// changes here.
void ForgetBackBufferGLES20()
{
    g_BackBufferKnown = false;
    MakeBackBufferCurrent();
}

RenderSurfaceGLES20* GetCurrentColorSurfaceGLES20()
{
    return g_Current.colors[0];
}

RenderSurfaceGLES20* GetCurrentDepthSurfaceGLES20()
{
    return g_Current.depth;
}

// Formats 1 and 3 are the depth formats that sit in a colour slot, so such a target has no colour
// to write.
bool CurrentTargetTakesColorGLES20()
{
    const RenderSurfaceGLES20* color = g_Current.colors[0];
    if (!color || color->isBackBuffer)
        return true;
    return color->format != 1 && color->format != 3;
}

// The back buffer's record always says one sample, so for it the host is asked instead; without
// the hook the answer is no.
bool IsCurrentTargetMultisampledGLES20()
{
    const RenderSurfaceGLES20* color = g_Current.colors[0];
    if (!color || color->isBackBuffer)
    {
        GfxDeviceHooks& hooks = GetGfxDeviceHooks();
        return hooks.isMainDisplayMultisampled && hooks.isMainDisplayMultisampled();
    }
    return color->samples > 1;
}

int GetCurrentColorFormatGLES20()
{
    const RenderSurfaceGLES20* color = g_Current.colors[0];
    if (!color || color->isBackBuffer)
    {
        EnsureBackBufferKnownGLES20();
        return g_BackBufferColorFormat;
    }
    return color->format;
}

namespace
{
// The missing surface and the back buffer share key 0. A surface with both a texture and a
// renderbuffer, as the wrapped ones may have, is known by its texture ID.
UInt32 SurfaceKey(const RenderSurfaceGLES20* s)
{
    if (!s || s->isBackBuffer)
        return 0;
    return s->textureID.IsValid() ? (UInt32)s->textureID.m_ID : (UInt32)s->renderbuffer;
}

bool IsDepthColorFormat(int format)
{
    return format == 1 || format == 3;
}

// Returns 0 for a null surface or one without a texture ID, so callers can use the result both as
// a test and as a name that detaches.
GLuint NativeTexture(const RenderSurfaceGLES20* s)
{
    return s && s->textureID.IsValid() ? (GLuint)TextureIDMapFind(s->textureID) : 0;
}

GLint CurrentFramebuffer()
{
    GLint fb = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

// Discards (leaving) or clears (entering) what the current target's hints ask for.
void ApplyPendingHints(GfxDeviceGLES20& device, bool leaving)
{
    RenderSurfaceGLES20* color = g_Current.colors[0];
    RenderSurfaceGLES20* depth = g_Current.depth;
    bool colorBit = false, depthBit = false;
    if (color)
    {
        // The hint is cleared as it is read, even if a missing extension or a GPU without tiles
        // means nothing is done with it below. Each mark therefore acts on one switch at most.
        bool& hint = leaving ? color->discardOnSwitch : color->clearOnBind;
        colorBit = hint;
        hint = false;
    }
    if (depth)
    {
        bool& hint = leaving ? depth->discardOnSwitch : depth->clearOnBind;
        depthBit = hint;
        hint = false;
    }
    if (!colorBit && !depthBit)
        return;
    if (leaving)
    {
        if (!gGraphicsCaps.hasDiscardFramebuffer || !gGL.DiscardFramebufferEXT)
            return;
        // The discard extension names the buffers of framebuffer 0 differently from the
        // attachments of a framebuffer object, so the bound name decides which enums to use.
        const bool defaultFB = CurrentFramebuffer() == 0;
        GLenum attachments[3];
        int n = 0;
        if (colorBit)
            attachments[n++] = defaultFB ? GL_COLOR_EXT : GL_COLOR_ATTACHMENT0;
        if (depthBit)
        {
            // Depth and stencil are given up together; a hint on the depth surface covers both.
            attachments[n++] = defaultFB ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
            attachments[n++] = defaultFB ? GL_STENCIL_EXT : GL_STENCIL_ATTACHMENT;
        }
        gGL.DiscardFramebufferEXT(GL_FRAMEBUFFER, n, attachments);
        return;
    }
    // Clearing on entry spares a tile-based GPU from loading old contents it does not need. On
    // other GPUs the contents are simply left as they are.
    if (!gGraphicsCaps.isTileGPU)
        return;
    const UInt32 flags = (colorBit ? kGfxClearColor : 0) | (depthBit ? (kGfxClearDepth | kGfxClearStencil) : 0);
    device.Clear(flags, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

// Attaches to the framebuffer that is bound now. A surface without a GL texture, or with a depth
// format, goes in as a renderbuffer; if its name is 0 this detaches the slot, which also removes
// what a cached framebuffer still held there.
void AttachColor(int index, const RenderSurfaceGLES20* s, int mipLevel, int face)
{
    const GLenum attachment = GL_COLOR_ATTACHMENT0 + index;
    const GLuint texture = NativeTexture(s);
    if (IsDepthColorFormat(s->format) || !texture)
    {
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, s->renderbuffer);
        return;
    }
    if (s->dimensionOrStencil == kTexDimCUBE)
    {
        // Held to the six faces: -1, meaning no face chosen, gives 0, and 7 gives 5.
        const int f = face < 0 ? 0 : (face > 5 ? 5 : face);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, texture, mipLevel);
        return;
    }
    // The texture itself stays single-sampled; the driver renders with the samples and resolves
    // into it. The samples wanted are given at attach time, not when the texture is created.
    if (s->samples > 1 && gGraphicsCaps.hasImgMSAA && gGL.FramebufferTexture2DMultisampleIMG)
    {
        gGL.FramebufferTexture2DMultisampleIMG(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, mipLevel,
                                               s->samples);
        return;
    }
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, mipLevel);
}

// Sets both depth and stencil on each path, because a cached framebuffer may still carry
// attachments from an earlier use. The back buffer's depth belongs to another framebuffer and
// cannot be shared, so it counts as no depth here.
void AttachDepth(const RenderSurfaceGLES20* d)
{
    if (!d || d->isBackBuffer)
    {
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        return;
    }
    // For a depth surface this field says whether there is a stencil part;
    // CreateDepthSurfaceGLES20 sets it to 1 for packed storage. For a colour surface the same
    // field holds the texture dimension.
    const bool stencil = d->dimensionOrStencil != 0;
    if (const GLuint texture = NativeTexture(d))
    {
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // The packed texture serves as both attachments, but only where the caps say that works;
        // otherwise 0 detaches stencil and depth is used alone.
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                 stencil && gGraphicsCaps.packedDepthStencilUsable ? texture : 0, 0);
        return;
    }
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderbuffer);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? d->renderbuffer : 0);
}

// Compares surface pointers, not contents. A count of 0 stands for the back buffer, which is
// recorded with colorCount 0 but may also be passed as one colour, so both counts are raised to at
// least 1 before they are compared.
bool SameTarget(int count, RenderSurfaceGLES20** colors, RenderSurfaceGLES20* depth, int mipLevel, int face)
{
    RenderSurfaceGLES20* first = count > 0 ? colors[0] : &g_BackBufferColor;
    if (g_Current.colors[0] != first || g_Current.depth != depth || g_Current.mipLevel != mipLevel ||
        g_Current.face != face)
        return false;
    const int current = std::max(g_Current.colorCount, 1);
    if (std::max(count, 1) != current)
        return false;
    for (int i = 1; i < count; ++i)
        if (g_Current.colors[i] != colors[i])
            return false;
    return true;
}

// A temporary single-sampled colour surface of the back buffer's size with the back buffer
// resolved into it; the draw framebuffer stays bound with its texture as colour 0.
RenderSurfaceGLES20* ResolveBackBufferToTexture(GfxDeviceGLES20& device, int format, int width, int height,
                                                GLuint drawFramebuffer, GLuint readFramebuffer)
{
    // The caller owns the result and must destroy it and restore the framebuffer binding. If the
    // surface cannot be made, null is returned before any framebuffer is bound, and the caller
    // goes on reading from the current one.
    RenderSurfaceGLES20* temp =
        CreateColorSurfaceGLES20(device, device.CreateTextureID(), width, height, kTexDim2D, 0, format, 1);
    if (!temp)
        return nullptr;
    const GLuint texture = NativeTexture(temp);
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, drawFramebuffer);
    gGL.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, GetBackBufferFramebufferGLES20());
    if (gGL.ResolveMultisampleFramebufferAPPLE)
        gGL.ResolveMultisampleFramebufferAPPLE();
    // Binding to GL_FRAMEBUFFER sets the read side as well, so the caller's copy or pixel read
    // takes the resolved texture and not the multisampled buffer.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    return temp;
}

// Resolves a multisampled renderbuffer into a texture using two scratch framebuffers from the
// caller. Does nothing without the Apple extension. The binding found on entry is restored at the
// end.
void ResolveMultisample(GfxDeviceGLES20& device, GLuint texture, GLuint renderbuffer, GLuint drawFramebuffer,
                        GLuint readFramebuffer)
{
    if (!gGraphicsCaps.hasAppleMSAA)
        return;
    const GLint saved = CurrentFramebuffer();
    gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, drawFramebuffer);
    gGL.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gGL.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gGL.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER_APPLE, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // The resolve replaces the texture's contents, so clearing first saves a tile-based GPU from
    // loading the old ones.
    if (gGraphicsCaps.isTileGPU)
        device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    gGL.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, readFramebuffer);
    gGL.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    if (gGL.ResolveMultisampleFramebufferAPPLE)
        gGL.ResolveMultisampleFramebufferAPPLE();
    if (gGraphicsCaps.hasDiscardFramebuffer && gGL.DiscardFramebufferEXT)
    {
        // The samples have served their purpose once resolved. After the discard the source
        // renderbuffer's contents are undefined, so it must be drawn again before another resolve.
        const GLenum color = GL_COLOR_ATTACHMENT0;
        gGL.DiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 1, &color);
    }
    // Detached so that the scratch framebuffer does not keep referring to a renderbuffer that may
    // be deleted later.
    gGL.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved);
}

// Clips one axis of a read: the destination start into 0..destSize and, when the source size is
// known (not negative), the source start into 0..sourceSize; the other start moves along.
void ClipReadAxis(int& src, int& dst, int& size, int destSize, int sourceSize)
{
    // With src 10, dst -4, size 20 and a destination of 16, the four pixels before the edge are
    // dropped: src 14, dst 0, size 16. A source of 24 then leaves 24 - 14 = 10.
    if (dst < 0)
    {
        src -= dst;
        size += dst;
        dst = 0;
    }
    // The same from the other side: src -3, dst 0, size 10 becomes src 0, dst 3, size 7, so the
    // remaining pixels keep their place in the image.
    if (sourceSize >= 0 && src < 0)
    {
        dst -= src;
        size += src;
        src = 0;
    }
    // The size may end up zero or negative when nothing overlaps; the caller tests for that.
    size = (int)std::min<SInt64>(size, (SInt64)destSize - dst);
    if (sourceSize >= 0)
        size = (int)std::min<SInt64>(size, (SInt64)sourceSize - src);
}

// The three format arguments of TexImage2D. GLES 2 wants the internal format to equal the format,
// and each entry of the table below keeps to that.
struct ColorStorage
{
    GLint internal;
    GLenum format;
    GLenum type;
};

// Returns false and leaves out untouched for a format without colour storage, among them the depth
// formats 1 and 3. The sRGB wish matters only for format 0; the others ignore it.
bool ColorStorageOf(int format, bool srgb, ColorStorage& out)
{
    switch (format)
    {
        case 0:
            out = srgb ? ColorStorage{GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE}
                       : ColorStorage{GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
            return true;
        case 2: out = {GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES}; return true;
        case 4: out = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        case 5: out = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}; return true;
        case 6: out = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}; return true;
        case 11: out = {GL_RGBA, GL_RGBA, GL_FLOAT}; return true;
        case 12: out = {GL_RG_EXT, GL_RG_EXT, GL_FLOAT}; return true;
        case 13: out = {GL_RG_EXT, GL_RG_EXT, GL_HALF_FLOAT_OES}; return true;
        case 14: out = {GL_RED_EXT, GL_RED_EXT, GL_FLOAT}; return true;
        case 15: out = {GL_RED_EXT, GL_RED_EXT, GL_HALF_FLOAT_OES}; return true;
        case 16: out = {GL_RED_EXT, GL_RED_EXT, GL_UNSIGNED_BYTE}; return true;
        default: return false;
    }
}
}

// Returns false if the requested target is already current and true after a switch. A count of 0
// selects the back buffer's colour. Counts above 8 are cut to the size of the record's array.
bool SetRenderTargetsGLES20(GfxDeviceGLES20& device, int count, RenderSurfaceGLES20** colors,
                            RenderSurfaceGLES20* depth, int mipLevel, int face)
{
    if (count > 8)
        count = 8;
    // Tested before the hints are looked at, so asking again for the current target neither
    // discards nor clears anything and is not counted as a change.
    if (SameTarget(count, colors, depth, mipLevel, face))
        return false;
    EnsureBackBufferKnownGLES20();
    // Discarding acts on the bound framebuffer, so this must happen while the old target is still
    // bound and still recorded in g_Current.
    ApplyPendingHints(device, true);
    ++device.GetFrameStats().renderTargetChanges;

    RenderSurfaceGLES20* first = count > 0 ? colors[0] : &g_BackBufferColor;
    if (!first || first->isBackBuffer)
        gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)g_BackBufferFramebuffer);
    else
    {
        const std::pair<UInt32, UInt32> key(SurfaceKey(first), SurfaceKey(depth));
        // A new key is inserted with the value 0, which marks a framebuffer still to be generated.
        // Mip level, face and the further colours are not in the key; they need not be, since the
        // attachments are set again on each switch.
        GLuint& fb = g_FramebufferCache[key];
        if (!fb)
            gGL.GenFramebuffers(1, &fb);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, fb);
        GLenum drawBuffers[8];
        for (int i = 0; i < count; ++i)
        {
            drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
            if (colors[i])
            {
                AttachColor(i, colors[i], mipLevel, face);
                // A surface with neither texture nor renderbuffer has nothing to write to, so its
                // output is switched off. With two colours of which the second has no storage, the
                // list is GL_COLOR_ATTACHMENT0, GL_NONE.
                if (!NativeTexture(colors[i]) && !colors[i]->renderbuffer)
                    drawBuffers[i] = GL_NONE;
            }
        }
        if (gGraphicsCaps.hasNVDrawBuffers && gGL.DrawBuffersNV)
            gGL.DrawBuffersNV(count, drawBuffers);
        AttachDepth(depth);
        if (gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            // Not reported: drawing proceeds. The attachments are read for a debugger's benefit.
            GLint type = 0, name = 0;
            gGL.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            gGL.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        }
    }

    // g_Current still describes the target being left. Its mip chain is rebuilt only now, when
    // rendering into it has ended and the new framebuffer is bound, and only if both the mipmap
    // and the regenerate flags are set.
    RenderSurfaceGLES20* previous = g_Current.colors[0];
    if (previous && !previous->isBackBuffer && (previous->flags & kSurfaceFlagMipmap) &&
        (previous->flags & kSurfaceFlagRegenerateMips) && NativeTexture(previous))
    {
        const TextureDimension dim = previous->dimensionOrStencil == kTexDimCUBE ? kTexDimCUBE : kTexDim2D;
        device.BindTextureOnUnit0(previous->textureID, dim);
        gGL.GenerateMipmap(dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }

    // Starting from an empty record leaves the slots beyond count null, so no pointer from the
    // previous target survives. Slot 0 is then set separately, because the loop does not run for a
    // count of 0.
    g_Current = CurrentTarget();
    for (int i = 0; i < count; ++i)
        g_Current.colors[i] = colors[i];
    g_Current.colors[0] = first;
    g_Current.colorCount = first->isBackBuffer ? 0 : count;
    g_Current.depth = depth;
    g_Current.mipLevel = mipLevel;
    g_Current.face = face;
    // Comes last because the clear goes to the bound framebuffer and the hints are taken from the
    // surfaces in g_Current, both of which must be the new ones by now.
    ApplyPendingHints(device, false);
    return true;
}

// Returns null, with nothing allocated, when the format is out of range, unsupported or without
// storage. The range is tested before the number is used as an index. The caller owns the surface
// and releases it with DestroyRenderSurfaceGLES20. An invalid texture ID asks for a renderbuffer
// instead of a texture.
RenderSurfaceGLES20* CreateColorSurfaceGLES20(GfxDeviceGLES20& device, TextureID texture, int width, int height,
                                              int dimension, UInt32 flags, int format, int samples)
{
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRTFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return nullptr;
    ColorStorage storage{};  // unused for a depth colour format, which returns before the upload
    if (!IsDepthColorFormat(format) && !ColorStorageOf(format, (flags & kSurfaceFlagSRGB) != 0, storage))
        return nullptr;
    RenderSurfaceGLES20* s = new RenderSurfaceGLES20();
    s->textureID = texture;
    s->width = width;
    s->height = height;
    // Held to 1..maxSamples: a request for 8 with a limit of 4 gives 4, and a request for 0 gives
    // 1. A limit below 1 counts as 1.
    s->samples = std::max(1, std::min(samples, std::max(gGraphicsCaps.maxSamples, 1)));
    s->flags = (UInt8)flags;
    s->isColor = true;
    s->format = format;
    s->dimensionOrStencil = dimension;
    if (texture.IsValid())
        device.GetOrCreateNativeTexture(texture);
    // A depth format in the colour slot gets no colour storage; the record only carries the size,
    // format and texture ID.
    if (IsDepthColorFormat(format))
        return s;
    if (!texture.IsValid())
    {
        gGL.GenRenderbuffers(1, &s->renderbuffer);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer);
        // Renderbuffers come in two kinds here: RGB565 for format 4 and RGBA8 for the others. The
        // record keeps the requested format number either way.
        const GLenum internal = format == 4 ? GL_RGB565 : GL_RGBA8_OES;
        if (s->samples > 1 && gGraphicsCaps.hasAppleMSAA && gGL.RenderbufferStorageMultisampleAPPLE)
            gGL.RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, s->samples, internal, width, height);
        else
            gGL.RenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
        return s;
    }
    if (dimension == kTexDimCUBE)
    {
        device.BindTextureOnUnit0(texture, kTexDimCUBE);
        // All six faces need storage of the same size, or the cube map is incomplete and cannot be
        // sampled or given mipmaps.
        for (int f = 0; f < 6; ++f)
            gGL.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, storage.internal, width, height, 0, storage.format,
                           storage.type, nullptr);
        if (flags & kSurfaceFlagMipmap)
            gGL.GenerateMipmap(GL_TEXTURE_CUBE_MAP);
        return s;
    }
    device.BindTextureOnUnit0(texture, kTexDim2D);
    // The default filter needs a full mip chain, so without this a texture with level 0 alone
    // would count as incomplete.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, storage.internal, width, height, 0, storage.format, storage.type, nullptr);
    // Makes storage for the smaller levels right away, though nothing has been drawn yet.
    if (flags & kSurfaceFlagMipmap)
        gGL.GenerateMipmap(GL_TEXTURE_2D);
    return s;
}

// Depth format 0 means none, 1 asks for 16 bits and 2 for 24. A valid texture ID gives a depth
// texture that can be sampled, otherwise a renderbuffer is made. Returns null only when render
// textures are unavailable; the caller owns the result.
RenderSurfaceGLES20* CreateDepthSurfaceGLES20(GfxDeviceGLES20& device, TextureID texture, int width, int height,
                                              UInt32 flags, int depthFormat, int samples)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES20* s = new RenderSurfaceGLES20();
    s->textureID = texture;
    s->width = width;
    s->height = height;
    s->samples = std::max(1, std::min(samples, std::max(gGraphicsCaps.maxSamples, 1)));
    s->flags = (UInt8)flags;
    s->format = depthFormat;

    // The 16-bit choice is the starting point, and format 2 replaces it when the driver can do
    // better: packed 24/8 first, then plain 24-bit. With neither, format 2 silently stays at 16
    // bits, while s->format still says 2.
    GLenum rbFormat = gGraphicsCaps.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    GLenum texFormat = GL_DEPTH_COMPONENT, texType = GL_UNSIGNED_SHORT;
    if (depthFormat == 2 && gGraphicsCaps.hasPackedDepthStencil)
    {
        rbFormat = GL_DEPTH24_STENCIL8_OES;
        texFormat = GL_DEPTH_STENCIL_OES;
        texType = GL_UNSIGNED_INT_24_8_OES;
        // Tells AttachDepth to attach the same storage as stencil too. The plain 24-bit and 16-bit
        // cases leave it unset.
        s->dimensionOrStencil = 1;
    }
    else if (depthFormat == 2 && gGraphicsCaps.hasDepth24)
    {
        rbFormat = GL_DEPTH_COMPONENT24_OES;
        // 32-bit unsigned depth is what depth textures take for more than 16 bits.
        texType = GL_UNSIGNED_INT;
    }

    if (texture.IsValid())
    {
        device.GetOrCreateNativeTexture(texture);
        device.BindTextureOnUnit0(texture, kTexDim2D);
        gGL.TexImage2D(GL_TEXTURE_2D, 0, (GLint)texFormat, width, height, 0, texFormat, texType, nullptr);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Turns on depth comparison in the sampler: a lookup then gives the result of "reference
        // is less than or equal to the stored depth" instead of the depth itself.
        if (flags & kSurfaceFlagShadowMap)
        {
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        return s;
    }
    // Without depth the record still exists, with no storage behind it; AttachDepth then attaches
    // renderbuffer 0, which means no depth.
    if (depthFormat == 0)
        return s;
    gGL.GenRenderbuffers(1, &s->renderbuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer);
    // The clamp above makes the sample count at least 1, so below 2 means an ordinary buffer. Of
    // the two multisample extensions the Apple one is preferred when both are there.
    if (s->samples < 2)
        gGL.RenderbufferStorage(GL_RENDERBUFFER, rbFormat, width, height);
    else if (gGL.RenderbufferStorageMultisampleAPPLE && gGraphicsCaps.hasAppleMSAA)
        gGL.RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, s->samples, rbFormat, width, height);
    else if (gGL.RenderbufferStorageMultisampleIMG && gGraphicsCaps.hasImgMSAA)
        gGL.RenderbufferStorageMultisampleIMG(GL_RENDERBUFFER, s->samples, rbFormat, width, height);
    return s;
}

// Ignores null and the back buffer records, which are static and must not be deleted. For other
// surfaces the pointer is invalid afterwards, so a surface that is still the current target is
// first replaced by the back buffer.
void DestroyRenderSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* s)
{
    if (!s || s->isBackBuffer)
        return;
    if (s->textureID.IsValid())
        device.DeleteTexture(s->textureID);
    RenderSurfaceGLES20* backColor = &g_BackBufferColor;
    // Slot 0 is looked at even when colorCount is 0. The loop stops after the switch because
    // g_Current has changed underneath it.
    for (int i = 0; i < std::max(g_Current.colorCount, 1); ++i)
        if (g_Current.colors[i] == s)
        {
            ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
            SetRenderTargetsGLES20(device, 1, &backColor, &g_BackBufferDepth, 0, -1);
            break;
        }
    // If the colour check already switched, the current depth is the back buffer's and this does
    // not fire; it handles a depth surface used with some other colour.
    if (g_Current.depth == s)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        SetRenderTargetsGLES20(device, 1, &backColor, &g_BackBufferDepth, 0, -1);
    }
    const UInt32 key = SurfaceKey(s);
    const GLint saved = CurrentFramebuffer();
    for (auto it = g_FramebufferCache.begin(); it != g_FramebufferCache.end();)
    {
        // An entry goes if the surface is either half of its pair. Leaving it would be dangerous
        // because GL can hand out a deleted name again, and a new surface could then find the old
        // framebuffer under its key.
        if (it->first.first != key && it->first.second != key)
        {
            ++it;
            continue;
        }
        GLuint fb = it->second;
        gGL.BindFramebuffer(GL_FRAMEBUFFER, fb);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        // Puts back the earlier binding unless it is the framebuffer about to be deleted, in which
        // case the back buffer takes its place. With saved 5, fb 5 and a back buffer of 0,
        // framebuffer 0 is bound.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved == fb ? (GLuint)g_BackBufferFramebuffer : (GLuint)saved);
        gGL.DeleteFramebuffers(1, &fb);
        it = g_FramebufferCache.erase(it);
    }
    if (s->renderbuffer)
        gGL.DeleteRenderbuffers(1, &s->renderbuffer);
    delete s;
}

// Only records wishes; ApplyPendingHints acts on them. The discard is set only for the current
// first colour and acts when it is left. The clear is set on tile-based GPUs whether or not the
// surface is current, and acts the next time it becomes the target.
void MarkDiscardContentsGLES20(RenderSurfaceGLES20* s)
{
    if (!s)
        return;
    if (gGraphicsCaps.hasDiscardFramebuffer && s == g_Current.colors[0])
        s->discardOnSwitch = true;
    if (gGraphicsCaps.isTileGPU)
        s->clearOnBind = true;
}

// Copies a multisampled colour renderbuffer into the texture of dest. The two framebuffers are
// scratch objects whose colour attachments are overwritten. Unsuitable surfaces give a warning and
// leave GL untouched.
void ResolveColorSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* source, RenderSurfaceGLES20* dest,
                               GLuint drawFramebuffer, GLuint readFramebuffer)
{
    if (!source || !dest || !source->isColor || !dest->isColor)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const GLuint texture = NativeTexture(dest);
    if (!texture || !source->renderbuffer)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ResolveMultisample(device, texture, source->renderbuffer, drawFramebuffer, readFramebuffer);
}

// Copies a rectangle starting at x, y in the current target to the lower left corner of level 0 of
// dest. Does nothing when dest has no texture ID of its own.
void CopyCurrentTargetIntoTextureGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* dest, int x, int y, int width,
                                        int height, GLuint drawFramebuffer, GLuint readFramebuffer)
{
    if (!dest || dest->isBackBuffer || !dest->textureID.IsValid())
        return;
    const GLint saved = CurrentFramebuffer();
    RenderSurfaceGLES20* temp = nullptr;
    // Pixels cannot be copied straight out of a multisampled framebuffer, so it is first resolved
    // into a temporary texture as large as the viewport.
    if (IsCurrentTargetMultisampledGLES20() && gGraphicsCaps.hasAppleMSAA)
    {
        GLint viewport[4] = {0, 0, 0, 0};
        device.GetViewport(viewport);
        temp = ResolveBackBufferToTexture(device, dest->format, viewport[2], viewport[3], drawFramebuffer,
                                          readFramebuffer);
    }
    // Has to follow the resolve: creating the temporary surface binds its own texture on unit 0,
    // and the copy writes to whichever texture is bound.
    device.BindTextureOnUnit0(dest->textureID, kTexDim2D);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    if (temp)
    {
        // The resolve left the scratch framebuffer bound, so the binding from before it is
        // restored once the temporary texture is gone.
        DestroyRenderSurfaceGLES20(device, temp);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved);
    }
}

// Returns false only for an image format it cannot fill. A rectangle that is clipped away
// completely is a success with nothing written.
bool ReadPixelsIntoImageGLES20(GfxDeviceGLES20& device, const ImageView& image, int x, int y, int width, int height,
                               int destX, int destY, GLuint drawFramebuffer, GLuint readFramebuffer)
{
    const int format = image.format;
    if (format != 1 && format != 3 && format != 4 && format != 5 && format != 7)
        return false;
    const int bpp = TextureFormatPixelBytes(format);

    // Clip to the image (nothing outside it is written) and to a render-surface target.
    const RenderSurfaceGLES20* target = g_Current.colors[0];
    const bool sized = target && !target->isBackBuffer;
    // The back buffer's size is not known here, so -1 turns off clipping on the source side; the
    // image side is clipped in both cases.
    ClipReadAxis(x, destX, width, image.width, sized ? target->width : -1);
    ClipReadAxis(y, destY, height, image.height, sized ? target->height : -1);
    if (image.IsEmpty() || width <= 0 || height <= 0)
        return true;

    const GLint saved = CurrentFramebuffer();
    RenderSurfaceGLES20* temp = nullptr;
    if (IsCurrentTargetMultisampledGLES20() && gGraphicsCaps.hasAppleMSAA)
    {
        GLint viewport[4] = {0, 0, 0, 0};
        device.GetViewport(viewport);
        temp = ResolveBackBufferToTexture(device, 0, viewport[2], viewport[3], drawFramebuffer, readFramebuffer);
    }
    // Rows are packed without padding: three pixels of 3 bytes take 9 bytes, where the default
    // alignment of 4 would make it 12 and shift each following row.
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // The first pixel to write, using the clipped start: with destY 2, rowBytes 64, destX 3 and 4
    // bytes per pixel the offset is 2 * 64 + 3 * 4 = 140.
    UInt8* dest = image.data + (ptrdiff_t)destY * image.rowBytes + (ptrdiff_t)destX * bpp;
    GLint readFormat = 0, readType = 0;
    // The preferred read format depends on the bound framebuffer, so it is asked for after a
    // possible resolve.
    gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    const GLint imageFormat = GLFormatForTextureFormat(format, 0);
    const GLenum imageType = GLTypeForTextureFormat(format);
    // GLES 2 cannot skip bytes between rows, so a direct read needs rows that span the whole image
    // without padding, besides a format the driver offers for reading.
    if (imageFormat > 0 && readFormat == imageFormat && (GLenum)readType == imageType && width == image.width &&
        image.rowBytes == width * bpp)
        gGL.ReadPixels(x, y, width, height, (GLenum)imageFormat, imageType, dest);
    else
    {
        // RGBA bytes are the combination GLES 2 accepts for ordinary colour buffers. The blit then
        // converts to the image's format and respects its row stride, so bytes beside the
        // rectangle stay as they were.
        ImageBuffer rgba(width, height, kTexFormatRGBA32);
        gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.GetData());
        BlitImage(ImageView(width, height, image.rowBytes, format, dest), rgba, kBlitCopy);
    }
    if (temp)
    {
        DestroyRenderSurfaceGLES20(device, temp);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved);
    }
    return true;
}

// Drops the names without deleting the framebuffers in GL. The next switch to a target generates a
// new one.
void ForgetFramebufferCacheGLES20()
{
    g_FramebufferCache.clear();
}

int GetFramebufferCacheSizeGLES20()
{
    return (int)g_FramebufferCache.size();
}

namespace
{
// A record for a GL object the shell made: a texture ID (kept, or new from the device) mapped to
// the GL texture, one sample, no storage of its own.
RenderSurfaceGLES20* WrapSurface(GfxDeviceGLES20& device, RenderSurfaceGLES20* s, GLuint glTexture,
                                 GLuint renderbuffer, int width, int height)
{
    // A record passed in is reused in place, so pointers to it held elsewhere stay valid; null
    // makes a new one, which the caller then owns.
    if (!s)
        s = new RenderSurfaceGLES20();
    // Read before the record is reset below, which would wipe it. Keeping the ID means that users
    // of the texture ID see the new GL texture once the map is updated.
    const TextureID id = s->textureID.IsValid() ? s->textureID : device.CreateTextureID();
    *s = RenderSurfaceGLES20();
    s->textureID = id;
    TextureIDMapSet(id, glTexture);
    s->width = width;
    s->height = height;
    s->samples = 1;
    s->renderbuffer = renderbuffer;
    return s;
}
}

// The GL objects must already exist; no storage is allocated. 32-bit colour is recorded as format
// 0, anything else as 4, which is RGB565.
RenderSurfaceGLES20* WrapColorSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* s, GLuint glTexture,
                                            GLuint renderbuffer, int width, int height, bool is32Bit)
{
    s = WrapSurface(device, s, glTexture, renderbuffer, width, height);
    s->isColor = true;
    s->format = is32Bit ? 0 : 4;
    s->dimensionOrStencil = kTexDim2D;
    return s;
}

// Records 24-bit depth as format 2 and other depth as 1, the same numbers CreateDepthSurfaceGLES20
// uses. The use of the returned pointer matters when s was null, since the record is then new.
RenderSurfaceGLES20* WrapDepthSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* s, GLuint glTexture,
                                            GLuint renderbuffer, int width, int height, bool is24Bit)
{
    s = WrapSurface(device, s, glTexture, renderbuffer, width, height);
    s->format = is24Bit ? 2 : 1;
    return s;
}
