/*
 * Finds the renderers whose shadows from one light may reach the camera's view. The frustum planes
 * that have the light on their positive side are joined by silhouette planes, each spanned by a
 * frustum edge and the light, to bound the volume where casters matter. A scene cull against that
 * volume fills the index lists, which are then narrowed in place by renderer, layer and distance
 * tests and by the light's sphere or cone. The planes must therefore be complete before the scene
 * cull, and the lists filled before the narrowing.
 */
#include "render/shadows/ShadowCasterCulling.h"

#include <cmath>

#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Sphere.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/camera/SceneCulling.h"
#include "render/lights/Light.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
// Clip-space normals of the six frustum planes.
const Vector3f kClipNormals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                  Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes in cyclic order around the frustum: left, bottom, right, top.
const int kSideCycle[4] = {0, 2, 1, 3};

// Transforms the point with w = 1 and divides by the resulting w. When that is almost zero there
// is no finite position, and the origin is returned in place of huge or infinite coordinates.
Vector3f ClipToWorldPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) > 0.0000001f)
        return Vector3f(x / w, y / w, z / w);
    return Vector3f(0, 0, 0);
}
}  // namespace

// Adds the plane through the edge shared by frustum planes a and b and through the light (or along
// its direction); c only picks the edge's two ends. Returns 0 and leaves out unchanged when it is
// full or the edge and the light span no clear plane.
int AddSilhouettePlane(int a, int b, int c, const Plane frustum[6], const Matrix4x4f& clipToWorld,
                       const Vector3f& eyePos, float nearScale, float farScale, int lightType,
                       const Vector3f& lightVector, ShadowCasterPlanes& out)
{
    if (out.count >= kMaxShadowCasterPlanes)
        return 0;
    // The normals double as positions on the clip cube: a = 0, b = 2, c = 5 gives (-1, -1, -1) and
    // (-1, -1, 1), the near and far ends of the left-bottom edge.
    const Vector3f clip[2] = {kClipNormals[a] + kClipNormals[b] - kClipNormals[c],
                              kClipNormals[a] + kClipNormals[b] + kClipNormals[c]};
    Vector3f p[2];
    for (int i = 0; i < 2; ++i)
    {
        const Vector3f world = ClipToWorldPoint(clipToWorld, clip[i]);
        // Each end slides along its ray from the eye, so a far scale of 0.5 halves the far
        // corner's distance while a scale of 1 leaves it in place.
        const float s = clip[i].z < 0.0f ? nearScale : farScale;
        p[i] = eyePos + (world - eyePos) * s;
    }
    const Vector3f sideNormals = frustum[a].normal + frustum[b].normal;
    Vector3f normal;
    float distance;
    if (lightType == kLightDirectionalType)
    {
        // With a unit edge and a unit light direction, n is the sine of the angle between them, so
        // an edge nearly parallel to the light is refused. A zero-length edge becomes a zero
        // vector and fails the same test.
        Vector3f edge = p[1] - p[0];
        const float length = Magnitude(edge);
        edge = length > 0.0f ? edge / length : Vector3f(0, 0, 0);
        normal = Cross(edge, lightVector);
        const float n = Magnitude(normal);
        if (n < 0.001f)
            return 0;
        normal = normal / n;
        if (Dot(normal, sideNormals) < 0.0f)
            normal = -normal;
        distance = -Dot(normal, p[0]);
    }
    else
    {
        // lightVector is a position here. The edge is not normalized, so n also grows with its
        // length and with the light's distance from its line.
        normal = Cross(p[1] - p[0], lightVector - p[0]);
        // A light on the edge's line spans no plane with it.
        const float n = Magnitude(normal);
        if (n < 0.001f)
            return 0;
        normal = normal / n;
        distance = -Dot(normal, p[0]);
        // Negating normal and distance together keeps the same plane and swaps its sides, so that
        // its positive side agrees with the two frustum planes.
        if (Dot(normal, sideNormals) < 0.0f)
        {
            normal = -normal;
            distance = -distance;
        }
    }
    out.planes[out.count++] = Plane(normal, distance);
    return 1;
}

// lightVector is a direction for a directional light and a position otherwise; a null skip skips
// nothing. Every plane only narrows the volume, so stopping when out is full lets more casters
// through but loses none.
void CalculateShadowCasterCullingPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                                        float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                                        ShadowCasterPlanes& out, const bool skip[6])
{
    static const bool kNoSkip[6] = {};
    if (skip == nullptr)
        skip = kNoSkip;
    out.count = 0;
    bool onLightSide[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustum[i];
        float d = Dot(plane.normal, lightVector);
        if (lightType == kLightDirectionalType)
        {
            // A negative product means the light travels against the plane's normal, coming from
            // its positive side. Nothing beyond such a plane can throw a shadow back across it.
            onLightSide[i] = d < 0.0f;
            usable[i] = true;
        }
        else
        {
            d += plane.distance;
            onLightSide[i] = d > -0.01f;
            // A light within 0.01 of a plane counts as on its light side, but the plane forms no
            // silhouette edges. At d = -0.004 the plane is moved by 0.004 to pass through the
            // light; at d = -0.5 it is left out yet still usable for edges.
            usable[i] = !(d > -0.01f && d < 0.01f);
            if (onLightSide[i] && d < 0.0f)
                plane.distance -= d;  // through the light
        }
        if (onLightSide[i] && !skip[i])
        {
            if (out.count >= kMaxShadowCasterPlanes)
                return;
            out.planes[out.count++] = plane;
        }
    }
    // False means only that out is full. An edge that yields no plane still returns true, so the
    // loops go on to the next one.
    auto add = [&](int a, int b, int c) {
        if (out.count >= kMaxShadowCasterPlanes)
            return false;
        AddSilhouettePlane(a, b, c, frustum, clipToWorld, eyePos, nearScale, farScale, lightType, lightVector, out);
        return true;
    };
    // The edges between neighbouring sides, the index wrapping from top back to left. One is a
    // silhouette edge when the light is on the positive side of exactly one of its two planes.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideCycle[k];
        const int b = kSideCycle[(k + 1) & 3];
        if (skip[a] || onLightSide[a] == onLightSide[b] || !usable[a] || !usable[b])
            continue;
        if (!add(a, b, 5))
            return;
    }
    // The edges of the near (4) and far (5) planes. The next side in the cycle serves as c: for
    // cap 4 and side 0 it is 2, giving the corners (-1, 1, -1) and (-1, -1, -1).
    for (int cap = 4; cap <= 5; ++cap)
    {
        if (skip[cap])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int s = kSideCycle[k];
            if (onLightSide[s] == onLightSide[cap] || !usable[s] || !usable[cap])
                continue;
            if (!add(cap, s, kSideCycle[(k + 1) & 3]))
                return;
        }
    }
}

void CalculateLightCasterCullingPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                                       float nearScale, float farScale, const Light& light, ShadowCasterPlanes& out)
{
    const int type = light.GetType();
    const Vector3f vector = type == kLightDirectionalType ? light.GetForward() : light.GetWorldPosition();
    CalculateShadowCasterCullingPlanes(frustum, clipToWorld, eyePos, nearScale, farScale, type, vector, out, nullptr);
}

bool IsShadowCasterCandidate(const ShadowCasterTestContext& context, const SceneNode& node, const AABB& box)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    // Masking keeps both the shift and the distance lookup within 0 to 31.
    const int layer = node.layer & 31;
    if ((context.layerMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *context.data;
    // Zero means the layer has no distance limit of its own.
    const float dist = data.layerCullDistances[layer];
    if (dist == 0.0f)
        return true;
    // Only the box's centre is measured: at a distance of 50, a box centred 60 away is dropped
    // even if it reaches nearer.
    if (data.layerCullSpherical)
        return SqrMagnitude(box.GetCenter() - data.eyePos) <= dist * dist;
    const Plane far(data.cameraCullPlanes[5].normal, dist + data.baseFarDistance);
    return IntersectAABBPlanes(box, &far, 1);
}

void CullShadowCastersForLight(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                               IndexList lists[5])
{
    ShadowCasterPlanes planes;
    CalculateLightCasterCullingPlanes(data.shadowCullPlanes, data.cameraClipToWorld, data.eyePos, 1.0f,
                                      data.farPlaneScale, light, planes);
    // The plane count, layer mode and light direction are changed in this copy, so the next light
    // starts from the scene's own values.
    SceneCullParameters params = *data.sceneCullParameters;
    for (int i = 0; i < planes.count; ++i)
        params.cullingPlanes[i] = planes.planes[i];
    params.cullingPlaneCount = planes.count;
    // Layer distances are measured from the camera by the candidate test below, not against the
    // caster planes.
    params.layerCullMode = kLayerCullNone;
    const int type = light.GetType();
    if (type == kLightDirectionalType)
    {
        params.lightDir = -light.GetForward();
        if (params.useShadowCasterOcclusion)
            CullShadowCastersWithOcclusion(params, lists);
        else
            CullSceneWithPlanes(params, lists);
    }
    else
        CullSceneWithPlanes(params, lists);

    ShadowCasterTestContext context;
    context.data = &data;
    context.excludeLightmapped = excludeLightmapped;
    // A caster's layer must be in both masks; without a camera the light's mask decides alone.
    context.layerMask = light.GetCullingMask() & (data.camera != nullptr ? data.camera->GetCullingMask() : ~0u);

    Plane spotPlanes[6];
    Matrix4x4f spotClip;
    if (type == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f worldToLight;
        InvertMatrix3DAffine(light.GetLocalToWorldNoScale(), worldToLight);
        // Applied from right to left: world to light space, then the z flip, then the projection.
        // The planes taken from the product are thus in world space, like the node boxes.
        spotClip = projection;
        spotClip.MultiplyInPlace(flip);
        spotClip.MultiplyInPlace(worldToLight);
        ExtractProjectionPlanes(spotClip, spotPlanes);
    }
    const Sphere pointSphere(light.GetWorldPosition(), light.GetRange());
    for (int a = 0; a < kCullNodeArrayCount; ++a)
    {
        const CullNodes& nodes = params.nodes[a];
        IndexList& list = lists[a];
        // Compacts the list in place and in order: kept never passes i, so no unread index is
        // overwritten. Rejecting 7 from {4, 7, 9} leaves {4, 9} and size 2.
        int kept = 0;
        for (int i = 0; i < list.size; ++i)
        {
            const int index = list.indices[i];
            const SceneNode& node = nodes.nodes[index];
            const AABB& box = nodes.bounds[index];
            if (!IsShadowCasterCandidate(context, node, box))
                continue;
            if (type == kLightPoint && !IntersectAABBSphere(box, pointSphere))
                continue;
            if (type == kLightSpot)
            {
                // The world box is a cheap first test that spares most of the matrix work below
                // for boxes outside the cone.
                if (!IntersectAABBFrustum(box, spotPlanes))
                    continue;
                BaseRenderer* renderer = node.renderer;
                // The world matrix and local box read below must be current, so a dirty renderer
                // is refreshed first. The candidate test has already ruled out a null renderer.
                if (renderer->IsTransformOrBoundsDirty())
                {
                    renderer->UpdateTransformInfo();
                    renderer->ClearTransformDirty();
                }
                const TransformInfo& info = renderer->GetTransformInfo();
                // Adding the world matrix brings the cone's planes into the renderer's local
                // space, where its box fits more tightly than a world box around a rotated object.
                Matrix4x4f localClip = spotClip;
                localClip.MultiplyInPlace(info.worldMatrix);
                Plane localPlanes[6];
                ExtractProjectionPlanes(localClip, localPlanes);
                // Part 0 is tested with the renderer's whole local box; another part asks for its
                // own bounds.
                AABB partLocal = info.localAABB, partWorld;
                if (node.part != 0)
                    renderer->GetPartBounds(node.part, partLocal, partWorld);
                if (!IntersectAABBFrustum(partLocal, localPlanes))
                    continue;
            }
            list.indices[kept++] = index;
        }
        list.size = kept;
    }
}
