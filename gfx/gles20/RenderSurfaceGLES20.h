#pragma once

#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/gles20/GLDispatch.h"

// Render surfaces on OpenGL ES 2.0: one record per colour or depth buffer, the two back-buffer
// records, the current target, the cache of framebuffer objects per (colour, depth) pair,
// resolves, copies into textures and read-back into images.
//
// The device's render-surface slots call these; all state is process-wide and belongs to the one
// GL context (main thread). Failure family: unsupported formats or devices without render
// textures make the create operations answer null (the caller reports it); incomplete
// framebuffers are not reported; the resolve and destroy warnings are logged.

struct RenderSurfaceBase
{
};
struct ImageView;
class GfxDeviceGLES20;

// Bits of RenderSurfaceGLES20::flags (the device's create flags, low byte).
enum RenderSurfaceFlagsGLES20
{
    kSurfaceFlagMipmap = 2,
    kSurfaceFlagSRGB = 4,
    kSurfaceFlagShadowMap = 8,
    kSurfaceFlagRegenerateMips = 128,
};

struct RenderSurfaceGLES20 : RenderSurfaceBase
{
    TextureID textureID;
    int width;
    int height;
    int samples;
    UInt8 flags;
    bool isColor;
    bool isBackBuffer;
    bool discardOnSwitch;
    bool clearOnBind;
    GLuint renderbuffer;
    int format;              // colour: render-texture format; depth: 0 none, 1 16-bit, 2 24-bit
    int dimensionOrStencil;  // colour: 2 or 4 (cube); depth: 1 when packed depth-stencil was chosen
};

RenderSurfaceGLES20* GetBackBufferColorSurfaceGLES20();
RenderSurfaceGLES20* GetBackBufferDepthSurfaceGLES20();
// Makes the back-buffer surfaces the current target (device creation).
void InitBackBufferSurfacesGLES20();

// Learns the back buffer's framebuffer (GL_FRAMEBUFFER_BINDING) and depth format (GL_DEPTH_BITS:
// 0 none, 16 → 1, otherwise 2) the first time it is asked; later calls do nothing.
void EnsureBackBufferKnownGLES20();
GLuint GetBackBufferFramebufferGLES20();
int GetBackBufferDepthFormatGLES20();
// Makes the back-buffer surfaces current and binds the back buffer's framebuffer.
void BindBackBufferGLES20();
// Forgets the learned back buffer and the current target (the GL context lost its objects).
void ForgetBackBufferGLES20();

RenderSurfaceGLES20* GetCurrentColorSurfaceGLES20();
RenderSurfaceGLES20* GetCurrentDepthSurfaceGLES20();
// True when the current target takes colour writes (the back buffer, a non-depth colour surface).
bool CurrentTargetTakesColorGLES20();
// The back buffer's anti-aliasing (from the platform) when it is current, else samples > 1.
bool IsCurrentTargetMultisampledGLES20();
// The colour format of the current target: the surface's, or the back buffer's from its bits
// ((8,8,8,8) 0, (4,4,4,4) 5, (5,6,5,0) 4, (5,5,5,1) 6, otherwise 0).
int GetCurrentColorFormatGLES20();
// Binds `count` colour surfaces (back-buffer surfaces bind the back buffer's framebuffer) and a
// depth surface at a mip level and cube face (-1 none) through the framebuffer cache. Nothing
// happens, and false is answered, when the target equals the current one. Pending discard hints
// of the old target and clear hints of the new one are carried out; a left surface with the mip
// and regenerate flags gets its mips generated. True when the target changed.
bool SetRenderTargetsGLES20(GfxDeviceGLES20& device, int count, RenderSurfaceGLES20** colors,
                            RenderSurfaceGLES20* depth, int mipLevel, int face);

// A colour surface: a texture (2D or cube, level 0 without data, nearest filtering, clamped) when
// `texture` is valid, else a renderbuffer (multisampled when samples > 1 and the device has
// APPLE multisampling). Formats 1 and 3 are depth formats: a record without GL storage. Null when
// render textures are off or the format is unsupported.
RenderSurfaceGLES20* CreateColorSurfaceGLES20(GfxDeviceGLES20& device, TextureID texture, int width, int height,
                                              int dimension, UInt32 flags, int format, int samples);
// A depth surface: a depth texture when `texture` is valid, else (depth format not 0) a
// renderbuffer; packed depth-stencil for format 2 when the device has it.
RenderSurfaceGLES20* CreateDepthSurfaceGLES20(GfxDeviceGLES20& device, TextureID texture, int width, int height,
                                              UInt32 flags, int depthFormat, int samples);
// Deletes the surface's texture and renderbuffer and every cached framebuffer that uses it, then
// frees the record. Destroying part of the current target logs "RenderTexture warning:
// Destroying active render texture. Switching to main context." and binds the back buffer.
// Back-buffer surfaces are never destroyed.
void DestroyRenderSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* surface);
// Hints: discard on the next switch (with discard support, for the current first colour surface)
// and clear on the next bind (tile GPUs).
void MarkDiscardContentsGLES20(RenderSurfaceGLES20* surface);
// Resolves a multisampled colour renderbuffer into the destination's texture (APPLE
// multisampling only). Logs "RenderTexture: Resolving non-color surfaces." or "RenderTexture:
// Resolving NULL buffers." when the surfaces do not fit.
void ResolveColorSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* source,
                               RenderSurfaceGLES20* dest, GLuint drawFramebuffer, GLuint readFramebuffer);
// Copies the rectangle (x, y, width, height) of the current target into level 0 of the
// destination's texture at (0, 0). Nothing for a missing or back-buffer destination.
void CopyCurrentTargetIntoTextureGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* dest, int x, int y,
                                        int width, int height, GLuint drawFramebuffer, GLuint readFramebuffer);
// Reads the rectangle (x, y, width, height) of the current target into `image` at (destX, destY).
// Only images of formats 1, 3, 4, 5 and 7 are read (others: false). The rectangle is clipped to
// the image and to a render-surface target; nothing outside the image is written. Reads straight
// into the image when GL's preferred read format and type are the image's and the rows match,
// otherwise through a temporary RGBA32 image and the blitter.
bool ReadPixelsIntoImageGLES20(GfxDeviceGLES20& device, const ImageView& image, int x, int y, int width, int height,
                               int destX, int destY, GLuint drawFramebuffer, GLuint readFramebuffer);
// Drops every cached framebuffer without deleting it (the GL context's objects are gone).
void ForgetFramebufferCacheGLES20();
// Number of cached framebuffers.
int GetFramebufferCacheSizeGLES20();

// For the application shell's own GL objects: fills `surface` (a new record when null) without
// creating storage, entering `glTexture` into the texture-ID map under the surface's texture ID.
// Colour: format 0 when `is32Bit`, else 4. Depth: format 2 when `is24Bit`, else 1.
RenderSurfaceGLES20* WrapColorSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* surface, GLuint glTexture,
                                            GLuint renderbuffer, int width, int height, bool is32Bit);
RenderSurfaceGLES20* WrapDepthSurfaceGLES20(GfxDeviceGLES20& device, RenderSurfaceGLES20* surface, GLuint glTexture,
                                            GLuint renderbuffer, int width, int height, bool is24Bit);
