#pragma once

#include <string>

#include "gfx/device/GfxDeviceTypes.h"

// The vocabulary of values that shader programs read without a material setting them: five
// families of built-in parameters (instance matrices, instance vectors, vectors, matrices,
// textures), each name's index being its slot in the device's value block; the six vertex source
// channels; and ChannelAssigns, which says which source feeds which program input.

enum
{
    kShaderInstanceMatCount = 15,
    kShaderInstanceVecCount = 1,
    kShaderVecCount = 118,
    kShaderMatCount = 15,
    kShaderTexEnvCount = 14,
};

// Instance matrices, computed per draw by the device.
enum BuiltinShaderInstanceMatrix
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV,
    kShaderInstanceMatM,
    kShaderInstanceMatInvM,
    kShaderInstanceMatTransMV,
    kShaderInstanceMatInvTransMV,
    kShaderInstanceMatTexture0,
    kShaderInstanceMatTexture7 = kShaderInstanceMatTexture0 + 7,
    kShaderInstanceMatNormalMatrix,
};

enum BuiltinShaderInstanceVector
{
    kShaderInstanceVecScale = 0,
};

enum BuiltinShaderVector
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecTime = 63,
    kShaderVecDeltaTime = 67,
    kShaderVecCameraWorldClipPlanes0 = 79,
    kShaderVecWhiteTexelSize = 85,
    kShaderVecRandomRotation16TexelSize = 100,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102,
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient,
    kShaderVecFFMatDiffuse,
    kShaderVecFFMatSpecular,
    kShaderVecFFMatShininess,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
};

enum BuiltinShaderMatrix
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera,
    kShaderMatCameraToWorld,
    kShaderMatWorldToShadow = 5,
    kShaderMatWorldToShadow3 = 8,
    kShaderMatLightmap,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLight0 = 14,
};

// The name at an index of a family's list; null outside the list.
const char* GetBuiltinInstanceMatrixName(int index);
const char* GetBuiltinInstanceVectorName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);

// Exact, case-sensitive lookups (aliases included). On success the index is stored when `index`
// is given and the answer is true; otherwise `index` is untouched. Build the tables first with
// InitBuiltinParamNames; before that every lookup answers false.
bool IsBuiltinInstanceMatrix(const char* name, int* index = nullptr);
bool IsBuiltinInstanceVector(const char* name, int* index = nullptr);
bool IsBuiltinVector(const char* name, int* index = nullptr);
bool IsBuiltinMatrix(const char* name, int* index = nullptr);
bool IsBuiltinTexture(const char* name, int* index = nullptr);

// Builds the five lookup tables (a second call does nothing); CleanupBuiltinParamNames frees them.
void InitBuiltinParamNames();
void CleanupBuiltinParamNames();

// The built-in slots of a program's parameters: where the program reads each instance matrix and
// the instance vector (location -1 when it does not).
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int gpuIndex;
        UInt16 rows;
        UInt16 cols;
        MatrixParamData() : gpuIndex(-1), rows(0), cols(0) {}
    };
    struct VectorParamData
    {
        int gpuIndex;
        int dim;
        VectorParamData() : gpuIndex(-1), dim(0) {}
    };
    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];
};

// When the name is a built-in of that family, write the location and shape into its slot and
// answer true; otherwise leave the slots unchanged and answer false.
bool RegisterBuiltinInstanceMatrix(BuiltinShaderParamIndices& slots, const char* name, int location, int rows,
                                   int columns);
bool RegisterBuiltinInstanceVector(BuiltinShaderParamIndices& slots, const char* name, int location, int size);

namespace Glimmer
{
class TexEnv;
}

// The device's block of built-in values, read by programs by built-in index. On construction all
// vectors and matrices are zero except the x component of the eight light positions, which is 1.
// The 14 texture environments (one per built-in texture, in the default state: no texture,
// dimension "any") are made and destroyed by the device that holds the block; a block of its own
// has null there. A copy shares the environments.
struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return vectors[index]; }
    Vector4f& GetWritableVectorParam(int index) { return vectors[index]; }
    void SetVectorParam(int index, const Vector4f& value) { vectors[index] = value; }
    const Matrix4x4f& GetMatrixParam(int index) const { return matrices[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return matrices[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& value) { matrices[index] = value; }

    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];
    Glimmer::TexEnv* texEnvs[kShaderTexEnvCount];
};

// Vertex source channels.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTangent,
    kShaderChannelCount
};

// Program inputs (targets) at which the device's fixed vertex layout places each source channel.
enum VertexComponent
{
    kVertexCompNone = -1,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord2 = 7,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompCount = 29,
};

// The index of a vertex source channel for a name compared without regard to case ("texcoord1"
// is 4); -1 when it is none of the six.
int ParseShaderChannel(const std::string& name);
// The channel's name ("VERTEX" ...); null outside 0 to 5.
const char* GetShaderChannelName(int channel);

// Which source channel feeds which program input. Copied as a whole by dynamic batching.
class ChannelAssigns
{
public:
    ChannelAssigns();

    // Feeds `target` from `source`; the record stays directly wired only when the target is the
    // fixed place of that source.
    void Bind(int source, int target);
    // Frees `target` and recomputes the directly-wired flag over the bound inputs.
    void Unbind(int target);

    UInt32 GetTargetMap() const { return m_TargetMap; }
    UInt32 GetSourceMap() const { return m_SourceMap; }
    // The source channel feeding an input, -1 when none.
    int GetSourceForTarget(int target) const
    {
        return m_Channels[target] == 255 ? kShaderChannelNone : (int)m_Channels[target];
    }
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    bool IsEmpty() const { return m_TargetMap == 0; }

private:
    UInt32 m_TargetMap;
    UInt32 m_SourceMap;
    UInt8 m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};
