#include "gfx/device/TextureIDMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
// The engine's integer hash of instance and texture IDs.
struct TextureIDHash
{
    size_t operator()(SInt32 key) const
    {
        UInt32 a = (UInt32)key;
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

typedef google::dense_hash_map<SInt32, SInt32, TextureIDHash> Map;

Map& GetMap()
{
    static Map map;
    static bool keysSet = false;
    if (!keysSet)
    {
        map.set_empty_key(-1);
        map.set_deleted_key(-2);
        keysSet = true;
    }
    return map;
}
}

UInt32 TextureIDMapFind(TextureID texture)
{
    Map& map = GetMap();
    Map::const_iterator it = map.find(texture.m_ID);
    return it == map.end() ? 0u : (UInt32)it->second;
}

void TextureIDMapSet(TextureID texture, UInt32 name)
{
    GetMap()[texture.m_ID] = (SInt32)name;
}

void TextureIDMapErase(TextureID texture)
{
    GetMap().erase(texture.m_ID);
}

int TextureIDMapSize()
{
    return (int)GetMap().size();
}

void TextureIDMapInitKeysOnce()
{
    GetMap();
}
