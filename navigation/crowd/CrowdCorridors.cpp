// Corridor maintenance of the crowd's walking members: corners, visibility shortcuts and the
// validity check the navigation agent reads.
#include <cstring>

#include "navigation/crowd/CrowdTypes.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

// Refreshes the next corners of each walking member, shortens its corridor where a straight ray
// allows, then checks the corridor of every member in the slice. The corner count and references
// stored on the member carry the first pass's result into the check, which tests polygons only up
// to the first corner's one, or the whole path when that polygon is not on it. A corridor already
// marked invalid is left as it is.
void dtCheckCorridorValid(dtCrowdMember& m, const dtAreaFilter* filter, const dtMeshQuery* query)
{
    dtRouteCorridor& c = m.corridor;
    if (!c.IsValid())
        return;
    const dtPolyReference* path = c.GetPath();
    const int count = c.GetPathCount();
    const dtPolyReference check = m.cornerCount > 0 ? m.cornerRefs[0] : (count > 1 ? path[1] : c.GetFirstPoly());
    bool valid = true;
    for (int i = 0; i < count && valid; ++i)
    {
        valid = query->PassesFilter(path[i], filter) != 0;
        if (path[i] != check)
            continue;
        // Passing the filter is not enough for a dynamic off-mesh polygon: the previous path
        // polygon must also link to it.
        if (valid && i > 0 && query->GetMesh()->FindDynamicOffMesh(path[i]))
            valid = query->GetMesh()->HasDynamicLinkTo(path[i - 1], path[i]) != 0;
        break;
    }
    c.SetValid(valid);
}

void dtMaintainCorridors(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtMeshQuery* query)
{
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.active[i];
        dtCrowdMember& m = slice.members[slot];
        if (m.state != kDtMemberWalking)
            continue;
        const dtAreaFilter* filter = &ctx.filters[slot];
        int n = 0;
        const dtResult r = m.corridor.FindCorners(query, m.cornerPoints, m.cornerFlags, m.cornerRefs, &n, 3);
        m.cornerCount = n;
        if (n == 0)
            continue;
        if (n == 1)
        {
            // A partial result with a single corner invalidates the corridor; otherwise it is
            // straightened unless the corner is within 0.01 units.
            if (r & kDtPartialResult)
                m.corridor.SetValid(false);
            else if (dtVdist2DSq(m.pos, m.cornerPoints) >= 0.0001f)
                m.corridor.OptimizeVisibility(m.cornerPoints, query, filter);
            continue;
        }
        const float* second = &m.cornerPoints[3];
        if (dtVdist2DSq(m.pos, second) < 0.0001f)
            continue;
        float t = 0, normal[3], direct = 0, first = 0, rest = 0;
        uint32_t blocking = 0;
        // The shortcut needs a ray that reaches the second corner, t exactly 1.
        if (dtFailed(query->CastRayWithCost(m.corridor.GetFirstPoly(), m.pos, second, filter, &t, normal, &blocking,
                                            &direct, nullptr)) ||
            t != 1.0f)
            continue;
        float t1 = 0, t2 = 0;
        query->CastRayWithCost(m.corridor.GetFirstPoly(), m.pos, m.cornerPoints, filter, &t1, nullptr, &blocking,
                               &first, nullptr);
        query->CastRayWithCost(m.cornerRefs[0], m.cornerPoints, second, filter, &t2, nullptr, &blocking, &rest,
                               nullptr);
        // A clear line can still cross costlier ground: direct 5 against 3 + 4 takes the shortcut,
        // direct 9 keeps the corner.
        if (direct < first + rest)
            m.corridor.OptimizeVisibility(second, query, filter);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.active[i];
        dtCheckCorridorValid(slice.members[slot], &ctx.filters[slot], query);
    }
}
