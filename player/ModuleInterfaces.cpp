/*
 * Keeps one global pointer per optional module behind its accessors, and offers two box helpers
 * that batch ray casts can use to skip work. The pointers start null because globals are
 * zero-initialised, and nothing here deletes what they point to. The helpers don't touch the
 * slots.
 */
#include "player/ModuleInterfaces.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "foundation/math/Intersection.h"

static_assert(sizeof(RaycastSegment) == 28, "a ray-cast segment is an identifier and six floats");

namespace
{
IAnimationStateNetworkProvider* g_AnimationStateNetworkProvider;
IRaycast* g_Raycast;
ITerrainManager* g_TerrainManager;
IAudio* g_Audio;
IPhysics2D* g_Physics2D;
IAnimation* g_Animation;
}

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return g_AnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider) { g_AnimationStateNetworkProvider = provider; }
IRaycast* GetIRaycast() { return g_Raycast; }
void SetIRaycast(IRaycast* raycast) { g_Raycast = raycast; }
ITerrainManager* GetITerrainManager() { return g_TerrainManager; }
void SetITerrainManager(ITerrainManager* manager) { g_TerrainManager = manager; }
IAudio* GetIAudio() { return g_Audio; }
void SetIAudio(IAudio* audio) { g_Audio = audio; }
void SetIPhysics2D(IPhysics2D* physics) { g_Physics2D = physics; }
IAnimation* GetIAnimation() { return g_Animation; }
void SetIAnimation(IAnimation* animation) { g_Animation = animation; }

RaycastBounds RaycastBatchBounds(const RaycastSegment* segments, int count)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted infinities lose to any finite coordinate, so the first point sets both corners and
    // an empty batch needs no branch.
    RaycastBounds b{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
    for (int i = 0; i < count; ++i)
        for (const Vector3f* p : {&segments[i].start, &segments[i].end})
        {
            // fmin and fmax return the other operand when one is NaN, so a NaN coordinate leaves
            // that axis unchanged.
            b.min = Vector3f(std::fmin(b.min.x, p->x), std::fmin(b.min.y, p->y), std::fmin(b.min.z, p->z));
            b.max = Vector3f(std::fmax(b.max.x, p->x), std::fmax(b.max.y, p->y), std::fmax(b.max.z, p->z));
        }
    return b;
}

bool RaycastSegmentHitsAnyBounds(const RaycastSegment& segment, const AABB* boxes, int count)
{
    // The box is built from centre and half extent. A segment from x = 4 to x = 0 has half -2,
    // giving centre 2; fabs turns the extent into 2.
    const Vector3f half = (segment.end - segment.start) * 0.5f;
    const AABB box(segment.start + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    for (int i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(box, boxes[i]))
            return true;
    return false;
}
