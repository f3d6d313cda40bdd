/*
 * Draws a camera's objects with deferred lighting: a base pass writes normals over the camera's
 * depth and stencil, the lights are gathered into a light buffer, and a final pass draws the
 * objects again with that buffer. Objects without a deferred subshader go to a leftover list for
 * the caller. The stages meet in the stencil: the base pass tags pixels and the lights test the
 * tags, so the layer table, base references and light read masks must change together.
 * RenderDeferredLoop keeps the required order. Textures come from a temporary pool and are either
 * released or handed to the loop state.
 */
#include "render/loops/DeferredRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/Material.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/ShaderState.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/material/PropertySheet.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/LightmapSettings.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "render/batching/BatchRenderer.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"
#include "render/lights/LightShaderSetup.h"
#include "render/lights/RenderSettings.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshRenderer.h"
#include "render/renderers/Renderer.h"
#include "render/shadows/ShadowCullData.h"
#include "render/shadows/ShadowBlur.h"
#include "render/shadows/ShadowKeywords.h"
#include "render/shadows/ShadowMaps.h"
#include "player/QualitySettings.h"

using namespace Glimmer;

namespace
{
int MaterialID(const RenderObject& o) { return o.material != nullptr ? o.material->GetInstanceID() : 0; }

PPtr<Material> s_LightingMaterial;
PPtr<Material> s_CollectorMaterial;
PPtr<Material> s_CombineMaterial;
// Filled on first request by GetLightVolumeMesh and reused from then on, so callers must not
// delete the meshes they get.
Mesh* s_VolumeMeshes[3] = {};

// Scales the vertices so that the nearest face plane lies at distance 1 from the origin.
void ScaleToInradius(std::vector<Vector3f>& v, const std::vector<UInt32>& indices)
{
    // A face plane's distance from the origin is |n · a| for a unit normal n and a point a on it.
    // Dividing by the smallest one puts the faces on or outside the unit sphere, so a mesh scaled
    // by a light's range encloses its whole reach. The plain icosahedron starts with its corners
    // at 1.902 and its faces at 1.512; afterwards they lie at 1.258 and 1.
    float nearest = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const Vector3f& a = v[indices[i]];
        const Vector3f n = Normalize(Cross(v[indices[i + 1]] - a, v[indices[i + 2]] - a));
        nearest = std::min(nearest, std::fabs(Dot(n, a)));
    }
    for (Vector3f& p : v)
        p = p * (1.0f / nearest);
}

Mesh* MakeMesh(const std::vector<Vector3f>& v, const std::vector<UInt32>& indices)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetHideFlags(13);
    mesh->SetVertices(v.data(), (int)v.size());
    mesh->SetIndices(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

void Icosahedron(std::vector<Vector3f>& v, std::vector<UInt32>& indices)
{
    // The golden ratio: with it the twelve corners form a regular icosahedron with edges of length
    // 2, centred on the origin.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    v = {Vector3f(-1, t, 0), Vector3f(1, t, 0),  Vector3f(-1, -t, 0), Vector3f(1, -t, 0),
         Vector3f(0, -1, t), Vector3f(0, 1, t),  Vector3f(0, -1, -t), Vector3f(0, 1, -t),
         Vector3f(t, 0, -1), Vector3f(t, 0, 1),  Vector3f(-t, 0, -1), Vector3f(-t, 0, 1)};
    indices = {0, 11, 5, 0, 5,  1,  0,  1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
               3, 9,  4, 3, 4,  2,  3,  2, 6, 3, 6,  8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
    // Outward winding: flip any face whose normal points inwards.
    for (size_t i = 0; i < indices.size(); i += 3)
    {
        const Vector3f& a = v[indices[i]];
        // The solid is convex and centred on the origin, so a face's own corner points outwards
        // and the sign of the dot product tells the winding. Swapping two indices turns the face
        // round. The lit pass culls front or back faces, so mixed windings would leave holes in a
        // volume.
        if (Dot(Cross(v[indices[i + 1]] - a, v[indices[i + 2]] - a), a) < 0.0f)
            std::swap(indices[i + 1], indices[i + 2]);
    }
}

Mesh* BuildVolumeMesh(int kind)
{
    std::vector<Vector3f> v;
    std::vector<UInt32> indices;
    // A spot's volume: the apex at the origin, a square base at z = 1. It must not go through
    // ScaleToInradius, because its four side planes contain the origin; the nearest distance would
    // be 0 and the scale a division by it.
    if (kind == 2)
    {
        v = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
        indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
        return MakeMesh(v, indices);
    }
    Icosahedron(v, indices);
    if (kind == 1)
    {
        // One subdivision: every edge's midpoint pushed out to the circumsphere.
        const float radius = Magnitude(v[0]);
        // Keyed by the smaller and then the larger index, so that the two triangles along an edge
        // share one midpoint whichever way they run. The 30 edges add 30 vertices to the 12, and
        // 20 faces become 80.
        std::map<std::pair<UInt32, UInt32>, UInt32> midpoints;
        auto mid = [&](UInt32 a, UInt32 b) {
            const std::pair<UInt32, UInt32> key(std::min(a, b), std::max(a, b));
            auto it = midpoints.find(key);
            if (it != midpoints.end())
                return it->second;
            v.push_back(Normalize(v[a] + v[b]) * radius);
            midpoints[key] = (UInt32)(v.size() - 1);
            return (UInt32)(v.size() - 1);
        };
        std::vector<UInt32> finer;
        for (size_t i = 0; i < indices.size(); i += 3)
        {
            const UInt32 a = indices[i], b = indices[i + 1], c = indices[i + 2];
            const UInt32 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            // Three corner triangles and the middle one, each wound like the face (a, b, c) they
            // replace, so the outward winding carries over.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        indices.swap(finer);
    }
    // Scaling comes after subdivision: pushing out the midpoints moves the face planes, and the
    // middle triangles then lie nearer the origin than the corner ones.
    ScaleToInradius(v, indices);
    return MakeMesh(v, indices);
}

// Front and back faces get the same test and operations. The operations come in the order pass,
// fail, depth fail, which differs from glStencilOp's fail, depth fail, pass.
const DeviceStencilState* Stencil(bool enable, int compare, int readMask, int writeMask, int pass, int fail, int zFail)
{
    GfxStencilState s;
    s.stencilEnable = enable ? 1 : 0;
    s.readMask = (UInt8)readMask;
    s.writeMask = (UInt8)writeMask;
    s.stencilFuncFront = s.stencilFuncBack = compare;
    s.stencilPassOpFront = s.stencilPassOpBack = pass;
    s.stencilFailOpFront = s.stencilFailOpBack = fail;
    s.stencilZFailOpFront = s.stencilZFailOpBack = zFail;
    return GetGfxDevice().CreateStencilState(s);
}

void SetRasterAndDepth(int cull, int depthFunc, bool depthWrite)
{
    GfxDevice& device = GetGfxDevice();
    GfxRasterState raster;
    raster.cullMode = cull;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = depthFunc;
    depth.depthWrite = depthWrite ? 1 : 0;
    device.SetDepthState(device.CreateDepthState(depth));
}

RenderSurfaceHandle TargetDepthSurface(RenderTexture* target)
{
    // A null target stands for the back buffer, so callers can hand on the camera's target without
    // a check of their own.
    return target != nullptr ? target->GetDepthSurfaceHandle() : GetGfxDevice().GetBackBufferDepthSurface();
}

// Binds the texture's colour with the camera target's depth.
void BindWithCameraDepth(RenderTexture* texture, RenderTexture* cameraTarget, unsigned flags)
{
    // Sharing the camera's depth surface lets the light volumes test the depth and the stencil
    // tags that the base pass left there. A texture bound with a depth surface of its own would
    // see neither.
    RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
    RenderTexture::SetActiveSurfaces(1, &color, TargetDepthSurface(cameraTarget), texture, 0, -1, flags);
}

// Takes a texture from the pool, at the camera's pixel size when width is 0 (height is then
// ignored too). It returns null without a pool or a texture. The texture stays taken, so the
// caller has to release it or hand it to the loop state.
RenderTexture* CameraSizeTemporary(Camera& camera, int width = 0, int height = 0)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    if (width == 0)
    {
        const Rectf rect = camera.GetPixelRect();
        width = (int)std::lround(rect.width);
        height = (int)std::lround(rect.height);
    }
    RenderTexture* texture = pool->GetTempBuffer(width, height, 0, 0, 0, kTempBufferLinear, 1);
    if (texture == nullptr)
        return nullptr;
    // Nearest filtering keeps normals or light of neighbouring surfaces from being blended across
    // an edge.
    texture->SetFilterMode(kTexFilterNearest);
    RenderTexture::CreateIfMissing(texture);
    return texture;
}

void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

Transform* TransformOfLight(const Light& light)
{
    GameObject* go = light.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

bool ProbesInUse(const LightmapSettings* lightmaps)
{
    (void)lightmaps;
    // Light probes reach the deferred passes only through the ambient term on this device.
    return false;
}

// The batch key of the base and final passes.
struct DeferredBatchKey
{
    int transformType = -1;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float inverseScale = 0.0f;
    float lodFade = 0.0f;
    uint32_t propertyHash = 0;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(0, 0, 0, 0);

    // True when an object can join the batch before it. The base pass compares without lightmaps,
    // as it binds none, and allows LOD fades up to 0.0625 apart; the final pass asks for the same
    // lightmap and a fade within 1e-6. Two objects with fades 0.50 and 0.55 thus share a base
    // batch but not a final one.
    bool Continues(const DeferredBatchKey& o, float lodTolerance, bool withLightmaps) const
    {
        if (transformType != o.transformType || material != o.material || shader != o.shader ||
            subShader != o.subShader || propertyHash != o.propertyHash)
            return false;
        if (std::fabs(inverseScale - o.inverseScale) >= 1e-6f || std::fabs(lodFade - o.lodFade) >= lodTolerance)
            return false;
        return !withLightmaps || (lightmapIndex == o.lightmapIndex && lightmapScaleOffset == o.lightmapScaleOffset);
    }
};

// An index already fixed on the object wins; otherwise the shader is asked for its deferred one.
// The result -1 makes the object a leftover. The base and final passes both decide by this
// function, so the objects skipped by the one are skipped by the other.
int DeferredSubShader(const RenderObject& object)
{
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
    return runtime != nullptr ? runtime->GetPathSubShader(Glimmer::kRenderPathDeferred) : -1;
}

// The light mode sits in bits 16 to 23 of the pass's packed value. The object must have a shader
// and subShader must be a real index, so callers rule out -1 first.
int PassLightMode(const RenderObject& object, int subShader, int pass)
{
    const SubShader& sub = object.shader->GetShaderLabShader()->GetSubShader(subShader);
    return (sub.GetPass(pass)->GetLightModeInfo() >> 16) & 0xff;
}

int PassCount(const RenderObject& object, int subShader)
{
    return object.shader->GetShaderLabShader()->GetSubShader(subShader).GetPassCount();
}

RenderTexture* RenderDeferredBasePass(CameraRenderLoop& state, const dynamic_array<int>& order,
                                      RenderObjectList& objects, RenderTexture* cameraTarget,
                                      const LightLayerStencilTable& layers, RenderObjectList& leftovers,
                                      MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *state.camera;
    device.SetWorldScaleFlags(0, false);
    // The reference is written where a fragment passes the depth test and kept where it fails, so
    // a pixel ends up with the tag of the surface that is visible there.
    const DeviceStencilState* stencil =
        Stencil(true, kFuncAlways, 255, kDeferredStencilBaseWriteMask, kStencilOpReplace, kStencilOpKeep, kStencilOpKeep);

    RenderTexture* normals = CameraSizeTemporary(camera);
    if (normals == nullptr)
        return nullptr;
    const bool keep = camera.GetClearFlags() == kCameraClearNothing;
    BindWithCameraDepth(normals, cameraTarget, keep ? 4u : 12u);
    // From here on the loop state holds the texture; the returned pointer is for use in this loop
    // and must not be released by the caller.
    state.AddTemporaryTexture(normals);
    GraphicsHelper::ClearActiveTarget(keep ? 1u : 7u, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    GetDeferredLoopRecord().baseClearBits = keep ? 1u : 7u;
    device.SetViewMatrix(state.worldToCamera);
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // ProbesInUse answers false, so probeLit stays false below and the lightmap index alone
    // decides the lightmapped tag.
    const bool probesNeedBit = ProbesInUse(lightmaps) && (lightmaps == nullptr || lightmaps->GetLightmapsMode() != 1);
    const ShadowCullData* shadows = state.shadowCullData;
    const Matrix4x4f& view = state.worldToCamera;

    BatchRenderer batch;
    DeferredBatchKey current;
    int count = 0;
    int lastPass = -1, lastRef = -1;
    const ChannelAssigns* channels = nullptr;
    for (int index : order)
    {
        RenderObject& object = objects[index];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        const int subShader = DeferredSubShader(object);
        bool within = true;
        if (shadows != nullptr && shadows->shadowDistance < object.cameraDepth)
        {
            const Vector3f e = node.worldAABB.GetExtent();
            // Half the box's depth along the view axis: the extents weighted by the view matrix's
            // z row. With shadows to 50, a box at depth 52 with a reach of 3 starts at 49 and
            // still counts as within; at depth 54 it starts at 51 and does not.
            const float reach = std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y +
                                std::fabs(view.Get(2, 2)) * e.z;
            within = !(shadows->shadowDistance < object.cameraDepth - reach);
        }
        if (subShader == -1)
        {
            // A leftover widens the receivers' box only if it can take a shadow at this distance.
            // Leaving it out would fit the shadow maps too tightly for the forward pass that draws
            // it later.
            if (within && renderer->GetReceiveShadows())
                GrowBounds(receiverBounds, node.worldAABB);
            leftovers.push_back(object);
            continue;
        }
        DeferredBatchKey key;
        key.transformType = node.transformType;
        key.material = object.material;
        key.shader = object.shader;
        key.subShader = subShader;
        key.inverseScale = node.invScale;
        key.lodFade = node.lodFade;
        key.propertyHash = renderer->GetPropertyBlockHash();
        // Joining needs static batching and a key equal to the previous object's. The first object
        // cannot join, because the empty key has subshader -1.
        if (object.staticBatchIndex != 0 && key.Continues(current, 0.0625f, false))
        {
            ++count;
            GetDeferredLoopRecord().baseBatched++;
        }
        else
        {
            // What has been gathered is drawn before the scale, the fade and the property values
            // change below, as it relies on the old ones.
            batch.Flush();
            count = 0;
        }
        current = key;
        SetObjectScaleAndLODFade(node.lodFade, node.invScale);
        renderer->ApplyCustomPropertiesToMaterial(*object.material, *object.shader->GetShaderLabShader(), subShader);
        // Indices from 254 upwards mean that the object has no lightmap.
        const bool lightmapped = object.lightmapIndex < 254;
        const bool probeLit = probesNeedBit && renderer->GetRendererType() != 9 &&
                              static_cast<Renderer*>(renderer)->GetUseLightProbes();
        const int layer = renderer->GetLayer();
        // -1 means that the object's layer has no stencil bit, either because no light leaves it
        // out or because the table is full.
        const int bit = layer >= 0 && layer < 32 ? layers.bit[layer] : -1;
        for (int j = 0; j < PassCount(object, subShader); ++j)
        {
            if (PassLightMode(object, subShader, j) != kLightModePrepassBase)
                continue;
            const int ref = DeferredBaseStencilRef(within, lightmapped || probeLit, bit);
            bool setup;
            // A new pass or stencil reference needs other device state, so the objects gathered so
            // far are drawn with the old state first.
            if (j != lastPass || ref != lastRef)
            {
                batch.Flush();
                count = 0;
                setup = true;
            }
            else
                setup = count <= 1;
            // Within a batch the counts run 0, 1, 2 and so on: the first two objects set the
            // stencil and pass, the later ones reuse the channels already found. A count reset to
            // 0 therefore always brings a new setup.
            if (setup)
            {
                device.SetStencilState(stencil, ref);
                channels = object.material->SetPassWithShader(j, object.shader, subShader);
            }
            lastPass = j;
            lastRef = ref;
            GrowBounds(receiverBounds, node.worldAABB);
            GetDeferredLoopRecord().baseReferences.push_back(ref);
            if (channels != nullptr)
                batch.Add(renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType, node.part);
        }
    }
    batch.Flush();
    return normals;
}

void DrawLightVolume(CameraRenderLoop& state, const CulledLight& culled, const Matrix4x4f& lightMatrix, bool asQuad,
                     const ChannelAssigns& channels)
{
    const Light& light = *culled.light;
    Camera& camera = *state.camera;
    GfxDevice& device = GetGfxDevice();
    DeferredLoopRecord& record = GetDeferredLoopRecord();
    // A quad covers the light's part of the screen. Its corners are viewport coordinates in 0..1,
    // and the normals carry the camera-space rays through them, from which a pixel's position can
    // be rebuilt with its depth.
    if (asQuad || light.GetType() == kLightDirectionalType)
    {
        record.volumes.push_back(3);
        const Rectf& r = culled.screenRect;
        // Slightly beyond the near plane, so that rounding does not put the points in front of it.
        const float z = camera.GetNear() * 1.001f;
        const Vector2f corners[4] = {Vector2f(r.x, r.y), Vector2f(r.x, r.y + r.height),
                                     Vector2f(r.x + r.width, r.y + r.height), Vector2f(r.x + r.width, r.y)};
        Vector3f rays[4];
        for (int i = 0; i < 4; ++i)
            rays[i] = camera.ViewportToCameraPoint(Vector3f(corners[i].x, corners[i].y, z));
        DeviceViewProjMatricesState saved;
        LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), device);
        device.ImmediateBegin(kPrimitiveQuads);
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
            device.ImmediateVertex(corners[i].x, corners[i].y, 0.0f);
        }
        device.ImmediateEnd();
        return;
    }
    Matrix4x4f matrix;
    Mesh* mesh;
    if (light.GetType() == kLightSpot)
    {
        // Half the cone's width at its far end is range × tan(angle / 2): a range of 10 gives 10
        // at 90 degrees and about 5.77 at 60. The pyramid's base reaches ±1, so scaling by that
        // side encloses the round cone.
        const float cotan = 1.0f / std::tan(light.GetSpotAngle() * 0.5f * 3.14159265f / 180.0f);
        const float side = light.GetRange() / cotan;
        matrix = lightMatrix;
        matrix.Scale(Vector3f(side, side, light.GetRange()));
        mesh = GetLightVolumeMesh(2);
        record.volumes.push_back(2);
    }
    else
    {
        matrix.SetTranslate(light.GetWorldPosition());
        matrix.Scale(Vector3f(light.GetRange(), light.GetRange(), light.GetRange()));
        // A light taller than a quarter of the viewport gets the finer mesh of 80 faces, which
        // hugs the sphere and shades fewer pixels in vain; a smaller one makes do with 20.
        const int kind = culled.screenRect.height > 0.25f ? 1 : 0;
        mesh = GetLightVolumeMesh(kind);
        record.volumes.push_back(kind);
    }
    DrawMeshWithTransformType1(channels, *mesh, matrix, -1);
}

RenderTexture* MakeLightBuffer(Camera& camera, int width = 0, int height = 0)
{
    RenderTexture* buffer = CameraSizeTemporary(camera, width, height);
    return buffer;
}

// What the lights of one lighting pass share: the shadow-rendering copy of the camera's shadow
// cull data, the quality level's shadows, the receivers' bounds and the default stencil state.
struct DeferredShadowContext
{
    // Points at the lighting pass's own copy and stays null when the camera has no shadow cull
    // data, in which case no light casts.
    ShadowRenderData* rendering = nullptr;
    int qualityShadows = 0;
    MinMaxAABB receiverBounds;
    const DeviceStencilState* defaultStencil = nullptr;
};

bool EmptyBounds(const MinMaxAABB& bounds)
{
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    // One axis with its minimum above its maximum is enough. A single point, with both equal, is
    // not empty.
    return lo.x > hi.x || lo.y > hi.y || lo.z > hi.z;
}

// The directional light's shadows collected into a camera-size texture (red 1 where lit,
// _LightShadowData.x where shadowed) from its map and the normals buffer's depth.
RenderTexture* CollectScreenSpaceShadows(CameraRenderLoop& state, RenderTexture* map)
{
    Material* collector = GetHiddenShaderMaterial("Hidden/Internal-PrePassCollectShadows", s_CollectorMaterial);
    if (collector == nullptr)
        return nullptr;
    Camera& camera = *state.camera;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* collected = CameraSizeTemporary(camera);
    if (collected == nullptr)
        return nullptr;
    RenderTexture::SetActive(collected);
    // Red 1 means lit. If the collector's pass cannot be set below, the texture comes back as
    // cleared and nothing is shadowed.
    GraphicsHelper::ClearActiveTarget(1, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);
    static const FastPropertyName s_ShadowMap("_ShadowMapTexture");
    collector->SetTexture(s_ShadowMap, map);
    const float farPlane = camera.GetFar();
    const Vector2f corners[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    Vector3f rays[4];
    // Rays to the far plane's corners: scaled by a pixel's linear depth as a fraction of the far
    // distance, they give its camera-space position.
    for (int i = 0; i < 4; ++i)
        rays[i] = camera.ViewportToCameraPoint(Vector3f(corners[i].x, corners[i].y, farPlane));
    DeviceViewProjMatricesState saved;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
    if (collector->SetPassWithShader(0, collector->GetShader(), 0) != nullptr)
    {
        device.ImmediateBegin(kPrimitiveQuads);
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
            device.ImmediateTexCoordAll(corners[i].x, corners[i].y, 0.0f);
            device.ImmediateVertex(corners[i].x, corners[i].y, 0.1f);
        }
        device.ImmediateEnd();
    }
    // The caller releases the map right after this, so the material must not keep pointing at a
    // pooled texture that may be handed out again.
    collector->SetTexture(s_ShadowMap, nullptr);
    return collected;
}

// The light's shadow texture for the lighting material (a spot's or point's map, a directional
// light's collected screen-space shadows), with its keywords and values set; null without one
// (no-shadow keywords set). The light buffer is bound again afterwards.
RenderTexture* RenderDeferredLightShadows(CameraRenderLoop& state, const CulledLight& culled, DeferredShadowContext& shadows,
                                          RenderTexture* lightBuffer, RenderTexture* cameraTarget, Material& material)
{
    const Light& light = *culled.light;
    const int type = light.GetType();
    const int lightShadowType = light.GetShadows().m_Type;
    // These early ways out leave the bound target and the matrices alone, so the light buffer need
    // not be bound again. The caller can light straight away with the no-shadow keywords.
    if (!culled.shadowsVisible || lightShadowType == 0 || shadows.rendering == nullptr || type == kLightArea)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }
    if (EmptyBounds(shadows.receiverBounds) || shadows.qualityShadows == 0)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }
    Camera& camera = *state.camera;
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // A quality of 1 turns soft shadows into hard ones, and other values leave the light's own
    // kind. Quality 0 has already left above.
    const int shadowType = shadows.qualityShadows == 1 ? 1 : lightShadowType;
    const int keywordType = type == kLightDirectionalType ? 1 : (type == kLightPoint ? 2 : 0);
    SetShadowsKeywords(keywordType, shadowType, false, true);
    device.SetViewMatrix(state.worldToCamera);
    device.SetStencilState(shadows.defaultStencil, 0);
    Matrix4x4f matrices[4];
    GetDeferredLoopRecord().shadowMapRenders++;
    RenderTexture* map = RenderShadowMap(*shadows.rendering, culled, shadows.receiverBounds, matrices);
    RenderTexture* texture = nullptr;
    if (map != nullptr)
    {
        // The shadowed value is 1 - strength: a strength of 0.75 leaves a quarter of the light.
        values.SetVectorParam(BuiltinVectorIndex("_LightShadowData"),
                              Vector4f(1.0f - light.GetShadows().m_Strength, 0, 0, 0));
        values.SetMatrixParam(BuiltinMatrixIndex("_World2Shadow"), matrices[0]);
        if (type == kLightDirectionalType)
        {
            SetShadowCascadeShaderParams(matrices, shadows.rendering->splitDistances, shadows.rendering->splitSpheres);
            SetShadowsKeywords(1, shadowType, false, false);
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetWorldMatrix(identity);
            RenderTexture* collected = CollectScreenSpaceShadows(state, map);
            // The map has been folded into the collected texture and is of no more use, even if
            // collecting failed. In the other branch the map itself becomes the result and stays
            // taken until the light has been drawn.
            if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
                pool->Release(map);
            SetShadowsKeywords(1, shadowType, true, true);
            texture = collected;
            if (collected != nullptr && shadowType == 2 && AreSoftShadowsEnabled())
                texture = BlurScreenSpaceShadows(collected, camera.GetFar(), light.GetShadows().m_Softness,
                                                 light.GetShadows().m_SoftnessFade);
            GetDeferredLoopRecord().collections++;
        }
        else
            texture = map;
    }
    if (texture != nullptr)
    {
        static const FastPropertyName s_ShadowMap("_ShadowMapTexture");
        static const FastPropertyName s_Offsets[4] = {FastPropertyName("_ShadowOffsets0"), FastPropertyName("_ShadowOffsets1"),
                                                      FastPropertyName("_ShadowOffsets2"), FastPropertyName("_ShadowOffsets3")};
        // Half a texel each way, for four samples round a pixel: a texture 256 wide gives h =
        // 0.00195. The sizes are those of the texture really sampled, after collecting or
        // blurring.
        const float h = 0.5f / (float)texture->GetWidth(), v = 0.5f / (float)texture->GetHeight();
        const Vector4f offsets[4] = {Vector4f(-h, -v, 0, 0), Vector4f(h, -v, 0, 0), Vector4f(-h, v, 0, 0), Vector4f(h, v, 0, 0)};
        if (PropertySheet* global = GetGlobalPropertySheet())
            for (int i = 0; i < 4; ++i)
                global->SetVector(s_Offsets[i], offsets[i]);
        // The caller clears this again through ReleaseLightShadowTexture once the light is drawn.
        material.SetTexture(s_ShadowMap, texture);
    }
    else
        SetNoShadowsKeywords();
    // Rendering and collecting a map change the target, the view and the projection, so these are
    // set back here whether or not a texture came out. Without this the light would be drawn into
    // the wrong target.
    BindWithCameraDepth(lightBuffer, cameraTarget, 4);
    device.SetViewMatrix(state.worldToCamera);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    device.SetWorldScaleFlags(0, false);
    return texture;
}

// A light's phases: the light buffer bound, the cookie's matrix, the material's light values, the
// layers the light leaves out, the marking of the volume's stencil, each lit pass's fade values and
// stencil, and the shadow texture given back.

// The light buffer bound over the camera's depth; the first light makes it (cleared to no light).
// False when it could not be made.
static inline bool BindLightBuffer(RenderTexture*& lightBuffer, Camera& camera, RenderTexture* cameraTarget)
{
    // The buffer is made by the first light that needs it, so a frame without lights costs no
    // camera-size texture. If making it fails the pointer stays null, this light is skipped and
    // the next one tries again.
    if (lightBuffer == nullptr)
    {
        lightBuffer = MakeLightBuffer(camera);
        if (lightBuffer == nullptr)
            return false;
        BindWithCameraDepth(lightBuffer, cameraTarget, 4);
        // No light is black with HDR and white without it. The fallbacks in RenderDeferredLighting
        // and in the final pass use the same pair and must be kept in step.
        GraphicsHelper::ClearActiveTarget(1, camera.GetHDR() ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    else
        BindWithCameraDepth(lightBuffer, cameraTarget, 4);
    return true;
}

// The world-to-cookie matrix: a spot's cone, a directional light's cookie tiles, or the light's own.
static inline void SetLightCookieMatrix(Matrix4x4f& light0, const Light& light, int type, const Matrix4x4f& worldToLight)
{
    if (type == kLightSpot)
    {
        // Cookie coordinates: x / w and y / w in 0..1 across the cone, w the negated distance
        // along the light's axis (negative in front of the light).
        light0.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f perspective;
        // At 90 degrees the cotangent is 1. A light-space point (z, 0, z) on the cone's edge gives
        // x = -0.5z - 0.5z = -z over w = -z, which is 1; the axis gives 0.5 and the opposite edge
        // 0. The -0.5 in the flip halves the span and cancels the sign of w.
        perspective.SetPerspectiveCotan(1.0f / std::tan(light.GetSpotAngle() * 0.5f * 3.14159265f / 180.0f), 0.0f,
                                        light.GetRange());
        light0.MultiplyInPlace(perspective);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        light0.MultiplyInPlace(flip);
        light0.MultiplyInPlace(worldToLight);
    }
    else if (type == kLightDirectionalType && light.GetCookie().Dereference() != nullptr)
    {
        // One tile spans the cookie's size and is centred on the light: for a size of 10,
        // light-space x = -5 maps to 0, 0 to 0.5 and 5 to 1. Depth is scaled to 0, as the pattern
        // does not change along the light.
        const float size = 1.0f / light.GetCookieSize();
        light0.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scale;
        scale.SetScale(Vector3f(size, size, 0.0f));
        light0.MultiplyInPlace(scale);
        light0.MultiplyInPlace(worldToLight);
    }
    else
        light0 = worldToLight;
}

// The lighting material's values of the light: its cookie (the settings' spot cookie or white
// without one), position, direction, colour and attenuation. Whether the light draws as a screen
// quad.
static inline bool SetLightMaterialValues(Material& material, const Light& light, const CulledLight& culled, int type,
                                          const Vector3f& position, const Vector3f& forward, const Vector4f& colour)
{
    static const FastPropertyName s_LightTexture0("_LightTexture0"), s_LightAsQuad("_LightAsQuad"),
        s_LightPos("_LightPos"), s_LightDir("_LightDir"), s_LightColor("_LightColor"),
        s_LightTextureB0("_LightTextureB0");
    Texture* cookie = light.GetCookie().Dereference();
    // The settings' cookie steps in for spots alone. White as the last resort leaves the light's
    // colour unchanged when it is multiplied in.
    if (cookie == nullptr && type == kLightSpot)
        if (RenderSettings* settings = GetRenderSettingsPtr())
            cookie = settings->GetSpotCookie();
    if (cookie == nullptr)
        cookie = GetWhiteTexture();
    material.SetTexture(s_LightTexture0, cookie);
    // A volume cut by both the near and the far plane has no complete side left to draw, so it is
    // drawn as a quad over its screen rectangle.
    const bool asQuad = type == kLightDirectionalType || (culled.crossesNearPlane && culled.crossesFarPlane);
    const float range = light.GetRange();
    material.SetFloat(s_LightAsQuad, asQuad ? 1.0f : 0.0f);
    // The fourth value turns a squared distance into a fraction of the range: for a range of 4 it
    // is 0.0625, so a point 2 away gives 4 × 0.0625 = 0.25 and one at the full range gives 1.
    material.SetColor(s_LightPos, ColorRGBAf(position.x, position.y, position.z, 1.0f / (range * range)));
    material.SetColor(s_LightDir, ColorRGBAf(forward.x, forward.y, forward.z, 0.0f));
    material.SetColor(s_LightColor, ColorRGBAf(colour.x, colour.y, colour.z, colour.w));
    material.SetTexture(s_LightTextureB0, GetAttenuationTexture());
    static const FastPropertyName s_InRed("_AttenuationInRed");
    material.SetFloat(s_InRed, gGraphicsCaps.supportsTextureFormat[kTexFormatR16] ? 1.0f : 0.0f);
    return asQuad;
}

// The stencil bits of the layers the light's culling mask leaves out.
static inline uint32_t ExcludedLayerBits(const Light& light, const LightLayerStencilTable& layers)
{
    uint32_t excluded = 0;
    // A light that reaches all layers skips the search. Otherwise a left-out layer 5 holding
    // stencil bit 3 adds 8. Layers without a bit are passed over, since the stencil has nothing to
    // test for them.
    if (light.GetCullingMask() != 0xffffffffu)
        for (int layer = 0; layer < 32; ++layer)
            if ((light.GetCullingMask() & (1u << layer)) == 0 && layers.bit[layer] >= 0)
                excluded |= 1u << layers.bit[layer];
    return excluded;
}

// The volume's front and back faces flip the stencil's marking bit without writing colour, so the
// lit pass lights only what lies inside the volume.
static inline void MarkLightVolume(CameraRenderLoop& state, const CulledLight& culled, const Matrix4x4f& lightMatrix,
                                   bool asQuad, uint32_t excluded, GfxDevice& device, DeferredLoopRecord& record)
{
    if (const ChannelAssigns* channels =
            Material::GetDefaultMaterial()->SetPassWithShader(0, Material::GetDefaultMaterial()->GetShader(), 0))
    {
        // The marking draw must change the stencil alone, so colour and depth writes are off, and
        // culling is off so that both sides of the volume are drawn.
        GfxBlendState noColour;
        noColour.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(noColour), 0.0f);
        SetRasterAndDepth(kCullOff, kFuncLEqual, false);
        // The bit flips where a face lies behind the scene. A surface inside the volume hides just
        // the back face, one flip, and ends up marked; one in front hides both faces, two flips,
        // and one beyond hides none, so neither is marked. Write mask 16 leaves the base pass's
        // tags alone.
        device.SetStencilState(Stencil(true, excluded != 0 ? kFuncNotEqual : kFuncAlways, 255, 16, kStencilOpKeep,
                                       kStencilOpKeep, kStencilOpInvert),
                               (int)(excluded | 192));
        DrawLightVolume(state, culled, lightMatrix, asQuad, *channels);
        // DrawLightVolume noted this draw as well; taking it off keeps the volume list to lit
        // draws, in step with the references and read masks.
        record.volumes.pop_back();
        ++record.markings;
    }
}

// A lit pass's lightmap fade and shadow data: the realtime pass's, or the baked light's second pass.
static inline void SetLightPassFade(BuiltinShaderParamValues& values, const Light& light, const Vector4f& fade,
                                    bool realtimePass)
{
    if (realtimePass)
    {
        // The pass is told here which part of the fade to use: the first pass puts z and w into
        // the shadow data, while the second gets the whole fade in quarn_LightmapFade and zeros
        // there.
        values.SetVectorParam(BuiltinVectorIndex("quarn_LightmapFade"), Vector4f(fade.x, fade.y, 0, 0));
        values.SetVectorParam(BuiltinVectorIndex("_LightShadowData"),
                              Vector4f(1.0f - light.GetShadows().m_Strength, fade.y, fade.z, fade.w));
    }
    else
    {
        values.SetVectorParam(BuiltinVectorIndex("quarn_LightmapFade"), fade);
        values.SetVectorParam(BuiltinVectorIndex("_LightShadowData"),
                              Vector4f(1.0f - light.GetShadows().m_Strength, fade.y, 0, 0));
    }
}

// A lit pass's stencil test (clearing the marking bit where the volume was marked), its read mask
// and reference.
static inline const DeviceStencilState* LightPassStencil(uint32_t excluded, int bakedMode, int pass, int ref,
                                                         bool marking, int& readMask, int& reference)
{
    // Excluded layer bits are read but missing from the reference, so a pixel that has one set
    // fails. With excluded = 8 the mask is 136 and the reference 128: a pixel tagged 136 is left
    // dark, one tagged 128 is lit. A baked light's first pass compares 192 under mask 192; its
    // second compares 128 under mask 224, so bits 64 and 32 must both be clear.
    readMask = (int)excluded | (bakedMode == 0 ? 128 : (pass == 0 ? 192 : 224));
    reference = ref + 128;
    if (marking)
    {
        readMask |= 16;
        reference |= 16;
        // All outcomes write zero, but through write mask 16, so the mark is cleared over the
        // volume's whole outline and the base pass's tags stay. A mark left behind would be
        // flipped back to 0 by the next light's marking.
        return Stencil(true, kFuncEqual, readMask, 16, kStencilOpZero, kStencilOpZero, kStencilOpZero);
    }
    return Stencil(true, kFuncEqual, readMask, 255, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
}

// The light's shadow texture off the material and back to the pool.
static inline void ReleaseLightShadowTexture(Material& material, RenderTexture* shadowTexture)
{
    static const FastPropertyName s_ShadowMap("_ShadowMapTexture");
    // The material is shared by all the lights and the texture returns to the pool, so the
    // reference has to go before the release.
    material.SetTexture(s_ShadowMap, nullptr);
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->Release(shadowTexture);
}

// Draws one light into the light buffer. The order matters: the buffer is bound first, the shadow
// map is rendered next and binds the buffer again, then the volume is marked, and the lit passes
// come last because they read the keywords, material values and marks set before them.
void RenderDeferredLight(CameraRenderLoop& state, const CulledLight& culled, RenderTexture*& lightBuffer,
                         RenderTexture* cameraTarget, int lightmapsMode, const Vector4f& fade,
                         const LightLayerStencilTable& layers, Material& material, DeferredShadowContext& shadows)
{
    const Light& light = *culled.light;
    Camera& camera = *state.camera;
    GfxDevice& device = GetGfxDevice();
    DeferredLoopRecord& record = GetDeferredLoopRecord();
    const int type = light.GetType();
    // Area lights count as mode 2 whatever the culled entry says, and so get two passes and no
    // marking.
    const int bakedMode = type == kLightArea ? 2 : culled.lightmappingMode;
    Transform* transform = TransformOfLight(light);
    Matrix4x4f lightMatrix;
    lightMatrix.SetIdentity();
    if (transform != nullptr)
        lightMatrix = transform->GetLocalToWorldMatrixNoScale();
    const Vector3f position = light.GetWorldPosition();
    const Vector3f forward = light.GetForward();

    if (!BindLightBuffer(lightBuffer, camera, cameraTarget))
        return;
    light.SetShaderKeyword();

    const ColorRGBAf c = ColorInActiveSpace(light.GetColor());
    // Intensity is doubled, so 0.5 leaves the colour as it is. Alpha is not scaled.
    const float w = light.GetIntensity() * 2.0f;
    const Vector4f colour(c.r * w, c.g * w, c.b * w, c.a);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Matrix4x4f& light0 = values.GetWritableMatrixParam(kShaderMatLight0);
    const Matrix4x4f worldToLight = light.GetWorldToLightMatrix();
    SetLightCookieMatrix(light0, light, type, worldToLight);

    const bool asQuad = SetLightMaterialValues(material, light, culled, type, position, forward, colour);
    RenderTexture* shadowTexture = RenderDeferredLightShadows(state, culled, shadows, lightBuffer, cameraTarget, material);

    const uint32_t excluded = ExcludedLayerBits(light, layers);

    int refs[2] = {0, 0};
    int refCount = 1;
    if (bakedMode != 0)
    {
        // An unbaked light has one pass with reference 0. A baked one starts with 64 and adds a
        // second pass with 0, except in mode 1 when the lightmaps' mode is not 1, where the first
        // pass is enough.
        refs[0] = 64;
        refCount = bakedMode == 1 && lightmapsMode != 1 ? 1 : 2;
    }
    // Marking counts hidden faces in pairs, so both sides of the volume must survive clipping. If
    // the near or far plane cut one away, a pixel could keep a wrong mark.
    const bool marking =
        !culled.crossesNearPlane && !culled.crossesFarPlane && bakedMode == 0 && (type == kLightSpot || type == kLightPoint);
    if (marking)
        MarkLightVolume(state, culled, lightMatrix, asQuad, excluded, device, record);
    for (int i = 0; i < refCount; ++i)
    {
        SetLightPassFade(values, light, fade, i == 0 || bakedMode == 0);
        // The second pass is the HDR one. A material with a single pass uses pass 0 in either
        // case.
        const int pass = material.GetPassCount() >= 2 && camera.GetHDR() ? 1 : 0;
        const ChannelAssigns* channels = material.SetPassWithShader(pass, material.GetShader(), 0);
        if (channels == nullptr)
            continue;
        int readMask, reference;
        const DeviceStencilState* stencil = LightPassStencil(excluded, bakedMode, i, refs[i], marking, readMask, reference);
        device.SetStencilState(stencil, reference);
        // With the near plane inside the volume its front faces may be clipped away, so the back
        // faces are drawn instead, where they lie behind the scene. Otherwise the front faces are
        // drawn where they lie in front of it.
        const bool inside = culled.crossesNearPlane && !culled.crossesFarPlane && (type == kLightSpot || type == kLightPoint);
        if (inside)
            SetRasterAndDepth(kCullFront, kFuncGreater, false);
        else
            SetRasterAndDepth(kCullBack, kFuncLEqual, false);
        record.references.push_back(reference);
        record.readMasks.push_back(readMask);
        record.insideCamera.push_back(inside ? 1 : 0);
        DrawLightVolume(state, culled, lightMatrix, asQuad, *channels);
    }
    // The leftovers' forward receivers sample their own maps on this device: no light's shadow
    // texture outlives its light.
    if (shadowTexture != nullptr)
        ReleaseLightShadowTexture(material, shadowTexture);
}

RenderTexture* RenderDeferredLighting(CameraRenderLoop& state, const CulledLightList* lights, RenderTexture* cameraTarget,
                                      RenderTexture* normals, const Vector4f& fade,
                                      const LightLayerStencilTable& layers, const MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *state.camera;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const int lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    Material* material = GetHiddenShaderMaterial("Hidden/Internal-PrePassLighting", s_LightingMaterial);
    static const FastPropertyName s_Normals("_CameraNormalsTexture"), s_Depth("_CameraDepthTexture");
    if (gGraphicsCaps.hasDepthStencilTexture && cameraTarget != nullptr &&
        cameraTarget->SetGlobalDepthShaderProperty(s_Depth))
        GetDeferredLoopRecord().publishedDepth = true;
    // Published before the first light, since the lighting and collecting shaders sample it.
    if (normals != nullptr)
        normals->SetGlobalShaderProperty(s_Normals);

    uint8_t savedFlag = 0;
    SetDeviceStateFlagScoped(savedFlag, false);
    device.SetWorldScaleFlags(0, false);
    const DeviceStencilState* defaultStencil =
        Stencil(false, kFuncAlways, 255, 255, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
    RenderTexture* lightBuffer = nullptr;
    DeferredShadowContext shadows;
    ShadowRenderData rendering;
    if (state.shadowCullData != nullptr)
    {
        // A copy shared by the lights of this pass: RenderShadowMap may write its splits here
        // without touching the camera's cull data. It must stay alive until the last light is
        // drawn, because shadows points at it.
        rendering = ShadowRenderData(*state.shadowCullData);
        shadows.rendering = &rendering;
    }
    if (QualitySettings* quality = GetQualitySettingsPtr())
        shadows.qualityShadows = quality->GetCurrent().shadows;
    shadows.receiverBounds = receiverBounds;
    // An empty box stays as it is so that the shadow code can still recognise it. Others grow by
    // 0.01 each way, which gives flat ground depth: y from 0 to 0 becomes -0.01 to 0.01.
    if (!EmptyBounds(receiverBounds))
    {
        const Vector3f d(0.01f, 0.01f, 0.01f);
        shadows.receiverBounds = MinMaxAABB(receiverBounds.GetMin() - d, receiverBounds.GetMax() + d);
    }
    shadows.defaultStencil = defaultStencil;
    {
        DeviceMVPMatricesState saved;
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
        if (material != nullptr && lights != nullptr)
        {
            const CulledLightList& list = *lights;
            const int mainIndex = list.hasMainLight ? 0 : -1;
            for (int i = 0; i < list.Size(); ++i)
            {
                const CulledLight& culled = list.lights[i];
                // The main light, kept at index 0, is held back and drawn after the others,
                // without the on-screen test.
                if (i == mainIndex || !culled.onScreen)
                    continue;
                RenderDeferredLight(state, culled, lightBuffer, cameraTarget, lightmapsMode, fade, layers, *material,
                                    shadows);
            }
            if (mainIndex == 0)
                RenderDeferredLight(state, list.lights[0], lightBuffer, cameraTarget, lightmapsMode, fade, layers,
                                    *material, shadows);
        }
        SetNoShadowsKeywords();
        Vector4f lightmapFade = fade;
        if (lightmapsMode != 1)
            lightmapFade.z = lightmapFade.w = 1.0f;
        // The lights overwrite this parameter pass by pass, so it is set again for the final pass.
        // Where the lightmaps' mode is not 1, z and w are forced to 1.
        device.GetBuiltinParamValues().SetVectorParam(BuiltinVectorIndex("quarn_LightmapFade"), lightmapFade);
        device.SetStencilState(defaultStencil, 0);
        if (lightBuffer == nullptr)
        {
            GetDeferredLoopRecord().lightBufferFallback = true;
            // No light was drawn. The final pass still needs a buffer that reads as no light, and
            // a single value fills it, so 16 × 16 is enough.
            lightBuffer = MakeLightBuffer(camera, 16, 16);
            if (lightBuffer != nullptr)
            {
                // Bound without the camera's depth, whose size differs from 16 × 16.
                RenderTexture::SetActive(lightBuffer);
                GraphicsHelper::ClearActiveTarget(1, camera.GetHDR() ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
            }
        }
    }
    uint8_t unused = 0;
    SetDeviceStateFlagScoped(unused, savedFlag != 0);
    // The buffer is still taken and may be null. The caller keeps it through the final pass and
    // then hands it to the loop state.
    return lightBuffer;
}

void RenderDeferredFinalPass(CameraRenderLoop& state, const dynamic_array<int>& order, RenderObjectList& objects,
                             RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *state.camera;
    device.SetWorldScaleFlags(0, false);
    RenderTexture::SetActive(cameraTarget);
    // The write conversion is for a non-HDR target in linear space; a null target, the back
    // buffer, counts as able to take it. It is switched off again at the end so that later draws
    // are not converted.
    device.SetSRGBWrite(!hdr && linear && (cameraTarget == nullptr || cameraTarget->GetSRGB()));
    camera.Clear(true);
    static const FastPropertyName s_LightBuffer("_LightBuffer");
    // Without a buffer a plain texture stands in, black with HDR and white without, the same
    // values that mean no light in the buffer.
    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalShaderProperty(s_LightBuffer);
    else if (PropertySheet* global = GetGlobalPropertySheet())
        global->SetTexture(s_LightBuffer, hdr ? static_cast<Texture*>(GetBlackTexture()) : GetWhiteTexture());
    static const int s_HDR = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    if (hdr)
        GetEnabledShaderKeywords().Enable(s_HDR);
    else
        GetEnabledShaderKeywords().Disable(s_HDR);
    RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientLightInActiveSpace() : ColorRGBAf(0, 0, 0, 0);
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    device.SetViewMatrix(state.worldToCamera);

    BatchRenderer batch;
    DeferredBatchKey current;
    int count = 0, lastPass = -1;
    const ChannelAssigns* channels = nullptr;
    for (int index : order)
    {
        RenderObject& object = objects[index];
        const int subShader = DeferredSubShader(object);
        if (subShader == -1)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        // Statically batched objects share one scale and offset, so among them the lightmap index
        // alone can split a batch on lightmaps.
        const Vector4f scaleOffset =
            object.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer->GetLightmapTilingOffset();
        DeferredBatchKey key;
        key.transformType = node.transformType;
        key.material = object.material;
        key.shader = object.shader;
        key.subShader = subShader;
        key.inverseScale = node.invScale;
        key.lodFade = node.lodFade;
        key.propertyHash = renderer->GetPropertyBlockHash();
        key.lightmapIndex = object.lightmapIndex;
        key.lightmapScaleOffset = scaleOffset;
        // The lightmaps count here, because the pass setup below binds them: two objects with
        // different lightmaps cannot be drawn together.
        if (object.staticBatchIndex != 0 && key.Continues(current, 1e-6f, true))
        {
            ++count;
            GetDeferredLoopRecord().finalBatched++;
        }
        else
        {
            batch.Flush();
            count = 0;
        }
        current = key;
        SetObjectScaleAndLODFade(node.lodFade, node.invScale);
        renderer->ApplyCustomPropertiesToMaterial(*object.material, *object.shader->GetShaderLabShader(), subShader);
        for (int j = 0; j < PassCount(object, subShader); ++j)
        {
            if (PassLightMode(object, subShader, j) != kLightModePrepassFinal)
                continue;
            if (j != lastPass)
            {
                batch.Flush();
                count = 0;
            }
            if (j != lastPass || count <= 1)
            {
                SetLightmapState(lightmaps, object.lightmapIndex, scaleOffset, false);
                float sh[kLightProbeCoefficientCount] = {};
                // 3.5449078 is 2√π, the inverse of the constant spherical harmonic 0.2820948, so
                // that evaluating the harmonics gives the ambient colour back: 0.2 is stored as
                // 0.709. The other coefficients stay 0, which makes the ambient the same in all
                // directions.
                sh[0] += ambient.r * 3.5449078f;
                sh[1] += ambient.g * 3.5449078f;
                sh[2] += ambient.b * 3.5449078f;
                SetSHConstants(sh, device.GetBuiltinParamValues());
                channels = object.material->SetPassWithShader(j, object.shader, subShader);
            }
            lastPass = j;
            if (channels != nullptr)
                batch.Add(renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType, node.part);
        }
    }
    batch.Flush();
    device.SetSRGBWrite(false);
}

// The leftovers' depth joins the base pass's before lighting and shadow collection: all of them
// when the camera asks for depth, else (only under a shadow-casting main directional light) those
// that receive shadows and have a forward subshader.
void DrawLeftoverDepth(CameraRenderLoop& state, const RenderObjectList& leftovers, RenderTexture* normals,
                       const CulledLightList* lights)
{
    // Without a depth texture to read, the leftovers' depth would be of no use to the lighting
    // passes.
    if (!gGraphicsCaps.hasDepthStencilTexture || leftovers.empty())
        return;
    Camera& camera = *state.camera;
    const bool depthAsked = (camera.GetDepthTextureMode() & 1) != 0;
    const bool shadowedSun = lights != nullptr && lights->hasMainLight && lights->Size() > 0 &&
                             lights->lights[0].light->GetShadows().m_Type != 0;
    if (!depthAsked && !shadowedSun)
        return;
    const RenderObjectList* drawn = &leftovers;
    // Declared outside the branch because drawn may point at it until the call at the end.
    RenderObjectList receivers(kMemTempAlloc);
    if (!depthAsked)
    {
        for (const RenderObject& object : leftovers)
        {
            RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
            if (object.visibleNode->renderer->GetReceiveShadows() && runtime != nullptr &&
                runtime->GetPathSubShader(Glimmer::kRenderPathForward) != -1)
                receivers.push_back(object);
        }
        // With no receiver left, the target is not bound and the replacement shader is not run.
        if (receivers.empty())
            return;
        drawn = &receivers;
    }
    DrawDepthIntoNormalsBuffer(camera, *drawn, normals);
}

// Packs depth and normals into one camera-size texture and publishes it. It returns null, leaving
// the global as it was, without a material, a normals buffer or a pooled texture. It leaves its
// own texture bound, so the caller has to set the camera's target again.
RenderTexture* CombineDepthNormals(CameraRenderLoop& state, RenderTexture* normals)
{
    Material* material = GetHiddenShaderMaterial("Hidden/Internal-CombineDepthNormals", s_CombineMaterial);
    if (material == nullptr || normals == nullptr)
        return nullptr;
    RenderTexture* texture = CameraSizeTemporary(*state.camera);
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    GraphicsHelper::ClearActiveTarget(1, ColorRGBAf(0.5f, 0.5f, 1, 1), 1.0f, 0);
    static const FastPropertyName s_Normals("_CameraNormalsTexture");
    normals->SetGlobalShaderProperty(s_Normals);
    // There is no source texture: the material reads the normals through the global set just
    // above.
    Graphics::Blit(nullptr, texture, material, 0, false);
    state.AddTemporaryTexture(texture);
    static const FastPropertyName s_DepthNormals("_CameraDepthNormalsTexture");
    texture->SetGlobalShaderProperty(s_DepthNormals);
    return texture;
}
}  // namespace

// Draws the objects with a replacement shader into the normals buffer and the camera's own depth,
// so that lights and shadow collection find these surfaces too. False means that nothing was bound
// or drawn.
bool DrawDepthIntoNormalsBuffer(Camera& camera, const RenderObjectList& objects, RenderTexture* normals)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    if (normals == nullptr || shader == nullptr || !shader->IsSupported())
        return false;
    GfxDevice& device = GetGfxDevice();
    BindWithCameraDepth(normals, camera.GetCurrentTargetTexture(), 4);
    // The stencil is off, so these objects get no tag of their own and leave the values under them
    // unchanged.
    device.SetStencilState(Stencil(false, kFuncAlways, 255, 255, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep), 0);
    RenderObjectsWithReplacement(camera, objects, shader, "RenderType");
    device.SetWorldScaleFlags(0, false);
    GetDeferredLoopRecord().depthIntoNormals += (int)objects.size();
    return true;
}

// One record for the whole process. RenderDeferredLoop clears it at its start, so it describes the
// latest loop; its texture pointers are borrowed and own nothing.
DeferredLoopRecord& GetDeferredLoopRecord()
{
    static DeferredLoopRecord s_Record;
    return s_Record;
}

void ReleaseDeferredLoopRecord()
{
    DeferredLoopRecord& record = GetDeferredLoopRecord();
    record.Clear();
    for (dynamic_array<int>* list :
         {&record.volumes, &record.baseReferences, &record.references, &record.readMasks, &record.insideCamera})
        list->clear_dealloc();
}

// Kind 0 is the icosahedron, 1 its finer form and 2 the spot's pyramid; others give null. A mesh
// is built the first time it is asked for.
Mesh* GetLightVolumeMesh(int kind)
{
    if (kind < 0 || kind > 2)
        return nullptr;
    if (s_VolumeMeshes[kind] == nullptr)
        s_VolumeMeshes[kind] = BuildVolumeMesh(kind);
    return s_VolumeMeshes[kind];
}

// Gives the left-out layers stencil bits 3, 2, 1 and 0 in rising layer order. A mask with layers 5
// and 9 gives bit 3 (value 8) to layer 5 and bit 2 (value 4) to layer 9. At most four layers get
// one; the rest hold -1.
void BuildLightLayerStencilTable(LightLayerStencilTable& table, uint32_t mask)
{
    table.mask = mask;
    table.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.bit[layer] = -1;
        if ((mask & (1u << layer)) != 0 && table.count < 4)
            table.bit[layer] = 3 - table.count++;
    }
}

// Joins the layers that the registered lights leave out. A light with mask 0 is skipped: it lights
// nothing, and its inverse would name all 32 layers and use up the four stencil bits.
uint32_t CollectLightExcludedLayers()
{
    uint32_t mask = 0;
    if (LightRegistry* registry = GetLightRegistryPtr())
        for (const LightListLink* l = registry->Begin(); l != registry->End(); l = l->next)
        {
            const uint32_t cull = l->owner->GetCullingMask();
            if (cull != 0)
                mask |= ~cull;
        }
    return mask;
}

// Builds the tag that LightPassStencil's masks are tested against, so a change to one needs a
// change to the other. A layer bit of 3 adds 8; -1 adds nothing.
int DeferredBaseStencilRef(bool withinShadowDistance, bool lightmappedOrProbeLit, int layerBit)
{
    int ref = withinShadowDistance ? kDeferredStencilDrawn : kDeferredStencilDrawn | kDeferredStencilBeyondShadows;
    if (!lightmappedOrProbeLit)
        ref |= kDeferredStencilNotLightmapped;
    if (layerBit >= 0)
        ref |= 1 << layerBit;
    return ref;
}

// After the shared sorting and queue order, objects are grouped by lightmap, static batch and
// material, so that neighbours can join a batch. The rest go by falling sort distance: 3 comes
// before 1. Equal objects compare false both ways, as std::sort requires.
bool DeferredObjectLess::operator()(const RenderObject& a, const RenderObject& b) const
{
    if (int c = CompareSortingAndQueue(a, b))
        return c < 0;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    return a.sortDistance > b.sortDistance;
}

// Deferred lighting needs device support and a depth surface to share with its own buffers. For a
// render texture the format is checked as well, because the light passes work by stencil tags.
bool CanRenderDeferred(RenderTexture* target)
{
    if (!gGraphicsCaps.hasDeferredLighting)
        return false;
    // Depth format 2 is the one with stencil bits.
    if (target != nullptr)
        return target->GetDepthFormat() >= 2 && target->GetDepthSurfaceHandle().IsValid();
    return GetGfxDevice().GetBackBufferDepthSurface().IsValid();
}

// Runs the stages in their fixed order. The results are set to null first; screenShadowMap and
// flag stay null and false, since each light's shadow texture is given back as soon as the light
// is drawn. The textures returned belong to the loop state.
void RenderDeferredLoop(CameraRenderLoop& context, RenderObjectList& objects, RenderObjectList& leftovers,
                        RenderTexture*& normalsBuffer, RenderTexture*& depthNormalsTexture,
                        RenderTexture*& screenShadowMap, const CulledLightList* activeLights, bool linearColorSpace,
                        bool& flag)
{
    normalsBuffer = depthNormalsTexture = screenShadowMap = nullptr;
    flag = false;
    GetDeferredLoopRecord().Clear();
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    dynamic_array<int> order;
    order.resize_uninitialized(objects.size());
    // order holds positions and not objects, so filling it before the sort is fine: walking it
    // later visits the objects in sorted order.
    for (size_t i = 0; i < objects.size(); ++i)
        order[i] = (int)i;
    std::sort(objects.begin(), objects.end(), DeferredObjectLess());

    Vector4f fade(0, 0, 0, 0), fadeCenter(0, 0, 0, 0);
    CalculateLightShadowFade(camera, 1.0f, fade, fadeCenter);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVectorParam(BuiltinVectorIndex("quarn_LightmapFade"), fade);
    values.SetVectorParam(BuiltinVectorIndex("quarn_ShadowFadeCenterAndType"), fadeCenter);
    if (RenderSettings* settings = GetRenderSettingsPtr())
    {
        const ColorRGBAf a = settings->GetAmbientLightInActiveSpace();
        values.SetVectorParam(BuiltinVectorIndex("quarn_Ambient"), Vector4f(a.r, a.g, a.b, a.a));
    }
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // The target's surfaces must exist before the base pass binds its depth.
    if (cameraTarget != nullptr)
        RenderTexture::CreateIfMissing(cameraTarget);
    LightLayerStencilTable layers;
    // The table is built once per loop from all registered lights and used for both the base tags
    // and the light tests; two different tables would test the wrong bits.
    BuildLightLayerStencilTable(layers, CollectLightExcludedLayers());

    // Stays false through the base and lighting passes, where the stencil is set by hand, and goes
    // back to true before the final pass.
    ShaderPassStencilPermission = false;
    MinMaxAABB receiverBounds;
    receiverBounds.Init();
    normalsBuffer = RenderDeferredBasePass(context, order, objects, cameraTarget, layers, leftovers, receiverBounds);
    GetDeferredLoopRecord().normalsBuffer = normalsBuffer;
    // The leftovers' depth has to be in place before the lighting stage, as shadows are collected
    // from the depth there.
    if (normalsBuffer != nullptr)
        DrawLeftoverDepth(context, leftovers, normalsBuffer, activeLights);
    RenderTexture* lightBuffer =
        RenderDeferredLighting(context, activeLights, cameraTarget, normalsBuffer, fade, layers, receiverBounds);
    ShaderPassStencilPermission = true;

    GetDeferredLoopRecord().lightBuffer = lightBuffer;
    RenderDeferredFinalPass(context, order, objects, cameraTarget, lightBuffer, camera.GetHDR(), linearColorSpace);
    // Handed over only now, because the final pass still reads the buffer.
    if (lightBuffer != nullptr)
        context.AddTemporaryTexture(lightBuffer);
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        depthNormalsTexture = CombineDepthNormals(context, normalsBuffer);
        GetDeferredLoopRecord().depthNormalsTexture = depthNormalsTexture;
        // CombineDepthNormals leaves its own texture bound, so the camera's target is set again
        // for whatever is drawn next.
        RenderTexture::SetActive(cameraTarget);
    }
    device.SetViewMatrix(context.worldToCamera);
    device.SetWorldScaleFlags(0, false);
}
