#pragma once

#include <map>
#include <memory>

class HostImage;
class HostTextureBlitter;
class HostWindow;

// Draws what a window shows besides its GL content: the contents images of its visible views
// (HostLayer::Contents), in view-tree order, each stretched over its view's rectangle (view
// transforms are not applied), blended when its layer asks for it. The launch image and the
// service overlays (HostServiceOverlays.h) are drawn this way.
//
// A GL frame presented to the window gets the contents drawn over it (HostGLContext). Before the
// first GL frame reaches the window, the run loop composes the contents over black on a context
// of the compositor's own whenever they change, so the launch image shows while the engine starts.
// Main thread only; nothing is drawn headless.

// GL textures of contents images for one context, uploaded on first use; a texture whose image
// is gone is deleted at the next call.
class HostContentTextures
{
public:
    // The texture of `image` in the current context (made current by the caller).
    unsigned Get(const std::shared_ptr<HostImage>& image);
    // Deletes every texture; the owning context must be current.
    void Clear();

private:
    struct Entry
    {
        std::weak_ptr<HostImage> image;
        unsigned texture = 0;
    };
    std::map<const HostImage*, Entry> m_Textures;
};

namespace HostWindowCompositor
{
// Draws the contents of `window`'s visible views into framebuffer 0 of the current context, whose
// drawable is drawableWidth x drawableHeight pixels for the window's bounds. Leaves the viewport
// as it found it.
void DrawViewContents(HostWindow& window, int drawableWidth, int drawableHeight, HostTextureBlitter& blitter,
                      HostContentTextures& textures);

// Called by the run loop after each layout pass with the window shown on the main screen: until
// the first GL frame is presented to the window, composes black and the window's view contents
// and swaps, when they changed since the last composition. After that first frame, releases the
// compositor's context once and does nothing more.
void ComposeBeforeFirstFrame(HostWindow& window);

// HostGLContext tells the compositor that a GL frame reached the window.
void NoteFramePresented();
}
