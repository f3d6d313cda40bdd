#include "core/TextureIDMap.h"

#include <new>

namespace
{
// Made on first use in static storage and never destroyed: textures may be released by code that
// runs during process exit, after static destructors would have freed the table.
alignas(TextureIDMap) unsigned char g_MapStorage[sizeof(TextureIDMap)];
TextureIDMap* g_Map;
bool g_KeysSet;
}

TextureIDMap& GetTextureIDMap()
{
    if (g_Map == nullptr)
        g_Map = new (g_MapStorage) TextureIDMap();
    return *g_Map;
}

void InitTextureIDMapKeysOnce()
{
    if (g_KeysSet)
        return;
    TextureIDMap& map = GetTextureIDMap();
    map.set_empty_key(kInstanceIDMapEmptyKey);
    map.set_deleted_key(kInstanceIDMapDeletedKey);
    g_KeysSet = true;
}

int32_t FindGLTextureName(int32_t textureID)
{
    const TextureIDMap& map = GetTextureIDMap();
    const TextureIDMap::const_iterator it = map.find(textureID);
    return it == map.end() ? 0 : it->second;
}

void SetGLTextureName(int32_t textureID, int32_t glName)
{
    TextureIDMap& map = GetTextureIDMap();
    const TextureIDMap::iterator it = map.find(textureID);
    if (it != map.end())
        it->second = glName;
    else
        map.insert(TextureIDMap::value_type(textureID, glName));
}

void EraseGLTextureName(int32_t textureID)
{
    GetTextureIDMap().erase(textureID);
}
