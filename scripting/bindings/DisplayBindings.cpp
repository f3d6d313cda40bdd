// Natives of QuarnEngine.Display: the surfaces of the device's screens, through the shell's
// display manager (DisplayBindings.h).
#include "scripting/bindings/DisplayBindings.h"

#include <cstdint>

#include "scripting/InternalCalls.h"

namespace
{
DisplayBindingBackend g_Backend;

// The managed RenderBuffer: an owner's instance ID, then the native buffer handle.
struct ManagedRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* bufferPtr;
};

void Display_GetSystemExtImpl(void* screen, int* width, int* height)
{
    if (g_Backend.getSystemExtents != nullptr)
        g_Backend.getSystemExtents(screen, width, height);
}

// In this player the rendering size is the system size.
void Display_GetRenderingExtImpl(void* screen, int* width, int* height)
{
    Display_GetSystemExtImpl(screen, width, height);
}

void Display_GetRenderingBuffersImpl(void* screen, ManagedRenderBuffer* color, ManagedRenderBuffer* depth)
{
    if (g_Backend.getRenderingBuffers == nullptr)
        return;
    void* colorBuffer = color->bufferPtr;
    void* depthBuffer = depth->bufferPtr;
    g_Backend.getRenderingBuffers(screen, &colorBuffer, &depthBuffer);
    color->bufferPtr = colorBuffer;
    depth->bufferPtr = depthBuffer;
}

void Display_SetRenderingResolutionImpl(void* screen, int width, int height)
{
    if (g_Backend.setRenderingResolution != nullptr)
        g_Backend.setRenderingResolution(screen, width, height);
}
}

void SetDisplayBindingBackend(const DisplayBindingBackend* backend)
{
    g_Backend = backend != nullptr ? *backend : DisplayBindingBackend{};
}

void RegisterDisplayBindings()
{
    RegisterInternalCall("QuarnEngine.Display::GetSystemExtImpl", &Display_GetSystemExtImpl);
    RegisterInternalCall("QuarnEngine.Display::GetRenderingExtImpl", &Display_GetRenderingExtImpl);
    RegisterInternalCall("QuarnEngine.Display::GetRenderingBuffersImpl", &Display_GetRenderingBuffersImpl);
    RegisterInternalCall("QuarnEngine.Display::SetRenderingResolutionImpl", &Display_SetRenderingResolutionImpl);
}
