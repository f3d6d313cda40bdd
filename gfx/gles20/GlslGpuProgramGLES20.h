#pragma once

#include <string>

#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GlslProgramText.h"
#include "gfx/gles20/GLDispatch.h"

// GLSL programs of "!!GLES" texts on OpenGL ES 2.0, and the pieces the fixed-function programs
// share with them: the fixed attribute locations, the uniform cache, compilation with its error
// logs, and uniform reflection into GpuProgramParameters.
//
// A text holds both stages: the vertex part inside "#ifdef VERTEX" … its matching "#endif", the
// fragment part inside "#ifdef FRAGMENT" … "#endif", everything else shared. The program builds one
// GL program per fog mode on demand (mode 0 at construction) and uploads the packed values before
// each draw, uniforms only when their bits changed. Main thread only, with the context
// current.

class ChannelAssigns;

// One GL program's record of the uniform values last sent to it: per location the last vector
// (16 bytes each, all bytes 0xFF at creation so that the first set always reaches GL), and per
// matrix location the last matrix (none known at creation). It lives and dies with the linked
// program it belongs to, so a new link starts with nothing known; code that sets the program's
// uniforms without it calls Forget.
class UniformCache
{
public:
    UniformCache() = default;
    ~UniformCache() { Destroy(); }
    UniformCache(const UniformCache&) = delete;
    UniformCache& operator=(const UniformCache&) = delete;

    // Room for every location of the parameters' single vectors, the built-in vector slot and the
    // two extra locations (-1 for none), and for every matrix location: the value parameters'
    // matrices and the built-in instance matrices.
    void Create(const GpuProgramParameters& params, int extraLocation0, int extraLocation1);
    void Destroy();
    // Sends `components` (1-4) values at `location` unless they equal the cached ones: glUniformNfv
    // for type 0, glUniformNiv (values truncated toward zero) otherwise. Locations outside the
    // cache are skipped.
    void Set(int location, int components, int type, const float* values);
    // Sends a matrix as UploadGlslMatrix does unless the sixteen floats equal the ones last sent at
    // `location`. A location the cache has no room for (or -1) is sent every time (or never).
    void SetMatrix(int location, int rows, int cols, const float* m16);
    // Every value is unknown again: the next set of each reaches GL.
    void Forget();
    int GetCount() const { return m_Count; }
    int GetMatrixCount() const { return m_MatrixCount; }

private:
    struct MatrixEntry
    {
        int location;
        int known;
        float values[16];
    };
    float* m_Entries = nullptr;
    int m_Count = 0;
    MatrixEntry* m_Matrices = nullptr;
    int m_MatrixCount = 0;
};

// One row of the fixed attribute table: name, GL location (-1 never bound), source channel name
// ("" none) and program input.
struct GlslAttributeBinding
{
    const char* attributeName;
    int location;
    const char* channelName;
    int programInput;
};
// The eleven rows: _glesVertex 0, _glesColor 1, _glesNormal 2, _gles_unused__ -1,
// _glesMultiTexCoord0..7 at 3..10.
const GlslAttributeBinding* GetGlslAttributeTable(int* count);

// The parameter name of a GLSL uniform name ("_glesLightSource[0].diffuse" -> "quarn_LightColor0"),
// or the name itself when the 31-entry map has none.
const char* MapGlslUniformName(const char* glslName);

// "precision highp float;\n" (Adreno) or "precision mediump float;\n" inserted after the leading
// white space and directive lines of a fragment source.
std::string AddFragmentPrecision(const std::string& fragmentSource);

// Creates and compiles a shader (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER). On failure logs
// "-------- failed compiling vertex program:" (or "fragment shader"), prints the source line by
// line and logs "-------- GLSL error: <log>"; the shader is kept (the caller deletes it) and
// `compiled` is false.
GLuint CompileGlslShader(GLenum type, const std::string& source, bool* compiled);
// Logs "-------- GLSL error: <program info log>" (nothing for an empty log).
void LogGlslProgramError(GLuint program);

// One active uniform (or attribute) of a linked program: its name (at most 1023 bytes, always
// terminated), array size and GL type.
struct GlslActiveVariable
{
    char name[1024];
    GLint size;
    GLenum type;
};
void GetGlslActiveVariable(GLuint program, int index, bool attribute, GlslActiveVariable& out);

// Uploads one matrix, not transposed: a 3x3 one as the upper-left 3x3 of the column-major 4x4
// `m16` (glUniformMatrix3fv), any other whole (glUniformMatrix4fv).
void UploadGlslMatrix(int location, int rows, int cols, const float* m16);

// Enters one reflected uniform (or array element) of a GL type: vectors of floats, ints and bools,
// 3x3 and 4x4 matrices, and 2D or cube samplers (the next texture unit, set at once with
// glUniform1i on the current program); other types are ignored.
void AddGlslUniformParam(GpuProgramParameters& params, const char* name, int location, GLenum type,
                         PropertyNamesSet* collector);

// Reads the active uniforms of a linked program into `params`: vectors, ints, bools, 3x3 and 4x4
// matrices and 2D/cube samplers (each sampler takes the next texture unit, set at once); arrays are
// split into one parameter per element named base name + index; the fog uniforms and "gl_" names
// are skipped. Makes the program current.
void ReflectGlslUniforms(GLuint program, GpuProgramParameters& params, PropertyNamesSet* collector);

// Makes `program` current through the installed OpenGL ES device's cache (plain glUseProgram
// without one).
void UseGlslProgram(GLuint program);
// Deletes a GL program; when it is the device's cached current program the device first binds 0,
// so that a name GL hands out again is never taken for the one already bound.
void DeleteGlslProgram(GLuint program);

// The fog parameter vector the programs read: (density / sqrt(ln 2), density / ln 2, 0, 0); linear
// fog puts -e and end * e in z and w with e = 1 / (end - start), or 0 when start and end are within
// 0.0001.
Vector4f ComputeGLESFogParams(const GfxFogParams& fog, int fogMode);

class GlslGpuProgramGLES20 : public GpuProgramGL
{
public:
    // `text` is the program text after the "!!GLES" marker. Builds the fog-less program; on success
    // fills info's parameters and channels, else marks the program not supported.
    GlslGpuProgramGLES20(const std::string& text, GpuProgramCreateInfo& info);
    ~GlslGpuProgramGLES20() override;

    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}

    // Builds the variant of fog mode 1-3 once (reflecting into `params`) and answers the mode, or 0
    // when it cannot be used (mode 0 or below, an earlier failure, no text, a refused patch, a
    // failed compile or link). A failure is never retried.
    int CreateFogVariant(int fogMode, GpuProgramParameters& params, ChannelAssigns& channels);

    // Makes the program of the device's fog mode current and uploads the packed values (matrices
    // and vectors through the cache, textures to their units) plus the fog uniforms.
    // Answers the fog mode used: 0 when the variant of the current mode was never built or failed
    // (the fog-less program is used), and 0 without a GL program at all.
    int ApplyGpuProgramES20(const GpuProgramParameters& params, const UInt8* buffer);
    // Sends one vector uniform of the fog variant `fogMode` through that variant's cache, so that
    // the next ApplyGpuProgramES20 sends the sheet's value again (renderer property blocks).
    void SetVectorUniform(int fogMode, int location, int components, const float* values)
    {
        if (fogMode >= 0 && fogMode < 4)
            m_UniformCaches[fogMode].Set(location, components, 0, values);
    }

    const std::string& GetVertexText() const { return m_VertexText; }
    bool IsFogVariantFailed(int fogMode) const { return m_FogFailed[fogMode]; }
    int GetFogColorLocation(int fogMode) const { return m_FogColorLocation[fogMode]; }
    int GetFogParamsLocation(int fogMode) const { return m_FogParamsLocation[fogMode]; }
    const UniformCache& GetUniformCache(int fogMode) const { return m_UniformCaches[fogMode]; }
    UniformCache& GetUniformCache(int fogMode) { return m_UniformCaches[fogMode]; }

private:
    bool CompileAndLink(int fogMode, const std::string& vertexSource, const std::string& fragmentSource,
                        ChannelAssigns* channels);
    void DeleteVariant(int fogMode);

    UniformCache m_UniformCaches[4];
    std::string m_VertexText;
    GLuint m_VertexShaders[4];
    GLuint m_FragmentShaders[4];
    int m_FogColorLocation[4];
    int m_FogParamsLocation[4];
    bool m_FogFailed[4];
};
