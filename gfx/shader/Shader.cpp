/*
 * Turns shader text into a runtime shader and keeps it in step with the graphics device. Loading,
 * new text, first use and a device reload all run Parse, which compiles the text or falls back to
 * the error shader, and then PostParse, which updates the subshader choice and caches the shadow
 * passes. Without a device Parse only learns the name and leaves a mark, on which EnsureParsed
 * builds the shader later. The error shader is one global object that many shaders point at, so
 * code that frees a runtime shader has to compare with it first. Names in a text are resolved
 * through an installable lookup function.
 */
#include "gfx/shader/Shader.h"

#include <cstdio>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/ShaderParser.h"

// One subshader tagged as always supported, one pass without culling whose single texture stage
// outputs the constant colour magenta.
const char kErrorShaderText[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { "
    "constantColor (1,0,1,1) combine constant }}}\t \n}";

namespace
{
// Shared by every shader that has nothing of its own to draw with, and null until one is created
// while a device exists. Only DeleteErrorShader frees it.
Glimmer::RuntimeShader* g_ErrorShader = nullptr;
Shader* g_DefaultShader = nullptr;
// Constant-initialized, so it is already null when another source file installs its lookup during
// static initialization, and that value is not overwritten afterwards.
ShaderDependencyLookup g_DependencyLookup = nullptr;

Shader* ResolveShader(const PPtr<Shader>& reference)
{
    return reference.IsNull() ? nullptr : reference.Dereference();
}


// The device asks for every shader to be built again after it lost its GPU state.
void InstallShaderReloadHook()
{
    GetGfxDeviceHooks().reloadAllShaders = &Shader::ReloadAllShaders;
}
void RemoveShaderReloadHook()
{
    GetGfxDeviceHooks().reloadAllShaders = nullptr;
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(Shader, &InstallShaderReloadHook, nullptr, &RemoveShaderReloadHook);

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    Glimmer::InitShaderSystem();
    if (!g_ErrorShader)
        CreateErrorShader();
    // Still null when there is no device yet, because CreateErrorShader then does nothing; the
    // methods below therefore test m_RuntimeShader before using it.
    m_RuntimeShader = g_ErrorShader;
    // An object made off the main thread goes without this step here and gets it from OnAfterLoad,
    // after its text is parsed.
    if (mode != kCreateObjectFromNonMainThread)
        PostParse();
}

Shader::~Shader()
{
    DropRuntimeShader();
    // Otherwise GetDefault would go on returning the destroyed object; with null it creates a new
    // one.
    if (g_DefaultShader == this)
        g_DefaultShader = nullptr;
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsWriting)
    {
        // Written shaders are baked: the player resolves their names from the list alone.
        bool baked = true;
        // A local is written instead of the member, so saving does not change how this object
        // itself resolves names.
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

QUARN_IMPLEMENT_SERIALIZE(Shader)

void Shader::DropRuntimeShader()
{
    // Deleting the shared error shader here would leave other shaders with a dangling pointer.
    if (m_RuntimeShader && m_RuntimeShader != g_ErrorShader)
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
    // Both point at passes inside the runtime shader, so they must not outlive it.
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before compiling: if a name in the text leads back to this shader, EnsureParsed then
    // returns at once instead of starting the same parse again.
    m_NeedsParsing = false;
    // The old result goes first, so a text that fails to compile ends on the error shader and
    // never on the previous build.
    DropRuntimeShader();
    if (!IsGfxDeviceCreated())
    {
        // Without a device nothing can be built: keep the declared name and build on first use.
        Glimmer::ShaderErrors errors;
        // With no device to ask, a fixed renderer is passed. The errors are not reported, since
        // the text is parsed again when the shader is built.
        Glimmer::ParserShader* tree = Glimmer::ParseShader(text, (unsigned)length, Glimmer::kRendererGLES20, errors);
        m_ParsedName = Glimmer::GetCurrentShaderName();
        m_ParsedNameString = m_ParsedName.c_str();
        Glimmer::DestroyParserShader(tree);
        m_RuntimeShader = g_ErrorShader;
        // Set again because the start of Parse cleared it; EnsureParsed acts on it once a device
        // exists.
        m_NeedsParsing = true;
        return;
    }
    Glimmer::ShaderErrors errors;
    Glimmer::RuntimeShader* built = Glimmer::CompileShader(text, (unsigned)length, m_Dependencies, m_ShaderIsBaked,
                                                           nullptr, errors, GetGfxDevice().GetRenderer());
    m_ParsedName = Glimmer::GetCurrentShaderName();
    m_ParsedNameString = m_ParsedName.c_str();
    if (!built)
    {
        // True means the failure is already put down to damaged text, so the message below is left
        // to shaders that merely cannot run here.
        if (!ReportDamagedText(text, length))
            PrintConsole("Unsupported: %.1024s\n", m_ParsedName.c_str());
        m_RuntimeShader = g_ErrorShader;
        return;
    }
    if (built->GetSubShaderCount() == 0)
    {
        // A long name is cut to fit: snprintf writes at most 255 bytes including the terminating
        // zero.
        char message[255];
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ParsedName.c_str());
        ErrorStringObject(message, GetInstanceID());
        // Not yet stored in m_RuntimeShader, so nothing else would free it.
        delete built;
        m_RuntimeShader = g_ErrorShader;
        return;
    }
    // A subshader left with shadow passes only draws its ordinary part with the error pass.
    if (g_ErrorShader && g_ErrorShader->GetSubShaderCount() > 0 && g_ErrorShader->GetSubShader(0).GetPassCount() > 0)
        for (Glimmer::SubShader* sub : built->GetSubShaders())
            if (sub->OnlyShadowPassesLeft())
                sub->InsertPassAtFront(g_ErrorShader->GetSubShader(0).GetPass(0));
    // Stored only after the checks, so a shader built here has at least one subshader. The cached
    // shadow passes are still null, which is why callers follow Parse with PostParse.
    m_RuntimeShader = built;
}

bool Shader::ReportDamagedText(const char* text, size_t length)
{
    // Only an object that came from a file can have damaged contents on record; for others the
    // caller prints its own message.
    PersistentManager* persistent = IsPersistent() ? GetPersistentManager() : nullptr;
    if (persistent == nullptr)
        return false;
    // Text that parses but builds nothing that runs here is unsupported, not damaged.
    Glimmer::ShaderErrors errors;
    // The text is parsed a second time without building anything, to tell a syntax failure from a
    // shader this renderer cannot use.
    Glimmer::ParserShader* tree = Glimmer::ParseShader(text, (unsigned)length, GetGfxDevice().GetRenderer(), errors);
    const bool parses = tree != nullptr && !errors.HasErrors();
    Glimmer::DestroyParserShader(tree);
    if (parses)
        return false;
    const EngineString path = persistent->RecordDamagedObjectContents(GetInstanceID());
    if (path.empty())
        return false;
    // Named once however often it is parsed again (a device's reload parses every shader).
    if (m_ReportedDamaged)
        return true;
    m_ReportedDamaged = true;
    // Text broken before its name was read leaves no parsed name, so the object's own name stands
    // in.
    const std::string name = !m_ParsedName.empty() ? m_ParsedName : std::string(GetName());
    ErrorStringObject(FormatString("The shader '%.1024s' in '%s' is damaged: its text does not parse.", name.c_str(),
                                   MakeAbsolutePath(path).c_str())
                          .c_str(),
                      GetInstanceID());
    return true;
}

void Shader::PostParse()
{
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    if (!m_RuntimeShader)
        return;
    m_RuntimeShader->UpdateSubShaderChoice();
    // Both searches cover all subshaders, not just the chosen one. The results serve subshaders
    // that have no shadow pass of their own.
    m_ShadowCasterPass = FindPassWithLightMode(*m_RuntimeShader, Glimmer::kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(*m_RuntimeShader, Glimmer::kLightModeShadowCollector);
}

bool Shader::SetScriptText(const EngineString& text)
{
    // Parse reads m_Script, so the base class has to take the new text first.
    Super::SetScriptText(text);
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), m_Script.size());
    PostParse();
    // False as well when no device exists, since the text is then only marked for a later build.
    return IsSupported();
}

void Shader::EnsureParsed()
{
    // Without a device the mark stays set, so a later call tries again. Once the shader is parsed
    // the call costs only this test.
    if (!m_NeedsParsing || !IsGfxDeviceCreated())
        return;
    // This can run in the middle of another shader's compile, through a name lookup, and that
    // compile still needs its own name.
    const std::string lastName = Glimmer::GetCurrentShaderName();
    Parse(m_Script.data(), m_Script.size());
    PostParse();
    Glimmer::SetCurrentShaderName(lastName);
}

bool Shader::IsSupported() const
{
    // Also false while the text waits to be parsed, because m_RuntimeShader is then null or the
    // error shader.
    return m_RuntimeShader != nullptr && m_RuntimeShader != g_ErrorShader;
}

void Shader::OnAfterLoadThreaded()
{
    // Holds too when both are null, as before a device exists. The mark lets a use that comes
    // before OnAfterLoad build the shader through EnsureParsed.
    if (m_RuntimeShader == g_ErrorShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
        m_NeedsParsing = true;
    }
}

void Shader::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Parses whether or not the shader was marked; Parse drops what an earlier use may have built.
    Parse(m_Script.data(), m_Script.size());
    PostParse();
}

bool Shader::MainThreadCleanup()
{
    // The error shader's states are left alone because other shaders draw with them.
    if (m_RuntimeShader && m_RuntimeShader != g_ErrorShader)
        m_RuntimeShader->ReleaseDeviceStates();
    return true;
}

const Glimmer::PropertySheet* Shader::GetDefaultProperties() const
{
    // Does not parse on demand, so a shader dropped by UnloadAllShaders gives null until it is
    // built again.
    return m_RuntimeShader ? &m_RuntimeShader->GetDefaultProperties() : nullptr;
}

Glimmer::PropertySheet* Shader::MakeProperties() const
{
    return m_RuntimeShader ? m_RuntimeShader->CreatePropertySheet() : nullptr;
}

const ChannelAssigns* Shader::ApplyPass(int subShaderIndex, int passIndex, UInt32 stateHash,
                                        const Glimmer::PropertySheet* sheet)
{
    // Builds a shader that was loaded without a device or dropped by a reload, before the indices
    // are checked against it.
    EnsureParsed();
    Glimmer::RuntimeShader* shader = m_RuntimeShader ? m_RuntimeShader : g_ErrorShader;
    // The indices may have been meant for another build of this shader: if it fell back to the
    // error shader, which has one subshader, index 1 yields null.
    if (!shader || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    Glimmer::SubShader& sub = shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return nullptr;
    return sub.GetPass(passIndex)->ApplyPass(stateHash, sheet);
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader ? m_RuntimeShader->GetActiveSubShaderIndex() : 0;
}

int Shader::GetSubShaderCount() const
{
    return m_RuntimeShader ? m_RuntimeShader->GetSubShaderCount() : 0;
}

int Shader::GetPassCount() const
{
    // Without subshaders there is no active one to ask, so the count is tested first.
    if (!m_RuntimeShader || m_RuntimeShader->GetSubShaderCount() == 0)
        return 0;
    return m_RuntimeShader->GetActiveSubShader().GetPassCount();
}

Glimmer::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex) const
{
    if (!m_RuntimeShader || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const Glimmer::SubShader& sub = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!sub.CastsShadows())
        return nullptr;
    const int own = sub.GetShadowCasterPassIndex();
    // Say subshader 0 has a caster pass and subshader 1 has none: asking for 1 returns the pass
    // cached by PostParse, the one from subshader 0. The result is null if no subshader has any.
    return own >= 0 ? sub.GetPass(own) : m_ShadowCasterPass;
}

Glimmer::Pass* Shader::GetShadowCollectorPassToUse(int subShaderIndex) const
{
    if (!m_RuntimeShader || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const Glimmer::SubShader& sub = m_RuntimeShader->GetSubShader(subShaderIndex);
    // Unlike the caster lookup, this does not ask whether the subshader casts shadows.
    const int own = sub.GetShadowCollectorPassIndex();
    return own >= 0 ? sub.GetPass(own) : m_ShadowCollectorPass;
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    if (!m_RuntimeShader)
        return -1;
    // The first match in subshader order wins. A valueID of -1 matches nothing, even where GetTag
    // returns -1, so it cannot select a subshader by accident.
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
        if (m_RuntimeShader->GetSubShader(i).GetTag(tagID) == valueID && valueID != -1)
            return i;
    return -1;
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (!m_RuntimeShader)
        return nullptr;
    // Takes two steps: the runtime shader turns the dependency's name into a shader name, and the
    // lookup turns that into a shader. If this shader is not baked, the installed lookup may add
    // the result to m_Dependencies.
    const std::string* shaderName = m_RuntimeShader->FindDependency(name);
    if (!shaderName || shaderName->empty())
        return nullptr;
    return LookupShaderDependency(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

Shader* Shader::GetDefault()
{
    if (!g_DefaultShader)
    {
        Object* object = CreateObjectOfClass(kClassID, 0, kMemShader, kCreateObjectDefault);
        g_DefaultShader = static_cast<Shader*>(object);
        // 13 is 1 + 4 + 8, the flags ScriptMapper tests for, so this object does not displace
        // another shader found earlier under the same name.
        if (g_DefaultShader)
            g_DefaultShader->SetHideFlags(13);
    }
    return g_DefaultShader;
}

Glimmer::RuntimeShader* Shader::GetErrorShader() { return g_ErrorShader; }

void Shader::CreateErrorShader()
{
    // Does nothing without a device, so the constructor tries again with each new shader until one
    // exists.
    if (g_ErrorShader || !IsGfxDeviceCreated())
        return;
    Glimmer::ShaderErrors errors;
    Glimmer::FoundShaders none;
    // A shader constructed during another's compile can lead here, so the last parsed name is
    // kept.
    const std::string lastName = Glimmer::GetCurrentShaderName();
    // The array's size includes the terminating zero, which is not part of the text.
    g_ErrorShader = Glimmer::CompileShader(kErrorShaderText, (unsigned)(sizeof(kErrorShaderText) - 1), none, false,
                                           nullptr, errors, GetGfxDevice().GetRenderer());
    Glimmer::SetCurrentShaderName(lastName);
    if (!errors.GetEntries().empty())
        ErrorString("Default Shader has errors! Something is wrong.");
    // A default shader created before the device has no runtime shader yet and receives it now.
    if (g_DefaultShader && g_ErrorShader)
    {
        g_DefaultShader->m_RuntimeShader = g_ErrorShader;
        g_DefaultShader->PostParse();
    }
}

void Shader::DeleteErrorShader()
{
    // Every shader still drawing with the error shader lets go of it first.
    dynamic_array<Object*> shaders;
    Object::FindAllDerivedObjectPointers(kClassID, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_RuntimeShader == g_ErrorShader)
        {
            // Not marked for parsing, so until a new error shader exists ApplyPass finds nothing
            // to draw with and returns null.
            shader->m_RuntimeShader = nullptr;
            shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
        }
    }
    delete g_ErrorShader;
    g_ErrorShader = nullptr;
}

Glimmer::Pass* Shader::FindPassWithLightMode(const Glimmer::RuntimeShader& shader, int mode)
{
    // Returns the first match in subshader order, then pass order. The pass still belongs to the
    // shader passed in.
    for (const Glimmer::SubShader* sub : shader.GetSubShaders())
        for (int i = 0; i < sub->GetPassCount(); ++i)
            if (Glimmer::FindLightModeByName(sub->GetPass(i)->GetLightModeTagText()) == mode)
                return sub->GetPass(i);
    return nullptr;
}

void Shader::UnloadAllShaders(dynamic_array<int32_t>* unloaded)
{
    dynamic_array<Object*> shaders;
    Object::FindAllDerivedObjectPointers(kClassID, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        // Recorded before the skip below, so shaders on the error shader are listed too and a
        // reload gives their text another try.
        if (unloaded)
            unloaded->push_back(shader->GetInstanceID());
        if (shader->m_RuntimeShader == g_ErrorShader)
            continue;
        shader->DropRuntimeShader();
        // The next EnsureParsed rebuilds it, even if the caller never reparses the list.
        shader->m_NeedsParsing = true;
    }
}

void Shader::ReparseShaders(const dynamic_array<int32_t>& instanceIDs)
{
    for (int32_t id : instanceIDs)
    {
        // IDs are used rather than pointers, so a shader destroyed since the list was made comes
        // back null and is skipped.
        Shader* shader = dynamic_cast<Shader*>(FindObjectInIDMap(id));
        if (!shader || shader == g_DefaultShader)
            continue;
        shader->Parse(shader->m_Script.data(), shader->m_Script.size());
        shader->PostParse();
    }
}

void Shader::ReloadAllShaders()
{
    dynamic_array<int32_t> shaders;
    // All shaders are dropped before the first is rebuilt. A name met while reparsing then leads
    // to a shader marked for parsing, not to one built for the lost device state.
    UnloadAllShaders(&shaders);
    ReparseShaders(shaders);
}

void SetShaderDependencyLookup(ShaderDependencyLookup lookup) { g_DependencyLookup = lookup; }

Shader* FindShaderInDependencyList(const std::string& name, const char* currentName,
                                   Shader::Dependencies& dependencies)
{
    for (const PPtr<Shader>& reference : dependencies)
    {
        Shader* shader = ResolveShader(reference);
        if (!shader)
            continue;
        // Names are compared as parsed, so the shader must be parsed before GetName is asked. The
        // first match in list order is returned.
        shader->EnsureParsed();
        const std::string parsed = shader->GetName();
        if (parsed == name || (currentName && parsed == currentName))
            return shader;
    }
    return nullptr;
}

Shader* LookupShaderDependency(const std::string& name, Shader::Dependencies& dependencies, bool baked)
{
    // An installed lookup takes over completely; what follows is a fallback for baked shaders,
    // whose list is enough without a name map.
    if (g_DependencyLookup)
        return g_DependencyLookup(name, dependencies, baked);
    if (!baked)
        return nullptr;
    const std::string lastName = Glimmer::GetCurrentShaderName();
    // Null for the current name: without the installed lookup, former shader names are not
    // recognized.
    Shader* found = FindShaderInDependencyList(name, nullptr, dependencies);
    Glimmer::SetCurrentShaderName(lastName);
    return found;
}
