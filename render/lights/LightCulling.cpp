/*
 * Gathers the lights that matter to one camera, sorts them into ranges by kind, and picks from
 * that list the lights that reach a renderer's box. The cull walks the light registry once, splits
 * spot and point lights by their spheres against the planes, narrows the visible ones by
 * occlusion, then appends entries kind by kind while recording the counts. CollectLightsForBounds
 * relies on those counts to know which test an index needs, so it must run after the cull on an
 * unchanged list. The scissor helpers turn a light's screen rectangle into device pixels.
 */
#include "render/lights/LightCulling.h"

#include <cmath>
#include <limits>

#include "foundation/Log.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "gfx/device/GfxDevice.h"
#include "platform/occlusion/OcclusionLibrary.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/lights/Light.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// A spot or point light found while walking the registry, with its bounding sphere.
struct LocalLight
{
    Light* light;
    Sphere sphere;
    // 1 for a light inside the planes, falling towards 0 as the sphere moves up to one more radius
    // outside them.
    float fade;
};

// The view-depth parameters of the fill step.
struct ViewDepth
{
    Vector3f direction;
    // Minus the eye's projection on direction, so that Dot(direction, p) + planeDistance is 0 at
    // the eye and grows along the view.
    float planeDistance;
    float nearClip;
    float farClip;
    // False when the shadow distance does not get past the near clip; no local light is then
    // marked as having visible shadows.
    bool shadowsPossible;
};

int LightmappingModeOf(const Light& light)
{
    // An area light counts as baked only whatever its lightmapped state, so this test must precede
    // the next one, which would give 0 for an area light that is not actually lightmapped.
    if (light.GetType() == kLightArea)
        return kLightmappingBakedOnly;
    return light.IsActuallyLightmapped() ? light.GetLightmappingMode() : 0;
}

// Unlike LightmappingModeOf, this is false for an area light that is not actually lightmapped, so
// callers test for area lights separately.
bool IsBakedOnly(const Light& light)
{
    return light.IsActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly;
}

// Append hands out uninitialized entries, so this function and the fill function calling it must
// together write every field of CulledLight. A new field needs a value on both the directional and
// the local path.
void FillCommon(CulledLight& e, Light& light)
{
    e.light = &light;
    e.shadowEntry = nullptr;
    e.lightmappingMode = LightmappingModeOf(light);
    e.cullingMask = light.GetCullingMask();
    e.hasCookie = light.HasCookie();
    e.renderMode = light.GetRenderMode();
    e.type = light.GetType();
}

void FillDirectionalCulledLight(Light& light, CulledLight& e)
{
    FillCommon(e, light);
    e.shadowsVisible = true;
    e.onScreen = true;
    e.crossesNearPlane = false;
    e.crossesFarPlane = false;
    // Infinite extents around the origin: a directional light has no position, and no finite box
    // can miss it.
    e.worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(kInf, kInf, kInf));
    e.screenRect = Rectf(0, 0, 1, 1);
    e.offScreen = false;
    e.fade = 1.0f;
}

// Fills an entry for a spot or point light. The order matters: the depth range is found first, it
// decides the shadow visibility, and that in turn can take an auto-lightmapped light off the
// screen.
void FillCulledLight(const ViewDepth& view, const ShadowCullData& shadow, const LocalLight& local, const Rectf& rect,
                     bool onScreen, CulledLight& e)
{
    Light& light = *local.light;
    FillCommon(e, light);
    e.screenRect = rect;
    e.onScreen = onScreen;
    e.offScreen = !onScreen;
    e.fade = local.fade;

    const Vector3f& center = local.sphere.center;
    const float radius = local.sphere.radius;
    const float depth = Dot(view.direction, center) + view.planeDistance;
    float nearest;
    if (light.GetType() == kLightSpot)
    {
        Vector3f corners[5];
        GetPyramidPoints(light.GetRange(), light.GetCotanHalfSpotAngle(), light.GetLocalToWorldNoScale(), corners);
        float minZ = kInf, maxZ = -kInf;
        MinMaxAABB box;
        for (const Vector3f& c : corners)
        {
            const float z = Dot(view.direction, c) + view.planeDistance;
            minZ = z < minZ ? z : minZ;
            maxZ = z > maxZ ? z : maxZ;
            box.Encapsulate(c);
        }
        // Both the pyramid and the sphere bound the light, so the larger of the two near depths is
        // the tighter one. A spot at depth 10 facing away from the camera with a sphere radius of
        // 10 gives 10 from its corners and 0 from the sphere, so 10 is used.
        nearest = minZ > depth - radius ? minZ : depth - radius;
        // The 0.1 percent margins make a light that just touches a clip plane count as crossing
        // it: with a far clip of 1000, a depth of 999 is enough.
        e.crossesNearPlane = minZ <= view.nearClip * 1.001f;
        e.crossesFarPlane = maxZ >= view.farClip * 0.999f;
        // A spot wholly past the far clip loses its screen flag and rectangle but keeps its place
        // in the list, since the caller has already chosen its range.
        if (view.farClip < nearest)
        {
            e.onScreen = false;
            e.screenRect = Rectf();
        }
        e.worldBounds = AABB(box);
    }
    else
    {
        e.worldBounds = AABB(center, Vector3f(radius, radius, radius));
        nearest = depth - radius;
        // The radius is widened by 1.27 for the crossing flags only. With radius 10 at depth 12,
        // the sphere begins at depth 2 but the widened one at -0.7, so the light counts as
        // crossing the near plane.
        e.crossesNearPlane = depth - 1.27f * radius <= view.nearClip * 1.001f;
        e.crossesFarPlane = depth + 1.27f * radius >= view.farClip * 0.999f;
    }

    // Written as a negated less-than so that a NaN depth also ends up without shadows.
    if (!(nearest < shadow.shadowDistance))
        e.shadowsVisible = false;
    else
    {
        e.shadowsVisible = view.shadowsPossible;
        if (e.shadowsVisible && shadow.useSphereCulling)
        {
            // Two spheres touch when their centres are no further apart than the sum of their
            // radii; comparing squares avoids a square root. The box test runs only for lights
            // that pass this cheaper one.
            const float reach = shadow.shadowCullRadius + radius;
            if (SqrMagnitude(center - shadow.shadowCullCenter) > reach * reach ||
                !IsObjectWithinShadowRange(shadow, e.worldBounds))
                e.shadowsVisible = false;
        }
    }

    // This must come after the shadow decisions above, because it reads their result. The entry
    // stays in the list with its bounds and counts; only the screen flag and rectangle are
    // cleared.
    if (e.lightmappingMode == kLightmappingAuto && !e.shadowsVisible)
    {
        e.onScreen = false;
        e.screenRect = Rectf();
    }
}

// Ranks a directional light for the role of main light. A score of 0 rules it out, because the
// caller accepts only scores above 0.
float DirectionalScore(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderVertex || light.GetType() == kLightArea || IsBakedOnly(light))
        return 0.0f;
    float score = light.GetBrightness();
    // Shadows outweigh brightness up to a factor of 16: a shadowed light of brightness 0.5 scores
    // 8 and beats an unshadowed one of brightness 7.
    if (light.GetShadows().m_Type != 0)
        score *= 16.0f;
    return score;
}

bool LightMissesByMask(const CulledLight& e, uint32_t layerBit, bool baked, bool dual)
{
    // For a baked renderer, an auto-lightmapped light is skipped unless the lightmaps are dual,
    // whatever its culling mask says.
    if (baked && e.lightmappingMode == kLightmappingAuto && !dual)
        return true;
    return (e.cullingMask & layerBit) == 0;
}

// Tests the renderer's box against the spot's frustum in the renderer's own space. Planes taken
// from a matrix that starts at local space are local planes, so the box need not be transformed
// and stays tight under rotation.
bool SpotLightMissesBounds(const CulledLight& e, const AABB& localBounds, const Matrix4x4f& localToWorld)
{
    const Light& light = *e.light;
    const float range = light.GetRange();
    // A perspective needs a near plane above 0. It scales with the range but is held to at least
    // 1e-4: range 100 gives 0.001, range 1 gives 0.0001.
    const float nearPlane = range * 1e-5f > 1e-4f ? range * 1e-5f : 1e-4f;
    Matrix4x4f m;
    m.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
    Matrix4x4f flip;
    // Mirrors z, so that the light's forward axis matches the direction the projection looks
    // along. Each factor is appended on the right, so a point meets localToWorld first and the
    // projection last; reordering these calls changes the space of the planes.
    flip.SetScale(Vector3f(1, 1, -1));
    m.MultiplyInPlace(flip);
    m.MultiplyInPlace(light.GetWorldToLightMatrix());
    m.MultiplyInPlace(localToWorld);
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    return !IntersectAABBFrustum(localBounds, planes);
}

bool PointLightMissesBounds(const CulledLight& e, const AABB& localBounds, const Matrix4x4f& localToWorld,
                            float inverseScale)
{
    const Light& light = *e.light;
    const Vector3f d = light.GetWorldPosition() - localToWorld.GetPosition();
    // Each axis carries the object's scale once, and moving into local space divides by it once
    // more, hence the square. With scale 2 and a light 6 units along x, the dot product is 12, and
    // 12 * 0.25 gives the local distance 3. This holds for uniform scale only.
    const float s2 = inverseScale * inverseScale;
    const Vector3f local(Dot(localToWorld.GetAxisX(), d) * s2, Dot(localToWorld.GetAxisY(), d) * s2,
                         Dot(localToWorld.GetAxisZ(), d) * s2);
    return !IntersectAABBSphere(localBounds, Sphere(local, inverseScale * light.GetRange()));
}
}  // namespace

void CullLightsForCamera(const LightCullInputs& inputs, const ShadowCullData& shadow, CulledLightList& out)
{
    // Cleared before the registry check, so that without a registry the caller gets an empty list
    // with zero counts rather than the previous contents.
    out.Clear();
    LightRegistry* registry = GetLightRegistryPtr();
    if (registry == nullptr)
        return;

    ViewDepth view;
    view.direction = shadow.viewDir;
    view.planeDistance = -Dot(shadow.viewDir, shadow.eyePos);
    view.nearClip = inputs.nearClip;
    view.farClip = inputs.farClip;
    view.shadowsPossible = shadow.shadowDistance > inputs.nearClip;

    dynamic_array<Light*> directional(kMemTempAlloc);
    dynamic_array<LocalLight> local(kMemTempAlloc);
    for (LightListLink* l = registry->Begin(); l != registry->End(); l = l->next)
    {
        Light& light = *l->owner;
        const int type = light.GetType();
        // Lights rejected here never reach the list, so later steps need not deal with area or
        // baked-only lights.
        if (type == kLightArea || IsBakedOnly(light) || (light.GetCullingMask() & inputs.cameraCullingMask) == 0 ||
            light.GetIntensity() < 0.01f || !light.HasUsableVolume())
            continue;
        if (type == kLightDirectionalType)
            directional.push_back(&light);
        else if (type == kLightSpot)
            local.push_back(LocalLight{&light, Sphere(light.GetWorldPosition(),
                                                      light.GetRange() * light.GetInvCosHalfSpotAngle()), 1.0f});
        else if (type == kLightPoint)
            local.push_back(LocalLight{&light, Sphere(light.GetWorldPosition(), light.GetRange()), 1.0f});
        else
            LogMessage("Unsupported light type", 0, __FILE__, __LINE__, kLogModeError, light.GetInstanceID(), 0);
    }

    // Visible and nearby lights by their spheres against the culling planes.
    dynamic_array<int> visible(kMemTempAlloc);
    dynamic_array<int> nearby(kMemTempAlloc);
    // Sorts by how far the centre lies outside the planes: less than one radius is visible, less
    // than two is nearby, anything further is dropped. With radius 10 and distance 15, the light
    // is nearby with fade 1 - 5/10 = 0.5.
    for (int i = 0; i < (int)local.size(); ++i)
    {
        const float g = MinOutsideDistanceToPlanes(local[i].sphere.center, inputs.planes, inputs.planeCount);
        const float r = local[i].sphere.radius;
        if (g < r)
            visible.push_back(i);
        else if (g < 2.0f * r)
        {
            local[i].fade = 1.0f - (g - r) / r;
            nearby.push_back(i);
        }
    }

    // Only visible lights are tested for occlusion; an occluded one is dropped and does not become
    // a nearby light.
    if (inputs.occlusion != nullptr && !visible.empty())
    {
        const LightOcclusionQueries& q = *inputs.occlusion;
        if (q.isBoxVisible != nullptr)
        {
            // Compacts the array in place. The write position never passes the read position, so
            // no index is overwritten before it is read, and the order is kept.
            size_t kept = 0;
            for (int i : visible)
            {
                const Sphere& s = local[i].sphere;
                const Vector3f r(s.radius, s.radius, s.radius);
                if (q.isBoxVisible(q.context, s.center - r, s.center + r))
                    visible[kept++] = i;
            }
            visible.resize_uninitialized(kept);
        }
        if (q.queryLights != nullptr && !visible.empty())
        {
            // Spheres of all local lights are passed, not just the visible ones, because the
            // candidates are indices into local.
            dynamic_array<Sphere> spheres(kMemTempAlloc);
            spheres.reserve(local.size());
            for (const LocalLight& l : local)
                spheres.push_back(l.sphere);
            dynamic_array<int> result(kMemTempAlloc);
            result.resize_uninitialized(visible.size());
            const int n = q.queryLights(q.context, visible.data(), (int)visible.size(), spheres.data(),
                                        (int)spheres.size(), result.data(), (int)result.size());
            // Clamps the reported count to 0..result.size(), so that a negative or too large
            // answer cannot make the copy run outside the result array.
            const int kept = n < (int)result.size() ? (n > 0 ? n : 0) : (int)result.size();
            visible.assign(result.begin(), result.begin() + kept);
        }
    }

    // Enough for every case: a visible light is appended once, moved to nearby or dropped, so the
    // total cannot exceed this sum.
    out.Reserve(visible.size() + nearby.size() + directional.size());

    // The main light: the brightest directional light that can be one (the first on equal scores).
    int mainIndex = -1;
    // Starting at 0 with a strict comparison leaves lights of score 0 out, so there may be no main
    // light even when directional lights exist.
    float best = 0.0f;
    for (int i = 0; i < (int)directional.size(); ++i)
    {
        const float score = DirectionalScore(*directional[i]);
        if (score > best)
        {
            best = score;
            mainIndex = i;
        }
    }
    out.hasMainLight = mainIndex >= 0;
    if (mainIndex >= 0)
        FillDirectionalCulledLight(*directional[mainIndex], out.Append());
    for (int i = 0; i < (int)directional.size(); ++i)
        if (i != mainIndex)
            FillDirectionalCulledLight(*directional[i], out.Append());
    // Only directional lights have been appended so far, so the list size is their count.
    out.counts[kCulledDirectional] = out.Size();

    // On-screen lights by their rectangles; an empty rectangle makes an off-screen light of fade 1.
    const int kinds[2] = {kLightSpot, kLightPoint};
    // One pass per type keeps the list in the order of CulledLightKind, which the ranges computed
    // from counts depend on. Both passes must finish before the nearby loop, as they can still add
    // to nearby.
    for (int pass = 0; pass < 2; ++pass)
    {
        int count = 0;
        for (int i : visible)
        {
            LocalLight& l = local[i];
            if (l.light->GetType() != kinds[pass])
                continue;
            Rectf rect;
            const bool covers =
                CalculateLightScreenRect(shadow.shadowCullWorldToClip, *l.light, l.light->GetLocalToWorldNoScale(), rect);
            if (!covers)
            {
                l.fade = 1.0f;
                nearby.push_back(i);
                continue;
            }
            // The light covers something along one axis but is too thin along the other, such as
            // width 0.5 and height 0. It is dropped altogether and not moved to nearby.
            if (rect.width <= 1e-5f || rect.height <= 1e-5f)
                continue;
            FillCulledLight(view, shadow, l, rect, true, out.Append());
            ++count;
        }
        out.counts[pass == 0 ? kCulledOnScreenSpot : kCulledOnScreenPoint] = count;
    }
    for (int pass = 0; pass < 2; ++pass)
    {
        int count = 0;
        for (int i : nearby)
        {
            if (local[i].light->GetType() != kinds[pass])
                continue;
            FillCulledLight(view, shadow, local[i], Rectf(), false, out.Append());
            ++count;
        }
        out.counts[pass == 0 ? kCulledOffScreenSpot : kCulledOffScreenPoint] = count;
    }
}

void CullLightsForCamera(const SceneCullParameters& parameters, const ShadowCullData& shadow, CulledLightList& out)
{
    LightCullInputs inputs;
    inputs.planes = parameters.cullingPlanes;
    inputs.planeCount = parameters.cullingPlaneCount;
    inputs.cameraCullingMask = parameters.cullingMask;
    // Without a camera, the default clip distances of LightCullInputs stay in force.
    if (shadow.camera != nullptr)
    {
        inputs.nearClip = shadow.camera->GetNear();
        inputs.farClip = shadow.camera->GetFar();
    }
    // The occlusion library answers both queries.
    LightOcclusionQueries occlusion;
    if (parameters.useOcclusionCulling && parameters.occlusionQuery != nullptr)
    {
        occlusion.context = parameters.occlusionQuery;
        occlusion.isBoxVisible = [](void* context, const Vector3f& min, const Vector3f& max) {
            const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
            return static_cast<const OcclusionQuery*>(context)->IsBoxVisible(lo, hi);
        };
        occlusion.queryLights = [](void* context, const int* candidates, int count, const Sphere* spheres,
                                   int sphereCount, int* out, int capacity) {
            // A sphere is the library's four floats: x, y, z, radius.
            static_assert(sizeof(Sphere) == 4 * sizeof(float), "centre and radius, packed");
            // Starts at 0 so that the returned count is defined even if the query writes nothing
            // to it.
            int written = 0;
            static_cast<const OcclusionQuery*>(context)->QueryLights(
                candidates, count, reinterpret_cast<const float*>(spheres), sphereCount, out, capacity, written);
            return written;
        };
        inputs.occlusion = &occlusion;
    }
    CullLightsForCamera(inputs, shadow, out);
}

// Walks the list range by range, with index running on across kinds. Cheap tests come first: the
// mask, then the world boxes, then the exact volume for on-screen lights. Off-screen lights stop
// at the box test, directional ones at the mask. Results are appended, so the caller clears out
// when it needs a fresh set.
void CollectLightsForBounds(const CulledLightList& list, const AABB& worldBounds, const AABB& localBounds,
                            const Matrix4x4f& localToWorld, float inverseScale, uint32_t layerBit, bool bakedFlag,
                            bool dualLightmaps, dynamic_array<int>& out)
{
    int index = 0;
    for (int k = 0; k < kCulledLightKindCount; ++k)
    {
        const int end = index + list.counts[k];
        for (; index < end; ++index)
        {
            const CulledLight& e = list[index];
            if (LightMissesByMask(e, layerBit, bakedFlag, dualLightmaps))
                continue;
            if (k != kCulledDirectional)
            {
                if (!IntersectAABBAABB(worldBounds, e.worldBounds))
                    continue;
                if (k == kCulledOnScreenSpot && SpotLightMissesBounds(e, localBounds, localToWorld))
                    continue;
                if (k == kCulledOnScreenPoint && PointLightMissesBounds(e, localBounds, localToWorld, inverseScale))
                    continue;
            }
            out.push_back(index);
        }
    }
}

bool CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightLocalToWorld,
                              Rectf& out)
{
    // Room for the larger case, a box of 6 faces with 4 points each; a spot needs 4 + 4 * 3 = 16.
    Vector3f points[24];
    uint8_t counts[6];
    int faces;
    if (light.GetType() == kLightSpot)
    {
        Vector3f c[5];
        GetPyramidPoints(light.GetRange(), light.GetCotanHalfSpotAngle(), lightLocalToWorld, c);
        // The far quad, then the four side triangles from the apex.
        points[0] = c[1], points[1] = c[2], points[2] = c[3], points[3] = c[4];
        counts[0] = 4;
        int n = 4;
        for (int i = 0; i < 4; ++i)
        {
            points[n++] = c[0];
            points[n++] = c[1 + i];
            // The modulo closes the ring: for i = 3 the triangle joins c[4] back to c[1].
            points[n++] = c[1 + (i + 1) % 4];
            counts[1 + i] = 3;
        }
        faces = 5;
    }
    else
    {
        const Vector3f p = light.GetWorldPosition();
        const float r = light.GetRange();
        Vector3f corner[8];
        // The bits of the index choose the sign per axis: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5 is +x, -y, +z. The face table below depends on this numbering.
        for (int i = 0; i < 8; ++i)
            corner[i] = p + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            for (int v = 0; v < 4; ++v)
                points[f * 4 + v] = corner[kFaces[f][v]];
            counts[f] = 4;
        }
        faces = 6;
    }

    // The near plane in world space: clip space keeps points with z >= -w, so the sum of the z and
    // w rows gives a plane that is positive on the visible side.
    Vector3f n(worldToClip.Get(3, 0) + worldToClip.Get(2, 0), worldToClip.Get(3, 1) + worldToClip.Get(2, 1),
               worldToClip.Get(3, 2) + worldToClip.Get(2, 2));
    float d = worldToClip.Get(3, 3) + worldToClip.Get(2, 3);
    const float length = Magnitude(n);
    if (length > 0.0f)
    {
        n /= length;
        d /= length;
    }
    // Shifts the plane slightly along its normal, whichever sign d has: -0.3 becomes -0.30003, and
    // 0.3 becomes 0.29997.
    d -= 1e-4f * std::fabs(d);

    MinMaxAABB bounds;
    CalculateProjectedPolygonBounds(points, counts, faces, Plane(n, d), worldToClip, bounds);
    const float minX = bounds.m_Min.x, minY = bounds.m_Min.y, maxX = bounds.m_Max.x, maxY = bounds.m_Max.y;
    // Maps -1..1 to 0..1: bounds from -0.5 to 0.5 give position 0.25 and size 0.5. The rectangle
    // is written even when the result is false, so callers must check the result before using it.
    out = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    return minX < maxX || minY < maxY;
}

// The rectangle is read only when enabling.
void SetOrClearScissor(bool enable, const int rect[4], GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        device.DisableScissor();
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& cameraPixelRect, bool textureRelative,
                         GfxDevice& device)
{
    // For example, x 0.25 and width 0.5 in a camera rectangle 800 wide starting at 100 give 200
    // and 400; the offset below then moves x to 300.
    Rectf r(lightRect.x * cameraPixelRect.width, lightRect.y * cameraPixelRect.height,
            lightRect.width * cameraPixelRect.width, lightRect.height * cameraPixelRect.height);
    if (!textureRelative)
    {
        r.x += cameraPixelRect.x;
        r.y += cameraPixelRect.y;
    }
    const RectInt pixels = RoundRectToPixels(r);
    const int rect[4] = {pixels.x, pixels.y, pixels.width, pixels.height};
    SetOrClearScissor(true, rect, device);
}
