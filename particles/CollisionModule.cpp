// The collision pass: hits against the frame's planes or the world's colliders, the bounce
// response, collision sub-emission, collision events and kills.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/Transform.h"
#include "player/ModuleInterfaces.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemModules.h"

namespace
{
typedef CollisionHitRecord HitRecord;

// A hit plane is stored in the cache as (normal, distance).
void ToPlane(const HitRecord& hit, float plane[4])
{
    plane[0] = hit.normal.x;
    plane[1] = hit.normal.y;
    plane[2] = hit.normal.z;
    plane[3] = hit.distance;
}
}  // namespace

// Turns the plane transforms into normals and distances in the space the particles are simulated
// in. Update reads only this list, so in plane mode this must run first. The list is cleared
// before the type is checked, so planes from an earlier mode can't linger.
void CollisionModule::PreparePlanes(const ParticleSystemSettings& settings, ParticleRuntimeState& state) const
{
    state.collisionPlanes.clear();
    if (type != kPlanes)
        return;
    for (int k = 0; k < kMaxPlanes; ++k)
    {
        Transform* transform = planes[k].Dereference();
        if (transform == nullptr)
            continue;
        // The plane faces along the transform's own up axis. Leaving out the scale keeps the
        // transform's size from affecting the normal.
        const Matrix4x4f toWorld = transform->GetLocalToWorldMatrixNoScale();
        Vector3f n = toWorld.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        Vector3f p = toWorld.GetPosition();
        if (settings.moveWithTransform)
        {
            n = state.worldToLocal.MultiplyVector3(n);
            p = state.worldToLocal.MultiplyPoint3(p);
        }
        const float length = Magnitude(n);
        // The move to local space can change the normal's length. The negated test also skips a
        // NaN length, before anything is divided by it.
        if (!(length > 0.0f))
            continue;
        ParticleCollisionPlane plane;
        plane.normal = n * (1.0f / length);
        // Points on the plane satisfy Dot(normal, x) + distance = 0. With n = (0, 2, 0) and p =
        // (0, 3, 0) the distance is -6 / 2 = -3, so a point at height 5 lies 2 in front.
        plane.distance = -Dot(n, p) / length;
        state.collisionPlanes.push_back(plane);
    }
}

void CollisionModule::ReleasePlanes(ParticleRuntimeState& state)
{
    state.collisionPlanes.clear();
}

// Works in two passes over the particles from index from onwards. The first fills one hit record
// per particle, from planes, rays or cached planes; the second bounces the particles that have
// one. Positions must already be advanced by dt, because the start of each path is found by
// stepping back from the current position.
void CollisionModule::Update(ParticleSystem& system, ParticleBuffer& ps, size_t from, float dt)
{
    size_t count = ps.GetParticleCount();
    if (from >= count)
        return;
    const ParticleSystemSettings& settings = system.GetSettings();
    ParticleRuntimeState& state = system.GetState();
    ps.keepCollisionEvents = collisionMessages;
    if (!collisionMessages)
        ps.collisionEvents[ps.collisionEventList].clear();

    const bool local = settings.moveWithTransform;
    const float radius = particleRadius;
    // Above quality 0 only a budgeted window of particles casts rays, and the others reuse planes
    // found earlier. At quality 0 every particle casts its own ray, whatever the budget.
    const bool useCache = quality > 0;
    const int budget = std::max(0, state.raycastBudgetThisUpdate);
    // Resumes where the last update stopped, but never before from. With 100 particles and a
    // budget of 30 the windows start at 0, 30, 60 and 90, and the cursor of 120 then sends the
    // next one back to the beginning.
    const size_t windowStart =
        state.raycastCursor >= 0 && (size_t)state.raycastCursor < count ? std::max((size_t)state.raycastCursor, from)
                                                                         : from;

    std::vector<HitRecord>& hits = m_Hits;
    // A distance of FLT_MAX means no hit. The direct flag tells the second pass whether the ray
    // covered just this step's path.
    hits.assign(count, HitRecord{Vector3f(0.0f, 0.0f, 0.0f), FLT_MAX, !useCache, -1, -1});
    size_t rays = 0, lookups = 0, planeHits = 0;

    if (type == kPlanes)
    {
        // The first plane in the list that the particle touches wins, not the deepest. Both IDs
        // are 0, which later keeps plane hits out of the collision events.
        for (size_t i = from; i < count; ++i)
            for (const ParticleCollisionPlane& plane : state.collisionPlanes)
                if (radius >= Dot(plane.normal, ps.position[i]) + plane.distance)
                {
                    hits[i] = HitRecord{plane.normal, plane.distance, false, 0, 0};
                    ++planeHits;
                    break;
                }
    }
    else if (IRaycast* raycast = GetIRaycast())
    {
        const size_t rayFrom = useCache ? windowStart : from;
        const size_t rayTo = useCache ? std::min(windowStart + (size_t)budget, count) : count;
        const float voxel = voxelSize > CollisionPlaneCache::kMinVoxelSize ? voxelSize
                                                                           : CollisionPlaneCache::kMinVoxelSize;
        std::vector<RaycastSegment>& segments = m_Segments;
        segments.clear();
        for (size_t i = rayFrom; i < rayTo; ++i)
        {
            const Vector3f motion = (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
            const Vector3f q = ps.position[i] - motion;
            Vector3f end = ps.position[i];
            if (useCache)
            {
                const float length = Magnitude(motion);
                // With the cache, a ray is stretched to four voxels whatever the speed, 2 units
                // for a voxel of 0.5, so it finds surfaces that particles will reach only in later
                // steps. A particle at rest gets a ray of no length.
                end = length > 0.0f ? q + motion * (std::max(voxelSize, 4.0f * voxelSize) / length) : q;
            }
            RaycastSegment segment;
            // The particle's index travels with the segment, because hits refer to positions in
            // the batch, which may start at a later particle.
            segment.id = (int32_t)i;
            segment.start = local ? state.localToWorld.MultiplyPoint3(q) : q;
            segment.end = local ? state.localToWorld.MultiplyPoint3(end) : end;
            segments.push_back(segment);
        }
        rays = segments.size();
        m_Counts.rays += rays;
        std::vector<RaycastSegmentHit>& found = m_Found;
        found.clear();
        if (!segments.empty())
            raycast->RaycastBatch(segments.data(), (int)segments.size(), found, (int)collidesWith.m_Bits, useCache);
        for (const RaycastSegmentHit& hit : found)
        {
            if (hit.index < 0 || (size_t)hit.index >= segments.size())
                continue;
            const size_t i = (size_t)segments[(size_t)hit.index].id;
            Vector3f point = hit.point, normal = hit.normal;
            const Vector3f worldStart = segments[(size_t)hit.index].start;
            const Vector3f worldEnd = segments[(size_t)hit.index].end;
            if (local)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            HitRecord& record = hits[i];
            record.normal = normal;
            // The same sign convention as for the prepared planes, worked out after the change of
            // space so that normal and distance belong together.
            record.distance = -Dot(normal, point);
            record.colliderID = hit.colliderInstanceID;
            record.bodyID = hit.rigidbodyInstanceID;
            if (useCache)
            {
                float plane[4];
                ToPlane(record, plane);
                // The key comes from the start, the direction and the voxel size in world space.
                // The look-up below must build its key from the same three, or it would miss what
                // is stored here.
                m_PlaneCache.Store(worldStart, worldEnd - worldStart, plane, record.colliderID, record.bodyID, voxel);
            }
        }
        if (useCache)
        {
            // Every key first, then the look-ups, so the map's memory is waited for by many at once.
            // The key takes the previous position and the direction of travel (only its dominant
            // axis and sign count, so the motion need not be normalised).
            std::vector<uint64_t>& keys = m_Keys;
            // Cached hits are marked as not direct, since the plane was found for another path
            // through the same voxel and may not be crossed in this step.
            auto lookUp = [&](size_t a, size_t b) {
                if (b <= a)
                    return;
                m_Counts.lookups += b - a;
                keys.resize(b - a);
                for (size_t i = a; i < b; ++i)
                {
                    Vector3f motion = (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
                    Vector3f q = ps.position[i] - motion;
                    if (local)
                    {
                        q = state.localToWorld.MultiplyPoint3(q);
                        motion = state.localToWorld.MultiplyVector3(motion);
                    }
                    keys[i - a] = CollisionPlaneCache::ComputeKey(q, motion, voxel);
                }
                for (size_t i = a; i < b; ++i)
                    if (const CachedCollisionPlane* found = m_PlaneCache.FindKey(keys[i - a]))
                    {
                        const float* plane = found->plane;
                        hits[i] = HitRecord{Vector3f(plane[0], plane[1], plane[2]), plane[3], false, found->first,
                                            found->second};
                        ++lookups;
                    }
            };
            // These two ranges are exactly the particles that cast no ray. They come after the
            // rays, so planes stored in this update can already be found. With a budget of 0 they
            // cover everyone.
            lookUp(from, std::min(rayFrom, count));
            lookUp(rayTo, count);
        }
        m_Counts.cacheHits += lookups;
        // The window walks the array by the budget; the rays cast use up this system's share.
        state.raycastCursor = (int)(windowStart + (size_t)budget);
        // The clamp matters at quality 0, where more rays may be cast than the budget allows.
        state.raycastBudgetThisUpdate = std::max(0, budget - (int)rays);
    }
    if (rays == 0 && lookups == 0 && planeHits == 0)
        return;

    // This is the share of the normal speed that is taken away: a bounce of 1 removes nothing, and
    // a bounce of 0 removes it all, so the particle slides along the surface.
    const float restitution = 1.0f - bounce;
    const float keep = 1.0f - dampen;
    const float killSpeed2 = minKillSpeed * minKillSpeed;
    const dynamic_array<SubEmitterDescriptor>& collisionSubs = state.subEmitters[kSubEmitterCollision];
    // The index moves on inside the body, because a kill puts another particle at i that still has
    // to be handled.
    for (size_t i = from; i < count;)
    {
        const HitRecord hit = hits[i];
        if (!(hit.distance < FLT_MAX))
        {
            ++i;
            continue;
        }
        const Vector3f n = hit.normal;
        const Vector3f V = ps.velocity[i] + ps.animatedVelocity[i];
        const Vector3f P = ps.position[i];
        Vector3f h;
        if (type == kPlanes)
        {
            const float s = Dot(n, P) + hit.distance;
            const float m = Dot(n, V);
            // A particle moving exactly along the plane has no crossing point, and m = 0 would
            // divide by zero.
            if (s > radius || m == 0.0f)
            {
                ++i;
                continue;
            }
            // Moves back along the velocity to where the particle just touched: with s = -0.5,
            // radius 0.1 and a speed of 4 straight at the plane, it goes back 0.6 / 4 = 0.15
            // seconds.
            h = P + V * (-(s - radius) / m);
        }
        else
        {
            const Vector3f D = V * dt;
            const Vector3f q = P - D;
            const float k = Dot(n, D);
            if (!hit.direct)
            {
                // The part of this step's path at which the plane is crossed, for particles moving
                // against the normal only. Starting 0.3 above the plane and moving 0.5 down gives
                // 0.6, a hit. Anything outside 0..1, or NaN, means the cached plane isn't reached
                // in this step.
                const float g = k < 0.0f ? -(hit.distance + Dot(n, q)) / k : -1.0f;
                if (!(g >= 0.0f && g <= 1.0f))
                {
                    ++i;
                    continue;
                }
                // The small push along the normal keeps the contact point just in front of the
                // surface.
                h = q + D * g + n * 1e-5f;
            }
            else if (k != 0.0f)
                h = q + D * (-(hit.distance + Dot(n, q)) / k) + n * 1e-5f;
            else
                // Moving along the plane there is no crossing: the contact is the ray's own hit point,
                // the plane point nearest the start.
                h = q - n * (Dot(n, q) + hit.distance) + n * 1e-5f;
        }
        // The part of the path beyond the contact is mirrored, damped and flattened just like the
        // velocity, so the particle ends up where the bounce would have carried it.
        const Vector3f o = P - h;
        const Vector3f reflected = o - n * (2.0f * Dot(n, o));
        const Vector3f o1 = reflected * keep;
        ps.position[i] = h + o1 - n * (restitution * Dot(n, o1));
        const Vector3f Vr = V - n * (2.0f * Dot(n, V));
        const Vector3f V1 = Vr * keep;
        // With n pointing up, V = (3, -4, 0), dampen 0.5 and bounce 0.5, the mirrored (3, 4, 0) is
        // damped to (1.5, 2, 0) and ends as (1.5, 1, 0).
        const Vector3f V2 = V1 - n * (restitution * Dot(n, V1));
        // The animated part is kept apart and added again wherever the total is needed, so it is
        // taken out here to make the sum equal V2.
        ps.velocity[i] = V2 - ps.animatedVelocity[i];
        for (size_t k = 0; k < collisionSubs.size(); ++k)
        {
            EmissionAccumulator accumulator;
            system.SubEmit(accumulator, collisionSubs[k], ps, kSubEmitterCollision, (int)k, i, 0.0f, 1e-4f, 1.0f);
        }
        // The loss is a share of the starting lifetime, not of what is left: 0.25 of a lifetime of
        // 4 costs 1 second per hit.
        ps.lifetime[i] -= ps.startLifetime[i] * energyLossOnCollision;
        if (ps.keepCollisionEvents && hit.colliderID != 0)
        {
            ParticleCollisionEvent event;
            // Events are reported in world space, with the velocity from before the bounce.
            event.intersection = local ? state.localToWorld.MultiplyPoint3(h) : h;
            event.normal = local ? state.localToWorld.MultiplyVector3(n) : n;
            event.velocity = local ? state.localToWorld.MultiplyVector3(V) : V;
            event.colliderInstanceID = hit.colliderID;
            event.rigidBodyInstanceID = hit.bodyID;
            ps.collisionEvents[ps.collisionEventList].push_back(event);
        }
        // Tested after the sub-emission and the event, so a particle's last collision still
        // produces both.
        if (ps.lifetime[i] < 0.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < killSpeed2)
        {
            system.KillParticle(ps, i, count);
            // The kill lowers count and fills place i with the last particle, so that particle's
            // hit record has to follow it. With 10 particles, killing 3 copies record 9 to 3, and
            // index 3 is then handled again.
            hits[i] = hits[count];
            continue;
        }
        ++i;
    }
    ps.SetParticleCount(count);
    if (ps.keepCollisionEvents)
    {
        dynamic_array<ParticleCollisionEvent>& events = ps.collisionEvents[ps.collisionEventList];
        // Brings the events of one body together, and being stable it keeps them in the order they
        // were recorded within each body.
        std::stable_sort(events.begin(), events.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                             return a.rigidBodyInstanceID < b.rigidBodyInstanceID;
                         });
    }
}
