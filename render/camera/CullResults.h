#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"
#include "render/camera/SceneNode.h"
#include "render/renderers/BaseRenderer.h"

struct OcclusionData;
class OcclusionQuery;
class Shader;
class Camera;
struct ShadowCullData;
struct CulledLightList;

// The five node arrays of one cull, in order.
enum CullNodeArray
{
    kStaticRenderers = 0,     // the renderer scene's static occlusion part
    kDynamicRenderers = 1,    // every other scene renderer
    kSceneIntermediate = 2,   // the global intermediate renderers
    kCameraIntermediate = 3,  // the camera's own intermediate renderers
    kTreeRenderers = 4,       // terrain renderers of this camera (empty without a terrain)
    kCullNodeArrayCount = 5,
};

constexpr int kMaxCullingPlanes = 10;
constexpr int kNumLayers = 32;

// Indices into one node array; room for the array's node count.
struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    int reservedSize = 0;
};

struct CullNodes
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// The inputs of one cull: planes, masks, distances and node arrays.
struct SceneCullParameters
{
    Vector3f lodPosition;
    float lodFieldOfView = 0.0f;
    float lodOrthoSize = 0.0f;
    float lodPixelHeight = 0.0f;
    Plane cullingPlanes[kMaxCullingPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerCullDistances[kNumLayers] = {};
    int layerCullMode = kLayerCullNone;
    bool isOrthographic = false;
    Vector3f lightDir;  // zero for cameras; the shadow-caster cull fills it
    Matrix4x4f worldToClipMatrix;
    Vector3f position;
    CullNodes nodes[kCullNodeArrayCount];
    const uint8_t* lodMasks = nullptr;
    int lodMaskCount = 0;
    bool useOcclusionCulling = false;
    bool useStaticOcclusion = false;        // occlusion: static data in use
    bool useShadowCasterOcclusion = false;  // its second copy (shadow casters)
    bool fullLightingForDualLightmaps = false;
    bool needsPerObjectLights = false;
    bool cullLights = false;
    int renderPath = 1;
    IndexList* visibleLists = nullptr;  // back to the cull results' lists
    const OcclusionData* staticOcclusionData = nullptr;
    const OcclusionData* dynamicOcclusionData = nullptr;
    int occlusionParameters[2] = {0, 0};
    OcclusionQuery* occlusionQuery = nullptr;

    SceneCullParameters() { worldToClipMatrix.SetIdentity(); }
};

// One visible renderer with its transform information. lodFade is the fade of the renderer's LOD
// group row for this camera, and 0.999 outside an LOD group (which keeps LOD fading off).
struct VisibleNode : public TransformInfo
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    int part = 0;  // as in the renderer's scene node; the transform information is the part's
};

constexpr float kNoLODFade = 0.999f;

// What one camera's cull produced; lives on the stack of the render walk from the cull to the end
// of that camera's render. Readers never keep it.
class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Gives every visible-index list room for its node array's count.
    void InitLists();

    IndexList visibleLists[kCullNodeArrayCount];
    int* occlusionIndices = nullptr;  // the occlusion query's index buffer (one per static renderer)
    void* occlusionWorkMemory = nullptr;
    bool hasOcclusionResult = false;
    dynamic_array<VisibleNode> nodes;
    CulledLightList* culledLights = nullptr;  // filled and released by the light-culling hooks
    dynamic_array<int> perObjectLightIndices;
    dynamic_array<int> perObjectLightOffsets;
    dynamic_array<int> shadowCastingLights;
    SceneCullParameters sceneCullParameters;
    dynamic_array<uint8_t> lodMasks;
    dynamic_array<float> lodFades;
    dynamic_array<SceneNode> treeSceneNodes;
    dynamic_array<AABB> treeBoundingBoxes;
    ShadowCullData* shadowCullData = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
};

// Where light culling joins the camera's cull. The lights code installs these; while they are null
// a cull culls no lights and makes no shadow cull data.
struct CullingLightHooks
{
    // Allocates and fills the camera's shadow cull data (cull step 8); null for none.
    ShadowCullData* (*setupShadowCullData)(Camera& camera, CullResults& results) = nullptr;
    // The light step of CullScene (culled lights, per-object lights, shadow-casting lights); the
    // cull refreshes the visible nodes' transform information before it runs.
    void (*cullLights)(CullResults& results) = nullptr;
    // Frees culledLights and shadowCullData of results (the results' destructor).
    void (*releaseLights)(CullResults& results) = nullptr;
};
CullingLightHooks& GetCullingLightHooks();

// The cull of the prepared results: each node array into its visible list, visible nodes,
// lights, became-visible, "OnWillRenderObject" (scene locked), transform refresh.
void CullScene(CullResults& results);
