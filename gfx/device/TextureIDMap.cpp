/*
 * Forwards to the object layer's map, casting where the integer types differ.
 */
#include "gfx/device/TextureIDMap.h"

#include "core/TextureIDMap.h"

UInt32 TextureIDMapFind(TextureID texture)
{
    return (UInt32)FindGLTextureName(texture.m_ID);
}

void TextureIDMapSet(TextureID texture, UInt32 name)
{
    SetGLTextureName(texture.m_ID, (SInt32)name);
}

bool TextureIDMapErase(TextureID texture)
{
    // The lookup decides the answer, so a zero name reports false and nothing is erased.
    if (!FindGLTextureName(texture.m_ID))
        return false;
    EraseGLTextureName(texture.m_ID);
    return true;
}

int TextureIDMapSize()
{
    return (int)GetTextureIDMap().size();
}

void TextureIDMapInitKeysOnce()
{
    InitTextureIDMapKeysOnce();
}
