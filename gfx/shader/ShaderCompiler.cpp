// Building the runtime shader from a parse tree: default properties, subshaders and passes
// (normal, grab, borrowed with UsePass), program sets, the fallback's subshaders, dependency
// checks and the removal of subshaders the device cannot run. Also the shader system's start and
// shutdown.
#include <algorithm>
#include <cstdio>

#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/ShaderProgram.h"
#include "gfx/shader/TexEnv.h"

namespace Glimmer
{
// The steps that fill RuntimeShader's own fields. Build runs ResolveFallback before
// ResolveDependencies, so subshaders borrowed from the fallback pass the same support check,
// channel masks and state-property collection as the shader's own.
struct RuntimeShaderBuilder
{
    static void ResolveFallback(RuntimeShader& shader, FoundShaders& found, bool useFoundOnly);
    static void ResolveDependencies(RuntimeShader& shader, FoundShaders& found, bool useFoundOnly);
    static RuntimeShader* Build(const ParserShader& tree, FoundShaders& found, bool useFoundOnly,
                                ShaderErrors& errors);
};

namespace
{
bool g_ShaderSystemInitialized = false;
PropertySheet* g_CompilerGlobalSheet = nullptr;

void CopyTags(const ParserTagMap& source, ShaderTagMap& target)
{
    for (const auto& tag : source)
        target.emplace(GetShaderTagID(tag.first), GetShaderTagID(tag.second));
}

// A property reference of a pass: entered once into the pass's sorted set (adding its size) and
// into the subshader's list.
void Register(Pass& pass, std::vector<int>& subShaderIDs, int propertyID, int byteSize)
{
    // -1 marks a literal, which has no property to track; returning here lets callers pass
    // literals and references alike. Built-in properties stay out of both lists.
    if (propertyID == -1 || FastPropertyName(propertyID).IsBuiltin())
        return;
    pass.RegisterUsedProperty(propertyID, byteSize);
    if (std::find(subShaderIDs.begin(), subShaderIDs.end(), propertyID) == subShaderIDs.end())
        subShaderIDs.push_back(propertyID);
}

void RegisterColor(Pass& pass, std::vector<int>& ids, const ColorValue& color)
{
    // A whole-colour reference counts as one 16-byte property. Otherwise the channels are taken
    // singly at 4 bytes, and Register drops the literal ones: three literals and one reference
    // give one entry.
    if (color.wholeColorID != -1)
    {
        Register(pass, ids, color.wholeColorID, 16);
        return;
    }
    for (const FloatValue& channel : color.channels)
        Register(pass, ids, channel.propertyID, 4);
}

// The runtime form of a texture stage's constant colour: a whole-colour reference alone, or four
// (literal or property) channels.
void ConvertConstantColor(const ColorValue& parsed, TextureBinding& stage)
{
    if (parsed.wholeColorID != -1)
    {
        stage.constantColorPropertyID = parsed.wholeColorID;
        return;
    }
    for (int c = 0; c < 4; ++c)
    {
        const bool literal = parsed.channels[c].propertyID == -1;
        // A property channel stores 0 beside its id; a literal one stores its value beside -1, so
        // the id tells which of the two to read.
        stage.constantValues[c] = literal ? parsed.channels[c].value : 0.0f;
        stage.constantPropertyIDs[c] = parsed.channels[c].propertyID;
    }
}

// Fills a new pass that the caller owns; BuildSubShader hands it on to AppendPass. References in
// the state and the texture stages go to both the pass and subShaderIDs, while programs are given
// just the pass's set.
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int>& subShaderIDs)
{
    Pass* pass = new Pass(Pass::kNormal);
    const ParserState& state = parsed.state;
    pass->GetState().BuildFrom(state);
    for (int input = 0; input < kVertexCompCount; ++input)
        if (state.bindings.source[input] >= 0)
            pass->GetChannels().Bind(state.bindings.source[input], input);
    CopyTags(state.tags, pass->GetTags());
    pass->SetName(state.name);

    // The values the fixed-function emulation reads; the values that become device state are
    // collected separately (ShaderState::CollectPropertyIDs).
    for (const ColorValue* color : {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission,
                                    &state.fogColor})
        RegisterColor(*pass, subShaderIDs, *color);
    for (const FloatValue* value : {&state.alphaTestReference, &state.shininess, &state.fogStart, &state.fogEnd,
                                    &state.fogDensity})
        Register(*pass, subShaderIDs, value->propertyID, 4);

    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        if (!parsed.programs[slot])
            continue;
        Program* program = BuildProgram(*parsed.programs[slot], errors, &pass->GetUsedPropertySet());
        pass->GetState().SetProgram(slot, program);
        pass->AddProgramChannelMask(program->GetChannelMask());
        program->Release();
    }

    std::vector<TextureBinding>& stages = pass->GetTextureStages();
    stages.resize(parsed.textureStages.size());
    for (size_t i = 0; i < parsed.textureStages.size(); ++i)
    {
        const ParserTextureStage& source = parsed.textureStages[i];
        TextureBinding& stage = stages[i];
        stage.texturePropertyID = source.texturePropertyID;
        Register(*pass, subShaderIDs, source.texturePropertyID, 80);
        stage.matrixPropertyID = source.matrixPropertyID;
        Register(*pass, subShaderIDs, source.matrixPropertyID, 64);
        stage.colorCombiner = source.colorCombiner;
        stage.alphaCombiner = source.alphaCombiner;
        if (source.hasConstantColor)
        {
            ConvertConstantColor(source.constantColor, stage);
            stage.hasConstantColor = true;
            RegisterColor(*pass, subShaderIDs, source.constantColor);
        }
    }
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(Pass::kGrab);
    pass->SetName(parsed.name);
    CopyTags(parsed.tags, pass->GetTags());
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName(parsed.textureName.c_str()).index);
    return pass;
}

// Appends passes in the order of the text; a UsePass is expanded in place and may add several.
// Returns null when a UsePass adds none, and Build then leaves the whole subshader out.
SubShader* BuildSubShader(const ParserSubShader& parsed, FoundShaders& found, bool useFoundOnly,
                          ShaderErrors& errors)
{
    SubShader* sub = new SubShader();
    for (const auto& base : parsed.passes)
    {
        if (base->kind == ParserBasePass::kNormal)
            sub->AppendPass(BuildPass(static_cast<const ParserPass&>(*base), errors, sub->GetUsedPropertyIDs()));
        else if (base->kind == ParserBasePass::kGrabPass)
            sub->AppendPass(BuildGrabPass(static_cast<const ParserGrabPass&>(*base)));
        else if (base->kind == ParserBasePass::kUsePass)
        {
            const std::string& text = static_cast<const ParserUsePass&>(*base).name;
            // The last slash splits the text, as shader names may hold slashes themselves:
            // 'Custom/Water/BASE' gives shader 'Custom/Water' and pass 'BASE'. A slash at position
            // 0 would leave an empty shader name and is refused like a missing one.
            const size_t slash = text.rfind('/');
            int appended = 0;
            if (slash == std::string::npos || slash == 0)
                errors.AddError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false,
                                false);
            else
            {
                // The shader name may be of any length.
                const std::string shaderName = text.substr(0, slash);
                const std::string passName = text.substr(slash + 1);
                Shader* other = LookupShaderDependency(shaderName, found, useFoundOnly);
                RuntimeShader* runtime = other ? other->GetShaderLabShader() : nullptr;
                // A shader that did not build carries the error shader, whose passes must not be
                // borrowed. Subshader 0 is the first one left after the other shader's own build
                // removed those the device cannot run.
                if (runtime && runtime != Shader::GetErrorShader() && runtime->GetSubShaderCount() > 0)
                    appended = runtime->GetSubShader(0).AppendPassesNamed(passName, *sub);
            }
            // A subshader lacking one of its passes is given up rather than drawn incomplete. Just
            // the malformed name above adds an error; a shader or pass that is not found adds none
            // here.
            if (appended == 0)
            {
                delete sub;
                return nullptr;
            }
        }
    }
    CopyTags(parsed.tags, sub->GetTags());
    sub->SetLOD(parsed.lod);
    return sub;
}

// Messages quote shader names through a bounded %s.
void PrintShaderMessage(const char* format, const std::string& a, const std::string& b,
                        const std::string* c = nullptr)
{
    if (c)
        PrintConsole(format, a.c_str(), b.c_str(), c->c_str());
    else
        PrintConsole(format, a.c_str(), b.c_str());
}
}

// Appends the fallback's subshaders behind the shader's own, which keep their lower indices. No
// failed lookup here stops the build: the shader goes on with what it has.
void RuntimeShaderBuilder::ResolveFallback(RuntimeShader& shader, FoundShaders& found, bool useFoundOnly)
{
    if (shader.m_FallbackName.empty())
        return;
    Shader* fallback = LookupShaderDependency(shader.m_FallbackName, found, useFoundOnly);
    if (!fallback)
    {
        PrintShaderMessage("Shader '%.1024s': fallback shader '%.1024s' not found\n", GetCurrentShaderName(),
                           shader.m_FallbackName);
        return;
    }
    RuntimeShader* source = fallback->GetShaderLabShader();
    // Error-shader subshaders would make a broken fallback look like a working one and hide the
    // empty result CompileShader tests for. Copying from the shader itself would grow the vector
    // the loop below walks.
    if (!source || source == Shader::GetErrorShader() || source == &shader)
        return;
    for (SubShader* sub : source->GetSubShaders())
        shader.m_SubShaders.push_back(SubShader::CopyForFallback(*sub));
}

// Expects the default properties and all subshaders to be in place, since the support check and
// the masks read them. A dependency that is not found is reported and nothing more.
void RuntimeShaderBuilder::ResolveDependencies(RuntimeShader& shader, FoundShaders& found, bool useFoundOnly)
{
    for (const auto& dependency : shader.m_Dependencies)
        if (!LookupShaderDependency(dependency.second, found, useFoundOnly))
            PrintShaderMessage("Shader '%.1024s': dependency '%.1024s' shader '%.1024s' not found\n",
                               GetCurrentShaderName(), dependency.first, &dependency.second);
    // Backwards, so that erasing shifts only entries already checked: of three, erasing index 1
    // moves old index 2 down after it has been visited.
    for (int i = (int)shader.m_SubShaders.size() - 1; i >= 0; --i)
        if (!shader.m_SubShaders[i]->IsSupported(shader.m_DefaultProperties))
        {
            delete shader.m_SubShaders[i];
            shader.m_SubShaders.erase(shader.m_SubShaders.begin() + i);
        }
    for (SubShader* sub : shader.m_SubShaders)
    {
        sub->ComputeChannelMask(shader.m_DefaultProperties);
        for (int p = 0; p < sub->GetPassCount(); ++p)
            sub->GetPass(p)->GetState().CollectPropertyIDs(shader.m_DefaultProperties, shader.m_StatePropertyIDs);
    }
}

// Returns a new shader even when no subshader survives; CompileShader rejects that case by the
// count.
RuntimeShader* RuntimeShaderBuilder::Build(const ParserShader& tree, FoundShaders& found, bool useFoundOnly,
                                           ShaderErrors& errors)
{
    // With useFoundOnly the list is what the lookups search, so it must be kept; otherwise entries
    // of an earlier build are dropped first.
    if (!useFoundOnly)
        found.clear();
    RuntimeShader* shader = new RuntimeShader();
    // A fallback to the shader's own name is left out with a warning, and the build goes on
    // without one. The empty test comes first so that an unnamed shader without a fallback draws
    // no warning.
    if (tree.fallbackName.empty() || tree.fallbackName != tree.name)
        shader->m_FallbackName = tree.fallbackName;
    else
    {
        char message[1100];
        std::snprintf(message, sizeof(message), "can't fallback to the same shader name '%.1024s'",
                      tree.name.c_str());
        errors.AddError(message, 0, true, false);
    }
    shader->m_CustomEditor = tree.customEditor;
    shader->m_Dependencies = tree.dependencies;

    PropertySheet& defaults = *shader->m_DefaultProperties;
    for (const ParserProperty& property : tree.properties)
    {
        const FastPropertyName name(property.name.c_str());
        const float* d = property.defaults;
        switch (property.kind)
        {
        case ParserProperty::kColor:
            defaults.AddColorProperty(name);
            defaults.SetVectorXYZW(name, d[0], d[1], d[2], d[3]);
            break;
        case ParserProperty::kVector: defaults.SetVectorXYZW(name, d[0], d[1], d[2], d[3]); break;
        case ParserProperty::kFloat:
        case ParserProperty::kRange: defaults.SetFloat(name, d[0]); break;
        case ParserProperty::kTexture:
        {
            TexEnvDeclaration declaration;
            declaration.matrixName = property.textureMatrixName;
            declaration.defaultTextureName = property.defaultTextureName;
            declaration.dimension = property.textureDimension;
            declaration.texGen = property.texGenMode;
            defaults.AddTexEnv(name, declaration);
            break;
        }
        default: break;
        }
    }

    for (const auto& parsed : tree.subShaders)
        if (SubShader* sub = BuildSubShader(*parsed, found, useFoundOnly, errors))
            shader->m_SubShaders.push_back(sub);
    ResolveFallback(*shader, found, useFoundOnly);
    ResolveDependencies(*shader, found, useFoundOnly);
    return shader;
}

RuntimeShader* BuildRuntimeShader(const ParserShader& tree, FoundShaders& found, bool useFoundOnly,
                                  ShaderErrors& errors)
{
    return RuntimeShaderBuilder::Build(tree, found, useFoundOnly, errors);
}

// Returns null after a syntax error, when errors stand before the build, or when no subshader can
// run. In the last two cases outTree still receives the tree, which the caller must then free with
// DestroyParserShader.
RuntimeShader* CompileShader(const char* text, unsigned length, FoundShaders& found, bool useFoundOnly,
                             ParserShader** outTree, ShaderErrors& errors, int rendererType)
{
    InitShaderSystem();
    // Messages of the last compile go, persistent ones stay; a persistent error therefore still
    // stops the build at the HasErrors test.
    errors.RemoveNonPersistent();
    if (outTree)
        *outTree = nullptr;
    ParserShader* tree = ParseShader(text, length, rendererType, errors);
    if (!tree)
        return nullptr;
    RuntimeShader* shader = nullptr;
    if (!errors.HasErrors())
    {
        shader = BuildRuntimeShader(*tree, found, useFoundOnly, errors);
        if (shader->GetSubShaderCount() == 0)
        {
            // Added as a warning, so it does not make HasErrors true; the null result is what
            // tells the caller. With fallbackOff set there is no message.
            if (!tree->fallbackOff)
                errors.AddError("No subshaders can run on this graphics card", -1, true, false);
            delete shader;
            shader = nullptr;
        }
    }
    if (outTree)
        *outTree = tree;
    else
        DestroyParserShader(tree);
    return shader;
}

void InitShaderSystem()
{
    if (g_ShaderSystemInitialized)
        return;
    g_ShaderSystemInitialized = true;
    // The largest int, so the limit shuts out no LOD an int can hold.
    SetGlobalMaximumShaderLOD(2147483647);
    g_CompilerGlobalSheet = new PropertySheet();
    SetGlobalPropertySheet(g_CompilerGlobalSheet);
    for (int dimension = 0; dimension <= 5; ++dimension)
        GetDefaultTexEnv(dimension);
}

bool IsShaderSystemInitialized() { return g_ShaderSystemInitialized; }

// The error shader goes first, while property names, tags and keywords still exist. The flag is
// cleared last, and a later CompileShader then sets everything up again.
void CleanupShaderSystem()
{
    if (!g_ShaderSystemInitialized)
        return;
    Shader::DeleteErrorShader();
    ForgetGrabTextures();
    // The global pointer is cleared before the reference is released, so it does not point at a
    // freed sheet.
    SetGlobalPropertySheet(nullptr);
    g_CompilerGlobalSheet->Release();
    g_CompilerGlobalSheet = nullptr;
    ReleasePropertyNames();
    ClearShaderTagTable();
    ReleaseShaderKeywordMap();
    SetCurrentShaderName(std::string());
    g_ShaderSystemInitialized = false;
}
}
