// Natives of QuarnEngine.Texture2D: creation, pixel writes, upload, read-back, PNG encoding and
// image loading.
#include <cstring>

#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The managed Rect: x, y, width, height.
struct ScriptingRect
{
    // Four floats in this order, 16 bytes. ReadPixels receives the managed struct by address, so
    // reordering or widening a field would make it read the wrong values.
    float x, y, width, height;
};

// The texture behind `self` when scripts may reach its pixels; otherwise raises and gives null.
Texture2D* ReadableSelf(ScriptingObjectPtr self)
{
    Texture2D* texture = ScriptingObjectToObject<Texture2D>(self);
    if (texture == nullptr)
        return nullptr;
    // The strict lookup has already raised for a null or dead handle; this second test adds the
    // readable rule. Callers need only check for null, as an exception is pending in both cases.
    if (!texture->IsReadable())
    {
        RaiseQuarnException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture->GetName());
        return nullptr;
    }
    return texture;
}

// Makes the native texture behind a managed object that has just been constructed. The order is
// create, reset, initialise, set the colour space, bind, then finish loading, and a failure in
// initialising stops before the managed object is bound.
void Texture2D_Internal_Create(ScriptingObjectPtr mono, int width, int height, int format, bool mipmap, bool linear,
                               void* nativeTex)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject,
                                                                     kCreateObjectDefault));
    if (texture == nullptr)
        return;
    texture->ResetDefaults();
    // Mipmaps are asked for through a flag, the mask or 0. The native texture handle is cut to its
    // low 32 bits, which is the width InitTexture takes here.
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1,
                              (UInt32)(uintptr_t)nativeTex))
    {
        // Nothing refers to the half-made texture yet, because binding comes later, so it can be
        // deleted before the exception is raised. The managed object is left unbound.
        DeleteObject(texture);
        RaiseQuarnException("Failed to create texture because of invalid parameters.");
        return;
    }
    // The flag is inverted on the way: linear true stores 0, linear false stores 1.
    texture->SetSourceColorSpace(linear ? 0 : 1);
    if (mono != nullptr)
        BindScriptingWrapper(mono, texture);
    // Runs last, when size, format, colour space and wrapper are all in place, so the load step
    // sees the finished settings.
    texture->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Texture2D_SetPixels(ScriptingObjectPtr self, int x, int y, int width, int height, ScriptingArrayPtr colors,
                         int mipLevel)
{
    Texture2D* texture = ReadableSelf(self);
    if (texture == nullptr)
        return;
    // Counts colours, not floats: an array of 64 colours gives 64 although it holds 256 floats. A
    // null array is treated like an empty one.
    const size_t count = colors ? GetScriptingArraySize(colors) : 0;
    // The element size is 16 bytes, four floats to a colour. The address of element 0 is taken
    // only when that element exists; an empty array passes a null pointer with count 0.
    const float* first = count ? static_cast<const float*>(GetScriptingArrayElementAddress(colors, 0, 16)) : nullptr;
    texture->SetPixels(x, y, width, height, (int)count, first, mipLevel);
}

// Goes through the plain lookup and not ReadableSelf, so a texture whose pixels scripts may not
// read can still be loaded into. The result tells whether the load succeeded.
bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D* texture = ScriptingObjectToObject<Texture2D>(self);
    if (texture == nullptr)
        return false;
    const size_t length = data ? GetScriptingArraySize(data) : 0;
    const UInt8* bytes = length ? static_cast<const UInt8*>(GetScriptingArrayElementAddress(data, 0, 1)) : nullptr;
    // The format is read before loading, since it decides the outcome: a texture that is DXT1,
    // DXT3 or DXT5 now asks for compression of the new image, and one of another format does not.
    const int format = texture->GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return texture->LoadImage(bytes, length, compress, false);
}

// With makeNoLongerReadable set, the texture may stop being readable, after which the natives that
// use ReadableSelf would raise for it. Pixel writes therefore belong before this call.
void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    if (Texture2D* texture = ReadableSelf(self))
        texture->Apply(updateMipmaps, makeNoLongerReadable);
}

void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, ScriptingRect* source, int destX, int destY,
                                        bool recalculateMipMaps)
{
    // The destination is checked first, so an unreadable texture raises even when the rectangle is
    // null; a null rectangle alone returns silently.
    Texture2D* texture = ReadableSelf(self);
    if (texture == nullptr || source == nullptr)
        return;
    // This device reads back upright: no flip.
    texture->ReadPixels(0, (int)source->x, (int)source->y, (int)source->width, (int)source->height, destX, destY,
                        false, recalculateMipMaps);
}

// Encodes into a native buffer first, because the size of the managed array is known only once
// encoding is done. A failed encoding gives null without raising here.
ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self)
{
    Texture2D* texture = ReadableSelf(self);
    if (texture == nullptr)
        return nullptr;
    dynamic_array<UInt8> png(kMemDynamicArray);
    if (!texture->EncodeToPNG(png))
        return nullptr;
    ScriptingArrayPtr bytes = CreateScriptingArray(GetScriptingManager().GetCommonClasses().byteClass, png.size());
    // The array may not have been created, and an empty one has no element 0 to take the address
    // of, so both are tested before the copy.
    if (bytes != nullptr && !png.empty())
        std::memcpy(GetScriptingArrayElementAddress(bytes, 0, 1), png.data(), png.size());
    return bytes;
}
}

void RegisterTexture2DBindings()
{
    RegisterInternalCall("QuarnEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create);
    RegisterInternalCall("QuarnEngine.Texture2D::SetPixels", &Texture2D_SetPixels);
    RegisterInternalCall("QuarnEngine.Texture2D::LoadImage", &Texture2D_LoadImage);
    RegisterInternalCall("QuarnEngine.Texture2D::Apply", &Texture2D_Apply);
    RegisterInternalCall("QuarnEngine.Texture2D::INTERNAL_CALL_ReadPixels", &Texture2D_INTERNAL_CALL_ReadPixels);
    RegisterInternalCall("QuarnEngine.Texture2D::EncodeToPNG", &Texture2D_EncodeToPNG);
}
