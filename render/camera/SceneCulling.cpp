/*
 * Turns the node arrays of one cull into lists of visible indices, by testing boxes against the
 * culling planes or by asking an occlusion query. Either way the same per-node test of layer, LOD
 * and layer distance decides last. Without an answer from the query, scene culling falls back to
 * the planes, while shadow caster culling leaves its lists empty. The loops write into the lists'
 * buffers without checking capacity, so these must have room for each array's nodes.
 */
#include "render/camera/SceneCulling.h"

#include <cmath>
#include <cstdint>

#include "foundation/Memory.h"
#include "foundation/math/Intersection.h"
#include "platform/occlusion/OcclusionLibrary.h"

namespace
{
// True when the box is not wholly behind the plane.
inline bool BoxNotBehindPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const Vector3f& n = plane.normal;
    // Projecting the extent on the normal gives the box's reach towards the inner side. With
    // normal (0, 1, 0), plane distance 0, centre y -1.5 and extent y 2, the sum is 0.5 and the box
    // is kept.
    const float reach = e.x * std::fabs(n.x) + e.y * std::fabs(n.y) + e.z * std::fabs(n.z);
    return Dot(n, c) + plane.distance + reach >= 0.0f;
}

inline bool IsNodeVisibleInline(const SceneNode& node, const AABB& box, const SceneCullParameters& params)
{
    // Masking with 31 keeps the shift and the distance index below within 32 layers.
    if ((params.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.pendingRemoval)
        return false;
    if (node.lodIndexMask != 0)
    {
        // A group row outside the mask table counts as having no active LOD, so the node is
        // hidden. Mask 2 passes against active mask 3 and fails against 1.
        const uint8_t active = node.lodGroup >= 0 && node.lodGroup < params.lodMaskCount ? params.lodMasks[node.lodGroup] : 0;
        if ((node.lodIndexMask & active) == 0)
            return false;
    }
    const float distance = params.layerCullDistances[node.layer & 31];
    switch (params.layerCullMode)
    {
    case kLayerCullSpherical:
    {
        if (distance == 0.0f)
            return true;
        // Only the centre counts: a large box vanishes whole once its centre is too far, even if
        // its near side is closer.
        const Vector3f d = box.GetCenter() - params.position;
        return Dot(d, d) <= distance * distance;
    }
    case kLayerCullPlanar:
        return BoxNotBehindPlane(box, Plane(params.cullingPlanes[5].normal, distance));
    default:
        return true;
    }
}
}

bool IsNodeVisible(const SceneNode& node, const AABB& box, const SceneCullParameters& params)
{
    return IsNodeVisibleInline(node, box, params);
}

void FilterVisibleNodes(IndexList& list, const SceneNode* nodes, const AABB* boxes, const SceneCullParameters& params)
{
    // Compacting in place works because kept never runs ahead of i. [2, 5, 7] with 5 rejected
    // becomes [2, 7], still in order.
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (IsNodeVisibleInline(nodes[index], boxes[index], params))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

namespace
{
// The planes and the node test in one pass over the array (the same result as the plane pass
// followed by FilterVisibleNodes).
void CullNodesWithPlanes(const CullNodes& nodes, const SceneCullParameters& params, IndexList& list)
{
    int kept = 0;
    const Plane* planes = params.cullingPlanes;
    const int planeCount = params.cullingPlaneCount;
    for (int k = 0; k < nodes.count; ++k)
    {
        const AABB& box = nodes.bounds[k];
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
            inside = BoxNotBehindPlane(box, planes[p]);
        if (inside && IsNodeVisibleInline(nodes.nodes[k], box, params))
            list.indices[kept++] = k;
    }
    list.size = kept;
}

void MakeFrustum(const SceneCullParameters& params, OcclusionFrustum& frustum)
{
    const float position[3] = {params.position.x, params.position.y, params.position.z};
    OcclusionFrustumFromMatrix(params.worldToClipMatrix.GetPtr(), position, frustum);
    // The matrix supplies the frustum itself, so only planes past the sixth are added.
    for (int i = 6; i < params.cullingPlaneCount; ++i)
    {
        const Plane& p = params.cullingPlanes[i];
        const float plane[4] = {p.normal.x, p.normal.y, p.normal.z, p.distance};
        OcclusionFrustumAddPlane(frustum, plane);
    }
}
}

void CullSceneWithPlanes(const SceneCullParameters& params, IndexList* lists)
{
    for (int i = 0; i < kCullNodeArrayCount; ++i)
        CullNodesWithPlanes(params.nodes[i], params, lists[i]);
}

void CullSceneWithOcclusion(SceneCullParameters& params, IndexList* lists)
{
    OcclusionQuery* query = params.occlusionQuery;
    int result = kOcclusionQueryNoData;
    int visibleStatic = 0;
    if (query != nullptr)
    {
        OcclusionFrustum frustum;
        MakeFrustum(params, frustum);
        query->Bind(params.staticOcclusionData);
        result = query->QueryVisibility(frustum, lists[kStaticRenderers].indices, lists[kStaticRenderers].reservedSize,
                                        visibleStatic);
    }
    // A null query ends here too, its result still being no data. The plane pass then replaces
    // whatever the query may have put in the static list.
    if (result != kOcclusionQueryOK)
    {
        params.useOcclusionCulling = false;
        params.useStaticOcclusion = false;
        CullSceneWithPlanes(params, lists);
        return;
    }
    IndexList& staticList = lists[kStaticRenderers];
    staticList.size = visibleStatic;
    // The query's objects are handles 0..n-1 only when the scene holds them all.
    int kept = 0;
    // Must run before FilterVisibleNodes, which reads nodes and boxes by these indices unchecked.
    // With 3 static nodes, [0, 2, 4] becomes [0, 2].
    for (int i = 0; i < staticList.size; ++i)
    {
        if (staticList.indices[i] < params.nodes[kStaticRenderers].count)
            staticList.indices[kept++] = staticList.indices[i];
    }
    staticList.size = kept;
    FilterVisibleNodes(staticList, params.nodes[kStaticRenderers].nodes, params.nodes[kStaticRenderers].bounds, params);
    // IsBoxVisible gets only the box, so it has to follow Bind and QueryVisibility on the same
    // query.
    for (int a = kDynamicRenderers; a < kCullNodeArrayCount; ++a)
    {
        const CullNodes& nodes = params.nodes[a];
        IndexList& list = lists[a];
        int count = 0;
        for (int k = 0; k < nodes.count; ++k)
        {
            const Vector3f lo = nodes.bounds[k].GetMin();
            const Vector3f hi = nodes.bounds[k].GetMax();
            const float min[3] = {lo.x, lo.y, lo.z};
            const float max[3] = {hi.x, hi.y, hi.z};
            if (query->IsBoxVisible(min, max))
                list.indices[count++] = k;
        }
        list.size = count;
        FilterVisibleNodes(list, nodes.nodes, nodes.bounds, params);
    }
}

void CullShadowCastersWithOcclusion(const SceneCullParameters& params, IndexList* lists)
{
    OcclusionQuery* query = params.occlusionQuery;
    // Candidates: the camera's visible lists of arrays 1 to 4, shifted by the counts before them.
    int offsets[kCullNodeArrayCount] = {};
    int candidateCount = 0;
    int total = 0;
    // Counts of 10, 0, 4 and 0 give offsets 0, 10, 10 and 14, so slot 1 of the third array becomes
    // combined index 11.
    for (int a = kDynamicRenderers; a < kCullNodeArrayCount; ++a)
    {
        offsets[a] = total;
        total += params.nodes[a].count;
        if (params.visibleLists != nullptr)
            candidateCount += params.visibleLists[a].size;
    }
    dynamic_array<int> candidates(kMemTempAlloc);
    candidates.reserve(candidateCount);
    for (int a = kDynamicRenderers; a < kCullNodeArrayCount && params.visibleLists != nullptr; ++a)
        for (int i = 0; i < params.visibleLists[a].size; ++i)
            candidates.push_back(params.visibleLists[a].indices[i] + offsets[a]);
    dynamic_array<float> corners(kMemTempAlloc);
    corners.reserve((size_t)total * 6);
    // Boxes of all nodes go in, not just the candidates', so that the six floats of combined index
    // g start at 6 * g.
    for (int a = kDynamicRenderers; a < kCullNodeArrayCount; ++a)
        for (int k = 0; k < params.nodes[a].count; ++k)
        {
            const Vector3f lo = params.nodes[a].bounds[k].GetMin();
            const Vector3f hi = params.nodes[a].bounds[k].GetMax();
            const float c[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
            for (float v : c)
                corners.push_back(v);
        }
    dynamic_array<int> kept(kMemTempAlloc);
    kept.resize_uninitialized(candidates.size());
    int staticCount = 0, dynamicCount = 0;
    const float light[3] = {params.lightDir.x, params.lightDir.y, params.lightDir.z};
    int result = kOcclusionQueryNoData;
    if (query != nullptr)
        result = query->QueryShadowCasters(light, corners.data(), candidates.data(), (int)candidates.size(),
                                           lists[kStaticRenderers].indices, params.nodes[kStaticRenderers].count,
                                           staticCount, kept.data(), dynamicCount);
    // With any result but OK the sizes stay 0. Static indices the query has written count only
    // once the size is set below.
    for (int a = 0; a < kCullNodeArrayCount; ++a)
        lists[a].size = 0;
    if (result == kOcclusionQueryOK)
    {
        lists[kStaticRenderers].size = staticCount;
        for (int i = 0; i < dynamicCount; ++i)
        {
            const int index = kept[i];
            // Walks down to the last non-empty array whose offset is not above the index; an empty
            // array shares its offset with the next one and must be passed over. With counts 10,
            // 0, 4 and 0, index 11 lands in the third array as 11 - 10 = 1.
            for (int a = kCullNodeArrayCount - 1; a >= kDynamicRenderers; --a)
                if (index >= offsets[a] && params.nodes[a].count > 0)
                {
                    if (index - offsets[a] < params.nodes[a].count)
                        lists[a].indices[lists[a].size++] = index - offsets[a];
                    break;
                }
        }
    }
    // The query was given only boxes and a light direction, so layers, LOD and pending removal
    // still have to be applied.
    for (int a = 0; a < kCullNodeArrayCount; ++a)
        FilterVisibleNodes(lists[a], params.nodes[a].nodes, params.nodes[a].bounds, params);
}
