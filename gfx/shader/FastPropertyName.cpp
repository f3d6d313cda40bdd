/*
 * Interns property names in a map from text to ID, trying the map first, then the three built-in
 * families, and only then taking the next counter value. The reverse direction decodes the kind
 * bits: built-in IDs ask their family's table, while named IDs need a walk over the whole map.
 * Releasing the map leaves the counter alone.
 */
#include "gfx/shader/FastPropertyName.h"

#include <cstring>
#include <map>
#include <string>

#include "foundation/Crc32.h"
#include "gfx/device/BuiltinShaderParams.h"

namespace
{
// Name text → ID, ordered by bytes; owns its copies of the names. A plain pointer so that it is
// zero before any dynamic initialiser runs (names are interned from static initialisers).
typedef std::map<std::string, int> PropertyNameTable;
PropertyNameTable* g_Names = nullptr;
int g_NextNamedID = 0;

const char kNoninit[] = "<noninit>";
}

int FastPropertyName::Init(const char* name)
{
    if (!g_Names)
    {
        // The built-in tables have to be filled before the family tests below, or a built-in name
        // would get a named ID and keep it in the map.
        InitBuiltinParamNames();
        g_Names = new PropertyNameTable();
    }
    PropertyNameTable::iterator it = g_Names->find(name);
    if (it != g_Names->end())
        return index = it->second;

    int builtin = -1;
    int id;
    // The leading :: is needed because the struct has members of the same names, which would hide
    // the global functions here.
    if (::IsBuiltinVector(name, &builtin))
        id = (int)(kBuiltinVector + (uint32_t)builtin);
    else if (::IsBuiltinMatrix(name, &builtin))
        id = (int)(kBuiltinMatrix + (uint32_t)builtin);
    else if (::IsBuiltinTexture(name, &builtin))
        id = (int)(kBuiltinTexture + (uint32_t)builtin);
    else
        id = g_NextNamedID++;
    g_Names->emplace(name, id);
    return index = id;
}

const char* FastPropertyName::GetName() const
{
    // Has to come before the switch: -1 has both kind bits set and would otherwise be taken for a
    // built-in texture.
    if (index == -1)
        return kNoninit;
    const char* builtin = nullptr;
    switch ((uint32_t)index & kKindMask)
    {
        case kBuiltinVector:
            builtin = GetBuiltinVectorName(BuiltinIndex());
            break;
        case kBuiltinMatrix:
            builtin = GetBuiltinMatrixName(BuiltinIndex());
            break;
        case kBuiltinTexture:
            builtin = GetBuiltinTextureName(BuiltinIndex());
            break;
        default:
            if (g_Names)
                for (const PropertyNameTable::value_type& entry : *g_Names)
                    if (entry.second == index)
                        return entry.first.c_str();
            return kNoninit;
    }
    return builtin ? builtin : kNoninit;
}

uint32_t PropertyNameHash(const char* text)
{
    return ComputeCrc32(text, std::strlen(text)) & 0x0FFFFFFFu;
}

int FindPropertyByNameHash(uint32_t hash)
{
    if (!g_Names)
        return -1;
    int found = -1;
    for (const PropertyNameTable::value_type& entry : *g_Names)
        if ((ComputeCrc32(entry.first.data(), entry.first.size()) & 0x0FFFFFFFu) == hash)
            found = entry.second;
    return found;
}

void ReleasePropertyNames()
{
    delete g_Names;
    g_Names = nullptr;
    CleanupBuiltinParamNames();
}
