/*
 * Builds GLSL programs from source text and feeds them their values at draw time. One program
 * object holds up to four variants: variant 0 is compiled in the constructor, and variants 1 to 3
 * are made on request by patching fog into the same source. After linking, reflection turns the
 * active uniforms into a parameter list, and a per-variant cache is sized from that list. Applying
 * a program walks a packed buffer in the order of the same list and uploads only the values that
 * changed. Programs are made current through the device where possible, so that its record matches
 * GL.
 */
#include "gfx/gles20/GlslGpuProgramGLES20.h"

#include <cstdio>
#include <cstring>

#include "foundation/GlslFogPatch.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"

#ifndef GL_SAMPLER_2D_SHADOW_EXT
#define GL_SAMPLER_2D_SHADOW_EXT 0x8B62
#endif

namespace
{
// Ties a GLSL attribute name to its location, mesh channel and program input. CompileAndLink
// searches the vertex source for each name in this order. The locations must agree with the
// attribute indices in GfxDeviceGLES20::DrawImmediate: 0 position, 1 colour, 2 normal, 3 and up
// texture coordinates. A source that contains the name with location -1 ends the binding loop with
// an error.
const GlslAttributeBinding kAttributeTable[] = {
    {"_glesVertex", 0, "Vertex", kVertexCompVertex},
    {"_glesColor", 1, "Color", kVertexCompColor},
    {"_glesNormal", 2, "Normal", kVertexCompNormal},
    {"_gles_unused__", -1, "", kVertexCompTexCoord},
    {"_glesMultiTexCoord0", 3, "TexCoord", kVertexCompTexCoord0},
    {"_glesMultiTexCoord1", 4, "TexCoord1", kVertexCompTexCoord1},
    {"_glesMultiTexCoord2", 5, "TexCoord2", kVertexCompTexCoord2},
    {"_glesMultiTexCoord3", 6, "TexCoord3", kVertexCompTexCoord2 + 1},
    {"_glesMultiTexCoord4", 7, "TexCoord4", kVertexCompTexCoord2 + 2},
    {"_glesMultiTexCoord5", 8, "TexCoord5", kVertexCompTexCoord2 + 3},
    {"_glesMultiTexCoord6", 9, "TexCoord6", kVertexCompTexCoord2 + 4},
    {"_glesMultiTexCoord7", 10, "TexCoord7", kVertexCompTexCoord7},
};

// Pairs a uniform name as GLSL reports it with the parameter name it is registered under.
struct NameMapping
{
    const char* glsl;
    const char* parameter;
};
const NameMapping kNameMap[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_NormalMatrix", "_glesNormalMatrix"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"gl_TextureMatrix0", "glstate_matrix_texture0"},
    {"gl_TextureMatrix1", "glstate_matrix_texture1"},
    {"gl_TextureMatrix2", "glstate_matrix_texture2"},
    {"gl_TextureMatrix3", "glstate_matrix_texture3"},
    {"gl_TextureMatrix4", "glstate_matrix_texture4"},
    {"gl_TextureMatrix5", "glstate_matrix_texture5"},
    {"gl_TextureMatrix6", "glstate_matrix_texture6"},
    {"gl_TextureMatrix7", "glstate_matrix_texture7"},
    {"_glesLightSource[0].diffuse", "quarn_LightColor0"},
    {"_glesLightSource[1].diffuse", "quarn_LightColor1"},
    {"_glesLightSource[2].diffuse", "quarn_LightColor2"},
    {"_glesLightSource[3].diffuse", "quarn_LightColor3"},
    {"_glesLightSource[0].position", "quarn_LightPosition0"},
    {"_glesLightSource[1].position", "quarn_LightPosition1"},
    {"_glesLightSource[2].position", "quarn_LightPosition2"},
    {"_glesLightSource[3].position", "quarn_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "quarn_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "quarn_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "quarn_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "quarn_SpotDirection3"},
    {"_glesLightSource[0].atten", "quarn_LightAtten0"},
    {"_glesLightSource[1].atten", "quarn_LightAtten1"},
    {"_glesLightSource[2].atten", "quarn_LightAtten2"},
    {"_glesLightSource[3].atten", "quarn_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Gives null when there is no device or when it uses another renderer; the check is what makes the
// downcast valid. Callers handle null by calling GL directly or skipping the step.
GfxDeviceGLES20* GetGLES20Device()
{
    GfxDevice* device = GetGfxDevicePointer();
    return device && device->GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(device)
                                                                     : nullptr;
}

// Counts matches that do not overlap. The search text must not be empty, since the scan moves on
// by its length.
int CountOccurrences(const std::string& text, const char* what)
{
    int n = 0;
    const size_t len = std::strlen(what);
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + len))
        ++n;
    return n;
}

void LogGlslError(const char* format, const char* text)
{
    // Large enough for a full 4096-byte info log plus the text around it; anything longer is cut
    // off by snprintf.
    char message[4200];
    std::snprintf(message, sizeof(message), format, text);
    ErrorString(message);
}
}

// Registers one reflected uniform under the given name. Vectors pass a type code (0 float, 1 int,
// 2 bool) and a component count. Samplers are also given a texture unit through glUniform1i, which
// acts on the current program, so the program must be in use before this is called.
void AddGlslUniformParam(GpuProgramParameters& params, const char* name, int location, GLenum type,
                         PropertyNamesSet* collector)
{
    switch (type)
    {
        case GL_FLOAT: params.AddVectorParam(location, 0, 1, name, collector); break;
        case GL_FLOAT_VEC2: params.AddVectorParam(location, 0, 2, name, collector); break;
        case GL_FLOAT_VEC3: params.AddVectorParam(location, 0, 3, name, collector); break;
        case GL_FLOAT_VEC4: params.AddVectorParam(location, 0, 4, name, collector); break;
        case GL_INT: params.AddVectorParam(location, 1, 1, name, collector); break;
        case GL_INT_VEC2: params.AddVectorParam(location, 1, 2, name, collector); break;
        case GL_INT_VEC3: params.AddVectorParam(location, 1, 3, name, collector); break;
        case GL_INT_VEC4: params.AddVectorParam(location, 1, 4, name, collector); break;
        case GL_BOOL: params.AddVectorParam(location, 2, 1, name, collector); break;
        case GL_BOOL_VEC2: params.AddVectorParam(location, 2, 2, name, collector); break;
        case GL_BOOL_VEC3: params.AddVectorParam(location, 2, 3, name, collector); break;
        case GL_BOOL_VEC4: params.AddVectorParam(location, 2, 4, name, collector); break;
        case GL_FLOAT_MAT3: params.AddMatrixParam(location, name, 3, 3, collector); break;
        case GL_FLOAT_MAT4: params.AddMatrixParam(location, name, 4, 4, collector); break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW_EXT:
        case GL_SAMPLER_CUBE:
        {
            // Units are handed out in the order samplers are met: the first sampler added to an
            // empty list gets unit 0, the next unit 1. The same number is stored with the
            // parameter, and later tells ApplyGpuProgramES20 where to bind the texture.
            const int unit = (int)params.GetTextureParams().size();
            params.AddTextureParam(unit, -1, name, type == GL_SAMPLER_CUBE ? kTexDimCUBE : kTexDim2D, collector);
            gGL.Uniform1i(location, unit);
            break;
        }
        default: break;  // GL_FLOAT_MAT2 and everything else is not handed to programs
    }
}

// ---------------------------------------------------------------------------------------------
// Uniform cache

void UniformCache::Create(const GpuProgramParameters& params, int extraLocation0, int extraLocation1)
{
    // Frees earlier contents, and also resets m_MatrixCount to 0, which the add step below counts
    // up from.
    Destroy();
    int highest = -1;
    // Vector entries are indexed directly by uniform location, so the table has to reach the
    // highest location in use. Matrices are left out because they have their own list.
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        if (p.rowCount == 1 && p.arraySize == 1 && p.index > highest)
            highest = p.index;
    const int builtin = params.GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex;
    // These locations are not among the value parameters but are set through the same cache. A
    // location of -1 does not raise the maximum.
    for (int location : {builtin, extraLocation0, extraLocation1})
        if (location > highest)
            highest = location;
    // With a highest location of 5 there are 6 entries of four floats, 96 bytes in all. With no
    // location at all the count is 0 and nothing is allocated.
    m_Count = highest + 1;
    if (m_Count > 0)
    {
        m_Entries = (float*)AllocateWithLabel((size_t)m_Count * 16, 16, kMemShader, 0, "", __LINE__);
        // Bytes of 0xFF form NaN patterns, which ordinary values do not match bit for bit, so the
        // first Set for a location is uploaded.
        std::memset(m_Entries, 0xFF, (size_t)m_Count * 16);
    }

    // The matrix locations: the packed matrices and the built-in instance ones the device sets.
    int matrices = 0;
    // This count is an upper bound. The same location can appear both as a parameter and as a
    // built-in, and add stores it only once.
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        if (p.rowCount != 1 && p.index >= 0)
            ++matrices;
    const BuiltinShaderParamIndices& builtins = params.GetBuiltinParams();
    for (int k = 0; k < kShaderInstanceMatCount; ++k)
        if (builtins.mat[k].gpuIndex >= 0)
            ++matrices;
    if (matrices == 0)
        return;
    m_Matrices = (MatrixEntry*)AllocateWithLabel((size_t)matrices * sizeof(MatrixEntry), 16, kMemShader, 0, "",
                                                 __LINE__);
    auto add = [&](int location) {
        for (int i = 0; i < m_MatrixCount; ++i)
            if (m_Matrices[i].location == location)
                return;
        m_Matrices[m_MatrixCount].location = location;
        // No value has been sent yet, so the first SetMatrix uploads whatever the contents are.
        m_Matrices[m_MatrixCount].known = 0;
        ++m_MatrixCount;
    };
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        if (p.rowCount != 1 && p.index >= 0)
            add(p.index);
    for (int k = 0; k < kShaderInstanceMatCount; ++k)
        if (builtins.mat[k].gpuIndex >= 0)
            add(builtins.mat[k].gpuIndex);
}

// Can be called repeatedly, and on a cache that holds nothing, because the pointers are cleared
// after freeing. Create and DeleteVariant both rely on that.
void UniformCache::Destroy()
{
    if (m_Entries)
        FreeWithLabel(m_Entries, kMemShader);
    m_Entries = nullptr;
    m_Count = 0;
    if (m_Matrices)
        FreeWithLabel(m_Matrices, kMemShader);
    m_Matrices = nullptr;
    m_MatrixCount = 0;
}

// Marks every cached value as unknown but keeps the storage and the matrix locations, so the next
// Set or SetMatrix for each location reaches GL again.
void UniformCache::Forget()
{
    if (m_Entries)
        std::memset(m_Entries, 0xFF, (size_t)m_Count * 16);
    for (int i = 0; i < m_MatrixCount; ++i)
        m_Matrices[i].known = 0;
}

// Searches the short location list and uploads only when the 16 floats differ from those last
// sent. A location that is not in the list is still uploaded, just without caching. All 16 values
// are compared even for a 3x3 upload, so a change in an unused element causes a redundant upload
// but no wrong one.
void UniformCache::SetMatrix(int location, int rows, int cols, const float* m16)
{
    if (location < 0)
        return;
    for (int i = 0; i < m_MatrixCount; ++i)
    {
        MatrixEntry& entry = m_Matrices[i];
        if (entry.location != location)
            continue;
        // Compared by their bits: a value that only compares equal (0 and -0) is sent again, and
        // the same bits are the same upload.
        if (entry.known && std::memcmp(entry.values, m16, sizeof(entry.values)) == 0)
            return;
        std::memcpy(entry.values, m16, sizeof(entry.values));
        entry.known = 1;
        break;
    }
    UploadGlslMatrix(location, rows, cols, m16);
}

// Uploads a vector of one to four components unless it matches the value last sent to that
// location. Values always arrive as floats, also for int and bool uniforms, and the cache holds
// that float form. The program that owns the cache must be current, because glUniform calls act on
// the current program.
void UniformCache::Set(int location, int components, int type, const float* values)
{
    // A location GL did not give (-1) or beyond the cache has nothing to write to.
    if (location < 0 || location >= m_Count || components < 1 || components > 4)
        return;
    // Each location has four floats whatever its type, but only the components in use are compared
    // and stored.
    float* entry = m_Entries + location * 4;
    const size_t bytes = (size_t)components * 4;
    if (std::memcmp(entry, values, bytes) == 0)
        return;
    std::memcpy(entry, values, bytes);
    if (type == GpuProgramParameters::kTypeFloat)
    {
        switch (components)
        {
            case 1: gGL.Uniform1fv(location, 1, values); break;
            case 2: gGL.Uniform2fv(location, 1, values); break;
            case 3: gGL.Uniform3fv(location, 1, values); break;
            default: gGL.Uniform4fv(location, 1, values); break;
        }
        return;
    }
    // GL accepts the integer calls for both int and bool uniforms, so the two types share this
    // path.
    GLint ints[4];
    for (int i = 0; i < components; ++i)
        ints[i] = (GLint)values[i];  // truncation toward zero
    switch (components)
    {
        case 1: gGL.Uniform1iv(location, 1, ints); break;
        case 2: gGL.Uniform2iv(location, 1, ints); break;
        case 3: gGL.Uniform3iv(location, 1, ints); break;
        default: gGL.Uniform4iv(location, 1, ints); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Tables and text

const GlslAttributeBinding* GetGlslAttributeTable(int* count)
{
    *count = (int)(sizeof(kAttributeTable) / sizeof(kAttributeTable[0]));
    return kAttributeTable;
}

// Needs an exact match, so the order of the table does not matter. Without a match the argument
// itself is returned, so the result lives no longer than the string passed in.
const char* MapGlslUniformName(const char* glslName)
{
    for (const NameMapping& m : kNameMap)
        if (std::strcmp(m.glsl, glslName) == 0)
            return m.parameter;
    return glslName;
}

std::string AddFragmentPrecision(const std::string& fragmentSource)
{
    return InsertFragmentPrecision(fragmentSource, gGraphicsCaps.isAdreno);
}

// ---------------------------------------------------------------------------------------------
// Compilation and reflection

GLuint CompileGlslShader(GLenum type, const std::string& source, bool* compiled)
{
    const GLuint shader = gGL.CreateShader(type);
    const char* text = source.c_str();
    // The null length array tells GL to read the source up to its terminating zero.
    gGL.ShaderSource(shader, 1, &text, nullptr);
    gGL.CompileShader(shader);
    GLint status = 0;
    gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    *compiled = status != 0;
    if (!*compiled)
    {
        char log[4096];
        GLsizei length = 0;
        gGL.GetShaderInfoLog(shader, sizeof(log), &length, log);
        // Ends the log at the reported length. A length that is zero or does not fit the buffer
        // gives an empty string, and then nothing is printed.
        log[length > 0 && length < (GLsizei)sizeof(log) ? length : 0] = '\0';
        if (log[0])
        {
            LogGlslError("-------- failed compiling %s:\n", type == GL_VERTEX_SHADER ? "vertex program"
                                                                                   : "fragment shader");
            PrintConsoleLines(source.c_str(), -1);
            LogGlslError("-------- GLSL error: %s\n\n", log);
        }
    }
    // The shader object is returned even when compilation failed, so the caller must store it and
    // delete it in both cases.
    return shader;
}

void LogGlslProgramError(GLuint program)
{
    char log[4096];
    GLsizei length = 0;
    gGL.GetProgramInfoLog(program, sizeof(log), &length, log);
    log[length > 0 && length < (GLsizei)sizeof(log) ? length : 0] = '\0';
    if (log[0])
        LogGlslError("-------- GLSL error: %s\n\n", log);
}

// Goes through the device when it is the GLES 2.0 one, so that its record of the current program
// stays in step with GL.
void UseGlslProgram(GLuint program)
{
    if (GfxDeviceGLES20* device = GetGLES20Device())
        device->UseProgramCached(program);
    else
        gGL.UseProgram(program);
}

// Reads one active attribute or uniform by index. Size and type are cleared beforehand and the
// name is terminated afterwards, so a query that returns nothing leaves size 0 and an empty name.
void GetGlslActiveVariable(GLuint program, int index, bool attribute, GlslActiveVariable& out)
{
    GLsizei length = 0;
    out.size = 0;
    out.type = 0;
    if (attribute)
        gGL.GetActiveAttrib(program, (GLuint)index, sizeof(out.name), &length, &out.size, &out.type, out.name);
    else
        gGL.GetActiveUniform(program, (GLuint)index, sizeof(out.name), &length, &out.size, &out.type, out.name);
    out.name[length > 0 && length < (GLsizei)sizeof(out.name) ? length : 0] = '\0';
}

// A 3x3 matrix is taken from the upper left of the 4x4 one, column by column: elements 0, 1, 2,
// then 4, 5, 6, then 8, 9, 10. Every other size is sent as a full 4x4.
void UploadGlslMatrix(int location, int rows, int cols, const float* m16)
{
    if (rows == 3 && cols == 3)
    {
        float m3[9];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m3[c * 3 + r] = m16[c * 4 + r];
        gGL.UniformMatrix3fv(location, 1, GL_FALSE, m3);
    }
    else
    {
        gGL.UniformMatrix4fv(location, 1, GL_FALSE, m16);
    }
}

void DeleteGlslProgram(GLuint program)
{
    GfxDeviceGLES20* device = GetGLES20Device();
    // GL only marks a program for deletion while it is current, and may reuse its name later.
    // Switching to program 0 first lets the deletion take effect and keeps the device from
    // remembering a deleted name.
    if (device && device->GetState().lastProgramUsed == (SInt64)program)
        device->UseProgramCached(0);
    gGL.DeleteProgram(program);
}

void ReflectGlslUniforms(GLuint program, GpuProgramParameters& params, PropertyNamesSet* collector)
{
    // AddGlslUniformParam assigns sampler units with glUniform1i, which needs this program to be
    // current.
    UseGlslProgram(program);
    GLint count = 0;
    gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        GlslActiveVariable uniform;
        GetGlslActiveVariable(program, i, false, uniform);
        const char* name = uniform.name;
        const int length = (int)std::strlen(name);
        GLint size = uniform.size;
        const GLenum type = uniform.type;
        // The fog uniforms stay out of the parameter list because ApplyGpuProgramES20 sets them
        // itself from the device's fog state. Names that begin with gl_ are built-ins without a
        // location to set.
        if (std::strcmp(name, "_quarn_FogParams") == 0 || std::strcmp(name, "_quarn_FogColor") == 0 ||
            std::strncmp(name, "gl_", 3) == 0)
            continue;
        const std::string mapped = MapGlslUniformName(name);

        bool suffix = false;
        IsArrayUniformName(name, length, size, &suffix);
        // Limits the elements to indices 0 to 98; the rest of a larger array gets no parameters.
        if (size >= 100)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = 99;
        }
        // Removes the three characters of a trailing "[0]", which GL appends to the name of an
        // array.
        const std::string base = suffix ? std::string(name, (size_t)length - 3) : std::string(name);
        if (size <= 1)
        {
            const int location = gGL.GetUniformLocation(program, name);
            // A one-element array is named like the first element of a longer one, so "weights[0]"
            // becomes "weights0". A plain uniform gets its name from kNameMap instead.
            const std::string parameterName = suffix ? base + "0" : mapped;
            AddGlslUniformParam(params, parameterName.c_str(), location, type, collector);
            continue;
        }
        // Each element becomes a parameter of its own: "weights[0]" with size 3 is looked up as
        // "weights[0]" to "weights[2]" and registered as "weights0" to "weights2". Asking for each
        // location avoids assuming that they are consecutive.
        for (int e = 0; e < size; ++e)
        {
            const std::string element = base + "[" + std::to_string(e) + "]";
            const int location = gGL.GetUniformLocation(program, element.c_str());
            const std::string parameterName = base + std::to_string(e);
            AddGlslUniformParam(params, parameterName.c_str(), location, type, collector);
        }
    }
}

Vector4f ComputeGLESFogParams(const GfxFogParams& fog, int fogMode)
{
    Vector4f v(fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f);
    if (fogMode == kFogLinear)
    {
        const float range = fog.end - fog.start;
        // A range too close to zero gives 0 instead of a huge or infinite factor.
        const float e = (range > 0.0001f || range < -0.0001f) ? 1.0f / range : 0.0f;
        // With these two, z * distance + w equals (end - distance) / (end - start). For start 10
        // and end 110, z is -0.01 and w is 1.1, which gives 1 at distance 10 and 0 at distance
        // 110.
        v.z = -e;
        v.w = fog.end * e;
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// The program

GlslGpuProgramGLES20::GlslGpuProgramGLES20(const std::string& text, GpuProgramCreateInfo& info)
{
    m_ImplType = kShaderImplGLSLES20;
    for (int m = 0; m < 4; ++m)
    {
        m_VertexShaders[m] = m_FragmentShaders[m] = 0;
        // -1 means the variant has no such uniform; UniformCache::Set ignores that location.
        m_FogColorLocation[m] = m_FogParamsLocation[m] = -1;
        m_FogFailed[m] = false;
    }
    info.perFogModeParameters = true;
    if (text.empty())
        return;

    SplitGlslProgramText(text, m_VertexText, m_SourceText);
    // Only the variant without fog is built here; CreateFogVariant needs the stored source texts
    // to build the others. On failure the partly built objects are released and the program is
    // marked as unsupported.
    if (!CompileAndLink(0, m_VertexText, m_SourceText, &info.GetChannels()))
    {
        DeleteVariant(0);
        m_NotSupported = true;
        return;
    }
    GpuProgramParameters& params = info.GetParameters();
    ReflectGlslUniforms(m_GLPrograms[0], params, info.usedNames);
    // Each sampler takes a texture unit of its own, so a program with more samplers than units
    // cannot run on this device.
    if ((int)params.GetTextureParams().size() > gGraphicsCaps.maxTexUnits)
        m_NotSupported = true;
    m_UniformCaches[0].Create(params, -1, -1);
}

GlslGpuProgramGLES20::~GlslGpuProgramGLES20()
{
    for (int m = 0; m < 4; ++m)
        DeleteVariant(m);
}

// Also handles a variant that is half built or was never built, since each object is checked
// first. Clearing the names afterwards makes a second call harmless, and tells CreateFogVariant
// and ApplyGpuProgramES20 that the variant does not exist.
void GlslGpuProgramGLES20::DeleteVariant(int m)
{
    if (m_VertexShaders[m])
        gGL.DeleteShader(m_VertexShaders[m]);
    if (m_FragmentShaders[m])
        gGL.DeleteShader(m_FragmentShaders[m]);
    if (m_GLPrograms[m])
        DeleteGlslProgram(m_GLPrograms[m]);
    m_VertexShaders[m] = m_FragmentShaders[m] = 0;
    m_GLPrograms[m] = 0;
    m_UniformCaches[m].Destroy();
}

bool GlslGpuProgramGLES20::CompileAndLink(int m, const std::string& vertexSource, const std::string& fragmentSource,
                                          ChannelAssigns* channels)
{
    const GLuint program = gGL.CreateProgram();
    // Stored at once, like the shaders below, so that DeleteVariant can release it when a later
    // step fails.
    m_GLPrograms[m] = program;
    // Variant 0 decides the attribute locations and the channel assignments from the source text.
    // Bindings take effect only at link time, so they are all made before glLinkProgram.
    if (m == 0)
    {
        bool stopped = false;
        for (const GlslAttributeBinding& row : kAttributeTable)
        {
            if (vertexSource.find(row.attributeName) == std::string::npos)
                continue;
            if (row.location < 0 || row.location >= gGraphicsCaps.maxVertexAttribs)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                stopped = true;
                break;
            }
            gGL.BindAttribLocation(program, (GLuint)row.location, row.attributeName);
            const int channel = ParseShaderChannel(row.channelName);
            if (channel >= 0 && channels)
                channels->Bind(channel, row.programInput);
        }
        // One occurrence of the word is not enough to claim an input; it takes at least two for
        // the source to count as using tangents.
        if (!stopped && channels && CountOccurrences(vertexSource, "TANGENT") >= 2)
        {
            // Tangents go to the first texture coordinate input, from the third to the seventh,
            // that no channel uses yet. If all five are taken, no tangent is bound.
            for (int input = kVertexCompTexCoord2; input <= kVertexCompTexCoord2 + 4; ++input)
            {
                if (channels->GetSourceForTarget(input) != kShaderChannelNone)
                    continue;
                channels->Bind(kShaderChannelTangent, input);
                // The subtraction turns a program input into an attribute location, so it depends
                // on the numeric values of the kVertexComp constants. Renumbering them would move
                // the tangent away from the location its data arrives on.
                gGL.BindAttribLocation(program, (GLuint)(input - 2), "_glesTANGENT");
                break;
            }
        }
    }
    else
    {
        // A fog variant copies the locations GL reports for variant 0. The same vertex setup then
        // fits every variant, whichever one the fog mode selects at draw time.
        const GLuint base = m_GLPrograms[0];
        GLint count = 0;
        gGL.GetProgramiv(base, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            GlslActiveVariable attribute;
            GetGlslActiveVariable(base, i, true, attribute);
            const GLint location = gGL.GetAttribLocation(base, attribute.name);
            if (location >= 0)
                gGL.BindAttribLocation(program, (GLuint)location, attribute.name);
        }
    }

    bool compiled = false;
    m_VertexShaders[m] = CompileGlslShader(GL_VERTEX_SHADER, vertexSource, &compiled);
    if (!compiled)
        return false;
    m_FragmentShaders[m] = CompileGlslShader(GL_FRAGMENT_SHADER, AddFragmentPrecision(fragmentSource), &compiled);
    if (!compiled)
        return false;
    gGL.AttachShader(program, m_VertexShaders[m]);
    gGL.AttachShader(program, m_FragmentShaders[m]);
    gGL.LinkProgram(program);
    GLint linked = 0;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    // Only variant 0 reports a link error. When a fog variant fails to link, drawing falls back to
    // the variant without fog.
    if (!linked && m == 0)
        LogGlslProgramError(program);
    return linked != 0;
}

// Builds the variant for fog mode m on first request and returns its index, or 0 when the program
// without fog has to be used. The parameter list is filled only when the variant is built by this
// call; a repeated request returns m and leaves params as they are.
int GlslGpuProgramGLES20::CreateFogVariant(int m, GpuProgramParameters& params, ChannelAssigns& channels)
{
    // A failed mode is remembered, so the patch and compile are not tried again on each request.
    if (m <= 0 || m > 3 || m_FogFailed[m] || m_SourceText.empty())
        return 0;
    if (m_GLPrograms[m])
        return m;
    // Patching works on copies, because the stored texts are needed unpatched for the other fog
    // modes.
    std::string vs = m_VertexText;
    std::string fs = m_SourceText;
    const bool room = HasRoomForFogVaryings(vs, gGraphicsCaps.maxVaryingVectors);
    if (!PatchShaderForFog(vs, fs, m, room ? 1 : 0))
    {
        m_FogFailed[m] = true;
        return 0;
    }
    if (!CompileAndLink(m, vs, fs, &channels))
    {
        DeleteVariant(m);
        m_FogFailed[m] = true;
        return 0;
    }
    // The patched program may have other uniform locations than variant 0, so it gets a parameter
    // list and a cache of its own.
    ReflectGlslUniforms(m_GLPrograms[m], params, nullptr);
    m_FogColorLocation[m] = gGL.GetUniformLocation(m_GLPrograms[m], "_quarn_FogColor");
    m_FogParamsLocation[m] = gGL.GetUniformLocation(m_GLPrograms[m], "_quarn_FogParams");
    // The fog locations are passed separately because reflection leaves them out of params;
    // otherwise the cache could end below them, and Set would drop the fog values.
    m_UniformCaches[m].Create(params, m_FogColorLocation[m], m_FogParamsLocation[m]);
    return m;
}

// Makes the variant for the current fog mode current, uploads its values and returns the index
// used, or 0 when there is no program. The buffer holds the value parameters in list order,
// followed by one PreparedTexEnv per texture parameter. It must have been written for the same
// parameter list, since nothing in it identifies the entries.
int GlslGpuProgramGLES20::ApplyGpuProgramES20(const GpuProgramParameters& params, const UInt8* buffer)
{
    if (!m_GLPrograms[0])
        return 0;
    GfxDevice* device = GetGfxDevicePointer();
    int m = device ? device->GetFogParams().mode : 0;
    // A fog mode whose variant was never built (or failed) draws with the fog-less program.
    if (m < 0 || m > 3 || !m_GLPrograms[m])
        m = 0;
    UseGlslProgram(m_GLPrograms[m]);
    UniformCache& cache = m_UniformCaches[m];

    const UInt8* cursor = buffer;
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        if (p.rowCount != 1)
        {
            // A matrix is stored as a 4-byte element count followed by that many floats, so 16
            // elements take 68 bytes. A vector always takes 16 bytes, however many components it
            // uses.
            int count = 0;
            std::memcpy(&count, cursor, 4);
            if (count < 0 || count > 16)
                count = 16;
            // Starts as the identity, so elements beyond the stored count keep their identity
            // values.
            float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(matrix, cursor + 4, (size_t)count * 4);
            cache.SetMatrix(p.index, p.rowCount, p.colCount, matrix);
            cursor += 4 + 4 * count;
        }
        else
        {
            float values[4];
            std::memcpy(values, cursor, 16);
            cache.Set(p.index, p.colCount, p.type, values);
            cursor += 16;
        }
    }
    GfxDeviceGLES20* gles = GetGLES20Device();
    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        PreparedTexEnv env;
        std::memcpy(&env, cursor, sizeof(env));
        if (gles)
            gles->ApplyTexEnvToUnit(t.index, env);
        // Advances even when there is no GLES 2.0 device to apply the entry to, which keeps the
        // following entries aligned.
        cursor += sizeof(PreparedTexEnv);
    }
    // Fog values come straight from the device and not from the buffer. They still pass through
    // the cache, so unchanged fog costs no upload.
    if (m > 0 && device)
    {
        const GfxFogParams& fog = device->GetFogParams();
        const float color[4] = {fog.color.r, fog.color.g, fog.color.b, fog.color.a};
        cache.Set(m_FogColorLocation[m], 4, 0, color);
        const Vector4f v = ComputeGLESFogParams(fog, m);
        const float fogParams[4] = {v.x, v.y, v.z, v.w};
        cache.Set(m_FogParamsLocation[m], 4, 0, fogParams);
    }
    return m;
}
