#pragma once

#include <cstdint>

#include "foundation/math/AABB.h"
#include "render/loops/RenderLoop.h"

struct CulledLightList;
class Camera;
class Mesh;
class RenderTexture;

// The deferred lighting loop: a base pass writes every object's view-space normal (red, green)
// and linear depth (blue, alpha as two bytes) into a screen-size normals buffer and the scene
// depth and stencil into the camera target; a lighting pass draws every light as a volume into a
// light buffer; a final pass draws every object again with its material and that light buffer.
// Objects without a deferred subshader come back as leftovers for the forward loop.

// Stencil bits the base pass writes (8-bit reference per object).
enum
{
    kDeferredStencilDrawn = 128,
    kDeferredStencilNotLightmapped = 64,
    kDeferredStencilBeyondShadows = 32,
    kDeferredStencilVolumeMark = 16,
    kDeferredStencilBaseWriteMask = 239,
};

// Which layers some light leaves out, and the stencil bit of each (the first four such layers
// from layer 0 up get bits 3, 2, 1, 0; the others -1).
struct LightLayerStencilTable
{
    uint32_t mask = 0;
    int bit[32];
    int count = 0;
};

// Builds the table from a mask of the layers lights leave out.
void BuildLightLayerStencilTable(LightLayerStencilTable& table, uint32_t mask);
// The mask of the layers that registered lights leave out (lights whose mask is 0 are ignored).
uint32_t CollectLightExcludedLayers();

// The order of the render objects: sorting layer, sorting order, render queue, lightmap index
// (each smaller first), static batch index, material instance ID (smaller first), sort distance
// (nearer first).
struct DeferredObjectLess
{
    bool operator()(const RenderObject& a, const RenderObject& b) const;
};

// The stencil reference an object's base pass writes.
int DeferredBaseStencilRef(bool withinShadowDistance, bool lightmappedOrProbeLit, int layerBit);

// Runs the loop on the opaque objects. leftovers receives the objects without a deferred
// subshader; normalsBuffer the base pass's texture; depthNormalsTexture the combined texture when
// the camera's depth-texture mode asks for depth and normals; screenShadowMap stays null: the
// lights' shadows (a directional light's collected into screen space first) are drawn into the
// light buffer and released, and the leftovers' forward receivers sample their own maps on this
// device. All textures go to the loop's release list.
void RenderDeferredLoop(CameraRenderLoop& context, RenderObjectList& objects, RenderObjectList& leftovers,
                        RenderTexture*& normalsBuffer, RenderTexture*& depthNormalsTexture,
                        RenderTexture*& screenShadowMap, const CulledLightList* activeLights, bool linearColorSpace,
                        bool& flag);

// Draws the objects' view-space normal and linear depth into the normals buffer's colour (the
// buffer's own layout, through "Hidden/Camera-DepthNormalTexture" with the tag "RenderType") and
// their depth into the camera target's depth, stencil off; false, drawing nothing and leaving the
// target as it was, without that shader.
bool DrawDepthIntoNormalsBuffer(Camera& camera, const RenderObjectList& objects, RenderTexture* normals);

// Whether a camera drawing into that target (null: the back buffer) can render deferred: the
// device supports it and the target has a depth surface with stencil (depth format 2) to hold the
// base pass's depth and stencil.
bool CanRenderDeferred(RenderTexture* target);

// The light-volume meshes: 0 "icosahedron.fbx", 1 "icosphere.fbx", 2 "pyramid.fbx". The spheres
// have inradius 1 (they enclose the unit sphere); the pyramid has its apex at the origin and its
// base corners at (+-1, +-1, 1). Made once for the process.
Mesh* GetLightVolumeMesh(int kind);

// What the last run of the loop drew, for tests: the mesh of each light volume in drawing order
// (0, 1, 2 as above, 3 a screen quad), the stencil references and read masks of the light draws,
// and the raster/depth choice (true: front faces culled and depth test greater).
struct DeferredLoopRecord
{
    dynamic_array<int> volumes;
    dynamic_array<int> baseReferences;  // the stencil reference of each base-pass draw
    dynamic_array<int> references;
    dynamic_array<int> readMasks;
    dynamic_array<int> insideCamera;
    int markings = 0;
    unsigned baseClearBits = 0;    // what the base pass cleared: 1 colour, 2 depth, 4 stencil
    int collections = 0;           // directional shadows collected into screen space
    int shadowMapRenders = 0;      // shadow maps asked for (receivers and quality allowing)
    int depthNormalsAfterPass = 0; // objects drawn into the depth-normals texture after a pass
    int depthIntoNormals = 0;      // objects whose depth went into the normals buffer (leftovers
                                   // before lighting, transparent ones after their pass)
    bool publishedDepth = false;   // the target's depth published as "_CameraDepthTexture"
    int baseBatched = 0;           // objects that continued a static batch in the base pass
    int finalBatched = 0;          // and in the final pass
    RenderTexture* normalsBuffer = nullptr;        // valid until the camera's temporaries go
    bool lightBufferFallback = false;
    RenderTexture* lightBuffer = nullptr;          // valid until the camera's temporaries go
    RenderTexture* depthNormalsTexture = nullptr;  // likewise
    void Clear()
    {
        lightBuffer = depthNormalsTexture = nullptr;
        collections = 0;
        shadowMapRenders = 0;
        depthNormalsAfterPass = 0;
        depthIntoNormals = 0;
        publishedDepth = false;
        baseBatched = finalBatched = 0;
        normalsBuffer = nullptr;
        baseClearBits = 0;
        volumes.clear();
        baseReferences.clear();
        references.clear();
        readMasks.clear();
        insideCamera.clear();
        markings = 0;
        lightBufferFallback = false;
    }
};
DeferredLoopRecord& GetDeferredLoopRecord();
// Clears the record and gives its arrays' memory back.
void ReleaseDeferredLoopRecord();
