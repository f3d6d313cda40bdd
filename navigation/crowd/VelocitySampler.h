#pragma once

#include "navigation/crowd/CrowdTypes.h"

// Picks a velocity near the desired one that keeps clear of neighbour circles and wall segments:
// candidates on rings around the desired heading are scored by their distance to the desired and
// current velocities, a side preference and the time to the first impact, over a few levels of
// refinement. Fixed capacities; no allocation.
class dtVelocitySampler
{
public:
    enum
    {
        kMaxCircles = 8,
        kMaxSegments = 8,
        kMaxPatternPoints = 1 + 4 * 32,
    };
    void Reset() { m_CircleCount = m_SegmentCount = 0; }
    void AddCircle(const float* pos, float radius, float weight, const float* velocity, const float* desiredVelocity);
    void AddSegment(const float* start, const float* end);
    int SampleAdaptive(const float* pos, float radius, float maxSpeed, const float* velocity,
                       const float* desiredVelocity, float* newVelocity, const dtSamplerParams& params);
    int GetCircleCount() const { return m_CircleCount; }
    int GetSegmentCount() const { return m_SegmentCount; }

    void Prepare(const float* pos, const float* desiredVelocity, float maxSpeed, const dtSamplerParams& params);
    float EvaluateSample(const float* v, const float* pos, float radius, const float* velocity,
                         const float* desiredVelocity) const;

private:
    struct Circle
    {
        float pos[3];
        float velocity[3];
        float radius;
        float weight;
        float desiredVelocity[3];
        float direction[3];
        float sideNormal[3];
    };
    struct Segment
    {
        float start[3];
        float end[3];
        uint8_t touching;
    };
    dtSamplerParams m_Params;
    float m_InvHorizon = 0.5f;
    float m_InvMaxSpeed = 1.0f;
    Circle m_Circles[kMaxCircles];
    Segment m_Segments[kMaxSegments];
    int m_CircleCount = 0;
    int m_SegmentCount = 0;
};

dtVelocitySampler* dtCreateVelocitySampler();
void dtDestroyVelocitySampler(dtVelocitySampler* sampler);
