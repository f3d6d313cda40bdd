#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector4.h"
#include "render/shadows/ShadowCullData.h"

class BaseRenderer;
class Camera;
class Light;
class Material;
class RenderTexture;
class Shader;
struct CulledLight;
struct IndexList;
struct SceneNode;

// A light's shadow map for the camera being rendered: the size from the view, the light and the
// video memory; a temporary render texture; the casters (culled, narrowed per cascade, sorted and
// drawn with their "SHADOWCASTER" pass); and up to four world-to-shadow matrices. Main thread.

// The render loops' copy of a camera's shadow cull data, with the cascade results of the last map.
struct ShadowRenderData : ShadowCullData
{
    int splitCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    Vector4f splitSpheres[4];
    int resolutionShift = 0;

    ShadowRenderData() = default;
    explicit ShadowRenderData(const ShadowCullData& cull) : ShadowCullData(cull) {}
};

// ----- Casters

struct ShadowCaster
{
    const SceneNode* node;
    const AABB* worldAABB;
    int partsBegin;
    int partsEnd;
    uint32_t cascadeMask;  // bit i: drawn into cascade i
};

struct ShadowCasterPart
{
    int subsetIndex;
    Shader* shader;
    int subShaderIndex;
    Material* material;
};

// One part to draw; ordered by key1 × 2^32 + key0 (material state, then mesh, transform type and
// depth).
struct ShadowCasterSortData
{
    uint32_t key0;  // bits 0-13 depth, 14-15 transform type, 16-31 mesh key
    uint32_t key1;  // the material's shadow-caster hash
    int casterIndex;
    int partIndex;

    uint64_t Key() const { return ((uint64_t)key1 << 32) | key0; }
};
static_assert(sizeof(ShadowCasterSortData) == 16, "sort records are 16 bytes");

typedef dynamic_array<ShadowCaster> ShadowCasterList;
typedef dynamic_array<ShadowCasterPart> ShadowCasterPartList;

// The cascade record the per-cascade caster narrowing reads.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightMatrix;  // light-to-world
    Matrix4x4f viewMatrix;
    Matrix4x4f projMatrix;
    Matrix4x4f viewProjMatrix;
    Matrix4x4f shadowMatrix;  // world-to-shadow
    Vector3f sphereCenter;
    float sphereRadius = -1000000000.0f;  // unset
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float orthoNear = 0.0f;
    float orthoFar = 0.0f;
};

// The parts of every caster of the lists whose materials have a shadow-caster pass (after shader
// replacement), and a caster per renderer with at least one. For a directional light the world
// boxes of the casters in the camera's view extend inViewCasterBounds.
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& data, const IndexList lists[5],
                               MinMaxAABB& inViewCasterBounds, ShadowCasterList& casters, ShadowCasterPartList& parts);
// Narrows each caster's cascade mask to the cascades it can cast into (nothing for the close fit
// with one cascade, where every mask stays 1).
void CullShadowCastersPerCascade(ShadowCasterList& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                                 const ShadowRenderData& data, const Vector3f lightAxes[3]);
// Fills sort records for the parts of the casters drawn into cascade or face `index`, sorted by key;
// `depthMatrix` gives the depth bits. Answers the record count (records has room for every part).
int BuildShadowCasterSortData(int index, const ShadowCasterList& casters, const ShadowCasterPartList& parts,
                              const Matrix4x4f& depthMatrix, ShadowCasterSortData* records);
// Draws the casters of cascade or face `index` with the current view and projection, sorted and
// batched.
void RenderShadowCasters(int index, const ShadowCasterList& casters, const ShadowCasterPartList& parts);

// ----- Sizes and cascades

// fractions[0] = 0, fractions[count] = 1, 4 cascades at 1/15, 3/15, 7/15, 2 at 1/3; distances from
// near to far at those fractions.
void CalculateShadowSplitDistances(float nearPlane, float farPlane, int count, float distances[5], float fractions[5]);

struct ShadowMapSizeInputs
{
    int lightType = 1;
    float viewWidth = 0.0f, viewHeight = 0.0f;
    float lightWidth = 1.0f, lightHeight = 1.0f;  // of the light's screen rectangle, fractions of the view
    int resolutionShift = 0;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 4096;
    int maxCubeMapSize = 4096;
};
// The square size of a light's map before the memory budget.
int CalculateShadowMapSize(const ShadowMapSizeInputs& in);
// Bytes of a shadow map of that size and format (cube: six faces), with its depth buffer.
int64_t EstimateShadowMapMemory(int width, int height, int format, bool cube);
// Halves width and height until the map fits 30 percent of the video memory left; false (no map)
// when a side falls below 5.
bool FitShadowMapToMemory(int& width, int& height, int format, bool cube, float videoMemoryMB, int64_t usedBytes);
// 1 on the OpenGL ES devices (kinds 8 and 11), else the quality level's cascades.
int ChooseShadowSplitCount(int deviceKind, int qualityCascades);
// The atlas cell grid of a cascade count: columns and rows.
void GetShadowCascadeGrid(int splitCount, int& columns, int& rows);
// Scale (1/columns, 1/rows, 1) with offset (column/columns, row/rows, 0).
Matrix4x4f GetShadowCascadeAtlasMatrix(int cascade, int columns, int rows);

// One directional cascade i of the data's split fractions: its range along the view, frustum
// slice, light-space box (the hull of the slice within the receivers for the close fit, the
// slice's sphere for the stable fit), texel-snapped position and matrices. Left disabled when the
// shadowed range ends at the projection's near plane, the close-fit hull is empty, or the box has
// no width, height or depth.
void CalculateDirectionalCascade(int i, ShadowRenderData& data, const MinMaxAABB& receivers,
                                 const MinMaxAABB& casterBounds, const Vector3f axes[3], int cellW, int cellH,
                                 bool stableFit, ShadowCascadeInfo& info);
// (centre, squared radius) of an enabled cascade with a sphere, else (0, 0, 0, -inf).
Vector4f GetCascadeSplitSphere(const ShadowCascadeInfo& info);

// The map of one light, or null (the light then draws unshadowed). The caller binds it, passes the
// matrices to the receivers and releases it to the temporary pool.
RenderTexture* RenderShadowMap(ShadowRenderData& data, const CulledLight& light, const MinMaxAABB& receiverBounds,
                               Matrix4x4f outMatrices[4]);

// The values receivers of one light's shadow read: _World2Shadow, "_ShadowMapTexture", the fade
// (_LightShadowData, quarn_ShadowFadeCenterAndType, quarn_LightmapFade), _LightPositionRange for a
// point light and the four half-texel _ShadowOffsets.
void SetupShadowReceiverConstants(Camera& camera, const Light& light, RenderTexture* shadowMap,
                                  const Matrix4x4f& shadowMatrix, bool dualInForward);

// The texture memory the device counts (textures and render textures), in bytes; a test may
// install its own figure. Null restores the device's.
void SetShadowTextureMemoryOverride(const int64_t* bytes);
