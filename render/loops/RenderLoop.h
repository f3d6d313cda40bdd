#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector3.h"
#include "core/PPtr.h"
#include "render/imagefilters/ImageFilters.h"

class Camera;
class CullResults;
class Material;
class RenderTexture;
class Shader;
struct ShadowCullData;
struct VisibleNode;

// Render queues up to this one are opaque, the ones above transparent.
constexpr int kQueueOpaqueLast = 2500;
constexpr int kQueueTransparentEnd = 5000;

// One (renderer, material) pair to draw.
struct RenderObject
{
    Material* material = nullptr;
    int16_t queue = 0;
    int16_t subsetIndex = 0;
    int16_t subShaderIndex = -1;
    int16_t materialIndex = 0;
    uint16_t lightmapIndex = 0;
    int staticBatchIndex = 0;
    float sortDistance = 0.0f;  // larger is nearer in both sort modes
    float cameraDepth = 0.0f;
    VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    int sorting = 0;  // low 16 bits the sorting layer, high 16 bits the sorting order

    int16_t GetSortingLayer() const { return (int16_t)(sorting & 0xffff); }
    int16_t GetSortingOrder() const { return (int16_t)((uint32_t)sorting >> 16); }
};

typedef dynamic_array<RenderObject> RenderObjectList;

// The per-camera render state: what the loops read of the camera for one render, and the object
// lists (emptied, not freed, between renders).
struct CameraRenderLoop
{
    explicit CameraRenderLoop(Camera& owner);

    // Copies the camera's matrices, position and render rectangle; empties the lists.
    void PrepareFrame(bool noRenderables, bool replacement);
    // Render textures released after the camera's render (at most 8).
    void AddTemporaryTexture(RenderTexture* texture);
    void ReleaseTemporaryTextures();

    Camera* camera;
    CullResults* cullResults = nullptr;
    ShadowCullData* shadowCullData = nullptr;
    Matrix4x4f worldToCamera;
    Rectf renderRect;
    Vector3f cameraPosition;
    bool orthographicSort = false;
    bool noRenderables = false;
    bool replacement = false;
    int firstQueue = 0;
    int endQueue = 0;
    RenderObjectList opaqueObjects;
    RenderObjectList transparentObjects;
    RenderTexture* temporaryTextures[8] = {};
    int temporaryTextureCount = 0;
    // The camera's image filters ("OnRenderImage" scripts) and their textures of one render.
    ImageFilters imageFilters;
    // The depth and depth-normals textures of one render (temporary textures).
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
};

CameraRenderLoop* CreateCameraRenderLoop(Camera& camera);
void DestroyCameraRenderLoop(CameraRenderLoop* loop);

// Builds the render objects of the cull, splits them at queue 2500 and runs the passes of the
// render path: opaque (which clears the camera), skybox, the after-opaque image filters, transparent.
void DoRenderLoop(CameraRenderLoop& loop, int renderPath, CullResults& cullResults, bool noRenderables);

// Draws the visible nodes of the results with the replacement shader: each material's object
// with the replacement subshader whose tag (by name; null or empty: none, subshader 0) has the
// value of the material shader's active subshader, skipping objects without the tag or without a
// matching subshader; every pass of that subshader, nearer objects first.
void RenderVisibleNodesWithReplacement(Camera& camera, CullResults& results, Shader* shader, const char* tag);
// The same for the objects of a list (each object's material again from its renderer, nearer
// objects by sort distance first).
void RenderObjectsWithReplacement(Camera& camera, const RenderObjectList& objects, Shader* shader, const char* tag);

// Sorting layer, then sorting order, then render queue, each smaller first: -1, 0 or 1.
int CompareSortingAndQueue(const RenderObject& a, const RenderObject& b);
// The culled-light indices that touch a visible node of the results (none without light lists).
void GetObjectLightIndices(const CullResults& results, const VisibleNode& node, const int*& indices, int& count);

// The device's inverse scale and object-scale vector (0, 0, fade, inverse scale); "ENABLE_LOD_FADE"
// is on unless the fade is exactly the no-fade value 0.999.
void SetObjectScaleAndLODFade(float fade, float inverseScale);


// A hidden material (hide flags 13) of the shader the script mapper finds under that name, kept in
// `kept` and made again when the shader it was made from is gone or replaced; null without the
// shader (the deferred lights, halos and flares). `kept` lives as long as the engine (a static):
// CleanupRenderLoops destroys the material it holds.
Material* GetHiddenShaderMaterial(const char* shaderName, PPtr<Material>& kept);
// Destroys the materials GetHiddenShaderMaterial made and lets the render loops' records go (at the
// camera class's clean-up, while the graphics device and the allocators still exist).
void CleanupRenderLoops();
