#pragma once

#include <string>
#include <vector>

#include "foundation/DynamicArray.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/FastPropertyName.h"

// GPU programs as the devices and the shader loader share them:
//   - GpuProgram / GpuProgramGL: the device's program object (family tag, support flag; the GL
//     family keeps its text and one GL program per fog mode);
//   - GpuProgramParameters: the uniforms, textures and buffers a program reads, with the built-in
//     slots the device fills itself;
//   - the packed per-draw value buffer that PrepareValues fills from property sheets and the device
//     reads back in the same order;
//   - which program texts the running device accepts and the factory that turns one into a program.
// Main thread only.

namespace Glimmer
{
class PropertySheet;
class ShaderErrors;
}

enum GpuProgramImplType
{
    kShaderImplUndefined = -1,
    kShaderImplGLSLES20 = 6,  // GLSL program for OpenGL ES 2.0
};

class GpuProgramParameters;

class GpuProgram
{
public:
    GpuProgram() : m_ImplType(kShaderImplUndefined), m_NotSupported(false) {}
    virtual ~GpuProgram() {}
    // Per-draw apply of the program family (the GLSL family uploads through its own path).
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) = 0;
    // False when the program failed to build or needs more texture units than the device has.
    virtual bool IsSupported() const { return !m_NotSupported; }

    int GetImplType() const { return m_ImplType; }

protected:
    int m_ImplType;
    bool m_NotSupported;
};

// Programs of the GL family: the text the object keeps and one GL program per fog mode
// (0 none, 1 linear, 2 exponential, 3 exponential squared), all 0 at construction.
class GpuProgramGL : public GpuProgram
{
public:
    GpuProgramGL() { m_GLPrograms[0] = m_GLPrograms[1] = m_GLPrograms[2] = m_GLPrograms[3] = 0; }
    UInt32 GetGLProgram(int fogMode) const { return m_GLPrograms[fogMode]; }
    const std::string& GetSourceText() const { return m_SourceText; }

protected:
    std::string m_SourceText;
    UInt32 m_GLPrograms[4];
};

// Collects the names of the non-built-in parameters of a program once each, and the bytes their
// values take in the packed buffer (16 per vector, 68 per matrix, 80 per texture, 4 per buffer).
struct PropertyNamesSet
{
    std::vector<int> names;  // ascending property IDs
    int valueSize = 0;
};

class GpuProgramParameters
{
public:
    // type of a value parameter
    enum { kTypeFloat = 0, kTypeInt = 1, kTypeBool = 2 };
    enum { kStatusEmpty = 0, kStatusChanged = 1, kStatusReady = 2 };

    struct ValueParameter
    {
        FastPropertyName name;
        int index;        // GL uniform location
        int arraySize;    // always 1: arrays are split into one parameter per element
        int type;         // kTypeFloat, kTypeInt, kTypeBool
        UInt8 rowCount;   // 1 for vectors
        UInt8 colCount;   // components of a vector, columns of a matrix
    };
    struct TextureParameter
    {
        FastPropertyName name;
        int index;         // texture unit
        int samplerIndex;  // -1 on OpenGL ES
        int dimension;     // 2 2D, 4 cube
    };
    struct BufferParameter
    {
        FastPropertyName name;
        int index;
    };
    typedef dynamic_array<ValueParameter> ValueParameterArray;
    typedef std::vector<TextureParameter> TextureParameterArray;
    typedef dynamic_array<BufferParameter> BufferParameterArray;

    GpuProgramParameters();
    virtual ~GpuProgramParameters() {}

    // When the name is the built-in instance vector ("quarn_Scale"), only its slot takes the
    // location and component count; otherwise a vector parameter is appended (16 packed bytes).
    void AddVectorParam(int index, int type, int componentCount, const char* name, PropertyNamesSet* collector);
    // Built-in instance matrices (slots 0-14) only fill their slot; otherwise a matrix parameter
    // of 68 packed bytes is appended.
    void AddMatrixParam(int index, const char* name, int rowCount, int colCount, PropertyNamesSet* collector);
    void AddTextureParam(int unit, int samplerIndex, const char* name, int dimension, PropertyNamesSet* collector);
    // Does not change the status.
    void AddBufferParam(int index, const char* name, PropertyNamesSet* collector);

    // After additions: sorts the value parameters by name and rebuilds the name index; status 2.
    virtual void MakeReady();

    // The value parameters in packed-buffer order (made ready first). Every reader goes through it.
    const ValueParameterArray& GetValueParams() const;
    const TextureParameterArray& GetTextureParams() const { return m_TextureParams; }
    const BufferParameterArray& GetBufferParams() const { return m_BufferParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    const ValueParameter* FindValueParam(FastPropertyName name) const;
    // The first texture parameter of that name and dimension.
    const TextureParameter* FindTextureParam(FastPropertyName name, int dimension) const;
    // Bytes of the packed per-draw value buffer of a program with these parameters.
    int GetValuesSize() const { return m_ValuesSize; }
    int GetStatus() const { return m_Status; }

    // Writes the packed buffer at `dest` (GetValuesSize bytes) and answers its end. Built-in names
    // read the device's values; others the sheet (may be null), then the global sheet, then the
    // lookup's default:
    //   vector: 16 bytes (a one-component parameter stores (value, 0, 0, 0));
    //   matrix: count n then n floats (at most 16);
    //   texture: the 80-byte binding record of the environment of the parameter's dimension;
    //   buffer: the first word of the handle property.
    UInt8* PrepareValues(const Glimmer::PropertySheet* sheet, UInt8* dest) const;

private:
    void Collect(PropertyNamesSet* collector, FastPropertyName name, int bytes);
    void AppendValueParam(const char* name, int index, int type, int rows, int cols, int bytes,
                          PropertyNamesSet* collector);

    mutable ValueParameterArray m_ValueParams;
    mutable dynamic_array<std::pair<int, UInt32>> m_NameIndex;  // (name, position << 16 | 0xFFFF)
    TextureParameterArray m_TextureParams;
    BufferParameterArray m_BufferParams;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize;
    mutable int m_Status;
};

class ChannelAssigns;

// What program creation reports to the shader loader. Objects are created on demand and owned.
struct GpuProgramCreateInfo
{
    GpuProgramCreateInfo() = default;
    ~GpuProgramCreateInfo();
    GpuProgramCreateInfo(const GpuProgramCreateInfo&) = delete;
    GpuProgramCreateInfo& operator=(const GpuProgramCreateInfo&) = delete;

    GpuProgramParameters& GetParameters();
    Glimmer::ShaderErrors& GetErrors();
    ChannelAssigns& GetChannels();

    // The loader keeps one parameter set per fog mode (set by the GLSL program).
    bool perFogModeParameters = false;
    GpuProgramParameters* parameters = nullptr;
    Glimmer::ShaderErrors* errors = nullptr;
    ChannelAssigns* channels = nullptr;
    // Optional, the caller's: receives the names of the non-built-in parameters.
    PropertyNamesSet* usedNames = nullptr;
};

// Whether the running device accepts a program text (by its kind marker; the null device accepts
// everything). "!!ATIfs1.0" also prints "@TODO: found ATIfs1.0 shader; those are not supported
// anymore".
bool IsGpuProgramTextSupported(const std::string& text);

// The program for a text, or null: refused kinds silently (ATIfs with the printed line); "!!GLES"
// on the OpenGL ES 2.0 device a GLSL program of the text after the marker; "!!error" prints
// "Shader had programs with errors, disabling subshader"; an empty text records "Empty program
// string", any other "Unrecognized program string: <first ten characters> ..." in the create
// info's errors (line -1).
GpuProgram* CreateGpuProgramFromText(const std::string& text, GpuProgramCreateInfo& info);
