/*
 * Builds the parameter tables of GPU programs, packs their values for a draw, and decides which
 * program texts become programs. The Add methods fill the tables and sum the packed size; the
 * first read of the value parameters after that sorts them by name index. PrepareValues then
 * writes values, textures and buffers in that order, so a reader of the buffer has to walk the
 * same tables the same way. Support check and factory share one classification of the text, and
 * the factory leaves its errors in the create info.
 */
#include "gfx/device/GpuProgram.h"

#include <algorithm>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/SortedIntSet.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GlslGpuProgramGLES20.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/ShaderErrors.h"
#include "gfx/shader/TexEnv.h"

namespace
{
constexpr int kNullDeviceRenderer = 4;
constexpr int kGLESRendererAlternative = 10;

bool StartsWith(const std::string& text, const char* marker)
{
    // A text shorter than the marker compares unequal, so no length check is needed.
    return text.compare(0, std::strlen(marker), marker) == 0;
}

const char* const kRefusedGLMarkers[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0",
                                         "!!GLSL",     "!!GLES3"};
const char* const kRefusedOtherMarkers[] = {
    "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
    "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0",
    "ds_5_0", "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps"};

int CurrentRenderer()
{
    // Without a device the answer is -1, which matches no renderer, so "!!GLES" texts are then
    // refused.
    GfxDevice* device = GetGfxDevicePointer();
    return device ? device->GetRenderer() : -1;
}

bool IsGLESRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGLESRendererAlternative;
}

// 0 refused, 1 accepted, 2 ATIfs (refused after its line), 3 any other text.
int ClassifyProgramText(const std::string& text)
{
    // Must run before the "!!GLES" test below: "!!GLES3" also begins with that marker and would
    // otherwise be accepted as its shorter form.
    for (const char* m : kRefusedGLMarkers)
        if (StartsWith(text, m))
            return 0;
    if (StartsWith(text, "!!GLES"))
        return IsGLESRenderer(CurrentRenderer()) ? 1 : 0;
    if (StartsWith(text, "!!ATIfs1.0"))
        return 2;
    for (const char* m : kRefusedOtherMarkers)
        if (StartsWith(text, m))
            return 0;
    // Empty text and "!!error" also end here; CreateGpuProgramFromText tells them apart.
    return 3;
}
}

// ---------------------------------------------------------------------------------------------
// Parameters

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray), m_NameIndex(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_ValuesSize(0), m_Status(kStatusEmpty)
{
}

void GpuProgramParameters::Collect(PropertyNamesSet* collector, FastPropertyName name, int bytes)
{
    if (!collector || name.IsBuiltin())
        return;
    // The size grows only when the name is new to the set, so a name shared by several parameters
    // is counted once here, while m_ValuesSize counts each parameter.
    if (SortedIntSet::Insert(collector->names, name.index).second)
        collector->valueSize += bytes;
}

void GpuProgramParameters::AppendValueParam(const char* name, int index, int type, int rows, int cols, int bytes,
                                            PropertyNamesSet* collector)
{
    ValueParameter p;
    p.name.Init(name);
    p.index = index;
    p.arraySize = 1;
    p.type = type;
    p.rowCount = (UInt8)rows;
    p.colCount = (UInt8)cols;
    m_ValueParams.push_back(p);
    m_ValuesSize += bytes;
    // Marks the order and the name index as stale; the next GetValueParams call rebuilds both.
    m_Status = kStatusChanged;
    Collect(collector, p.name, bytes);
}

void GpuProgramParameters::AddVectorParam(int index, int type, int componentCount, const char* name,
                                          PropertyNamesSet* collector)
{
    // A built-in instance vector takes no room in the packed buffer and is not reported to the
    // collector.
    if (!RegisterBuiltinInstanceVector(m_BuiltinParams, name, index, componentCount))
        AppendValueParam(name, index, type, 1, componentCount, 16, collector);
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rowCount, int colCount,
                                          PropertyNamesSet* collector)
{
    // 68 bytes are a 4-byte count plus up to 16 floats of 4 bytes.
    if (!RegisterBuiltinInstanceMatrix(m_BuiltinParams, name, index, rowCount, colCount))
        AppendValueParam(name, index, kTypeFloat, rowCount, colCount, 68, collector);
}

void GpuProgramParameters::AddTextureParam(int unit, int samplerIndex, const char* name, int dimension,
                                           PropertyNamesSet* collector)
{
    TextureParameter t;
    t.name.Init(name);
    t.index = unit;
    t.samplerIndex = samplerIndex;
    t.dimension = dimension;
    m_TextureParams.push_back(t);
    // Adds the size of the whole binding record, since PrepareValues copies it as raw bytes.
    m_ValuesSize += (int)sizeof(PreparedTexEnv);
    m_Status = kStatusChanged;
    Collect(collector, t.name, (int)sizeof(PreparedTexEnv));
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* collector)
{
    BufferParameter b;
    b.name.Init(name);
    b.index = index;
    m_BufferParams.push_back(b);
    // The status can stay as it is because buffers are neither sorted nor part of the name index.
    m_ValuesSize += 4;
    Collect(collector, b.name, 4);
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusChanged)
    {
        // Sorting moves the elements, so pointers from FindValueParam do not outlive a later
        // addition. Texture and buffer parameters keep the order they were added in.
        std::sort(m_ValueParams.begin(), m_ValueParams.end(),
                  [](const ValueParameter& a, const ValueParameter& b) { return a.name.index < b.name.index; });
        // Built after the sort because each entry stores a position in the sorted array. Position
        // 2 becomes 0x0002FFFF, and FindValueParam gets 2 back by shifting right 16 bits;
        // positions must therefore fit in 16 bits.
        m_NameIndex.resize_uninitialized(0);
        for (size_t i = 0; i < m_ValueParams.size(); ++i)
            m_NameIndex.push_back(std::make_pair(m_ValueParams[i].name.index, (UInt32)(i << 16) | 0xFFFFu));
        std::sort(m_NameIndex.begin(), m_NameIndex.end(),
                  [](const std::pair<int, UInt32>& a, const std::pair<int, UInt32>& b) { return a.first < b.first; });
    }
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameterArray& GpuProgramParameters::GetValueParams() const
{
    // The sort is delayed until a read, so a run of additions costs one sort. The cast lets const
    // readers trigger it.
    if (m_Status == kStatusChanged)
        const_cast<GpuProgramParameters*>(this)->MakeReady();
    return m_ValueParams;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(FastPropertyName name) const
{
    // Fetched before the loop because this call may rebuild m_NameIndex, which the loop walks.
    const ValueParameterArray& values = GetValueParams();
    for (const std::pair<int, UInt32>& entry : m_NameIndex)
        if (entry.first == name.index)
            return &values[entry.second >> 16];
    return nullptr;
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(FastPropertyName name,
                                                                                     int dimension) const
{
    for (const TextureParameter& t : m_TextureParams)
        if (t.name == name && t.dimension == dimension)
            return &t;
    return nullptr;
}

UInt8* GpuProgramParameters::PrepareValues(const Glimmer::PropertySheet* sheet, UInt8* dest) const
{
    UInt8* cursor = dest;
    // Going through GetValueParams fixes the order before the first byte is written.
    for (const ValueParameter& p : GetValueParams())
    {
        if (p.rowCount == 1)
        {
            if (p.colCount == 1)
            {
                // Padded to four floats so that every vector takes 16 bytes, whatever its
                // component count.
                const float value[4] = {Glimmer::LookupFloat(sheet, p.name), 0.0f, 0.0f, 0.0f};
                std::memcpy(cursor, value, 16);
            }
            else
            {
                std::memcpy(cursor, &Glimmer::LookupVector(sheet, p.name), 16);
            }
            cursor += 16;
        }
        else
        {
            // At least 16 floats are requested even for small matrices: a 3 × 3 asks for 16, not
            // 9.
            const int wanted = std::max(p.arraySize * p.rowCount * p.colCount, 16);
            int count = 0;
            const float* values = Glimmer::LookupMatrix(sheet, p.name, wanted, &count);
            // Keeps the copy within the 68 bytes reserved per matrix.
            if (count > 16)
                count = 16;
            std::memcpy(cursor, &count, 4);
            std::memcpy(cursor + 4, values, (size_t)count * 4);
            // Advances by what was written, not by the reserved 68: a count of 9 moves 40 bytes. A
            // reader must use the stored count to find the next value, and the returned end can
            // lie before dest + GetValuesSize().
            cursor += 4 + 4 * count;
        }
    }
    for (const TextureParameter& t : m_TextureParams)
    {
        PreparedTexEnv binding;
        Glimmer::TexEnv* env = Glimmer::LookupTexEnv(sheet, t.name, t.dimension);
        env->PrepareBinding(t.name.index, -1, sheet, binding);
        std::memcpy(cursor, &binding, sizeof(binding));
        cursor += sizeof(binding);
    }
    for (const BufferParameter& b : m_BufferParams)
    {
        const UInt32 word = Glimmer::LookupHandle(sheet, b.name);
        std::memcpy(cursor, &word, 4);
        cursor += 4;
    }
    return cursor;
}

// ---------------------------------------------------------------------------------------------
// Create info

GpuProgramCreateInfo::~GpuProgramCreateInfo()
{
    // Deleting null does nothing, so objects that were never requested need no check. usedNames
    // belongs to the caller and is left alone.
    delete parameters;
    delete errors;
    delete channels;
}

GpuProgramParameters& GpuProgramCreateInfo::GetParameters()
{
    // The pointer stays null until the first request, and later calls return the same object.
    if (!parameters)
        parameters = new GpuProgramParameters();
    return *parameters;
}

Glimmer::ShaderErrors& GpuProgramCreateInfo::GetErrors()
{
    if (!errors)
        errors = new Glimmer::ShaderErrors();
    return *errors;
}

ChannelAssigns& GpuProgramCreateInfo::GetChannels()
{
    if (!channels)
        channels = new ChannelAssigns();
    return *channels;
}

// ---------------------------------------------------------------------------------------------
// Program texts

bool IsGpuProgramTextSupported(const std::string& text)
{
    // Tested before classification, which would refuse "!!GLES" on this renderer.
    if (CurrentRenderer() == kNullDeviceRenderer)
        return true;
    const int kind = ClassifyProgramText(text);
    if (kind == 2)
        PrintConsole("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
    // Kind 3 counts as supported, so unrecognized text passes here and fails in the factory, where
    // the error is recorded.
    return kind == 1 || kind == 3;
}

GpuProgram* CreateGpuProgramFromText(const std::string& text, GpuProgramCreateInfo& info)
{
    const int kind = ClassifyProgramText(text);
    if (kind == 0)
        return nullptr;
    if (kind == 2)
    {
        PrintConsole("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return nullptr;
    }
    // 6 is the length of "!!GLES"; the program receives the text after it.
    if (kind == 1)
        return new GlslGpuProgramGLES20(text.substr(6), info);
    if (text == "!!error")
    {
        PrintConsole("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (text.empty())
    {
        info.GetErrors().AddShaderError("Empty program string", -1, false);
        return nullptr;
    }
    char message[64];
    // Ten characters at most are quoted, so the longest message is 43 characters and fits the
    // array with its terminator.
    std::snprintf(message, sizeof(message), "Unrecognized program string: %.10s ...", text.c_str());
    info.GetErrors().AddShaderError(message, -1, false);
    return nullptr;
}
