/*
 * Maps shader names to shaders, including names they no longer go by. The stored pairs of shader
 * and name fill one map, an index by name is derived from it, and a lookup tries that index with
 * the given name first and with the name's replacement second. A function installed here during
 * static initialization answers the names met in shader texts: from the shader's own dependency
 * list when it is baked, otherwise from the map, noting each new find in that list. Lookups can
 * parse shaders on the way, so the global last parsed name is saved and put back around them.
 */
#include "gfx/shader/ScriptMapper.h"

#include "core/EngineClasses.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderParser.h"

namespace
{
struct FormerShaderName
{
    const char* former;
    const char* current;
};

// Names shaders were shipped under before, searched in order (exact; leading spaces count).
const FormerShaderName kFormerShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// Comes to 13, the value Shader::GetDefault puts on the default shader; all three bits must be set
// to count.
constexpr int kEngineObjectHideFlags = 1 | 4 | 8;
}

const char* CurrentNameOfFormerShaderName(const std::string& formerName)
{
    // Only one step is taken, so an entry has to give the final name: " Diffuse (fast)" leads
    // straight to "Legacy Shaders/Diffuse Fast", not to "Diffuse Fast", which is itself a former
    // name.
    for (const FormerShaderName& entry : kFormerShaderNames)
        if (formerName == entry.former)
            return entry.current;
    return nullptr;
}

void NameToObjectMap::Add(Shader* shader, const std::string& name)
{
    // For a shader already in the map insert changes nothing and reports false, so the index is
    // still right and the full rebuild is skipped.
    if (m_ObjectToName.insert({PPtr<Shader>(shader), name}).second)
        RebuildNameIndex();
}

void NameToObjectMap::RebuildNameIndex()
{
    // Inserting into a multimap adds a second entry for an equal pair, so the old index has to go
    // first. Walking the map in its order is what gives equal names their order in
    // FindShaderByExactName.
    m_NameToObject.clear();
    for (const auto& pair : m_ObjectToName)
        m_NameToObject.insert({pair.second, pair.first});
}

ScriptMapper::~ScriptMapper() = default;

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

void ScriptMapper::AddShader(Shader* shader, const std::string& name)
{
    m_Shaders.Add(shader, name);
}

Shader* ScriptMapper::FindShaderByExactName(const std::string& name) const
{
    Shader* found = nullptr;
    auto range = m_Shaders.m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        // A pair can outlast its shader; one that does not resolve is passed over and does not
        // hide others of the same name.
        Shader* shader = it->second.Dereference();
        if (shader == nullptr)
            continue;
        // With flags 13 then 0 the second shader replaces the first; with 0 then 13 the first
        // stays; with 0 then 0 the second wins. Flags 12 lack bit 1, so such a shader counts as an
        // ordinary one.
        if (found == nullptr || (shader->GetHideFlags() & kEngineObjectHideFlags) != kEngineObjectHideFlags)
            found = shader;
    }
    return found;
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The name as given goes first, so a shader really registered as "Diffuse Fast" is found
    // before the table redirects that name.
    if (Shader* shader = FindShaderByExactName(name))
        return shader;
    if (const char* current = CurrentNameOfFormerShaderName(name))
        return FindShaderByExactName(current);
    return nullptr;
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerPtrAt(kScriptMapperManager));
}

Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    // Lookups parse shaders, which changes the last parsed name; the caller is still compiling.
    const std::string remembered = Glimmer::GetCurrentShaderName();
    Shader* result = nullptr;
    if (baked)
        result = FindShaderInDependencyList(name, CurrentNameOfFormerShaderName(name), dependencies);
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        result = mapper->FindShader(name);
    // Put back before the null check, so a failed lookup leaves the name intact too.
    Glimmer::SetCurrentShaderName(remembered);
    if (result == nullptr)
        return nullptr;
    // The name map can return a shader that still waits for its parse. EnsureParsed restores the
    // last parsed name itself, so it may run after the line above.
    result->EnsureParsed();
    if (!baked)
    {
        // Compared by instance ID, so naming one shader twice lists it once. The list matters
        // later: a written shader is marked baked and then finds its names there alone.
        bool listed = false;
        for (const PPtr<Shader>& dependency : dependencies)
            listed |= dependency.GetInstanceID() == result->GetInstanceID();
        if (!listed)
            dependencies.push_back(PPtr<Shader>(result));
    }
    return result;
}

namespace
{
// Shaders resolve the names their texts give through the name map once this module is linked in.
const bool s_DependencyLookupInstalled = (SetShaderDependencyLookup(&FindShaderForDependency), true);
}

QUARN_IMPLEMENT_SERIALIZE(ScriptMapper)
QUARN_IMPLEMENT_ENGINE_CLASS(ScriptMapper, nullptr, nullptr, nullptr);
