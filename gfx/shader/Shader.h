#pragma once

#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/TextAsset.h"
#include "foundation/DynamicArray.h"
#include "gfx/shader/RuntimeShader.h"

// The shader asset (class 48): the text of a shader (m_Script) and the runtime shader built from
// it. A text that does not build leaves the shared error shader in its place, which draws magenta;
// the error shader and the default shader (hide flags 13, runtime shader = the error shader) live
// from the first shader's construction until CleanupShaderSystem. Main thread, except
// OnAfterLoadThreaded.
//
// Building needs the graphics device: without one (the data builder), a shader keeps its text,
// stays marked as needing a parse and is built on first use once a device exists.
class Shader : public TextAsset
{
public:
    QUARN_CLASS_PREAMBLE(Shader, TextAsset)
    typedef std::vector<PPtr<Shader>> Dependencies;

    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    // The name declared in the text ("" before a parse).
    const char* GetName() const override { return m_ParsedName.c_str(); }
    bool MainThreadCleanup() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;
    // Stores the text, builds it and answers IsSupported.
    bool SetScriptText(const EngineString& text) override;
    // The parsed name.
    const EngineString& GetScriptClassName() const override { return m_ParsedNameString; }

    // The text-asset fields, m_Dependencies, m_ShaderIsBaked (written as true) and an alignment.
    QUARN_DECLARE_SERIALIZE(Shader)

    // Builds the runtime shader from `text`; the error shader takes its place when that fails.
    void Parse(const char* text, size_t length);
    // Subshader choice and the shadow passes.
    void PostParse();
    // Builds a shader whose runtime shader was dropped, keeping the last parsed name.
    void EnsureParsed();
    // True when the shader has its own runtime shader (not the error shader).
    bool IsSupported() const;

    // The runtime shader (the error shader when the text did not build; null only while a parse is
    // pending or without a device). Valid until the next parse.
    Glimmer::RuntimeShader* GetShaderLabShader() const { return m_RuntimeShader; }
    // The defaults a material starts from; null without a runtime shader.
    const Glimmer::PropertySheet* GetDefaultProperties() const;
    // A new sheet copying the defaults, reference 1 for the caller; null without a runtime shader.
    Glimmer::PropertySheet* MakeProperties() const;
    // Applies pass `passIndex` of subshader `subShaderIndex`; the channel assignment to draw with,
    // null for a grab pass or indices outside the shader.
    const ChannelAssigns* ApplyPass(int subShaderIndex, int passIndex, UInt32 stateHash,
                                    const Glimmer::PropertySheet* sheet);
    int GetActiveSubShaderIndex() const;
    // Passes of the active subshader (0 without a runtime shader).
    int GetPassCount() const;
    int GetSubShaderCount() const;
    Glimmer::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Glimmer::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    // Null when the subshader casts no shadows; else its own caster pass, else the shader's.
    Glimmer::Pass* GetShadowCasterPassToUse(int subShaderIndex) const;
    // The subshader's own collector pass, else the shader's.
    Glimmer::Pass* GetShadowCollectorPassToUse(int subShaderIndex) const;
    // Index of the first subshader whose tags map `tagID` to `valueID`, -1 when none.
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    // The shader named by the dependency `name`, null when none.
    Shader* GetDependency(const std::string& name);

    Dependencies& GetDependencies() { return m_Dependencies; }
    const Dependencies& GetDependencies() const { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetNeedsParsing() const { return m_NeedsParsing; }

    // The shared default shader, made on first use.
    static Shader* GetDefault();
    // The shared error shader, null before the first shader (or without a device).
    static Glimmer::RuntimeShader* GetErrorShader();
    static void CreateErrorShader();
    static void DeleteErrorShader();
    // First pass, over all subshaders in order, whose LIGHTMODE tag names `mode` (case ignored).
    static Glimmer::Pass* FindPassWithLightMode(const Glimmer::RuntimeShader& shader, int mode);
    // Drops every shader's own runtime shader (marking it for a parse); lists every live shader.
    static void UnloadAllShaders(dynamic_array<int32_t>* unloaded = nullptr);
    // Parses each listed shader again, except the default shader.
    static void ReparseShaders(const dynamic_array<int32_t>& instanceIDs);
    // After the device lost its state: UnloadAllShaders, then ReparseShaders of the same list.
    static void ReloadAllShaders();

private:
    void DropRuntimeShader();
    // A shader read from a file whose text does not parse: its file is recorded as damaged
    // (PersistentManager::RecordDamagedObjectContents) and named with the shader, once. False,
    // with nothing said, for text that parses, or a shader of no file.
    bool ReportDamagedText(const char* text, size_t length);

    Glimmer::RuntimeShader* m_RuntimeShader = nullptr;
    Glimmer::Pass* m_ShadowCasterPass = nullptr;
    Glimmer::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ParsedName;
    EngineString m_ParsedNameString;
    Dependencies m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    bool m_ReportedDamaged = false;
};

// How a shader finds the others its text names (fallback, UsePass, Dependency): the shader name
// map installs the full lookup; until then only a baked shader's own dependency list is searched.
// The lookup may parse shaders; it keeps the current shader name as it was.
typedef Shader* (*ShaderDependencyLookup)(const std::string& name, Shader::Dependencies& dependencies, bool baked);
void SetShaderDependencyLookup(ShaderDependencyLookup lookup);
Shader* LookupShaderDependency(const std::string& name, Shader::Dependencies& dependencies, bool baked);
// The baked half of the lookup: the listed shaders (parsed on demand) whose parsed name is `name`
// or `currentName` (the name a former name maps to; may be null). Null when none.
Shader* FindShaderInDependencyList(const std::string& name, const char* currentName,
                                   Shader::Dependencies& dependencies);

// The error shader's text.
extern const char kErrorShaderText[];
