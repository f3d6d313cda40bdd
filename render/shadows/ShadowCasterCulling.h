#pragma once

#include <cstdint>

#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"

class Light;
struct IndexList;
struct SceneNode;
struct ShadowCullData;

// Which renderers can throw a shadow of one light into the visible part of the world: a set of
// planes bounding the camera frustum (cut at the shadow distance) extended towards the light, the
// scene's renderer nodes culled against them and then filtered by light type. Main thread.

constexpr int kMaxShadowCasterPlanes = 10;

struct ShadowCasterPlanes
{
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
};

// frustum: left, right, bottom, top, near, far with inward normals; clipToWorld: that frustum's
// inverse world-to-clip; light vector: the direction of travel for directional lights (type 1),
// the position otherwise. Planes on the light's side are kept, then the planes through the
// silhouette edges between a plane facing the light and one facing away; at most 10 planes, the
// later candidates dropped. skip (may be null) leaves planes out by index.
void CalculateShadowCasterCullingPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                                        float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                                        ShadowCasterPlanes& out, const bool skip[6] = nullptr);
// The same with the light's type and vector taken from the light; no plane skipped.
void CalculateLightCasterCullingPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                                       float nearScale, float farScale, const Light& light, ShadowCasterPlanes& out);

// The plane through the edge shared by frustum planes a and b (indices 0..5); c picks the edge's
// ends. Appends it and answers 1, or 0 when the edge gives no usable plane (a normal shorter than
// 0.001: a directional light parallel to the edge, or a point light on the edge's line).
int AddSilhouettePlane(int a, int b, int c, const Plane frustum[6], const Matrix4x4f& clipToWorld,
                       const Vector3f& eyePos, float nearScale, float farScale, int lightType,
                       const Vector3f& lightVector, ShadowCasterPlanes& out);

struct ShadowCasterTestContext
{
    const ShadowCullData* data = nullptr;
    bool excludeLightmapped = false;
    uint32_t layerMask = 0;
};

// Casts shadows, is not lightmapped when those are excluded, is on a layer of the mask and within
// its layer's cull distance (0: no limit).
bool IsShadowCasterCandidate(const ShadowCasterTestContext& context, const SceneNode& node, const AABB& box);

// Fills the five caster lists (each with room for its node array of the data's cull parameters)
// with the indices of the nodes that can cast this light's shadow into view.
void CullShadowCastersForLight(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                               IndexList lists[5]);
