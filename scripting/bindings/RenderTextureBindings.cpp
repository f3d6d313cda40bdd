// Natives of QuarnEngine.RenderTexture: a script's new texture and its size in pixels.
#include "core/ClassRegistry.h"
#include "textures/RenderTexture.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// A texture with the defaults (256 x 256, 24-bit depth), bound to the new handle; its surfaces are
// made on first use. Nothing is bound where the class is not registered.
void RenderTexture_Internal_Create(ScriptingObjectPtr mono)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return;
    texture->ResetDefaults();
    if (mono != nullptr)
        BindScriptingWrapper(mono, texture);
    texture->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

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
    RegisterInternalCall("QuarnEngine.RenderTexture::Internal_Create", &RenderTexture_Internal_Create);
    RegisterInternalCall("QuarnEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Internal_GetWidth);
    RegisterInternalCall("QuarnEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Internal_GetHeight);
}
