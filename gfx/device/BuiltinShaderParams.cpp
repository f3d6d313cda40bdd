/*
 * Maps built-in shader parameter names to fixed indices and back, and records where a program's
 * instance parameters live. Index to name reads the static arrays directly; name to index goes
 * through heap tables that InitBuiltinParamNames builds from those arrays plus some aliases. Until
 * that call, and again after CleanupBuiltinParamNames, every name lookup fails, and so do the two
 * Register functions built on them. The rest sets starting parameter values and tracks which
 * source channel feeds each vertex input, including whether the whole assignment matches the fixed
 * layout.
 */
#include "gfx/device/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>

#include "foundation/DynamicArray.h"
#include "foundation/Log.h"

namespace
{
// Holds a pointer to a string literal, not a copy, so table entries need no cleanup of their own.
struct NameIndex
{
    const char* name;
    int index;
};

// A name's position is its parameter index, so reordering entries changes what each index means:
// glstate_matrix_texture0 is 6 and _glesNormalMatrix is 14.
const char* const kInstanceMatrixNames[] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
    "_glesNormalMatrix",
};
const char* const kInstanceVectorNames[] = {
    "quarn_Scale",
};
// The lights come first in blocks of eight: colors at 0..7, positions at 8..15, spot directions at
// 16..23, attenuations at 24..31. kVectorAliases hard-codes these offsets, so an entry inserted
// among them would misdirect the aliases.
const char* const kVectorNames[] = {
    "quarn_LightColor0",
    "quarn_LightColor1",
    "quarn_LightColor2",
    "quarn_LightColor3",
    "quarn_LightColor4",
    "quarn_LightColor5",
    "quarn_LightColor6",
    "quarn_LightColor7",
    "quarn_LightPosition0",
    "quarn_LightPosition1",
    "quarn_LightPosition2",
    "quarn_LightPosition3",
    "quarn_LightPosition4",
    "quarn_LightPosition5",
    "quarn_LightPosition6",
    "quarn_LightPosition7",
    "quarn_SpotDirection0",
    "quarn_SpotDirection1",
    "quarn_SpotDirection2",
    "quarn_SpotDirection3",
    "quarn_SpotDirection4",
    "quarn_SpotDirection5",
    "quarn_SpotDirection6",
    "quarn_SpotDirection7",
    "quarn_LightAtten0",
    "quarn_LightAtten1",
    "quarn_LightAtten2",
    "quarn_LightAtten3",
    "quarn_LightAtten4",
    "quarn_LightAtten5",
    "quarn_LightAtten6",
    "quarn_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "quarn_Ambient",
    "quarn_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "quarn_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "quarn_ShadowSplitSpheres0",
    "quarn_ShadowSplitSpheres1",
    "quarn_ShadowSplitSpheres2",
    "quarn_ShadowSplitSpheres3",
    "quarn_ShadowSplitSqRadii",
    "quarn_ShadowFadeCenterAndType",
    "quarn_SHAr",
    "quarn_SHAg",
    "quarn_SHAb",
    "quarn_SHBr",
    "quarn_SHBg",
    "quarn_SHBb",
    "quarn_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "quarn_DeltaTime",
    "quarn_4LightPosX0",
    "quarn_4LightPosY0",
    "quarn_4LightPosZ0",
    "quarn_4LightAtten0",
    "quarn_LightmapST",
    "quarn_FogStart",
    "quarn_FogEnd",
    "quarn_FogDensity",
    "quarn_FogColor",
    "quarn_ColorSpaceGrey",
    "quarn_NPOTScale",
    "quarn_CameraWorldClipPlanes0",
    "quarn_CameraWorldClipPlanes1",
    "quarn_CameraWorldClipPlanes2",
    "quarn_CameraWorldClipPlanes3",
    "quarn_CameraWorldClipPlanes4",
    "quarn_CameraWorldClipPlanes5",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "quarn_Lightmap_TexelSize",
    "quarn_LightmapInd_TexelSize",
    "quarn_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "quarn_RandomRotation16_TexelSize",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureEnvColor4",
    "_glesTextureEnvColor5",
    "_glesTextureEnvColor6",
    "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
};
const char* const kMatrixNames[] = {
    "quarn_MatrixV",
    "glstate_matrix_projection",
    "quarn_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "quarn_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
};
// The first twelve entries follow the same order as the _TexelSize names in kVectorNames, but the
// two lists part after quarn_LightmapThird: entry 12 here is _DitherMaskLOD, there
// _LightTextureB0_TexelSize. A texture index is therefore no general offset into that block.
const char* const kTextureNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "lightmap",
    "quarn_Lightmap",
    "quarn_LightmapInd",
    "quarn_LightmapThird",
    "_DitherMaskLOD",
    "quarn_RandomRotation16",
};

// Second names for the first four lights, sharing the index of the primary name:
// glstate_light2_position gives 10, the same as quarn_LightPosition2 (8 + 2).
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},
    {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},
    {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},
    {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// Both quarn_World2Shadow and quarn_World2Shadow0 lead to index 5, the slot of _World2Shadow. The
// numbers must move along with kMatrixNames.
const NameIndex kMatrixAliases[] = {
    {"quarn_World2Shadow", 5},
    {"quarn_World2Shadow0", 5},
    {"quarn_World2Shadow1", 6},
    {"quarn_World2Shadow2", 7},
    {"quarn_World2Shadow3", 8},
};

// These catch a name added or dropped without its enum counterpart, but only by count: two swapped
// names would still compile and exchange their indices.
static_assert(sizeof(kInstanceMatrixNames) / sizeof(kInstanceMatrixNames[0]) == kShaderInstanceMatCount, "");
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kShaderVecCount, "");
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kShaderMatCount, "");
static_assert(sizeof(kTextureNames) / sizeof(kTextureNames[0]) == kShaderTexEnvCount, "");

// One lookup table per family: (name, index) pairs sorted by name, byte-wise.
typedef dynamic_array<NameIndex> NameTable;
// kTableInstanceMatrix has to stay 0, because InitBuiltinParamNames tests slot 0 to see whether
// the tables exist.
enum
{
    kTableInstanceMatrix,
    kTableInstanceVector,
    kTableVector,
    kTableMatrix,
    kTableTexture,
    kTableCount
};
// Null until InitBuiltinParamNames fills the slots. This array owns the tables;
// CleanupBuiltinParamNames deletes them.
NameTable* g_Tables[kTableCount];

// Primary names take their array position as index, while aliases bring their own, so several
// names may share one index. The caller owns the returned table.
NameTable* BuildTable(const char* const* names, int count, const NameIndex* aliases, int aliasCount)
{
    NameTable* table = new NameTable(kMemShader);
    for (int i = 0; i < count; ++i)
        table->push_back(NameIndex{names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        table->push_back(aliases[i]);
    // std::sort is an introspective sort finishing runs of 16 or fewer with insertion sort.
    std::sort(table->begin(), table->end(),
              [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    return table;
}

// Compares whole names, case-sensitively. A missing table or a null name counts as not found. On a
// miss *index is left untouched, and index may be null when only membership matters.
bool Lookup(int table, const char* name, int* index)
{
    const NameTable* t = g_Tables[table];
    if (!t || !name)
        return false;
    for (const NameIndex& entry : *t)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            if (index)
                *index = entry.index;
            return true;
        }
    }
    return false;
}

// N is deduced from the array itself, so the bounds check follows each list's real length; a
// negative or too large index gives null.
template <int N>
const char* NameAt(const char* const (&names)[N], int index)
{
    return index >= 0 && index < N ? names[index] : nullptr;
}

const char* const kChannelNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
                                                         "TANGENT"};
// The program input at which the fixed vertex layout places each source channel.
const int kFixedTargetOfChannel[kShaderChannelCount] = {kVertexCompVertex,    kVertexCompNormal,
                                                         kVertexCompColor,     kVertexCompTexCoord0,
                                                         kVertexCompTexCoord1, kVertexCompTexCoord2};
}

// This getter and the four after it need no tables and work before initialization. They return
// primary names only: vector 0 is quarn_LightColor0, never its alias glstate_light0_diffuse.
const char* GetBuiltinInstanceMatrixName(int index)
{
    return NameAt(kInstanceMatrixNames, index);
}
const char* GetBuiltinInstanceVectorName(int index)
{
    return NameAt(kInstanceVectorNames, index);
}
const char* GetBuiltinVectorName(int index)
{
    return NameAt(kVectorNames, index);
}
const char* GetBuiltinMatrixName(int index)
{
    return NameAt(kMatrixNames, index);
}
const char* GetBuiltinTextureName(int index)
{
    return NameAt(kTextureNames, index);
}

bool IsBuiltinInstanceMatrix(const char* name, int* index)
{
    return Lookup(kTableInstanceMatrix, name, index);
}
bool IsBuiltinInstanceVector(const char* name, int* index)
{
    return Lookup(kTableInstanceVector, name, index);
}
bool IsBuiltinVector(const char* name, int* index)
{
    return Lookup(kTableVector, name, index);
}
bool IsBuiltinMatrix(const char* name, int* index)
{
    return Lookup(kTableMatrix, name, index);
}
bool IsBuiltinTexture(const char* name, int* index)
{
    return Lookup(kTableTexture, name, index);
}

void InitBuiltinParamNames()
{
    // The tables are built together, so the first one stands for all of them; a repeated call does
    // nothing instead of leaking the existing set.
    if (g_Tables[0])
        return;
    g_Tables[kTableInstanceMatrix] = BuildTable(kInstanceMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    g_Tables[kTableInstanceVector] = BuildTable(kInstanceVectorNames, kShaderInstanceVecCount, nullptr, 0);
    g_Tables[kTableVector] = BuildTable(kVectorNames, kShaderVecCount, kVectorAliases,
                                        (int)(sizeof(kVectorAliases) / sizeof(kVectorAliases[0])));
    g_Tables[kTableMatrix] = BuildTable(kMatrixNames, kShaderMatCount, kMatrixAliases,
                                        (int)(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0])));
    g_Tables[kTableTexture] = BuildTable(kTextureNames, kShaderTexEnvCount, nullptr, 0);
}

void CleanupBuiltinParamNames()
{
    // Iterates by reference so that the slots themselves become null. That makes a second cleanup
    // harmless and lets InitBuiltinParamNames build the tables anew.
    for (NameTable*& table : g_Tables)
    {
        delete table;
        table = nullptr;
    }
}

// Returns false and leaves slots alone when the name is not a built-in instance matrix, which lets
// a caller treat it as an ordinary parameter. Registering the same name again overwrites its
// earlier location and size. Rows and columns are narrowed to 16 bits.
bool RegisterBuiltinInstanceMatrix(BuiltinShaderParamIndices& slots, const char* name, int location, int rows,
                                   int columns)
{
    int index = -1;
    if (!IsBuiltinInstanceMatrix(name, &index))
        return false;
    slots.mat[index].gpuIndex = location;
    slots.mat[index].rows = (UInt16)rows;
    slots.mat[index].cols = (UInt16)columns;
    return true;
}

// Works like the matrix variant, but stores a single component count in dim.
bool RegisterBuiltinInstanceVector(BuiltinShaderParamIndices& slots, const char* name, int location, int size)
{
    int index = -1;
    if (!IsBuiltinInstanceVector(name, &index))
        return false;
    slots.vec[index].gpuIndex = location;
    slots.vec[index].dim = size;
    return true;
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    // Matrices start as all zeros, not identity.
    std::memset((void*)matrices, 0, sizeof(matrices));
    // Relies on the eight light position enumerators being consecutive, as their names are in
    // kVectorNames.
    for (int i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    for (Glimmer::TexEnv*& env : texEnvs)
        env = nullptr;
}

// Ignores case for ASCII letters only, independent of the locale. The whole name has to match, so
// "texcoord1" becomes TEXCOORD1 and gives 4, not the 3 of TEXCOORD. An unknown or empty name gives
// kShaderChannelNone.
int ParseShaderChannel(const std::string& name)
{
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kChannelNames[i])
            return i;
    return kShaderChannelNone;
}

const char* GetShaderChannelName(int channel)
{
    return NameAt(kChannelNames, channel);
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    // 255 marks a target with no source. An empty assignment counts as directly wired, since no
    // binding departs from the fixed layout.
    std::memset(m_Channels, 255, sizeof(m_Channels));
}

// Feeds the vertex input target from the channel source; both must be in range, as they index
// arrays and serve as bit positions.
void ChannelAssigns::Bind(int source, int target)
{
    QUARN_ASSERT(source >= 0 && source < kShaderChannelCount && target >= 0 && target < kVertexCompCount);
    m_Channels[target] = (UInt8)source;
    m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
    // Binding can only clear the flag: one pair off the fixed layout is enough to spoil it.
    // TANGENT, for example, keeps it set only when bound to kVertexCompTexCoord2.
    if (m_DirectlyWired)
        m_DirectlyWired = kFixedTargetOfChannel[source] == target;
}

void ChannelAssigns::Unbind(int target)
{
    QUARN_ASSERT(target >= 0 && target < kVertexCompCount);
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = 255;
    // The removed binding may have been the only one off the layout, so the flag is worked out
    // again from the targets still bound, stopping at the first mismatch. With none left it stays
    // true.
    m_DirectlyWired = true;
    for (int t = 0; t < kVertexCompCount; ++t)
    {
        if (!(m_TargetMap & (1u << t)))
            continue;
        int source = m_Channels[t];
        // The range test comes first because source indexes kFixedTargetOfChannel; the marker 255
        // would read far past its end.
        if (source >= kShaderChannelCount || kFixedTargetOfChannel[source] != t)
        {
            m_DirectlyWired = false;
            break;
        }
    }
}
