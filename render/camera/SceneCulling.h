#pragma once

#include "render/camera/CullResults.h"

// The culling kernel: the node arrays of one SceneCullParameters into visible-index lists (one per
// array, ascending node order, sized in advance: nothing is allocated per node).

// Visible when the layer's bit is in the culling mask, the renderer is present and not pending
// removal, the LOD mask is 0 or shares a bit with its group's active mask, and the box passes the
// layer distance test (spherical: distance 0 or centre within it; planar: not wholly behind the far
// plane moved to the layer distance). The frustum planes are tested by the callers.
bool IsNodeVisible(const SceneNode& node, const AABB& box, const SceneCullParameters& params);
// Filters one index list in place with IsNodeVisible.
void FilterVisibleNodes(IndexList& list, const SceneNode* nodes, const AABB* boxes,
                        const SceneCullParameters& params);
// Frustum planes, then IsNodeVisible, for every array.
void CullSceneWithPlanes(const SceneCullParameters& params, IndexList* lists);
// The occlusion query for the static part and its box test for the rest; when the query answers
// "no data" (5) the occlusion flags of params are cleared and the plane path runs.
void CullSceneWithOcclusion(SceneCullParameters& params, IndexList* lists);
// Shadow casters of a directional light through the occlusion query (the candidates are the
// camera's visible lists of arrays 1 to 4); then IsNodeVisible on all lists.
void CullShadowCastersWithOcclusion(const SceneCullParameters& params, IndexList* lists);
