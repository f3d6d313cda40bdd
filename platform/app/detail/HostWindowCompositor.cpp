/*
 * Paints the images attached to a window's views with GL, walking the view tree from the window
 * down and giving each image a viewport computed from its view's rectangle. HostContentTextures
 * turns images into textures and keeps them for one context. DrawViewContents works in whatever
 * context is current, while ComposeBeforeFirstFrame supplies a private one, repaints when the
 * appearance generation changes and restores the caller's context. Once NoteFramePresented has
 * been called, the next ComposeBeforeFirstFrame frees the private context and its objects.
 */
#include "platform/app/detail/HostWindowCompositor.h"

#include <SDL.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/app/HostGLContext.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostPlatform.h"
#include "platform/host/image/HostImage.h"

namespace
{
// The compositor's own context, used only until the first GL frame reaches the window.
struct EarlyCompositor
{
    // Null before the first composition and again after release, which is how the release is kept
    // to a single time.
    SDL_GLContext context = nullptr;
    std::unique_ptr<HostTextureBlitter> blitter;
    HostContentTextures textures;
    uint64_t composedGeneration = 0;
    // Needed beside the generation, whose starting value of 0 could otherwise pass for one already
    // composed.
    bool composedOnce = false;
};
EarlyCompositor g_Early;
bool g_FramePresented = false;

// Draws a view before its subviews, so children cover parents and later siblings cover earlier
// ones. A hidden view ends the walk for its whole subtree. Children are not clipped to their
// parent's rectangle.
void DrawViewTree(HostView& view, const HostPlatform::PictureRect& picture, float scaleX, float scaleY, int drawableHeight,
                  HostTextureBlitter& blitter, HostContentTextures& textures)
{
    if (view.IsHidden())
        return;
    if (const std::shared_ptr<HostImage>& image = view.Layer()->Contents())
    {
        // The view's bounds in window points: ConvertFromWindow is a translation here.
        const HostPoint offset = view.ConvertFromWindow({0, 0});
        // The offset is the window's origin seen from the view, so subtracting it gives the view's
        // place in the window: for a view at (20, 30) with bounds origin 0 the offset is (-20,
        // -30) and x, y become 20, 30.
        const HostRect bounds = view.Bounds();
        const float x = bounds.origin.x - offset.x, y = bounds.origin.y - offset.y;
        // Edges are rounded, not sizes, so touching views share a pixel edge. At scale 1.5 with
        // picture.x 0, views spanning 0 to 5 and 5 to 10 cover pixels 0 to 8 and 8 to 15, with no
        // gap or overlap.
        const int left = picture.x + (int)std::lround(x * scaleX);
        const int right = picture.x + (int)std::lround((x + bounds.size.width) * scaleX);
        const int top = picture.y + (int)std::lround(y * scaleY);
        const int bottom = picture.y + (int)std::lround((y + bounds.size.height) * scaleY);
        const unsigned texture = textures.Get(image);
        if (texture != 0 && right > left && bottom > top)
        {
            // GL counts viewport rows from the bottom: in a drawable 960 high, top 60 and bottom
            // 160 give y 800 and height 100.
            glViewport(left, drawableHeight - bottom, right - left, bottom - top);
            blitter.Draw(texture, view.Layer()->BlendsContents());
        }
    }
    // The list can change under a subclass's drawing hooks; walk a copy.
    const std::vector<HostView*> subviews = view.Subviews();
    for (HostView* subview : subviews)
        DrawViewTree(*subview, picture, scaleX, scaleY, drawableHeight, blitter, textures);
}
}

unsigned HostContentTextures::Get(const std::shared_ptr<HostImage>& image)
{
    // Expired entries must go before the lookup. The map is keyed by address, and a new image
    // allocated where a dead one was would otherwise get the dead one's texture.
    for (auto it = m_Textures.begin(); it != m_Textures.end();)
    {
        if (it->second.image.expired())
        {
            glDeleteTextures(1, &it->second.texture);
            it = m_Textures.erase(it);
        }
        else
            ++it;
    }
    if (image == nullptr || image->Width() <= 0 || image->Height() <= 0)
        return 0;
    auto found = m_Textures.find(image.get());
    if (found != m_Textures.end())
        return found->second.texture;

    // Image rows run top to bottom, GL textures bottom to top: upload the rows reversed so the
    // blitter draws the image upright.
    const size_t rowBytes = (size_t)image->Width() * 4;
    const std::vector<uint8_t>& pixels = image->Pixels();
    std::vector<uint8_t> flipped(pixels.size());
    // The first row lands last: with height 3, rows 0, 1, 2 go to 2, 1, 0. The pixels must hold at
    // least width * 4 * height bytes, or the copy reads past their end.
    for (int row = 0; row < image->Height(); ++row)
        std::copy(pixels.begin() + (ptrdiff_t)(row * rowBytes), pixels.begin() + (ptrdiff_t)((row + 1) * rowBytes),
                  flipped.begin() + (ptrdiff_t)((image->Height() - 1 - row) * rowBytes));

    // The context may belong to other drawing code, so the binding and unpack alignment changed
    // below are put back afterwards.
    GLint previous = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of four-byte pixels have no padding at alignment 4. A leftover 8 would make GL step 16
    // bytes for a 3-pixel row of 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->Width(), image->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    // GLES2 samples textures whose sides are not powers of two only with clamped edges and a
    // filter without mipmaps; the default settings meet neither.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    // Holds the image weakly, so the cache does not keep it alive and the sweep can notice its
    // end.
    m_Textures[image.get()] = Entry{image, texture};
    return texture;
}

void HostContentTextures::Clear()
{
    for (auto& entry : m_Textures)
        glDeleteTextures(1, &entry.second.texture);
    m_Textures.clear();
}

void HostWindowCompositor::DrawViewContents(HostWindow& window, int drawableWidth, int drawableHeight,
                                            HostTextureBlitter& blitter, HostContentTextures& textures)
{
    // Empty bounds are refused before they become divisors in the scales below.
    const HostRect bounds = window.Bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Into the letterboxed picture, as the GL frame is drawn.
    const HostPlatform::PictureRect picture =
        HostPlatform::FitPicture(drawableWidth, drawableHeight, bounds.size.width, bounds.size.height);
    const float scaleX = (float)picture.width / bounds.size.width;
    const float scaleY = (float)picture.height / bounds.size.height;
    // The window's own contents, then its views'.
    DrawViewTree(window, picture, scaleX, scaleY, drawableHeight, blitter, textures);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void HostWindowCompositor::NoteFramePresented()
{
    g_FramePresented = true;
}

void HostWindowCompositor::ComposeBeforeFirstFrame(HostWindow& window)
{
    SDL_Window* platformWindow = HostPlatform::MainWindow();
    if (platformWindow == nullptr || HostPlatform::IsHeadless())
        return;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    if (g_FramePresented)
    {
        if (g_Early.context != nullptr)
        {
            // Texture names mean something only in their own context, so it is made current for
            // the deletion and left again before it is destroyed.
            SDL_GL_MakeCurrent(platformWindow, g_Early.context);
            g_Early.textures.Clear();
            g_Early.blitter.reset();
            SDL_GL_MakeCurrent(platformWindow, previous);
            SDL_GL_DeleteContext(g_Early.context);
            g_Early.context = nullptr;
        }
        return;
    }
    const uint64_t generation = HostView::AppearanceGeneration();
    if (g_Early.composedOnce && generation == g_Early.composedGeneration)
        return;
    if (g_Early.context == nullptr)
    {
        // Without sharing, the texture names kept for this context stay apart from those of the
        // context current at creation.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        g_Early.context = SDL_GL_CreateContext(platformWindow);
        if (g_Early.context == nullptr)
        {
            std::fprintf(stderr, "host: GL context creation failed: %s\n", SDL_GetError());
            SDL_GL_MakeCurrent(platformWindow, previous);
            // A failure also counts as composed, so creation is tried again only when the
            // appearance changes, not on every pass.
            g_Early.composedOnce = true;
            g_Early.composedGeneration = generation;
            return;
        }
        g_Early.blitter = std::make_unique<HostTextureBlitter>();
    }
    SDL_GL_MakeCurrent(platformWindow, g_Early.context);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(platformWindow, &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    // Clears the whole drawable, including the bars outside the fitted picture that no view
    // paints.
    glClear(GL_COLOR_BUFFER_BIT);
    DrawViewContents(window, width, height, *g_Early.blitter, g_Early.textures);
    SDL_GL_SwapWindow(platformWindow);
    SDL_GL_MakeCurrent(platformWindow, previous);
    g_Early.composedOnce = true;
    g_Early.composedGeneration = generation;
}
