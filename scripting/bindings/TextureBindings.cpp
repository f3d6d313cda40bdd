// Natives of QuarnEngine.Texture: size and sampler settings.
#include "textures/Texture.h"
#include "scripting/InternalCalls.h"

namespace
{
// Reports the width of the pixel data through the base Texture type, so one native serves the
// derived texture classes. A failed lookup gives 0.
int Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    Texture* t = ScriptingObjectToObject<Texture>(texture);
    return t ? t->PixelDataWidth() : 0;
}

// The counterpart of the width native, with the same 0 on a failed lookup.
int Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    Texture* t = ScriptingObjectToObject<Texture>(texture);
    return t ? t->PixelDataHeight() : 0;
}

// The managed enum arrives as a plain int and is passed on without a range check at this level.
void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int value)
{
    if (Texture* t = ScriptingObjectToObject<Texture>(self))
        t->SetFilterMode(value);
}

// Takes one mode value for the texture as a whole; like the filter mode, it is forwarded as it
// came.
void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value)
{
    if (Texture* t = ScriptingObjectToObject<Texture>(self))
        t->SetWrapMode(value);
}
}

void RegisterTextureBindings()
{
    RegisterInternalCall("QuarnEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
    RegisterInternalCall("QuarnEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
    RegisterInternalCall("QuarnEngine.Texture::set_filterMode", &Texture_Set_Custom_PropFilterMode);
    RegisterInternalCall("QuarnEngine.Texture::set_wrapMode", &Texture_Set_Custom_PropWrapMode);
}
