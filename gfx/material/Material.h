#pragma once

#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "foundation/math/ColorRGBA.h"
#include "gfx/material/QuarnPropertySheet.h"
#include "gfx/shader/FastPropertyName.h"

class Shader;
class ChannelAssigns;
namespace Glimmer
{
class PropertySheet;
class BindableTexture;
}

// The asset pairing a shader with values for its properties (class 21). It keeps the values twice:
// as saved (m_SavedProperties, authored, colours in gamma space) and as a live property sheet, a
// copy of the shader's defaults with the saved values laid over it, built on first need. Drawing
// goes through SetPass: the material's keywords join the enabled set for the call and the shader's
// pass is applied with the material's sheet.
//
// A missing or destroyed shader means the default shader everywhere. Setters write the sheet for
// any name but update a saved entry only when one exists for that name. Main thread only.
class Material : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(Material, NamedObject)
    enum
    {
        kEngineHideFlags = 13,  // the engine's own shared objects
    };

    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    // A run-time material named after the shader, with its sheet built.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    // A run-time material with the source's name and shader and every saved entry of the source.
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // The shared material drawing with "Diffuse" (or the default shader when no shader has that
    // name); made again after it was destroyed.
    static Material* GetDefaultMaterial();
    // The shared material without a shader.
    static Material* GetEmptyMaterial();
    // The renderer's own copy of `material` (the default material for null); the same object when
    // it already is that renderer's copy. Outside play mode without `allowInEditMode` an error is
    // logged and the copy is still made.
    static Material* GetInstantiatedMaterial(Material* material, const Object& renderer, bool allowInEditMode);

    // ----- Shader and queue
    // Never null: the default shader when m_Shader does not resolve.
    Shader* GetShader() const;
    // A shader is stored and the sheet rebuilt; null only clears the reference.
    void SetShader(Shader* shader);
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // The custom queue when it is 0 or more, else the shader's.
    int GetRenderQueue() const;
    // The same, for a caller that already holds GetShader()'s answer.
    int GetRenderQueue(const Shader& shader) const;
    // Passes of the shader's active subshader.
    int GetPassCount() const;
    // The tag's value text, or `defaultValue` when the shader has no such tag.
    std::string GetTag(const char* tag, bool currentSubShaderOnly, const char* defaultValue) const;

    // ----- Pass set-up: the material's keywords are enabled for the call; the sheet is built first.
    // The channel assignment to draw with; null for a pass that binds none (a grab pass) or an index
    // the shader does not have.
    const ChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0);
    const ChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPass(Shader* shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPass(Shader* shader, int subShaderIndex);

    // ----- Properties
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    // One component (0..3); another index is logged and changes nothing.
    void SetColorComponent(FastPropertyName name, int index, float value);
    // (0, 0, 0, 0) when absent.
    ColorRGBAf GetColor(FastPropertyName name);
    void SetFloat(FastPropertyName name, float value);
    // 0 when absent.
    float GetFloat(FastPropertyName name);
    // Sheet only.
    void SetMatrix(FastPropertyName name, const float values[16]);
    void SetTexture(FastPropertyName name, Object* texture);
    // The saved texture, null when absent.
    Object* GetTexture(FastPropertyName name);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTexturePlacementComponent(FastPropertyName name, int index, float value);
    bool HasProperty(FastPropertyName name);
    // Saved values and sheet become copies of the other's; the shader stays.
    void CopyPropertiesFromMaterial(Material& other);

    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    uint64_t GetKeywordMask() const { return m_KeywordMask; }

    // The live sheet, built when missing (null when the shader has no runtime form yet).
    Glimmer::PropertySheet* GetProperties();
    const QuarnPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    QuarnPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    int GetInstanceOwner() const { return m_InstanceOwner; }

    // Rebuilds the sheet from the shader's defaults and the saved values.
    void BuildProperties();
    void UpdateKeywordMask();
    void UpdateHashes();
    void UpdateHashesForProperty(FastPropertyName name);
    uint32_t GetStateHash() const { return m_StateHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }

    void ResetDefaults() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;

    QUARN_DECLARE_SERIALIZE(Material)

private:
    Glimmer::PropertySheet& EnsureProperties();
    void ReleaseProperties();
    const ChannelAssigns* ApplyShaderPass(Shader& shader, int passIndex, int subShaderIndex);

    PPtr<Shader> m_Shader;
    Glimmer::PropertySheet* m_Properties;
    int m_CustomRenderQueue;
    int m_InstanceOwner;
    QuarnPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    uint64_t m_KeywordMask;
    uint32_t m_ShadowCollectorHash;
    uint32_t m_ShadowCasterHash;
    uint32_t m_StateHash;
};
