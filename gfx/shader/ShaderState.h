#pragma once

#include <cstdint>
#include <vector>

#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/ShaderParser.h"

class ChannelAssigns;

// Whether passes may set their own stencil state; a render loop that uses the stencil buffer
// itself clears it while it draws.
extern bool ShaderPassStencilPermission;
// The scene's fog mode, used by passes whose fog mode is -1 (follow the scene).
extern int g_GlobalFogMode;

namespace Glimmer
{
class Program;
class PropertySheet;

// The run-time render state of a pass: values are literals or material property references;
// device state objects are made once per distinct property-value hash and cached.
class ShaderState
{
public:
    struct DeviceStates
    {
        int hash;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
    };
    enum { kStencilSetCount = 3 };
    // Stencil face set order at run time: compare, pass, fail, z-fail.
    struct StencilFace
    {
        FloatValue compare, pass, fail, zFail;
    };

    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Fills every value from a parse-time state and makes cache entry 0 against the global sheet.
    void BuildFrom(const ParserState& parsed);

    void SetProgram(int slot, Program* program);
    void ReleasePrograms();
    Program* GetProgram(int slot) const { return m_Programs[slot]; }
    bool HasUnsupportedProgram() const { return m_UnsupportedProgram; }
    bool GetLighting() const { return m_Lighting; }
    bool GetSeparateSpecular() const { return m_SeparateSpecular; }
    // Colour material on: the vertex colour feeds the lighting material.
    bool UsesVertexColors() const { return m_ColorMaterialMode != 0; }
    bool UsesShadowKeywords() const;
    void CollectPropertyIDs(const PropertySheet* sheet, std::vector<int>& ids);
    const DeviceStates& GetDeviceStates(int hash, const PropertySheet* sheet);
    bool IsSupported() const;
    const ChannelAssigns* Apply(int hash, const PropertySheet* sheet);

    const std::vector<int>& GetPropertyIDs() const { return m_PropertyIDs; }
    bool NeedsRehash() const { return m_Rehash; }
    int GetCacheSize() const { return (int)m_Cache.size(); }

private:
    int ComputeHash(const PropertySheet* sheet) const;

    std::vector<DeviceStates> m_Cache;
    FloatValue m_AlphaTestReference, m_Shininess;
    ColorValue m_Color, m_Diffuse, m_Ambient, m_Specular, m_Emission;
    FloatValue m_StencilRef;
    bool m_Lighting, m_SeparateSpecular;
    FloatValue m_FogStart, m_FogEnd, m_FogDensity;
    ColorValue m_FogColor;
    int m_FogMode;
    int m_ColorMaterialMode;
    Program* m_Programs[kProgramSlotCount];
    bool m_UnsupportedProgram;
    std::vector<int> m_PropertyIDs;
    bool m_Rehash;
    // src, dst, src alpha, dst alpha, colour op, alpha op, colour mask, alpha-test compare,
    // alpha to mask
    FloatValue m_Blend[9];
    FloatValue m_Depth[2];   // write, compare
    FloatValue m_Raster[3];  // cull, depth bias, slope-scaled depth bias
    FloatValue m_StencilReadMask, m_StencilWriteMask;
    StencilFace m_Stencil[kStencilSetCount];  // general, front, back
};
}
