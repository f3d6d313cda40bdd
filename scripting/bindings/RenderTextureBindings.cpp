// Natives of QuarnEngine.RenderTexture: its size in pixels.
#include "graphics/textures/RenderTexture.h"
#include "scripting/InternalCalls.h"

namespace
{
int RenderTexture_Internal_GetWidth(ScriptingObjectPtr mono)
{
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(mono);
    return texture ? texture->GetWidth() : 0;
}

int RenderTexture_Internal_GetHeight(ScriptingObjectPtr mono)
{
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(mono);
    return texture ? texture->GetHeight() : 0;
}
}

void RegisterRenderTextureBindings()
{
    RegisterInternalCall("QuarnEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Internal_GetWidth);
    RegisterInternalCall("QuarnEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Internal_GetHeight);
}
