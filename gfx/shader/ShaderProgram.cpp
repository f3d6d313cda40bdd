/*
 * Builds the program variants of a shader slot and picks one per keyword set at draw time.
 * BuildProgram groups the parsed variants by keyword mask, has BuildSubProgram create a device
 * program and parameter sets for each, and hands the kept ones to Program::AddSubProgram, which
 * takes ownership. GetMatchingSubProgram then scores the stored masks against the enabled keywords
 * and remembers the last answer. The masks and variants sit in two parallel vectors, so an index
 * into one must stay valid for the other.
 */
#include "gfx/shader/ShaderProgram.h"

#include <bitset>

#include "gfx/device/GfxDevice.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ShaderKeywords.h"

namespace Glimmer
{
namespace
{
// An unknown keyword, or an index outside 0-63, gives 0, so OR-ing or testing the result simply
// has no effect. The widening before the shift matters for indices from 32 up; index 3 gives 8.
uint64_t KeywordBit(const char* name)
{
    int index = GetShaderKeywordIndex(name);
    return index >= 0 && index < 64 ? (uint64_t)1 << index : 0;
}

// The null device (renderer 4) builds every variant.
bool IsNullDevice() { return GetGfxDevice().GetRenderer() == 4; }
}

SubProgram::SubProgram() : m_GpuProgram(nullptr)
{
    // ResetParameters first frees the old sets, so the pointers must be null before it runs.
    for (auto& p : m_Parameters)
        p = nullptr;
    ResetParameters(false);
}

SubProgram::~SubProgram()
{
    FreeParameters();
}

// The four pointers are either all the same object or four different ones, so comparing the first
// two tells which. A shared set must be deleted once only; four nulls also take the first branch,
// where delete does nothing.
void SubProgram::FreeParameters()
{
    if (m_Parameters[0] == m_Parameters[1])
        delete m_Parameters[0];
    else
        for (auto* p : m_Parameters)
            delete p;
    for (auto& p : m_Parameters)
        p = nullptr;
}

void SubProgram::ResetParameters(bool perFogMode)
{
    FreeParameters();
    if (perFogMode)
        for (auto& p : m_Parameters)
            p = new GpuProgramParameters();
    else
    {
        GpuProgramParameters* shared = new GpuProgramParameters();
        for (auto& p : m_Parameters)
            p = shared;
    }
}

bool SubProgram::IsSupported() const { return m_GpuProgram != nullptr && m_GpuProgram->IsSupported(); }

// The SubProgram destructor frees only the parameter sets, so a discarded variant has to come
// through here for its device program to be released too. Null is accepted.
static void DestroySubProgramObject(SubProgram* sub)
{
    if (!sub)
        return;
    // Shaders can outlive the device at shutdown: the program is then deleted directly (its GL
    // objects died with the context).
    if (sub->GetGpuProgram())
    {
        if (IsGfxDeviceCreated())
            GetGfxDevice().DestroySubProgram(sub->GetGpuProgram());
        else
            delete sub->GetGpuProgram();
    }
    delete sub;
}

SubProgram* BuildSubProgram(const ParserSubProgram& variant, ShaderErrors& errors,
                            PropertyNamesSet* usedProperties)
{
    SubProgram* sub = new SubProgram();
    GpuProgramCreateInfo info;
    info.usedNames = usedProperties;
    sub->m_GpuProgram = GetGfxDevice().CreateGpuProgram(variant.text, info);
    sub->ResetParameters(info.perFogModeParameters);
    // Bound after ResetParameters, which replaces the sets; a reference taken earlier would
    // dangle. Without per-fog-mode sets this object serves all four fog modes.
    GpuProgramParameters& params = *sub->m_Parameters[0];
    if (info.parameters)
        params = *info.parameters;
    if (info.channels)
        sub->m_Channels = *info.channels;
    if (info.errors)
        for (const auto& e : info.errors->GetEntries())
            errors.AddError(e.message, e.line, e.warning, e.persistent);
    // Channels reported by the device program win. The bindings parsed with the variant are used
    // only when it reported none, and if those are empty as well, source 0 is bound to input 1 so
    // that the variant never ends up without a channel.
    if (sub->m_Channels.GetTargetMap() == 0)
    {
        for (int input = 0; input < 29; ++input)
            if (variant.bindings.source[input] >= 0)
                sub->m_Channels.Bind(variant.bindings.source[input], input);
        if (sub->m_Channels.GetTargetMap() == 0)
            sub->m_Channels.Bind(0, 1);
    }
    for (const ParserVectorParam& v : variant.vectorParams)
        params.AddVectorParam(v.index, v.type, v.dimension, v.name.c_str(), usedProperties);
    for (const ParserMatrixParam& m : variant.matrixParams)
        params.AddMatrixParam(m.index, m.name.c_str(), m.rows, 4, usedProperties);
    params.MakeReady();
    for (const ParserTextureParam& t : variant.textureParams)
        params.AddTextureParam(t.unit, t.sampler, t.name.c_str(), t.dimension, usedProperties);
    for (const ParserBufferParam& b : variant.bufferParams)
        params.AddBufferParam(b.index, b.name.c_str(), usedProperties);
    return sub;
}

Program::Program(int capacity)
{
    m_SubPrograms.reserve(capacity);
    m_KeywordMasks.reserve(capacity);
}

Program::~Program()
{
    for (SubProgram* sub : m_SubPrograms)
        DestroySubProgramObject(sub);
}

// Takes ownership in both cases: the variant is stored, or destroyed at once when it cannot run,
// so the caller must not use the pointer afterwards. One rejected variant makes IsSupported false
// for the whole program, and a program that was never given a variant is unsupported too.
void Program::AddSubProgram(SubProgram* subProgram, uint32_t maskLow, uint32_t maskHigh)
{
    if (!subProgram)
        return;
    m_HadSubPrograms = true;
    if (subProgram->IsSupported() || IsNullDevice())
    {
        uint64_t mask = ((uint64_t)maskHigh << 32) | maskLow;
        m_SubPrograms.push_back(subProgram);
        m_KeywordMasks.push_back(mask);
        static const uint64_t shadowBits =
            KeywordBit("SHADOWS_DEPTH") | KeywordBit("SHADOWS_SCREEN") | KeywordBit("SHADOWS_CUBE");
        m_UsesShadowKeywords = m_UsesShadowKeywords || (mask & shadowBits) != 0;
    }
    else
    {
        m_HadUnsupported = true;
        DestroySubProgramObject(subProgram);
    }
}

// Returns the variant whose mask fits best, still owned by this object, or null when there are
// none. A repeated call with the same keywords returns the remembered index without scoring.
SubProgram* Program::GetMatchingSubProgram(uint64_t enabled)
{
    if (m_LastIndex >= 0 && enabled == m_LastKeywords)
        return m_SubPrograms[m_LastIndex];
    if (m_SubPrograms.empty())
    {
        m_LastKeywords = enabled;
        m_LastIndex = -1;
        return nullptr;
    }
    ++m_ScoringCount;
    int best = 0;
    int bestScore = 0;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        uint64_t mask = m_KeywordMasks[i];
        // Each enabled keyword in the mask adds 1 and each keyword the mask needs but is not
        // enabled costs 16; enabled keywords the variant lacks cost nothing. With enabled 0b011,
        // mask 0b001 scores 1, mask 0b011 scores 2 and mask 0b111 scores 2 - 16 = -14.
        int score = (int)std::bitset<64>(mask & enabled).count() -
                    16 * (int)std::bitset<64>(mask & ~enabled).count();
        // The first variant seeds the result because every score can be negative. On a tie the
        // earlier variant stays, so the order of adding matters.
        if (i == 0 || score > bestScore)
        {
            best = (int)i;
            bestScore = score;
        }
    }
    m_LastKeywords = enabled;
    m_LastIndex = best;
    return m_SubPrograms[best];
}

SubProgram* Program::GetMatchingSubProgram()
{
    return GetMatchingSubProgram(GetEnabledShaderKeywords().GetMask());
}

uint32_t Program::GetChannelMask()
{
    static const uint64_t shadowBits =
        KeywordBit("SHADOWS_DEPTH") | KeywordBit("SHADOWS_SCREEN") | KeywordBit("SHADOWS_CUBE");
    uint32_t mask = 0;
    m_UsesShadowKeywords = false;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        mask |= m_SubPrograms[i]->GetChannels().GetSourceMap();
        m_UsesShadowKeywords = m_UsesShadowKeywords || (m_KeywordMasks[i] & shadowBits) != 0;
    }
    return mask;
}

void Program::BindTextureCoordinates(ChannelAssigns& channels, const PropertySheet* sheet)
{
    for (SubProgram* sub : m_SubPrograms)
    {
        // The position passed on is the parameter's index in this variant's list, not its texture
        // unit, and it starts at 0 again for each variant.
        const GpuProgramParameters::TextureParameterArray& textures = sub->GetParameters(0).GetTextureParams();
        for (size_t i = 0; i < textures.size(); ++i)
            BindCoordinatesFor(channels, textures[i].name.index, (int)i, sheet);
    }
}

Program* BuildProgram(const ParserSubProgramList& variants, ShaderErrors& errors,
                      PropertyNamesSet* usedProperties)
{
    static const uint64_t shadowsNative = KeywordBit("SHADOWS_NATIVE");
    struct Group
    {
        uint64_t mask;
        std::vector<SubProgram*> running, failing;
    };
    std::vector<Group> groups;
    const bool nullDevice = IsNullDevice();
    for (const auto& variant : variants)
    {
        // The second mask word holds keywords 32-63: words {2, 1} give 0x100000002. AddSubProgram
        // gets the same two halves back below.
        uint64_t mask = ((uint64_t)variant->keywordMask[1] << 32) | variant->keywordMask[0];
        Group* group = nullptr;
        for (Group& g : groups)
            if (g.mask == mask)
                group = &g;
        if (!group)
        {
            groups.push_back(Group{mask, {}, {}});
            group = &groups.back();
        }
        // Without shadow samplers these variants are skipped before any device program is created,
        // so they do not count as unsupported. The null device keeps them.
        if (!nullDevice && !gGraphicsCaps.hasShadowSamplers && (mask & shadowsNative) != 0)
            continue;
        if (!IsGpuProgramTextSupported(variant->text))
            continue;
        SubProgram* sub = BuildSubProgram(*variant, errors, usedProperties);
        (sub->IsSupported() ? group->running : group->failing).push_back(sub);
    }
    std::vector<std::pair<SubProgram*, uint64_t>> chosen;
    for (Group& g : groups)
    {
        // If at least one variant of a mask runs, its failing siblings are dropped here and do not
        // mark the program unsupported. If none runs, the failing ones are passed on so that
        // AddSubProgram records the failure.
        std::vector<SubProgram*>& take = g.running.empty() ? g.failing : g.running;
        std::vector<SubProgram*>& drop = g.running.empty() ? g.running : g.failing;
        for (SubProgram* s : take)
            chosen.emplace_back(s, g.mask);
        for (SubProgram* s : drop)
            DestroySubProgramObject(s);
    }
    Program* program = new Program((int)chosen.size());
    for (const auto& c : chosen)
        program->AddSubProgram(c.first, (uint32_t)c.second, (uint32_t)(c.second >> 32));
    return program;
}
}
