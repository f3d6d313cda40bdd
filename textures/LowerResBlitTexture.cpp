/*
 * Presents a GL texture owned elsewhere as an engine texture. Create registers the object,
 * SetGLTexture then ties its texture ID to a GL name and size, and the destructor removes only
 * that tie.
 */
#include "textures/LowerResBlitTexture.h"

#include <new>

#include "foundation/Memory.h"
#include "gfx/device/TextureIDMap.h"

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

LowerResBlitTexture::~LowerResBlitTexture()
{
    // The GL texture is the display's: only the map's entry goes with this texture.
    if (m_TexID.IsValid())
        TextureIDMapErase(m_TexID);
}

LowerResBlitTexture* LowerResBlitTexture::Create(AwakeFromLoadMode mode, MemoryLabel label)
{
    void* memory = AllocateForNewWithLabel(sizeof(LowerResBlitTexture), label, true, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    LowerResBlitTexture* texture = new (memory) LowerResBlitTexture(label, kCreateObjectDefault);
    // Registration gives the object its instance ID before the defaults and the load callback run.
    Object::AllocateInstanceIDAndRegister(texture);
    texture->ResetDefaults();
    texture->OnAfterLoad(mode);
    return texture;
}

void LowerResBlitTexture::SetGLTexture(LowerResBlitTexture& texture, UInt32 glName, UInt32 width, UInt32 height)
{
    TextureIDMapSet(texture.m_TexID, glName);
    texture.m_GLWidth = width;
    texture.m_GLHeight = height;
    // Texel size is the reciprocal of each side, such as 1/1280 and 1/720, so both must be above
    // zero.
    texture.SetTexelSize(1.0f / (float)width, 1.0f / (float)height);
}
