#pragma once

#include <string>

#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GLDispatch.h"
#include "gfx/gles20/GlslGpuProgramGLES20.h"

// Fixed-function state on OpenGL ES 2.0: the compact key that describes it, the GLSL text written
// for a key, and the three process-wide caches (vertex shaders, fragment shaders, linked programs)
// through which each distinct key part compiles once. The device builds the key before every draw
// without a shader program (GfxDeviceGLES20::ApplyFixedFunctionState). Main thread only.

struct BuiltinShaderParamValues;

// The key. Fields compare one by one in the caches' orders (never as raw bytes).
struct FixedFunctionStateGLES20
{
    FixedFunctionStateGLES20();

    int texUnitColorCombiner[8];  // combiner words (gfx/shader/TexEnv.h encoding), -1 unused
    int texUnitAlphaCombiner[8];
    bool texUnitCube[8];
    int texUnitGen[8];            // TexGenMode: 2 object linear, 4 cube reflection matter here
    int texUnitCount;             // 0..8
    UInt32 lightType;             // 4 bits per light: 0 spot, 1 directional, other point
    UInt32 texUnitMatrix;         // bit 2k: unit k applies its matrix; bit 2k+1: projected (divide by w)
    int8_t lightCount;
    int8_t fogMode;                // 0 none, 1 linear, 2 exp, 3 exp2
    int8_t alphaTest;              // CompareFunction; 0 (and 8) no test
    bool lightingEnabled;
    bool specularEnabled;         // true in a fresh key
    bool onlyDirectionalLights;
    bool setupPointSize;          // the draw renders points
    bool useUniformInsteadOfVertexColor;
    // With useUniformInsteadOfVertexColor: that colour is opaque white, written into the program.
    bool uniformColorIsWhite;
    bool useVertexColorAsAmbientAndDiffuse;
    bool useVertexColorAsEmission;
};

// Strict orders of the three caches.
struct FFVertexKeyLess
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
struct FFFragmentKeyLess
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
struct FFProgramKeyLess
{
    bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};

// The GLSL ES texts for a key (pure text builders).
std::string GenerateVertexShader(const FixedFunctionStateGLES20& key);
std::string GenerateFragmentShader(const FixedFunctionStateGLES20& key);

// A linked fixed-function program: the GL objects (shaders are the caches'), its reflected value
// parameters and their uniform cache.
class FixedFunctionProgramGLES20
{
public:
    // Links the two shaders (attributes at their fixed locations), sets u_sampler0..7 to units 0..7
    // and reflects the vector and matrix uniforms. glProgram stays 0 when linking failed (logged).
    FixedFunctionProgramGLES20(GLuint vertexShader, GLuint fragmentShader);
    ~FixedFunctionProgramGLES20();
    FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
    FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

    // Makes the program current and uploads its value parameters from the device's built-in values
    // (vectors through the cache). The instance matrices are the device's to set.
    void ApplyFixedFunctionProgram(const BuiltinShaderParamValues& values);

    GLuint GetGLProgram() const { return m_GLProgram; }
    // After a context loss: the names are dead and must not be deleted.
    void ForgetGLObjects() { m_GLProgram = 0; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    UniformCache& GetUniformCache() { return m_UniformCache; }

private:
    UniformCache m_UniformCache;
    GLuint m_GLProgram;
    // The shaders it was linked from stay the shader cache's (ClearFixedFunctionCaches).
    GpuProgramParameters m_Params;
};

// The program for a key: from the program cache, or linked from the cached (or newly generated and
// compiled) vertex and fragment shaders and entered. A failed compile or link stays cached.
FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionStateGLES20& key);
// Destroys every cached program and shader (GL objects deleted when `deleteGLObjects`; after a
// context loss the names are only forgotten).
void ClearFixedFunctionCaches(bool deleteGLObjects);

// Cache sizes, for tests and statistics.
struct FixedFunctionCacheCounts
{
    int programs;
    int vertexShaders;
    int fragmentShaders;
};
FixedFunctionCacheCounts GetFixedFunctionCacheCounts();
