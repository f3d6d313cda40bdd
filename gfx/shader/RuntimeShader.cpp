/*
 * Turns shader tags into light modes, queues and render-path choices, and decides which passes and
 * subshaders the device can run. Tag texts become integer IDs in one process-wide table, and
 * passes and subshaders store ID pairs that are turned back into text when a mode or queue is
 * read. Support comes from SubShader::IsSupported, which asks each Pass and may reorder or drop
 * passes. RuntimeShader::UpdateSubShaderChoice then has every subshader recompute its flags and
 * picks one subshader per render path under the LOD limit. Passes are shared by reference count,
 * so dropping one here leaves it alive for its other holders.
 */
#include "gfx/shader/RuntimeShader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/SortedIntSet.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/ShaderProgram.h"

namespace Glimmer
{
namespace
{
// Changes ASCII letters only, so the result does not depend on the locale and other bytes pass
// through as they are.
std::string ToUpper(const std::string& text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return upper;
}

// An ID is an index into `names`, and `ids` finds it by upper-cased text. Both must grow and be
// emptied together, since the next ID is taken from the size of `names`.
struct TagTable
{
    std::vector<std::string> names;
    std::map<std::string, int> ids;  // upper-cased text -> ID
};

// Allocated once and never destroyed, so tag lookups still work while static objects are being
// torn down.
TagTable& Tags()
{
    static TagTable* table = new TagTable();
    return *table;
}

int g_GlobalMaximumLOD = INT_MAX;

// FindLightModeByName returns an index into this array, so the order must match LightMode. The
// texts must stay upper case, because they are compared with upper-cased input.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",      "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

// Tag IDs the model tests often, looked up once per tag table.
struct KnownTags
{
    int lightMode, requireOptions, queue, forceNoShadowCasting, ignoreProjector, trueValue;
};
// Starts unequal to the table's generation, so the first GetKnownTags call fills the cache.
int g_KnownTagsGeneration = -1;
int g_TagTableGeneration = 0;
KnownTags g_KnownTags;

// Looking the IDs up also adds the texts to the table, so each known ID is 0 or more and can never
// equal the -1 that FindTag gives for an absent tag. Comparisons with trueValue rely on this.
const KnownTags& GetKnownTags()
{
    if (g_KnownTagsGeneration != g_TagTableGeneration)
    {
        g_KnownTags.lightMode = GetShaderTagID("LIGHTMODE");
        g_KnownTags.requireOptions = GetShaderTagID("REQUIREOPTIONS");
        g_KnownTags.queue = GetShaderTagID("QUEUE");
        g_KnownTags.forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
        g_KnownTags.ignoreProjector = GetShaderTagID("IGNOREPROJECTOR");
        g_KnownTags.trueValue = GetShaderTagID("true");
        g_KnownTagsGeneration = g_TagTableGeneration;
    }
    return g_KnownTags;
}

int FindTag(const ShaderTagMap& tags, int tagID)
{
    auto it = tags.find(tagID);
    return it == tags.end() ? -1 : it->second;
}

// Reads the tag text rather than the stored light mode info, so it also answers correctly before
// ComputeLightMode has run.
bool IsShadowPass(const Pass& pass)
{
    const int mode = FindLightModeByName(pass.GetLightModeTagText());
    return mode == kLightModeShadowCaster || mode == kLightModeShadowCollector;
}
}

// ---------------------------------------------------------------------------------------------
// Tags, light modes, queues, LOD

int GetShaderTagID(const std::string& text)
{
    TagTable& table = Tags();
    const std::string key = ToUpper(text);
    auto it = table.ids.find(key);
    if (it != table.ids.end())
        return it->second;
    // The first spelling seen is the one kept: after "Queue" is stored as ID 7, "QUEUE" also gives
    // 7 and GetShaderTagName(7) still answers "Queue".
    const int id = (int)table.names.size();
    table.names.push_back(text);
    table.ids.emplace(key, id);
    return id;
}

// The reference points into the table's vector. Adding a new tag may move the strings and clearing
// destroys them, so use or copy the text before either happens.
const std::string& GetShaderTagName(int id)
{
    static const std::string* const unknown = new std::string("<unknown tag>");
    const TagTable& table = Tags();
    if (id < 0 || id >= (int)table.names.size())
        return *unknown;
    return table.names[id];
}

void ClearShaderTagTable()
{
    Tags().names.clear();
    Tags().ids.clear();
    // Numbering restarts at 0 after clearing, so cached IDs could name other texts. The new
    // generation makes GetKnownTags look them up again.
    ++g_TagTableGeneration;
}

const char* GetLightModeName(int mode)
{
    return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : nullptr;
}

int FindLightModeByName(const std::string& text)
{
    const std::string upper = ToUpper(text);
    for (int i = 0; i < kLightModeCount; ++i)
        if (upper == kLightModeNames[i])
            return i;
    return -1;
}

// Matches a queue name as a prefix, then reads the offset: "Transparent-100" gives 2900 and
// "Geometry 10" gives 2010. Blanks may stand before the sign but not after it, so "Geometry + 1"
// is refused. Text after the last digit is ignored.
bool ParseRenderQueue(const std::string& text, int& value)
{
    static const struct
    {
        const char* name;
        int value;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000},
                   {"OVERLAY", 4000}};
    const std::string upper = ToUpper(text);
    for (const auto& q : kQueues)
    {
        const size_t n = std::strlen(q.name);
        if (upper.size() < n || upper.compare(0, n, q.name) != 0)
            continue;
        if (upper.size() == n)
        {
            value = q.value;
            return true;
        }
        // The rest is a decimal offset: leading blanks and a sign allowed, at least one digit.
        size_t i = n;
        // The cast is needed because isspace is undefined for negative char values.
        while (i < upper.size() && std::isspace((unsigned char)upper[i]))
            ++i;
        bool negative = false;
        if (i < upper.size() && (upper[i] == '+' || upper[i] == '-'))
            negative = upper[i++] == '-';
        long long number = 0;
        bool digits = false;
        while (i < upper.size() && upper[i] >= '0' && upper[i] <= '9')
        {
            digits = true;
            // Stops growing once past the int range, so long digit strings cannot overflow the
            // 64-bit number. "Geometry+99999999999" stops at 9999999999 and is clamped to
            // 2147483647 below.
            if (number < INT_MAX)
                number = number * 10 + (upper[i] - '0');
            ++i;
        }
        if (!digits)
            continue;
        if (negative)
            number = -number;
        value = (int)std::clamp<long long>(q.value + number, INT_MIN, INT_MAX);
        return true;
    }
    return false;
}

int GetGlobalMaximumShaderLOD() { return g_GlobalMaximumLOD; }
// Only stores the limit. Shaders keep their current choice until UpdateSubShaderChoice runs on
// them.
void SetGlobalMaximumShaderLOD(int lod) { g_GlobalMaximumLOD = lod; }

// ---------------------------------------------------------------------------------------------
// Pass

Pass::Pass(int kind) : m_Kind(kind) {}

Pass::~Pass()
{
    ReleaseDeviceState();
}

void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

// The size counts once per ID: registering ID 12 with 16 bytes twice adds 16, and the second call
// answers false. Sorted insertion is what lets UsesProperty search by halves.
bool Pass::RegisterUsedProperty(int propertyID, int byteSize)
{
    if (propertyID == -1 || FastPropertyName(propertyID).IsBuiltin())
        return false;
    if (!SortedIntSet::Insert(m_UsedProperties.names, propertyID).second)
        return false;
    m_UsedProperties.valueSize += byteSize;
    return true;
}

bool Pass::UsesProperty(int propertyID) const
{
    return std::binary_search(m_UsedProperties.names.begin(), m_UsedProperties.names.end(), propertyID);
}

// The text keeps the spelling first stored in the tag table, so compare it through
// FindLightModeByName rather than directly.
const std::string& Pass::GetLightModeTagText() const
{
    static const std::string* const empty = new std::string();
    const int value = FindTag(m_Tags, GetKnownTags().lightMode);
    return value == -1 ? *empty : GetShaderTagName(value);
}

// Packs two values into one int: the mode in the upper 16 bits, the soft vegetation flag in bit 0.
// Forward-add (5) with the option gives 5 * 65536 + 1 = 327681, and GetLightMode shifts it back to
// 5. Without a tag the pass counts as vertex lit when lighting is on, else as always.
int Pass::ComputeLightMode(ShaderErrors* errors)
{
    const KnownTags& known = GetKnownTags();
    int mode;
    const int value = FindTag(m_Tags, known.lightMode);
    if (value == -1)
        mode = m_State.GetLighting() ? kLightModeVertex : kLightModeAlways;
    else
    {
        mode = FindLightModeByName(GetShaderTagName(value));
        if (mode < 0)
        {
            const std::string message = "Invalid lightMode: " + GetShaderTagName(value);
            if (errors)
                errors->AddError(message, -1, false, false);
            else
                ErrorString(message.c_str());
            mode = kLightModeAlways;
        }
    }
    int softVegetation = 0;
    const int options = FindTag(m_Tags, known.requireOptions);
    // A substring search, so the option is also found when the tag value lists several.
    if (options != -1 && ToUpper(GetShaderTagName(options)).find("SOFTVEGETATION") != std::string::npos)
        softVegetation = 1;
    m_LightModeInfo = mode * 65536 + softVegetation;
    return mode;
}

// The capability and state checks run on each call, but the combiners are created once, from the
// sheet of the first call that gets that far. Later sheets do not change them. When creation
// fails, the next call tries again.
bool Pass::IsSupported(const PropertySheet* sheet)
{
    const GraphicsCaps& caps = gGraphicsCaps;
    if (m_Kind == kUsePassKind)
        return false;
    if (m_Kind == kGrab)
        return caps.hasRenderToTexture && caps.npot > 0 && caps.hasGrabPass;
    // Without fixed function, program slots 1 and 2 must both be filled; a pass with just one of
    // them is refused.
    if (!caps.hasFixedFunction && !(m_State.GetProgram(1) && m_State.GetProgram(2)))
        return false;
    if (!m_State.IsSupported())
        return false;
    if (m_DeviceState)
        return true;
    const bool lightingOrColors = m_State.GetLighting() || m_State.GetProgram(1) != nullptr ||
                                  m_Channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone ||
                                  m_State.UsesVertexColors();
    m_DeviceState = GetGfxDevice().CreateTextureCombiners((int)m_TextureStages.size(), m_TextureStages.data(), sheet,
                                                          lightingOrColors, m_State.GetSeparateSpecular());
    return m_DeviceState != nullptr;
}

void Pass::ReleaseDeviceState()
{
    m_State.ReleasePrograms();
    if (m_DeviceState && IsGfxDeviceCreated())
        GetGfxDevice().DeleteTextureCombiners(m_DeviceState);
    // A shader let go after the device (at shutdown) still owns its combiner set: plain data,
    // freed here as the device would.
    delete m_DeviceState;
    // With the pointer null, a later IsSupported creates the combiners anew.
    m_DeviceState = nullptr;
}

// ---------------------------------------------------------------------------------------------
// SubShader

SubShader::~SubShader()
{
    // Gives up this subshader's reference to each pass, including those behind the counted part; a
    // pass borrowed elsewhere lives on.
    for (Pass* pass : m_Passes)
        pass->Release();
}

// Belongs before IsSupported has set shadow passes aside. With [A, S] and only A counted,
// appending B gives [A, S, B] with two counted, so S is counted in place of B.
void SubShader::AppendPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_PassCount;
}

// Shifts every pass index by one, so the stored shadow pass indices hold again only after
// ComputeFlags.
void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

// `target` must be a different subshader, because appending to the array being walked would
// invalidate the loop. The Retain supplies the reference that AppendPass takes over.
int SubShader::AppendPassesNamed(const std::string& name, SubShader& target) const
{
    int appended = 0;
    for (Pass* pass : m_Passes)
        if (pass->GetName() == name)
        {
            pass->Retain();
            target.AppendPass(pass);
            ++appended;
        }
    return appended;
}

// Path flags, forward-add flags and the queue are not copied; they keep their defaults until
// ComputeFlags runs on the copy.
SubShader* SubShader::CopyForFallback(const SubShader& source)
{
    SubShader* copy = new SubShader();
    for (Pass* pass : source.m_Passes)
    {
        pass->Retain();
        copy->m_Passes.push_back(pass);
    }
    copy->m_PassCount = (int)source.m_Passes.size();
    copy->m_Tags = source.m_Tags;
    copy->m_LOD = source.m_LOD;
    copy->m_ChannelMask = source.m_ChannelMask;
    copy->m_CastsShadows = source.m_CastsShadows;
    copy->m_ShadowCasterPass = source.m_ShadowCasterPass;
    copy->m_ShadowCollectorPass = source.m_ShadowCollectorPass;
    return copy;
}

int SubShader::GetTag(int tagID) const { return FindTag(m_Tags, tagID); }

// Unsupported shadow passes are set aside without harm. With fixed function, another unsupported
// pass refuses the subshader, except a VERTEXLMRGBM one, which is dropped. Without it such passes
// are dropped, but then only shadow passes may remain: losing A from [A, shadow] is accepted,
// losing A from [A, B, shadow] is not. The array may already have changed when the answer is
// false.
bool SubShader::IsSupported(const PropertySheet* sheet)
{
    const bool fixedFunction = gGraphicsCaps.hasFixedFunction;
    bool removed = false;
    size_t i = 0;
    // Unsupported shadow passes stay in the array but leave the counted part: they are moved behind
    // the counted passes so that the first m_PassCount entries are the ones rendering uses.
    int uncountedShadowPasses = 0;
    // The bound leaves out the passes moved to the end; otherwise the loop would reach them again
    // and move them forever. After an erase `i` stays, since the next pass has slid into its
    // place.
    while (i < m_Passes.size() - uncountedShadowPasses)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet))
        {
            ++i;
            continue;
        }
        if (IsShadowPass(*pass))
        {
            --m_PassCount;
            m_Passes.erase(m_Passes.begin() + i);
            m_Passes.push_back(pass);
            ++uncountedShadowPasses;
            continue;
        }
        if (fixedFunction)
        {
            if (FindLightModeByName(pass->GetLightModeTagText()) == kLightModeVertexLMRGBM)
            {
                pass->Release();
                m_Passes.erase(m_Passes.begin() + i);
                --m_PassCount;
                continue;
            }
            return false;
        }
        pass->Release();
        m_Passes.erase(m_Passes.begin() + i);
        --m_PassCount;
        removed = true;
    }
    if (!removed)
        return true;
    if (m_Passes.empty())
        return false;
    for (Pass* pass : m_Passes)
        if (!IsShadowPass(*pass))
            return false;
    m_OnlyShadowPassesLeft = true;
    return true;
}

// Each path flag is bit `1 << path` of RenderPath: 1 vertex lit, 2 lightmapped vertex lit, 4
// forward, 8 deferred. The light modes computed here decide the flags, and the shadow pass indices
// are found afterwards among the counted passes.
void SubShader::ComputeFlags(ShaderErrors* errors)
{
    m_PathFlags = 0;
    m_ForwardAddUsesShadows = false;
    m_HasForwardAdd = false;
    bool hasAlwaysPass = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->ComputeLightMode(errors))
        {
        case kLightModeVertex: m_PathFlags |= 1; break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM: m_PathFlags |= 2; break;
        case kLightModeForwardBase: m_PathFlags |= 4; break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal: m_PathFlags |= 8; break;
        case kLightModeForwardAdd:
            m_HasForwardAdd = true;
            m_ForwardAddUsesShadows = m_ForwardAddUsesShadows || pass->GetState().UsesShadowKeywords();
            break;
        case kLightModeAlways: hasAlwaysPass = true; break;
        default: break;
        }
    }
    // A subshader with no path-specific pass but an always pass serves vertex lit and forward (1 +
    // 4).
    if (m_PathFlags == 0 && hasAlwaysPass)
        m_PathFlags = 5;
    m_ShadowCasterPass = FindPassByLightMode(kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassByLightMode(kLightModeShadowCollector);
    const KnownTags& known = GetKnownTags();
    if (FindTag(m_Tags, known.forceNoShadowCasting) == known.trueValue)
        m_CastsShadows = false;
    // -1 means no queue of its own, and GetSubShaderQueue then answers the shader's. It also stays
    // -1 when the text does not parse.
    m_RenderQueue = -1;
    const int queue = FindTag(m_Tags, known.queue);
    if (queue != -1 && !ParseRenderQueue(GetShaderTagName(queue), m_RenderQueue))
    {
        const std::string message = "Undefined Queue: '" + GetShaderTagName(queue) + "'";
        ErrorString(message.c_str());
    }
}

// Searches the counted passes only, so a shadow pass set aside as unsupported is not found. A pass
// without the tag matches no mode, not even kLightModeAlways.
int SubShader::FindPassByLightMode(int mode) const
{
    for (int i = 0; i < m_PassCount; ++i)
        if (FindLightModeByName(m_Passes[i]->GetLightModeTagText()) == mode)
            return i;
    return -1;
}

void SubShader::ComputeChannelMask(const PropertySheet* sheet)
{
    m_ChannelMask = 0;
    for (Pass* pass : m_Passes)
        m_ChannelMask |= pass->ResolveChannels(sheet);
}

// ---------------------------------------------------------------------------------------------
// RuntimeShader

RuntimeShader::RuntimeShader() : m_DefaultProperties(new PropertySheet())
{
    // The array has no initializer in the class, so without this the paths would hold
    // indeterminate values until the first UpdateSubShaderChoice.
    for (int& p : m_PathSubShader)
        p = -1;
}

RuntimeShader::~RuntimeShader()
{
    for (SubShader* sub : m_SubShaders)
        delete sub;
    m_DefaultProperties->Release();
}

// Flags must be computed first, as the choice reads them. Each path takes the first subshader
// within the LOD limit that serves it; the active one is the first within the limit, whatever it
// serves.
void RuntimeShader::UpdateSubShaderChoice(ShaderErrors* errors)
{
    for (SubShader* sub : m_SubShaders)
        sub->ComputeFlags(errors);
    // -1 means the shader has no limit of its own and follows the global one.
    const int limit = m_MaximumLOD == -1 ? g_GlobalMaximumLOD : m_MaximumLOD;
    m_ActiveSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (int i = 0; i < (int)m_SubShaders.size(); ++i)
        {
            const SubShader& sub = *m_SubShaders[i];
            if (sub.GetLOD() > limit)
                continue;
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if (sub.GetPathFlags() & (1 << path))
            {
                m_PathSubShader[path] = i;
                break;
            }
        }
    }
    // A path is offered only when no more basic path is served by an earlier subshader; the
    // lightmapped vertex-lit path is never withdrawn.
    for (int path : {0, 2, 3})
    {
        if (m_PathSubShader[path] == -1)
            continue;
        for (int q = 0; q < path; ++q)
            if (m_PathSubShader[q] != -1 && m_PathSubShader[q] < m_PathSubShader[path])
            {
                m_PathSubShader[path] = -1;
                break;
            }
    }
    // When the limit excludes every subshader, the paths stay -1 but the active index falls back
    // to 0, so that code indexing with it still finds an entry.
    if (m_ActiveSubShader < 0)
        m_ActiveSubShader = 0;
    // ParseRenderQueue leaves its output alone on failure, so a missing or unknown queue text
    // gives 2000, the geometry queue.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const KnownTags& known = GetKnownTags();
    const SubShader& active = *m_SubShaders[m_ActiveSubShader];
    const int queue = active.GetTag(known.queue);
    if (queue != -1 && !ParseRenderQueue(GetShaderTagName(queue), m_RenderQueue))
    {
        const std::string message = "Undefined Queue: '" + GetShaderTagName(queue) + "'";
        ErrorString(message.c_str());
    }
    m_IgnoreProjector = active.GetTag(known.ignoreProjector) == known.trueValue;
}

int RuntimeShader::GetTag(int tagID, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return m_SubShaders[m_ActiveSubShader]->GetTag(tagID);
    for (const SubShader* sub : m_SubShaders)
    {
        const int value = sub->GetTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

int RuntimeShader::GetSubShaderQueue(int index) const
{
    if (index >= 0 && index < (int)m_SubShaders.size() && m_SubShaders[index]->GetRenderQueue() != -1)
        return m_SubShaders[index]->GetRenderQueue();
    return m_RenderQueue;
}

// Matches the exact case and takes the first pair. The pointer is into the dependency list and
// lasts until that list changes.
const std::string* RuntimeShader::FindDependency(const std::string& name) const
{
    for (const auto& d : m_Dependencies)
        if (d.first == name)
            return &d.second;
    return nullptr;
}

PropertySheet* RuntimeShader::CreatePropertySheet() const
{
    return new PropertySheet(*m_DefaultProperties);
}

// Covers the passes set aside behind the counted part too. A shared pass loses its state for every
// shader that holds it.
void RuntimeShader::ReleaseDeviceStates()
{
    for (SubShader* sub : m_SubShaders)
        for (int i = 0; i < sub->GetTotalPassCount(); ++i)
            sub->GetPass(i)->ReleaseDeviceState();
}

// A pass shared by several subshaders is visited once for each of them.
void RuntimeShader::UpdateStateProperties(UInt32 hash, const PropertySheet* sheet)
{
    for (SubShader* sub : m_SubShaders)
        for (int i = 0; i < sub->GetTotalPassCount(); ++i)
            sub->GetPass(i)->GetState().GetDeviceStates((int)hash, sheet);
}
}
