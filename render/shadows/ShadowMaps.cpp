/*
 * Renders the shadow map of one light for one camera and hands its matrices and constants to the
 * receivers. RenderShadowMap drives the work: it picks cascades and a size that fits memory, takes
 * a temporary texture, culls the casters, and draws them once per cube face, spot view or cascade.
 * Casters are kept as a list that points into a shared list of material parts, and a bit mask on
 * each caster says which view draws it. RenderShadowCasters sorts the parts for batching and
 * relies on the device's view and projection having been set just before.
 * SetupShadowReceiverConstants is a separate step that publishes a map's texture, matrix and fade
 * values.
 */
#include "render/shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/Shader.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "player/QualitySettings.h"
#include "render/batching/BatchRenderer.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/camera/RendererScene.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"
#include "render/lights/RenderSettings.h"
#include "render/shadows/ShadowCasterCulling.h"
#include "render/shadows/ShadowKeywords.h"

namespace
{
const float kShadowInf = std::numeric_limits<float>::infinity();

// Used only as a switch. The byte count is copied when the override is set, so later changes
// behind the pointer have no effect.
const int64_t* g_TextureMemoryOverride = nullptr;
int64_t g_TextureMemoryOverrideValue = 0;

int64_t UsedTextureMemory()
{
    if (g_TextureMemoryOverride != nullptr)
        return g_TextureMemoryOverrideValue;
    return RenderTexture::GetTotalSurfaceMemory();
}

// Smallest power of two that is not below n: 7296 gives 8192, while 1024 stays 1024. Zero and
// negative input give 1, and the limit of 2^30 keeps the shift from overflowing.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

Vector4f MultiplyPoint4(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                    m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r = a;
    r.MultiplyInPlace(b);
    return r;
}

// Scale 0.5 and offset 0.5 on x, y and z: clip space into texture space.
Matrix4x4f TextureBiasMatrix()
{
    // Maps -1..1 to 0..1 on each axis: -1 × 0.5 + 0.5 = 0 and 1 × 0.5 + 0.5 = 1.
    Matrix4x4f m;
    m.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

struct ShadowValueSlots
{
    int lightShadowBias = BuiltinVectorIndex("quarn_LightShadowBias");
    int lightPositionRange = BuiltinVectorIndex("_LightPositionRange");
    int lightShadowData = BuiltinVectorIndex("_LightShadowData");
    int fadeCenterAndType = BuiltinVectorIndex("quarn_ShadowFadeCenterAndType");
    int lightmapFade = BuiltinVectorIndex("quarn_LightmapFade");
    int world2Shadow = BuiltinMatrixIndex("_World2Shadow");
    FastPropertyName shadowProjectionParams{"_ShadowProjectionParams"};
    FastPropertyName shadowMapTexture{"_ShadowMapTexture"};
    FastPropertyName shadowOffsets[4] = {FastPropertyName("_ShadowOffsets0"), FastPropertyName("_ShadowOffsets1"),
                                         FastPropertyName("_ShadowOffsets2"), FastPropertyName("_ShadowOffsets3")};
};
// A function static puts the name lookups at the first use instead of at program start.
const ShadowValueSlots& ShadowSlots()
{
    static const ShadowValueSlots s_Slots;
    return s_Slots;
}

// A negative index means the value has no slot, and the write is skipped.
void SetShadowVector(int index, const Vector4f& value)
{
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
        global->SetVector(ShadowSlots().shadowProjectionParams, Vector4f(0.0f, nearPlane, farPlane, 0.0f));
}

// The device's view and projection and the camera clip-plane values for one shadow view.
void SetShadowView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetClipPlaneShaderValues(device);
}

void ClearShadowTarget()
{
    // Depth 1 is the far end, so texels that no caster covers hold the farthest depth.
    GraphicsHelper::ClearActiveTarget(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
}


// The rows of the view basis of each cube face.
const Vector3f kCubeFaceRows[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};
}  // namespace

void SetupShadowReceiverConstants(Camera& camera, const Light& light, RenderTexture* shadowMap,
                                  const Matrix4x4f& shadowMatrix, bool dualInForward)
{
    const ShadowValueSlots& s = ShadowSlots();
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    if (s.world2Shadow >= 0)
        values.SetMatrixParam(s.world2Shadow, shadowMatrix);
    Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet();
    if (global != nullptr)
        global->SetTexture(s.shadowMapTexture, shadowMap);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f p = light.GetWorldPosition();
        SetShadowVector(s.lightPositionRange, Vector4f(p.x, p.y, p.z, 1.0f / light.GetRange()));
    }
    // The fade comes from the same range calculation that culling uses, so shadows fade out before
    // the range ends.
    Vector4f fade, center;
    CalculateLightShadowFade(camera, light.GetShadows().m_Strength, fade, center);
    Vector4f lightmapFade = fade;
    // Zero scale and offset keep the distance term of the lightmap fade at 0 at any distance. The
    // real-time fade written below keeps its own values.
    if (dualInForward)
        lightmapFade.z = lightmapFade.w = 0.0f;
    SetShadowVector(s.lightmapFade, lightmapFade);
    SetShadowVector(s.lightShadowData, fade);
    SetShadowVector(s.fadeCenterAndType, center);
    // The offsets are derived from the map's size, so they are left as they were when there is no
    // map.
    if (global != nullptr && shadowMap != nullptr)
    {
        // Half a texel in each direction, which gives four sample points around the centre. For a
        // map 1024 wide h is about 0.00049.
        const float h = 0.5f / (float)shadowMap->GetWidth(), v = 0.5f / (float)shadowMap->GetHeight();
        global->SetVector(s.shadowOffsets[0], Vector4f(-h, -v, 0, 0));
        global->SetVector(s.shadowOffsets[1], Vector4f(h, -v, 0, 0));
        global->SetVector(s.shadowOffsets[2], Vector4f(-h, v, 0, 0));
        global->SetVector(s.shadowOffsets[3], Vector4f(h, v, 0, 0));
    }
}

void SetShadowTextureMemoryOverride(const int64_t* bytes)
{
    g_TextureMemoryOverride = bytes;
    g_TextureMemoryOverrideValue = bytes != nullptr ? *bytes : 0;
}

// ----- Casters

void GenerateShadowCasterParts(const Light& light, const ShadowCullData& data, const IndexList lists[5],
                               MinMaxAABB& inViewCasterBounds, ShadowCasterList& casters, ShadowCasterPartList& parts)
{
    // Turns the culled node indices into casters and their drawable parts. The parts of one caster
    // lie next to each other in the shared list, so a caster needs only a begin and an end index.
    const bool directional = light.GetType() == kLightDirectionalType;
    Shader* replacement = data.replacementShader;
    for (int a = 0; a < kCullNodeArrayCount; ++a)
    {
        const CullNodes& nodes = data.sceneCullParameters->nodes[a];
        const IndexList& list = lists[a];
        for (int i = 0; i < list.size; ++i)
        {
            const int index = list.indices[i];
            const SceneNode& node = nodes.nodes[index];
            const AABB& box = nodes.bounds[index];
            // The bounds of visible casters are collected for directional lights only, where they
            // later set the depth range of the cascades. For other lights inViewCasterBounds is
            // left untouched.
            const bool inView = directional && IntersectAABBFrustum(box, data.cameraCullPlanes);
            BaseRenderer* renderer = node.renderer;
            // Remembers where this renderer's parts start. If the list has not grown after the
            // material loop, the renderer has nothing to draw.
            const int begin = (int)parts.size();
            const int materialCount = renderer->GetMaterialCount();
            for (int m = 0; m < materialCount; ++m)
            {
                Material* material = renderer->GetMaterial(m).Dereference();
                if (material == nullptr)
                    continue;
                Shader* shader = material->GetShader();
                if (shader == nullptr)
                    continue;
                int subShader;
                if (replacement == nullptr)
                    subShader = shader->GetActiveSubShaderIndex();
                else if (data.useReplacementTag)
                {
                    // With a replacement tag the material's own shader supplies the tag value, and
                    // the replacement needs a subshader with the same value. A material without
                    // the tag or without a match casts no shadow.
                    Glimmer::RuntimeShader* own = shader->GetShaderLabShader();
                    const int value = own != nullptr ? own->GetTag(data.replacementTag, true) : -1;
                    if (value < 0)
                        continue;
                    subShader = replacement->GetSubShaderWithTagValue(data.replacementTag, value);
                    if (subShader < 0)
                        continue;
                    shader = replacement;
                }
                else
                {
                    // Replacement without a tag draws everything with the first subshader.
                    shader = replacement;
                    subShader = 0;
                }
                // A subshader without a caster pass adds no part, which is how a material opts out
                // of casting.
                if (shader->GetShadowCasterPassToUse(subShader) == nullptr)
                    continue;
                parts.push_back(ShadowCasterPart{renderer->GetSubsetIndex(m), shader, subShader, material});
            }
            if ((int)parts.size() == begin)
                continue;
            // The caster keeps pointers to the node and its box, so the scene's arrays must not
            // move while the list is in use. The mask starts at 1, which is view 0, so spot lights
            // and a single close-fit cascade need no further culling.
            casters.push_back(ShadowCaster{&node, &box, begin, (int)parts.size(), 1u});
            if (inView)
            {
                inViewCasterBounds.Encapsulate(box.GetMin());
                inViewCasterBounds.Encapsulate(box.GetMax());
            }
        }
    }
}

// Clears the mask bit of each cascade that a caster cannot shadow. Both tests only remove bits, so
// a caster stays in a cascade when neither one rules it out. The cascades must have been
// calculated already.
void CullShadowCastersPerCascade(ShadowCasterList& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                                 const ShadowRenderData& data, const Vector3f lightAxes[3])
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    // A single close-fit cascade would gain nothing, and the masks keep their initial 1.
    if (!stableFit && cascadeCount == 1)
        return;
    // One bit per cascade: four cascades give 15, two give 3.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCaster& caster : casters)
        caster.cascadeMask = all;
    if (stableFit)
    {
        for (int c = 0; c < cascadeCount; ++c)
        {
            // The bits of a disabled cascade stay set, which does no harm because the caller does
            // not draw it.
            if (!cascades[c].enabled)
                continue;
            const Vector3f& s = cascades[c].sphereCenter;
            // Only the light's X and Y axes are compared. This makes the sphere a cylinder along
            // the light, so a caster far up the light's path is kept.
            const float sx = Dot(s, lightAxes[0]), sy = Dot(s, lightAxes[1]);
            for (ShadowCaster& caster : casters)
            {
                const Vector3f& b = caster.worldAABB->GetCenter();
                const float dx = Dot(b, lightAxes[0]) - sx, dy = Dot(b, lightAxes[1]) - sy;
                // Half the box diagonal plus the sphere radius is the largest distance at which
                // the two can still overlap. Comparing squares saves a root.
                const float reach = Magnitude(caster.worldAABB->GetExtent()) + cascades[c].sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    caster.cascadeMask &= ~(1u << c);
            }
        }
    }
    if (cascadeCount > 1)
    {
        for (int c = 0; c < cascadeCount; ++c)
        {
            if (!cascades[c].enabled)
                continue;
            Plane frustum[6];
            for (int i = 0; i < 6; ++i)
                frustum[i] = data.shadowCullPlanes[i];
            frustum[4].distance += cascades[c].splitNear - data.projectionNear;
            // The copied far plane lies at the shadow distance, so it moves by the difference to
            // the end of the slice. With a distance of 100 and a slice that ends at 20 the change
            // is -80.
            frustum[5].distance += cascades[c].splitFar - data.shadowDistance;
            // The side planes are the same for each cascade and cannot tell them apart. The first
            // cascade also leaves out its near plane and the last one its far plane.
            bool skip[6] = {true, true, true, true, c == 0, c == cascadeCount - 1};
            ShadowCasterPlanes planes;
            CalculateShadowCasterCullingPlanes(frustum, data.cameraClipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                                               kLightDirectionalType, lightAxes[2], planes, skip);
            for (ShadowCaster& caster : casters)
                if (!IntersectAABBPlanes(*caster.worldAABB, planes.planes, planes.count))
                    caster.cascadeMask &= ~(1u << c);
        }
    }
}

// Writes one record per part of each caster whose mask holds bit index, sorts them and returns
// their number. The records array needs room for all parts. Casters are addressed by index, so
// neither list may change before the records are drawn.
int BuildShadowCasterSortData(int index, const ShadowCasterList& casters, const ShadowCasterPartList& parts,
                              const Matrix4x4f& depthMatrix, ShadowCasterSortData* records)
{
    int count = 0;
    for (int c = 0; c < (int)casters.size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        if ((caster.cascadeMask & (1u << index)) == 0)
            continue;
        BaseRenderer* renderer = caster.node->renderer;
        if (renderer->IsTransformOrBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearTransformDirty();
        }
        // Only the box centre is projected, so the depth is a rough ordering value and not an
        // exact distance.
        const Vector4f clip = MultiplyPoint4(depthMatrix, caster.worldAABB->GetCenter());
        const float depth = clip.z / clip.w;
        uint32_t depthBits;
        if (depth >= 1.0f)
            depthBits = 16383u;
        else if (!(depth > 0.0f))
            depthBits = 0u;
        else
            depthBits = (uint32_t)(depth * 16383.0f) & 16383u;
        // The low 14 bits hold depth, the next two the transform type and the upper 16 the mesh
        // id. A depth of 0.5 gives 8191. Keeping depth lowest lets equal meshes and transform
        // types share their upper bits.
        const uint32_t key0 = depthBits | ((uint32_t)(renderer->GetTransformInfo().transformType & 3) << 14) |
                              ((uint32_t)(renderer->GetMeshID() & 0xffff) << 16);
        for (int p = caster.partsBegin; p < caster.partsEnd; ++p)
        {
            Material* material = parts[p].material;
            material->GetProperties();
            records[count++] = ShadowCasterSortData{key0, material->GetShadowCasterHash(), c, p};
        }
    }
    std::sort(records, records + count,
              [](const ShadowCasterSortData& a, const ShadowCasterSortData& b) { return a.Key() < b.Key(); });
    return count;
}

// Draws the casters whose mask has bit index set into the active target. State changes are made
// only where the sorted records differ, and draws between them are collected in one batch.
void RenderShadowCasters(int index, const ShadowCasterList& casters, const ShadowCasterPartList& parts)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetInverseScale(1.0f);
    // Sized for the whole part list, although the mask may let fewer records through.
    const size_t bytes = sizeof(ShadowCasterSortData) * parts.size();
    alignas(16) ShadowCasterSortData stackRecords[124];
    ShadowCasterSortData* records = stackRecords;
    // The limit has to match the stack array. With 16-byte records, 124 take 1984 bytes and stay
    // on the stack, while 125 take 2000 and go to the heap.
    if (bytes >= 2000)
        records = static_cast<ShadowCasterSortData*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    // Read back from the device, so the caller has to set the shadow view before this call.
    const Matrix4x4f depthMatrix = Multiply(device.GetProjectionMatrix(), device.GetViewMatrix());
    const int count = BuildShadowCasterSortData(index, casters, parts, depthMatrix, records);

    BatchRenderer batch;
    const ChannelAssigns* pass = nullptr;
    const ShadowCasterSortData* previous = nullptr;
    uint32_t previousHash = 0;
    for (int i = 0; i < count; ++i)
    {
        const ShadowCasterSortData& record = records[i];
        const ShadowCasterPart& part = parts[record.partIndex];
        BaseRenderer* renderer = casters[record.casterIndex].node->renderer;
        if (renderer->IsTransformOrBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearTransformDirty();
        }
        // Per-renderer properties are applied before the hash is read and before the pass is set,
        // because both depend on them.
        if (Glimmer::RuntimeShader* runtime = part.shader->GetShaderLabShader())
            renderer->ApplyCustomPropertiesToMaterial(*part.material, *runtime, part.subShaderIndex);
        const uint32_t hash = renderer->GetPropertyBlockHash();
        // Depth is masked out of the comparison, as parts that differ only in depth can share a
        // batch. A change of mesh, transform type, material hash or property block starts a new
        // one.
        if (previous == nullptr || (previous->key0 & ~16383u) != (record.key0 & ~16383u) ||
            previous->key1 != record.key1 || hash != previousHash)
        {
            // The collected draws belong to the old pass and must go out before the next one is
            // set.
            batch.Flush();
            pass = part.material->SetShadowCasterPass(part.shader, part.subShaderIndex);
        }
        // A part without a usable pass is skipped but still becomes the previous record. Later
        // parts with the same state then keep the null pass and are skipped too.
        if (pass != nullptr)
        {
            const TransformInfo& info = renderer->GetTransformInfo();
            batch.Add(renderer, part.subsetIndex, pass, info.worldMatrix, info.transformType,
                      casters[record.casterIndex].node->part);
        }
        previous = &record;
        previousHash = hash;
    }
    // Submits the last batch, which no state change has flushed, before the saved matrices return.
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    if (records != stackRecords)
        QUARN_FREE(kMemTempAlloc, records);
}

// ----- Sizes and cascades

void CalculateShadowSplitDistances(float nearPlane, float farPlane, int count, float distances[5], float fractions[5])
{
    // Each slice is twice as long as the one before. With four cascades between 0 and 150 the
    // limits are 0, 10, 30, 70 and 150. Counts below 1 are treated as 1. Only 1, 2 and 4 have all
    // their fractions filled in, so a new count needs its own branch.
    fractions[0] = 0.0f;
    if (count == 4)
    {
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2)
        fractions[1] = 1.0f / 3.0f;
    if (count < 1)
        count = 1;
    fractions[count] = 1.0f;
    for (int i = 0; i <= count; ++i)
        distances[i] = nearPlane + (farPlane - nearPlane) * fractions[i];
}

// Picks a power of two from the light's size on screen, lowers it by the resolution shift, then
// clamps it. The minimum is checked first and wins if the device maximum is smaller still.
int CalculateShadowMapSize(const ShadowMapSizeInputs& in)
{
    const bool bigMemory = in.videoMemoryMB >= 480.0f;
    int raw, maximum, minimum;
    switch (in.lightType)
    {
    case kLightDirectionalType:
    {
        const float view = std::max(in.viewWidth, in.viewHeight);
        // A view of 1920 by 1080 gives 7296, rounded up to 8192. A shift of 1 leaves 4096, which
        // the limit cuts to 2048 when there is less than 480 MB of video memory.
        raw = NextPowerOfTwo((int)((float)(int)view * 3.8f)) >> in.resolutionShift;
        maximum = std::min(bigMemory ? 4096 : 2048, in.maxRenderTextureSize);
        minimum = 32;
        break;
    }
    case kLightSpot:
        // Spot lights use twice their extent on screen: a light covering a quarter of a 1920 wide
        // view gives 960, so 1024 before the shift.
        raw = NextPowerOfTwo((int)(2.0f * std::max(in.lightWidth * in.viewWidth, in.lightHeight * in.viewHeight))) >>
              in.resolutionShift;
        maximum = std::min(bigMemory ? 2048 : 1024, in.maxRenderTextureSize);
        minimum = 16;
        break;
    case kLightPoint:
        // No doubling here, as the size applies to each of the six cube faces.
        raw = NextPowerOfTwo((int)std::max(in.lightWidth * in.viewWidth, in.lightHeight * in.viewHeight)) >>
              in.resolutionShift;
        maximum = std::min(bigMemory ? 1024 : 512, in.maxCubeMapSize);
        minimum = 16;
        break;
    default:
        return 128;
    }
    if (raw < minimum)
        return minimum;
    return std::min(raw, maximum);
}

int64_t EstimateShadowMapMemory(int width, int height, int format, bool cube)
{
    // A colour map has four bytes a texel and a 16-bit depth buffer; a depth map four bytes.
    const int64_t perTexel = format == kRTFormatARGB32 ? 4 + 2 : 4;
    // The first factor is widened to 64 bits so the product cannot overflow an int. A colour cube
    // of 1024 takes 1024 × 1024 × 6 × 6 bytes, which is 36 MB.
    return (int64_t)width * height * perTexel * (cube ? 6 : 1);
}

// Halves the map until it takes less than 30 percent of the video memory still free. Returns false
// when a side falls below 5, and width and height then hold the shrunken values.
bool FitShadowMapToMemory(int& width, int& height, int format, bool cube, float videoMemoryMB, int64_t usedBytes)
{
    const int usedKB = (int)(usedBytes / 1024);
    // With 128 MB and nothing used the budget is 39321 KB. A depth map of 4096 squared needs 65536
    // KB and is halved once, after which 16384 KB fit. If more is used than exists the budget is
    // negative and the loop ends in failure.
    const int budgetKB = (int)(0.3f * (float)((int)(videoMemoryMB * 1024.0f) - usedKB));
    for (;;)
    {
        if (EstimateShadowMapMemory(width, height, format, cube) / 1024 < budgetKB)
            break;
        // Checked before halving, so a side of 8 is still tried. If that does not fit, one more
        // halving gives 4 and the function fails.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    return width >= 5 && height >= 5;
}

int ChooseShadowSplitCount(int deviceKind, int qualityCascades)
{
    if (deviceKind == 8 || deviceKind == 11)
        return 1;
    // Any other setting falls back to one cascade, so the split and grid functions see only 1, 2
    // or 4.
    return qualityCascades == 2 || qualityCascades == 4 ? qualityCascades : 1;
}

void GetShadowCascadeGrid(int splitCount, int& columns, int& rows)
{
    // Four cascades form a 2 by 2 grid, two lie side by side, and one fills the map.
    columns = splitCount == 2 || splitCount == 4 ? 2 : 1;
    rows = splitCount == 4 ? 2 : 1;
}

Matrix4x4f GetShadowCascadeAtlasMatrix(int cascade, int columns, int rows)
{
    Matrix4x4f m;
    m.SetIdentity();
    // Shrinks texture space to one cell and moves it there. In a 2 by 2 grid cascade 3 gets scale
    // 0.5 and offset (0.5, 0.5), cascade 1 offset (0.5, 0).
    m.Get(0, 0) = 1.0f / (float)columns;
    m.Get(1, 1) = 1.0f / (float)rows;
    m.Get(0, 3) = (float)(cascade % columns) / (float)columns;
    m.Get(1, 3) = (float)(cascade / columns) / (float)rows;
    return m;
}

Vector4f GetCascadeSplitSphere(const ShadowCascadeInfo& info)
{
    // A cascade without a sphere (close fit, or disabled) keeps (0, 0, 0, -inf), which captures no
    // receiver.
    if (!info.enabled || info.sphereRadius <= -1000000000.0f)
        return Vector4f(0, 0, 0, -kShadowInf);
    // The sign of the radius is lost when squared, so the test above has to come first.
    const float r = info.sphereRadius;
    return Vector4f(info.sphereCenter.x, info.sphereCenter.y, info.sphereCenter.z, r * r);
}

// Fits an orthographic light view around slice i of the camera frustum. The close fit encloses the
// hull of the slice with the receivers, and the stable fit encloses a sphere around the slice,
// whose size does not change as the camera turns. enabled is set only at the very end, so each
// early return leaves the cascade as it came in.
void CalculateDirectionalCascade(int i, ShadowRenderData& data, const MinMaxAABB& receivers, const MinMaxAABB& casterBounds,
                             const Vector3f axes[3], int cellW, int cellH, bool stableFit, ShadowCascadeInfo& info)
{
    Camera& camera = *data.camera;
    const Vector3f &X = axes[0], &Y = axes[1], &Z = axes[2];
    Matrix4x4f implicitProjection = camera.GetImplicitProjectionMatrix(data.projectionNear, data.projectionFar);
    Matrix4x4f inverseProjection;
    InvertMatrix4x4Full(implicitProjection, inverseProjection);
    float s = data.shadowDistance;
    if (stableFit)
    {
        // The far corner in view space. Its distance divided by the far distance gives k, the
        // length of the corner ray per unit of depth, which is 1 or more for a perspective view.
        const Vector4f c4 = MultiplyPoint4(inverseProjection, Vector3f(1, 1, 1));
        const Vector3f c = std::fabs(c4.w) > 0.0000001f ? Vector3f(c4.x / c4.w, c4.y / c4.w, c4.z / c4.w) : Vector3f();
        const float k = Magnitude(c) / data.projectionFar;
        const float f = CalculateShadowSphereOffset(camera.GetFieldOfView());
        // k = 0 has no sphere to fit: the shadowed range stays the shadow distance.
        if (k > 0.0f)
            s = data.shadowDistance * (f + std::sqrt(k * k * (1 - f) * (1 - f) - k * k * f * f + f * f)) / (k * k);
    }
    // The shadowed share of the projection's depth range, which scales the split fractions. The
    // negated test below also rejects a NaN.
    const float t = (s - data.projectionNear) / (data.projectionFar - data.projectionNear);
    if (!(t > 0.00001f))
        return;
    Vector3f corners[8];
    // The stable fit works in view space, where the slice does not depend on the camera's position
    // or rotation, and so its sphere keeps the same radius. The close fit needs world-space
    // corners to meet the receivers.
    GetFrustumCorners(stableFit ? inverseProjection : data.cameraClipToWorld, corners);
    Vector3f slice[8];
    GetFrustumSliceCorners(corners, data.splitFractions[i] * t, data.splitFractions[i + 1] * t, slice);
    // With a near plane of 0, a far plane of 1000 and t = 0.1, the second of four cascades runs
    // from 6.67 to 20.
    info.splitNear = data.projectionNear + (data.projectionFar - data.projectionNear) * data.splitFractions[i] * t;
    info.splitFar = data.projectionNear + (data.projectionFar - data.projectionNear) * data.splitFractions[i + 1] * t;

    dynamic_array<Vector3f> hull(kMemTempAlloc);
    if (!stableFit)
    {
        CalculateFocusedHull(slice, Z, receivers, hull);
        // Nothing to enclose in this slice. The matrices get harmless values and the cascade is
        // not enabled.
        if (hull.empty())
        {
            info.lightMatrix.SetIdentity();
            info.projMatrix.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            return;
        }
    }
    const Vector3f cb = casterBounds.GetCenter();
    const float R = Magnitude(casterBounds.GetExtent());
    // A reference point in front of the casters, 1.2 bounding radii back towards the light. The
    // extents below are measured from it along the light's axes.
    const Vector3f lp = cb - Z * (1.2f * R);
    MinMaxAABB both;
    // The depth range covers casters and receivers together, so a caster between the light and the
    // slice is not clipped away.
    MinMaxAABB::Union(both, casterBounds, receivers);
    Vector3f boxCorners[8];
    both.GetCorners(boxCorners);
    float zMin = kShadowInf, zMax = -kShadowInf;
    for (const Vector3f& p : boxCorners)
    {
        const float z = Dot(p - lp, Z);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float halfDepth = (zMax - zMin) * 0.5f;
    const float zMid = (zMin + zMax) * 0.5f;

    float minX, maxX, minY, maxY;
    if (!stableFit)
    {
        // Starts inverted so that the first hull point sets all four limits.
        minX = minY = kShadowInf;
        maxX = maxY = -kShadowInf;
        for (const Vector3f& p : hull)
        {
            const float x = Dot(p - lp, X), y = Dot(p - lp, Y);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    else
    {
        Vector3f center;
        float r;
        CalculateFrustumBoundingSphere(slice, center, r);
        // The slice can end no deeper than its sphere. The view looks down negative z, hence the
        // absolute value.
        info.splitFar = std::min(info.splitFar, std::fabs(center.z) + r);
        // The centre is still in view space and has to be brought into the world before it is
        // compared with the light axes.
        const Vector3f world = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
        info.sphereCenter = world;
        info.sphereRadius = r;
        const float x = Dot(world - lp, X), y = Dot(world - lp, Y);
        // A square of side 2r, the same for each light and camera rotation.
        minX = x - r, maxX = x + r, minY = y - r, maxY = y + r;
    }
    const float width = maxX - minX, height = maxY - minY;
    // A box without width, height or depth has no texel grid and no orthographic volume.
    if (!(width > 0.0f) || !(height > 0.0f) || !(halfDepth > 0.0f))
        return;
    // Centre of the box in world space: the middle of the rectangle on X and Y and the middle of
    // the depth range on Z.
    Vector3f p = lp + X * ((minX + maxX) * 0.5f) + Y * ((minY + maxY) * 0.5f) + Z * zMid;
    const double texelX = (double)width / cellW, texelY = (double)height / cellH;
    // Moves the box onto a whole number of texels. With a texel of 0.25 a position of 10.6 has a
    // remainder of 0.1 and becomes 10.5. Without this the edges of a stable-fit shadow would crawl
    // as the camera moves. Doubles keep the remainder usable far from the origin.
    const double snapX = std::fmod((double)Dot(p, X), texelX), snapY = std::fmod((double)Dot(p, Y), texelY);
    p = p - X * (float)snapX - Y * (float)snapY;
    // The light view starts 1.1 half depths before the middle, and the near and far planes below
    // are measured from there. With a half depth of 50 the planes lie at 5 and 110 while the
    // contents span 5 to 105, so the far end has some room to spare.
    p = p - Z * (1.1f * halfDepth);

    info.lightMatrix.SetPositionAndOrthoNormalBasis(p, X, Y, Z);
    Matrix4x4f flipped = info.lightMatrix;
    // A view looks down its negative z axis, so the light's Z is turned round before the matrix is
    // inverted.
    for (int r = 0; r < 3; ++r)
        flipped.Get(r, 2) = -flipped.Get(r, 2);
    InvertMatrix3DAffine(flipped, info.viewMatrix);
    info.orthoNear = 0.1f * halfDepth;
    info.orthoFar = 2.2f * halfDepth;
    info.projMatrix.SetOrtho(-width / 2, width / 2, -height / 2, height / 2, info.orthoNear, info.orthoFar);
    info.viewProjMatrix = Multiply(info.projMatrix, info.viewMatrix);
    info.shadowMatrix = Multiply(TextureBiasMatrix(), info.viewProjMatrix);
    info.enabled = true;
}

// Returns the rendered map, or null when no shadow can or need be drawn. The texture comes from
// the temporary pool. Paths that fail after taking it release it here, but a returned one is still
// held and is for the caller to release. Split data is written back into data for the receivers.
RenderTexture* RenderShadowMap(ShadowRenderData& data, const CulledLight& culled, const MinMaxAABB& receiverBounds,
                               Matrix4x4f outMatrices[4])
{
    for (int i = 0; i < 4; ++i)
        outMatrices[i].SetIdentity();
    if (receiverBounds.IsEmpty() || data.camera == nullptr || data.sceneCullParameters == nullptr)
        return nullptr;
    const Light& light = *culled.light;
    const int type = light.GetType();
    Camera& camera = *data.camera;
    GfxDevice& device = GetGfxDevice();
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    // Each step of resolution doubles the size: 3 keeps the full size, 0 divides it by 8.
    data.resolutionShift = 3 - light.GetShadowResolution();

    // Cascades.
    if (type == kLightDirectionalType && !camera.GetOrthographic())
    {
        data.splitCount = ChooseShadowSplitCount(device.GetRenderer(), quality != nullptr ? quality->GetCurrent().shadowCascades : 1);
        CalculateShadowSplitDistances(camera.GetNear(), data.shadowDistance, data.splitCount, data.splitDistances,
                                      data.splitFractions);
    }
    else
    {
        data.splitCount = 1;
        data.splitDistances[0] = camera.GetNear();
        data.splitDistances[1] = data.shadowDistance;
        data.splitFractions[0] = 0.0f;
        data.splitFractions[1] = 1.0f;
    }
    // Unused limits are pushed past the last real one. With one cascade ending at 100 they become
    // 110, 121 and 133.1, so the sequence keeps rising.
    for (int i = data.splitCount + 1; i <= 4; ++i)
    {
        data.splitDistances[i] = data.splitDistances[i - 1] * 1.1f;
        data.splitFractions[i] = data.splitFractions[i - 1] * 1.1f;
    }
    for (int i = 0; i < 4; ++i)
        data.splitSpheres[i] = Vector4f(0, 0, 0, -kShadowInf);
    // Overwrites the identity set above, so unused cascades map each point to zero.
    for (int i = data.splitCount; i < 4; ++i)
        for (int k = 0; k < 16; ++k)
            outMatrices[i][k] = 0.0f;

    // Size.
    ShadowMapSizeInputs sizeIn;
    sizeIn.lightType = type;
    sizeIn.viewWidth = data.viewWidth;
    sizeIn.viewHeight = data.viewHeight;
    sizeIn.lightWidth = culled.screenRect.width;
    sizeIn.lightHeight = culled.screenRect.height;
    sizeIn.resolutionShift = data.resolutionShift;
    sizeIn.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
    sizeIn.maxRenderTextureSize = gGraphicsCaps.maxRenderTextureSize;
    sizeIn.maxCubeMapSize = gGraphicsCaps.maxCubeMapSize;
    const int size = CalculateShadowMapSize(sizeIn);
    // Two cascades lie side by side, and half the height keeps their cells square: 2048 by 1024
    // gives two cells of 1024.
    int width = size, height = data.splitCount == 2 ? size / 2 : size;

    const bool cube = type == kLightPoint;
    if (cube && !gGraphicsCaps.hasRenderToCubemap)
        return nullptr;
    // Point lights store depth in a colour cube. Other lights prefer the native shadow format,
    // with plain depth where the device cannot use it.
    int format = cube ? kRTFormatARGB32 : (gGraphicsCaps.hasShadowSamplers ? kRTFormatShadowMap : kRTFormatDepth);
    if (type == kLightSpot && format == kRTFormatShadowMap && gGraphicsCaps.nativeShadowsUnusableForSpotLights)
        format = kRTFormatDepth;
    // Done before the texture is taken, so the size requested from the pool already fits the
    // budget.
    if (!FitShadowMapToMemory(width, height, format, cube, gGraphicsCaps.videoMemoryMB, UsedTextureMemory()))
        return nullptr;

    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture =
        pool->GetTempBuffer(width, height, 1, format, cube ? kTempBufferCubeMap : 0, kTempBufferLinear, 1);
    if (texture == nullptr)
        return nullptr;
    // Filtering is turned on only for the native format, where the device filters comparison
    // results and not raw depths.
    const bool filtered = format == kRTFormatShadowMap &&
                          (gGraphicsCaps.hasShadowCollectorPass || light.GetShadows().m_Type == 2) &&
                          !gGraphicsCaps.forbidsFilteredShadowMaps;
    texture->SetFilterMode(filtered ? 1 : 0);
    texture->ApplySettings();
    if (!texture->HasSurfaces() && !texture->Create())
    {
        pool->Release(texture);
        return nullptr;
    }

    // Casters.
    const SceneCullParameters& params = *data.sceneCullParameters;
    IndexList lists[kCullNodeArrayCount];
    dynamic_array<int> storage(kMemTempAlloc);
    int total = 0;
    for (int a = 0; a < kCullNodeArrayCount; ++a)
        total += params.nodes[a].count;
    storage.resize_uninitialized(total > 0 ? total : 1);
    // One buffer is cut into a slice per node array. The offset must grow before a does, as it
    // uses the count of the array just finished: counts of 3 and 5 give offsets 0, 3 and 8.
    for (int a = 0, offset = 0; a < kCullNodeArrayCount; offset += params.nodes[a].count, ++a)
    {
        lists[a].indices = storage.data() + offset;
        lists[a].reservedSize = params.nodes[a].count;
        lists[a].size = 0;
    }
    CullShadowCastersForLight(light, data, params.fullLightingForDualLightmaps, lists);
    // The scene is told which static and dynamic renderers this pass shows before their parts are
    // gathered.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetVisible(lists[kStaticRenderers].indices, lists[kStaticRenderers].size,
                          lists[kDynamicRenderers].indices, lists[kDynamicRenderers].size);
    ShadowCasterList casters(kMemTempAlloc);
    ShadowCasterPartList parts(kMemTempAlloc);
    casters.reserve(64);
    parts.reserve(64);
    MinMaxAABB casterBounds;
    GenerateShadowCasterParts(light, data, lists, casterBounds, casters, parts);
    // Without casters the map would stay empty, so the texture goes back to the pool.
    if (casters.empty())
    {
        pool->Release(texture);
        return nullptr;
    }
    uint8_t savedFlag = 0;
    // Set only after the last early return, so the restore at the end is always reached.
    SetDeviceStateFlagScoped(savedFlag, false);
    // The bounds are empty for point and spot lights, and for a directional light whose casters
    // all lie outside the view. The receivers then supply the depth range.
    if (casterBounds.IsEmpty())
        casterBounds = receiverBounds;

    const Matrix4x4f lightToWorld = light.GetLocalToWorldNoScale();
    const Vector3f lightPosition = light.GetWorldPosition();
    // The light's axes in world space. The third is the direction in which a directional light
    // travels.
    const Vector3f axes[3] = {lightToWorld.MultiplyVector3(Vector3f(1, 0, 0)),
                              lightToWorld.MultiplyVector3(Vector3f(0, 1, 0)),
                              lightToWorld.MultiplyVector3(Vector3f(0, 0, 1))};

    if (type == kLightPoint)
    {
        const float range = light.GetRange();
        SetShadowVector(ShadowSlots().lightPositionRange, Vector4f(lightPosition.x, lightPosition.y, lightPosition.z, 1.0f / range));
        // A range of 10 gives planes at 0.01 and 10.1, a range of 0.5 gives 0.005 and 0.505. The
        // far plane lies slightly past the range so casters at its very end are not clipped.
        const float nearPlane = std::min(0.01f, 0.01f * range);
        const float farPlane = 1.01f * range;
        Matrix4x4f projection;
        // Six views of 90 degrees with a square aspect cover all directions without a gap.
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        Matrix4x4f translate;
        translate.SetTranslate(-lightPosition);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face);
            ClearShadowTarget();
            Matrix4x4f view;
            view.SetOrthoNormalBasisInverse(kCubeFaceRows[face][0], kCubeFaceRows[face][1], kCubeFaceRows[face][2]);
            // The translation is applied first and the face rotation after it, so the light sits
            // at the origin of each view.
            view.MultiplyInPlace(translate);
            SetShadowView(device, projection, view);
            SetShadowProjectionParams(nearPlane, farPlane);
            Plane planes[6];
            ExtractProjectionPlanes(Multiply(projection, view), planes);
            // The mask is rewritten for each face, with bit 0 meaning that this face draws the
            // caster. The 15 selects the first four planes, the sides of the face.
            for (ShadowCaster& caster : casters)
                caster.cascadeMask = IntersectAABBPlanesMasked(*caster.worldAABB, planes, 15) ? 1u : 0u;
            RenderShadowCasters(0, casters, parts);
        }
    }
    else if (type == kLightSpot)
    {
        RenderTexture::SetActive(texture, 0, -1);
        ClearShadowTarget();
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f worldToLight;
        InvertMatrix3DAffine(lightToWorld, worldToLight);
        Matrix4x4f view = Multiply(flip, worldToLight);
        // The near plane follows the range to keep depth precision steady: a range of 25 gives 1.
        const float nearPlane = 0.04f * light.GetRange(), farPlane = light.GetRange();
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, farPlane);
        SetShadowView(device, projection, view);
        SetShadowVector(ShadowSlots().lightShadowBias, Vector4f(light.GetShadows().m_Bias, 0, 0, 0));
        // World to view, to clip, then to texture space, read from right to left.
        outMatrices[0] = Multiply(TextureBiasMatrix(), Multiply(projection, view));
        SetShadowProjectionParams(nearPlane, farPlane);
        RenderShadowCasters(0, casters, parts);
    }
    else
    {
        RenderTexture::SetActive(texture, 0, -1);
        ClearShadowTarget();
        int columns, rows;
        GetShadowCascadeGrid(data.splitCount, columns, rows);
        const int cellW = width / columns, cellH = height / rows;
        ShadowCascadeInfo cascades[4];
        // All cascades are calculated before any is drawn, because the caster masks need every
        // slice and sphere.
        for (int i = 0; i < data.splitCount; ++i)
        {
            CalculateDirectionalCascade(i, data, receiverBounds, casterBounds, axes, cellW, cellH, stableFit,
                                        cascades[i]);
            data.splitSpheres[i] = GetCascadeSplitSphere(cascades[i]);
        }
        CullShadowCastersPerCascade(casters, cascades, data.splitCount, data, axes);
        for (int i = 0; i < data.splitCount; ++i)
        {
            const ShadowCascadeInfo& info = cascades[i];
            // No casters are drawn for this cascade, and its cell keeps the cleared depth.
            if (!info.enabled)
            {
                outMatrices[i].SetIdentity();
                continue;
            }
            SetShadowView(device, info.projMatrix, info.viewMatrix);
            const float bias = light.GetShadows().m_Bias;
            // Element 10 is the depth scale of the projection, so the bias is turned from world
            // units into clip depth. With the usual -2 / (far - near), a bias of 0.05 over a depth
            // of 100 becomes 0.001. It reads the device's matrix and so has to follow
            // SetShadowView.
            SetShadowVector(ShadowSlots().lightShadowBias, Vector4f(-(device.GetProjectionMatrix()[10] * bias), 1, 0, 0));
            SetShadowProjectionParams(info.orthoNear, info.orthoFar);
            // The atlas step comes last, moving the finished texture coordinates into this
            // cascade's cell.
            outMatrices[i] = Multiply(GetShadowCascadeAtlasMatrix(i, columns, rows), info.shadowMatrix);
            const int column = i % columns, row = i / columns;
            // A single cascade leaves a border of one texel at the cleared depth: a map of 1024 is
            // drawn 1022 wide. Several cascades use their whole cells.
            if (data.splitCount == 1)
                device.SetViewport(column * cellW + 1, row * cellH + 1, cellW - 2, cellH - 2);
            else
                device.SetViewport(column * cellW, row * cellH, cellW, cellH);
            RenderShadowCasters(i, casters, parts);
        }
    }
    uint8_t ignored = 0;
    // Puts back the flag saved before drawing. The value read out here is not needed.
    SetDeviceStateFlagScoped(ignored, savedFlag != 0);
    return texture;
}
