/*
 * Steers crowd members around neighbours and walls by scoring candidate velocities in the xz
 * plane. For each member, dtPlanAvoidance resets the sampler, adds nearby circles and wall
 * segments, and calls SampleAdaptive. That calls Prepare once to fill the values derived from the
 * obstacles, then scores a pattern of candidates with EvaluateSample, where the lowest penalty
 * wins, and repeats around the winner at half the radius. The sampler holds the obstacles of one
 * member at a time, so two threads cannot share it.
 */
#include "navigation/crowd/VelocitySampler.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"

void dtDefaultSamplerParams(dtSamplerParams* p)
{
    p->velocityBias = 0.7f;
    p->desiredWeight = 0.2f;
    p->currentWeight = 0.1f;
    p->sideWeight = 0.8f;
    p->impactWeight = 1.0f;
    p->unused0 = 0.0f;
    p->horizon = 2.0f;
    p->unused1 = 0;
    p->divisions = 7;
    p->rings = 3;
    p->depth = 3;
}

// Circles beyond kMaxCircles are dropped silently, so the ones added first are kept. The derived
// fields direction and sideNormal stay unset until Prepare runs.
void dtVelocitySampler::AddCircle(const float* pos, float radius, float weight, const float* velocity,
                                  const float* desiredVelocity)
{
    if (m_CircleCount >= kMaxCircles)
        return;
    Circle& c = m_Circles[m_CircleCount++];
    std::memcpy(c.pos, pos, sizeof(c.pos));
    std::memcpy(c.velocity, velocity, sizeof(c.velocity));
    std::memcpy(c.desiredVelocity, desiredVelocity, sizeof(c.desiredVelocity));
    c.radius = radius;
    c.weight = weight;
}

void dtVelocitySampler::AddSegment(const float* start, const float* end)
{
    if (m_SegmentCount >= kMaxSegments)
        return;
    Segment& s = m_Segments[m_SegmentCount++];
    std::memcpy(s.start, start, sizeof(s.start));
    std::memcpy(s.end, end, sizeof(s.end));
    s.touching = 0;
}

// Has to run after the last AddCircle or AddSegment and before EvaluateSample, which reads the
// directions, touching flags and inverses set here. Both params.horizon and maxSpeed are divisors
// and must not be zero; SampleAdaptive returns early for a tiny maxSpeed.
void dtVelocitySampler::Prepare(const float* pos, const float* desiredVelocity, float maxSpeed,
                                const dtSamplerParams& params)
{
    for (int i = 0; i < m_CircleCount; ++i)
    {
        Circle& c = m_Circles[i];
        float* d = c.direction;
        for (int k = 0; k < 3; ++k)
            d[k] = c.pos[k] - pos[k];
        // Two nearly coincident positions give no usable direction; adding a unit x keeps the
        // length below from being zero.
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 0.00001f)
            d[0] = 1.0f;
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k)
            d[k] /= len;
        const float dvx = c.desiredVelocity[0] - desiredVelocity[0], dvz = c.desiredVelocity[2] - desiredVelocity[2];
        const float cross = d[2] * dvx - d[0] * dvz;
        // Picks the side to penalise from how the desired velocities differ. Two members heading
        // straight at each other both get a cross of 0: direction (1, 0) yields the normal (0, 1)
        // and direction (-1, 0) yields (0, -1), so the penalised sides are opposite and the two do
        // not dodge into the same gap.
        if (cross < 0.01f)
        {
            c.sideNormal[0] = -d[2];
            c.sideNormal[2] = d[0];
        }
        else
        {
            c.sideNormal[0] = d[2];
            c.sideNormal[2] = -d[0];
        }
        c.sideNormal[1] = 0.0f;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        Segment& s = m_Segments[i];
        float t;
        // Touching means closer than 0.01 units, as the distance compared is squared.
        s.touching = dtPointSegmentDistSq2D(pos, s.start, s.end, t) < 0.0001f ? 1 : 0;
    }
    m_Params = params;
    m_InvHorizon = 1.0f / params.horizon;
    m_InvMaxSpeed = 1.0f / maxSpeed;
}

// Returns the penalty of candidate v. Times to impact start at the horizon, so an obstacle that
// would be hit later than that, or not at all, does not change them.
float dtVelocitySampler::EvaluateSample(const float* v, const float* pos, float radius, const float* velocity,
                                        const float* desiredVelocity) const
{
    float circleMin = m_Params.horizon;
    float side = 0.0f;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        // The candidate is measured against a blend of both current velocities. With 2 for this
        // member and -2 for the neighbour along x, weight 1 compares against -2, weight 0.5
        // against 0 and weight 0 against 2.
        const float vax = v[0] - (velocity[0] + c.weight * (c.velocity[0] - velocity[0]));
        const float vaz = v[2] - (velocity[2] + c.weight * (c.velocity[2] - velocity[2]));
        float s = std::fmin(0.5f + 0.5f * (c.direction[0] * vax + c.direction[2] * vaz),
                            2.0f * (c.sideNormal[0] * vax + c.sideNormal[2] * vaz));
        s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
        side += s;
        const float a = vax * vax + vaz * vaz;
        // With almost no relative motion there is no time of impact to solve for, and dividing by
        // a would blow up. The side term has already been counted.
        if (a < 0.0001f)
            continue;
        const float wx = c.pos[0] - pos[0], wz = c.pos[2] - pos[2];
        const float r = radius + c.radius;
        const float b = vax * wx + vaz * wz;
        const float cc = wx * wx + wz * wz - r * r;
        // Solves for the time at which the centres are r apart. With the neighbour 4 ahead, r of 1
        // and relative speed 2: a is 4, b is 8, cc is 15, d is 4, and t0 is (8 - 2) / 4 = 1.5.
        const float d = b * b - a * cc;
        if (d < 0.0f)
            continue;
        const float root = std::sqrt(d);
        float t0 = (b - root) / a;
        // Already overlapping: the entry time is negative and the exit positive. With centres 1
        // apart and r of 2, moving closer at speed 1 gives t0 of -1, turned into 0.5, while moving
        // away gives -3, turned into 1.5, so the way out costs less.
        if (t0 < 0.0f && (b + root) / a > 0.0f)
            t0 = -t0 * 0.5f;
        if (t0 >= 0.0f && t0 < circleMin)
            circleMin = t0;
    }
    if (m_CircleCount > 0)
        side /= (float)m_CircleCount;

    float segmentMin = m_Params.horizon;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const Segment& s = m_Segments[i];
        if (s.touching)
        {
            // For a wall being touched only the heading counts: moving into it, along it or
            // standing still is an immediate impact, and moving off it is free.
            if ((s.end[2] - s.start[2]) * v[0] - (s.end[0] - s.start[0]) * v[2] <= 0.0f)
            {
                segmentMin = 0.0f;
                break;
            }
            continue;
        }
        const float ex = s.end[0] - s.start[0], ez = s.end[2] - s.start[2];
        const float den = v[2] * ex - v[0] * ez;
        if (std::fabs(den) < 1e-6f)
            continue;
        const float wx = pos[0] - s.start[0], wz = pos[2] - s.start[2];
        // t is the time along v and u the position along the segment. From the origin with v of
        // (0, 2) and a wall from (-1, 1) to (1, 1), den is 4 and both come out as 0.5.
        const float t = (ez * wx - ex * wz) / den;
        const float u = (v[2] * wx - v[0] * wz) / den;
        if (t >= 0.0f && u >= 0.0f && u <= 1.0f && t < segmentMin)
            segmentMin = t;
    }
    // Doubling makes a wall count as half as urgent as a circle reached at the same time.
    const float tmin = 2.0f * segmentMin < circleMin ? 2.0f * segmentMin : circleMin;

    const float ddx = desiredVelocity[0] - v[0], ddz = desiredVelocity[2] - v[2];
    const float dcx = velocity[0] - v[0], dcz = velocity[2] - v[2];
    // The 0.1 keeps the impact term finite: with impactWeight 1 it is 10 for an immediate impact
    // and about 0.91 at the full horizon.
    return m_Params.desiredWeight * std::sqrt(ddx * ddx + ddz * ddz) * m_InvMaxSpeed +
           m_Params.currentWeight * std::sqrt(dcx * dcx + dcz * dcz) * m_InvMaxSpeed + m_Params.sideWeight * side +
           m_Params.impactWeight / (0.1f + tmin * m_InvHorizon);
}

int dtVelocitySampler::SampleAdaptive(const float* pos, float radius, float maxSpeed, const float* velocity,
                                      const float* desiredVelocity, float* newVelocity, const dtSamplerParams& params)
{
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        std::memcpy(newVelocity, desiredVelocity, sizeof(float) * 3);
        return 0;
    }
    if (maxSpeed < 0.00001f)
    {
        newVelocity[0] = newVelocity[1] = newVelocity[2] = 0.0f;
        return 0;
    }
    Prepare(pos, desiredVelocity, maxSpeed, params);
    int divisions = params.divisions ? params.divisions : 1;
    // These limits on divisions and rings keep the pattern within its array: one centre plus at
    // most 4 * 32 points.
    divisions = divisions > 32 ? 32 : divisions;
    int rings = params.rings ? params.rings : 1;
    rings = rings > 4 ? 4 : rings;
    const int depth = params.depth;

    float pattern[kMaxPatternPoints * 2];
    int npat = 1;
    pattern[0] = pattern[1] = 0.0f;
    const float heading = std::atan2(desiredVelocity[2], desiredVelocity[0]);
    const float da = 2.0f * (float)M_PI / (float)divisions;
    for (int j = 0; j < rings; ++j)
    {
        const float rj = (float)(rings - j) / (float)rings;
        // Odd rings are turned by half a step, so their points fall between those of the
        // neighbouring rings.
        float angle = heading + ((j & 1) ? da * 0.5f : 0.0f);
        for (int i = 1; i <= divisions; ++i)
        {
            angle += da;
            pattern[npat * 2] = std::cos(angle) * rj;
            pattern[npat * 2 + 1] = std::sin(angle) * rj;
            ++npat;
        }
    }

    float res[3] = {desiredVelocity[0] * params.velocityBias, 0.0f, desiredVelocity[2] * params.velocityBias};
    // Bias 0.7 with a desired speed and maxSpeed of 3 centres the search at 2.1 with radius 0.9.
    // Its outermost point along the heading is then 3, which the small slack in limitSq keeps
    // despite rounding.
    float cr = maxSpeed * (1.0f - params.velocityBias);
    const float limitSq = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int evaluated = 0;
    for (int level = 0; level < depth; ++level)
    {
        float best[3] = {0.0f, 0.0f, 0.0f};
        float bestPenalty = FLT_MAX;
        for (int i = 0; i < npat; ++i)
        {
            const float v[3] = {res[0] + pattern[i * 2] * cr, 0.0f, res[2] + pattern[i * 2 + 1] * cr};
            if (v[0] * v[0] + v[2] * v[2] > limitSq)
                continue;
            const float penalty = EvaluateSample(v, pos, radius, velocity, desiredVelocity);
            ++evaluated;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                std::memcpy(best, v, sizeof(best));
            }
        }
        // If no candidate was within the speed limit, best is still zero and the search goes on
        // around standing still.
        std::memcpy(res, best, sizeof(res));
        cr *= 0.5f;
    }
    newVelocity[0] = res[0];
    newVelocity[1] = 0.0f;
    newVelocity[2] = res[2];
    return evaluated;
}

dtVelocitySampler* dtCreateVelocitySampler()
{
    void* mem = dtAllocate(sizeof(dtVelocitySampler));
    // The object is built in dtAllocate memory, so it has to be released through
    // dtDestroyVelocitySampler, not delete.
    return mem ? new (mem) dtVelocitySampler() : nullptr;
}

void dtDestroyVelocitySampler(dtVelocitySampler* sampler)
{
    if (!sampler)
        return;
    sampler->~dtVelocitySampler();
    dtFree(sampler);
}

// Writes only newVelocity and reads none of it back, so the order in which members are handled
// does not affect the outcome. Members on a link keep the newVelocity they had.
void dtPlanAvoidance(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtVelocitySampler* sampler)
{
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdMember& m = slice.members[slice.active[i]];
        if (m.state == kDtMemberOnLink)
            continue;
        if (!(m.params.updateFlags & kDtMemberAvoidance))
        {
            std::memcpy(m.newVelocity, m.desiredVelocity, sizeof(m.newVelocity));
            continue;
        }
        sampler->Reset();
        for (int k = 0; k < m.neighbourCount; ++k)
        {
            const int id = m.neighbours[k].index;
            // Neighbour indices cover members first and obstacles after them: with 5 active
            // members, index 7 is activeObstacles[2].
            if (id < ctx.activeMemberCount)
            {
                const dtCrowdMember& o = ctx.members[ctx.activeMembers[id]];
                const float weight = o.params.priority == m.params.priority ? 0.5f
                                     : o.params.priority > m.params.priority ? 1.0f
                                                                             : 0.0f;
                sampler->AddCircle(o.pos, o.params.radius, weight, o.velocity, o.desiredVelocity);
            }
            else
            {
                const dtMovingObstacle& o = ctx.obstacles[ctx.activeObstacles[id - ctx.activeMemberCount]];
                sampler->AddCircle(o.pos, o.radius, 1.0f, o.velocity, o.velocity);
            }
        }
        for (int k = 0; k < m.walls.count; ++k)
        {
            const float* p = m.walls.segments[k].start;
            const float* q = m.walls.segments[k].end;
            // Keeps walls that face the member. For a wall from (-1, 1) to (1, 1), a member at the
            // origin gives 2 and keeps it; from (0, 2) the result is -2 and the wall is skipped.
            if ((q[0] - m.pos[0]) * (p[2] - m.pos[2]) - (p[0] - m.pos[0]) * (q[2] - m.pos[2]) >= 0.0f)
                sampler->AddSegment(p, q);
        }
        int quality = m.params.samplerQuality;
        quality = quality > 4 ? 4 : quality;
        sampler->SampleAdaptive(m.pos, m.params.radius, m.desiredSpeed, m.velocity, m.desiredVelocity,
                                m.newVelocity, ctx.samplerParams[quality]);
    }
}
