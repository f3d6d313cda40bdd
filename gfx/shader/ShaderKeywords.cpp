/*
 * Gives keyword names their bit numbers from a map made on the first lookup, and holds the set of
 * enabled keywords. The two are separate: destroying the map leaves the enabled mask as it was, so
 * bits set before then stay set while names looked up later may get different numbers.
 */
#include "gfx/shader/ShaderKeywords.h"

#include <map>
#include <string>

namespace
{
typedef std::map<std::string, int> KeywordMap;
KeywordMap* g_Keywords = nullptr;
ShaderKeywordSet g_EnabledKeywords;

const char* const kBuiltinKeywords[] = {
    "SPOT",          "DIRECTIONAL",    "DIRECTIONAL_COOKIE",    "POINT",          "POINT_COOKIE",
    "SHADOWS_OFF",   "SHADOWS_DEPTH",  "SHADOWS_SCREEN",        "SHADOWS_CUBE",   "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",  "LIGHTMAP_ON",    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",     "HDR_LIGHT_PREPASS_ON",
};
static_assert(sizeof(kBuiltinKeywords) / sizeof(kBuiltinKeywords[0]) == 19, "19 built-in keywords");

int LookupOrAdd(KeywordMap& map, const char* name)
{
    KeywordMap::iterator it = map.find(name);
    if (it != map.end())
        return it->second;
    // The size is the next free number, since entries are not removed singly; at 64 the name stays
    // out.
    const int count = (int)map.size();
    if (count >= kMaxShaderKeywords)
        return count;
    map.emplace(name, count);
    return count;
}
}

int GetShaderKeywordIndex(const char* name)
{
    if (!g_Keywords)
    {
        g_Keywords = new KeywordMap();
        for (const char* builtin : kBuiltinKeywords)
            LookupOrAdd(*g_Keywords, builtin);
    }
    return LookupOrAdd(*g_Keywords, name);
}

void ReleaseShaderKeywordMap()
{
    delete g_Keywords;
    g_Keywords = nullptr;
}

ShaderKeywordSet& GetEnabledShaderKeywords()
{
    return g_EnabledKeywords;
}
