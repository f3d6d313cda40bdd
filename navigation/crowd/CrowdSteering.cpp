// The crowd's steering phases: desired velocities with arrival and separation, integration under
// the acceleration limit, collision resolution, and the corridor move that ends each step.
#include <cmath>
#include <cstring>

#include "navigation/crowd/CrowdTypes.h"
#include "navigation/runtime/NavGeometry.h"

namespace
{
// Steering works in the ground plane, so headings are measured on x and z alone.
inline float Len2D(float x, float z) { return std::sqrt(x * x + z * z); }
inline float Len3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline float Dist3(const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return Len3(d);
}
}  // namespace

// The result never exceeds range. Without corners the corridor target is measured, and if the last
// corner ends the path, that corner is. Otherwise the route goes on past the known corners, and
// range itself comes back, which callers read as not yet near.
float dtDistanceToGoal(const dtCrowdMember& m, float range)
{
    float d;
    if (m.cornerCount == 0)
        d = dtVdist2D(m.pos, m.corridor.GetTarget());
    else if (m.cornerFlags[m.cornerCount - 1] & kDtCornerEnd)
        d = dtVdist2D(m.pos, &m.cornerPoints[(m.cornerCount - 1) * 3]);
    else
        d = range;
    return d < range ? d : range;
}

void dtComputeDesiredVelocities(const dtCrowdSlice& slice, const dtCrowdJobContext&, float dt)
{
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdMember& m = slice.members[slice.active[i]];
        m.arriving = 0;
        if (m.state == kDtMemberIdle || m.state == kDtMemberOnLink)
        {
            m.desiredSpeed = 0.0f;
            m.desiredVelocity[0] = m.desiredVelocity[1] = m.desiredVelocity[2] = 0.0f;
            continue;
        }
        float dir[3] = {0.0f, 0.0f, 0.0f};
        const float* target = nullptr;
        if (m.state == kDtMemberWalking)
        {
            if (m.cornerCount > 0)
                target = m.cornerPoints;
            else if (m.corridor.GetPathCount() > 0)
                target = m.corridor.GetTarget();
        }
        // With no target, or one straight above or below the member, dir stays zero and so does
        // the desired velocity; the length test also prevents a division by zero.
        if (target)
        {
            dir[0] = target[0] - m.pos[0];
            dir[2] = target[2] - m.pos[2];
            const float len = Len2D(dir[0], dir[2]);
            if (len != 0.0f)
            {
                dir[0] /= len;
                dir[2] /= len;
            }
        }
        m.desiredSpeed = (m.stopped || m.state == kDtMemberWaiting) ? 0.0f : m.params.maxSpeed;
        if (m.params.updateFlags & kDtMemberBraking)
        {
            const float range = 2.0f * m.params.radius;
            const float d = dtDistanceToGoal(m, range);
            const float speed = Len3(m.velocity);
            const float step = speed * dt;
            // Snaps to the goal once this step would carry the member past it. With radius 0.5
            // (range 1.0), speed 4 and dt 0.1 the step is 0.4, so at d = 0.3 it snaps. The second
            // half covers a step longer than range: d is capped at range there, so the distance is
            // measured again with the step as its cap.
            if ((d < step + 0.0001f && d < range) || (range < step && dtDistanceToGoal(m, step) < step))
            {
                m.desiredSpeed = 0.0f;
                m.corridor.CollapseToTarget();
                std::memcpy(m.pos, m.corridor.GetPos(), sizeof(m.pos));
                m.velocity[0] = m.velocity[1] = m.velocity[2] = 0.0f;
                m.walls.Reset();
                // Makes dtIntegrateMembers follow desiredVelocity directly instead of approaching
                // newVelocity.
                m.arriving = 1;
            }
            else if (d < range && m.params.maxSpeed * d < range * speed)
            {
                // Stopping within d takes a deceleration of speed * speed / (2 * d). At speed 3, d
                // = 0.5 and dt 0.1 that is 9, so the speed drops by 0.9 to 2.1. Braking starts
                // only above maxSpeed * d / range, which is 2 for maxSpeed 4 and range 1.
                m.desiredSpeed = speed - speed * speed * dt / (2.0f * d);
                m.walls.Reset();
                m.arriving = 1;
            }
        }
        for (int k = 0; k < 3; ++k)
            m.desiredVelocity[k] = dir[k] * m.desiredSpeed;
    }
}

// Reads the neighbours' positions and priorities but writes only the member's own desiredVelocity
// and displacement, so slices can run side by side. It has to follow dtComputeDesiredVelocities,
// whose velocity it bends and whose desiredSpeed sets the cap.
void dtApplySeparation(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx)
{
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdMember& m = slice.members[slice.active[i]];
        if (m.state == kDtMemberIdle || m.state == kDtMemberOnLink)
            continue;
        if (m.neighbourCount > 0)
        {
            const float s = 2.5f * m.params.radius;
            float disp[3] = {0.0f, 0.0f, 0.0f};
            float count = 0.0f;
            for (int k = 0; k < m.neighbourCount; ++k)
            {
                const int id = m.neighbours[k].index;
                // Neighbour ids number the active members first and the obstacles after them, so
                // this leaves obstacles to dtResolveCollisions.
                if (id >= ctx.activeMemberCount)
                    continue;
                const dtCrowdMember& o = ctx.members[ctx.activeMembers[id]];
                const float dx = m.pos[0] - o.pos[0], dz = m.pos[2] - o.pos[2];
                const float distSq = dx * dx + dz * dz;
                if (distSq < 0.00001f || distSq > s * s)
                    continue;
                const float dist = std::sqrt(distSq);
                // A neighbour of higher priority pushes twice as hard; one of lower priority does
                // not push but still counts in the average. For equal priorities, s = 1 and a
                // distance of 0.5, the weight is 0.7 * (1 - 0.25) = 0.525, and it fades to zero at
                // s.
                const float f = o.params.priority == m.params.priority ? 1.0f
                                : o.params.priority > m.params.priority ? 2.0f
                                                                        : 0.0f;
                const float ratio = dist / s;
                const float w = f * 0.7f * (1.0f - ratio * ratio);
                disp[0] += dx * w / dist;
                disp[2] += dz * w / dist;
                count += 1.0f;
            }
            std::memcpy(m.displacement, disp, sizeof(disp));
            if (count > 0.0001f)
            {
                m.desiredVelocity[0] += disp[0] / count;
                m.desiredVelocity[2] += disp[2] / count;
                const float lenSq = m.desiredVelocity[0] * m.desiredVelocity[0] +
                                    m.desiredVelocity[1] * m.desiredVelocity[1] +
                                    m.desiredVelocity[2] * m.desiredVelocity[2];
                // A desiredSpeed of zero makes this cap zero as well, so crowding does not set a
                // stopped or waiting member walking.
                const float maxSq = m.desiredSpeed * m.desiredSpeed;
                if (lenSq > maxSq)
                    for (int k = 0; k < 3; ++k)
                        m.desiredVelocity[k] *= maxSq / lenSq;
            }
        }
    }
}

void dtIntegrateMembers(const dtCrowdSlice& slice, float dt)
{
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdMember& m = slice.members[slice.active[i]];
        // Parks the old position in actualVelocity until dtFinishMovement turns it into distance
        // over dt. This precedes the link test because AdvanceLinkTraversals moves members on a
        // link later in the step, and their starting point is needed too.
        std::memcpy(m.actualVelocity, m.pos, sizeof(m.pos));
        if (m.state == kDtMemberOnLink)
            continue;
        // Uses the velocity from before the update below, so a velocity worked out here moves the
        // member one step later.
        for (int k = 0; k < 3; ++k)
            m.pos[k] += m.velocity[k] * dt;
        const float maxDelta = dt * m.params.maxAcceleration;
        if (m.arriving)
        {
            // An arriving member speeds up only within the acceleration limit but slows down at
            // once, since limited braking could carry it past the goal. Both branches also bring
            // newVelocity into line.
            if (Len3(m.desiredVelocity) > Len3(m.velocity))
            {
                const float delta[3] = {m.desiredVelocity[0] - m.velocity[0], m.desiredVelocity[1] - m.velocity[1],
                                        m.desiredVelocity[2] - m.velocity[2]};
                const float len = Len3(delta);
                if (len > maxDelta)
                    for (int k = 0; k < 3; ++k)
                        m.velocity[k] += delta[k] * maxDelta / len;
                else
                    std::memcpy(m.velocity, m.desiredVelocity, sizeof(m.velocity));
                std::memcpy(m.desiredVelocity, m.velocity, sizeof(m.velocity));
                std::memcpy(m.newVelocity, m.velocity, sizeof(m.velocity));
            }
            else
            {
                std::memcpy(m.velocity, m.desiredVelocity, sizeof(m.velocity));
                std::memcpy(m.newVelocity, m.desiredVelocity, sizeof(m.velocity));
            }
            continue;
        }
        const float delta[3] = {m.newVelocity[0] - m.velocity[0], m.newVelocity[1] - m.velocity[1],
                                m.newVelocity[2] - m.velocity[2]};
        const float lenSq = delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2];
        // With maxAcceleration 8 and dt 0.1 the velocity may change by 0.8, so a wanted change of
        // length 2 is cut to 40 percent and keeps its direction.
        if (lenSq <= maxDelta * maxDelta)
            std::memcpy(m.velocity, m.newVelocity, sizeof(m.velocity));
        else
        {
            const float len = std::sqrt(lenSq);
            for (int k = 0; k < 3; ++k)
                m.velocity[k] += delta[k] * maxDelta / len;
        }
    }
}

// Each pass computes all displacements from unchanged positions and only then applies them, so the
// order within the slice has no effect. That needs a single slice holding all active members, as
// RunPhases passes, because neighbours' positions are read here and written in the second loop.
void dtResolveCollisions(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx)
{
    for (int iter = 0; iter < 4; ++iter)
    {
        for (int i = 0; i < slice.count; ++i)
        {
            const int slot = slice.active[i];
            dtCrowdMember& m = slice.members[slot];
            m.displacement[0] = m.displacement[1] = m.displacement[2] = 0.0f;
            if (m.state == kDtMemberOnLink)
                continue;
            float count = 0.0f;
            for (int k = 0; k < m.neighbourCount; ++k)
            {
                const int id = m.neighbours[k].index;
                const float* pos;
                float radius;
                int priority, index;
                if (id < ctx.activeMemberCount)
                {
                    index = ctx.activeMembers[id];
                    const dtCrowdMember& o = ctx.members[index];
                    pos = o.pos;
                    radius = o.params.radius;
                    priority = o.params.priority;
                }
                else
                {
                    const dtMovingObstacle& o = ctx.obstacles[ctx.activeObstacles[id - ctx.activeMemberCount]];
                    pos = o.pos;
                    radius = o.radius;
                    // A member of lower priority than this takes the whole correction itself; the
                    // obstacle is not moved.
                    priority = 255;
                    index = ctx.activeMemberCount;
                }
                float dx = m.pos[0] - pos[0], dz = m.pos[2] - pos[2];
                const float r = m.params.radius + radius;
                const float distSq = dx * dx + dz * dz;
                if (distSq > r * r)
                    continue;
                const float dist = std::sqrt(distSq);
                float penalty;
                if (dist < 0.0001f)
                {
                    // The centres coincide and give no direction, so the member sidesteps at right
                    // angles to its desired velocity. Comparing slots sends two members with the
                    // same heading to opposite sides: heading along +x, the higher slot goes to +z
                    // and the lower to -z.
                    if (slot > index)
                    {
                        dx = -m.desiredVelocity[2];
                        dz = m.desiredVelocity[0];
                    }
                    else
                    {
                        dx = m.desiredVelocity[2];
                        dz = -m.desiredVelocity[0];
                    }
                    penalty = 0.01f;
                }
                else
                {
                    const float f = priority == m.params.priority ? 0.5f : priority > m.params.priority ? 1.0f : 0.0f;
                    // dx and dz still have length dist, hence the division. Two equal members of
                    // radius 0.5 at distance 0.8 overlap by 0.2; each moves 0.5 * 0.2 * 0.7 =
                    // 0.07, which leaves 0.06 for the next pass. With unequal priorities the lower
                    // one moves 0.14 and the other stays.
                    penalty = f * (r - dist) * 0.7f / dist;
                }
                m.displacement[0] += dx * penalty;
                m.displacement[2] += dz * penalty;
                count += 1.0f;
            }
            if (count > 0.0001f)
            {
                m.displacement[0] /= count;
                m.displacement[2] /= count;
            }
        }
        for (int i = 0; i < slice.count; ++i)
        {
            dtCrowdMember& m = slice.members[slice.active[i]];
            if (m.state == kDtMemberOnLink)
                continue;
            m.pos[0] += m.displacement[0];
            m.pos[2] += m.displacement[2];
        }
    }
}

// Gives a finite length only when the corners reach the end of the path or, without corners, when
// the corridor is one polygon; otherwise INFINITY. A first corner 3 away and a second 4 further on
// give 7.
float dtRemainingPathLength(const float* pos, int cornerCount, const uint8_t* cornerFlags, const float* cornerPoints,
                            const dtCrowdMember& member)
{
    if (cornerCount > 0)
    {
        if (!(cornerFlags[cornerCount - 1] & kDtCornerEnd))
            return INFINITY;
        float sum = Dist3(pos, cornerPoints);
        for (int i = 1; i < cornerCount; ++i)
            sum += Dist3(&cornerPoints[(i - 1) * 3], &cornerPoints[i * 3]);
        return sum;
    }
    if (member.corridor.GetPathCount() == 1)
        return Dist3(pos, member.corridor.GetTarget());
    return INFINITY;
}

void dtFinishMovement(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtMeshQuery* query, float dt)
{
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.active[i];
        dtCrowdMember& m = slice.members[slot];
        // actualVelocity still holds the position saved by dtIntegrateMembers, so the difference
        // covers steering, collisions and link movement, but not the corridor correction below.
        // Update rules out a dt of zero.
        for (int k = 0; k < 3; ++k)
            m.actualVelocity[k] = (m.pos[k] - m.actualVelocity[k]) / dt;
        if (m.state == kDtMemberOnLink)
        {
            m.remainingDistance = INFINITY;
            continue;
        }
        // The corridor has the last word on the position, so it is copied back. The corners are
        // looked up only afterwards, from the corrected position.
        m.corridor.MovePosition(m.pos, query, &ctx.filters[slot]);
        std::memcpy(m.pos, m.corridor.GetPos(), sizeof(m.pos));
        m.corridor.FindCorners(query, m.cornerPoints, m.cornerFlags, m.cornerRefs, &m.cornerCount,
                               dtCrowdMember::kMaxCorners);
        m.remainingDistance = dtRemainingPathLength(m.pos, m.cornerCount, m.cornerFlags, m.cornerPoints, m);
    }
}
