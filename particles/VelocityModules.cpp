// What the velocity, force, wind and limit modules do to the living particles in each step.
#include <algorithm>
#include <cmath>

#include "foundation/WindZone.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Sphere.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemModules.h"
#include "player/TimeManager.h"

namespace
{
// The space matrix of a module: it maps the module's space into the simulation space (or back,
// with inverse), or is absent when both agree. Only its rotation is used; the emitter matrices
// carry no scale, so each one inverts the other.
const Matrix4x4f* ModuleSpace(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                              bool inWorldSpace, bool inverse = false)
{
    // With moveWithTransform off the particles live in world space, so values given in the
    // emitter's space must be turned by localToWorld. The case below is the mirror image.
    if (!settings.moveWithTransform && !inWorldSpace)
        return inverse ? &state.worldToLocal : &state.localToWorld;
    if (settings.moveWithTransform && inWorldSpace)
        return inverse ? &state.localToWorld : &state.worldToLocal;
    return nullptr;
}

// The particle's normalised age, 0 at birth and 1 at death.
inline float VelocityNormalizedAge(const ParticleBuffer& ps, size_t i)
{
    const float L = ps.startLifetime[i];
    // Written as a negation so that NaN is caught along with zero and negative lifetimes. Such a
    // particle counts as fully aged, and the division is avoided. Otherwise a lifetime of 4 with 1
    // left gives 0.75.
    if (!(L > 0.0f))
        return 1.0f;
    return std::min(1.0f, std::max(0.0f, (L - ps.lifetime[i]) / L));
}

// One random fraction per axis, handed to the curves' Evaluate next to the age.
struct Fractions
{
    float x, y, z;
};

// The fractions are derived again from the particle's seed instead of being stored, so a particle
// gets the same ones in each step and in the procedural path. The salt gives each module its own
// sequence; changing it changes the look of existing effects.
inline Fractions ParticleFractions(const ParticleBuffer& ps, size_t i, uint32_t salt)
{
    XorShift128 random(ps.randomSeed[i] + salt);
    Fractions f;
    f.x = random.GetFloat();
    f.y = random.GetFloat();
    f.z = random.GetFloat();
    return f;
}

// When this holds, neither age nor seed matters, and one vector serves the whole range.
inline bool AllScalar(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.minMaxState == kMMCScalar && y.minMaxState == kMMCScalar && z.minMaxState == kMMCScalar;
}

inline Vector3f EvaluateAxes(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, float t, const Fractions& f)
{
    return Vector3f(x.Evaluate(t, f.x), y.Evaluate(t, f.y), z.Evaluate(t, f.z));
}

inline Vector3f Rotate(const Matrix4x4f* S, const Vector3f& v)
{
    return S != nullptr ? S->MultiplyVector3(v) : v;
}
}  // namespace

// Adds to animatedVelocity and leaves velocity untouched. The curves give a velocity, so no time
// step is involved; a second call on the same range would add the share twice.
void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                            ParticleBuffer& ps, size_t from, size_t to)
{
    const Matrix4x4f* S = ModuleSpace(settings, state, inWorldSpace);
    if (AllScalar(x, y, z))
    {
        const Vector3f v = Rotate(S, Vector3f(x.scalar, y.scalar, z.scalar));
        for (size_t i = from; i < to; ++i)
            ps.animatedVelocity[i] = ps.animatedVelocity[i] + v;
        return;
    }
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f v = EvaluateAxes(x, y, z, VelocityNormalizedAge(ps, i), ParticleFractions(ps, i, kVelocityModuleSalt));
        ps.animatedVelocity[i] = ps.animatedVelocity[i] + Rotate(S, v);
    }
}

// Adds force times dt to the lasting velocity, so the effect builds up over the steps, unlike that
// of VelocityModule.
void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                         ParticleBuffer& ps, size_t from, size_t to, float dt)
{
    const Matrix4x4f* S = ModuleSpace(settings, state, inWorldSpace);
    // The fractions come from the module's own generator here, not from the particle seeds, so
    // they differ from step to step and depend on the order of the particles. The test precedes
    // the scalar shortcut, so constant curves advance the generator too.
    if (randomizePerFrame)
    {
        for (size_t i = from; i < to; ++i)
        {
            Fractions f;
            f.x = random.GetFloat();
            f.y = random.GetFloat();
            f.z = random.GetFloat();
            const Vector3f force = Rotate(S, EvaluateAxes(x, y, z, VelocityNormalizedAge(ps, i), f));
            ps.velocity[i] = ps.velocity[i] + force * dt;
        }
        return;
    }
    if (AllScalar(x, y, z))
    {
        // A force of 10 over a step of 0.02 adds 0.2 to the velocity.
        const Vector3f dv = Rotate(S, Vector3f(x.scalar, y.scalar, z.scalar)) * dt;
        for (size_t i = from; i < to; ++i)
            ps.velocity[i] = ps.velocity[i] + dv;
        return;
    }
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f f = EvaluateAxes(x, y, z, VelocityNormalizedAge(ps, i), ParticleFractions(ps, i, kForceModuleSalt));
        ps.velocity[i] = ps.velocity[i] + Rotate(S, f) * dt;
    }
}

namespace
{
// The three axis integrals of a module's curves (twice: the double integrals).
struct AxisIntegrals
{
    MinMaxCurveIntegral x, y, z;
    AxisIntegrals(const MinMaxCurve& cx, const MinMaxCurve& cy, const MinMaxCurve& cz, bool twice)
        : x(cx, twice), y(cy, twice), z(cz, twice)
    {
    }
    Vector3f Evaluate(float t, const Fractions& f) const
    {
        return Vector3f(x.Evaluate(t, f.x), y.Evaluate(t, f.y), z.Evaluate(t, f.z));
    }
};

// A module's displacement box from the per-axis ranges times k, brought into the emitter's space
// when the module works in world space. The box holds displacements, so only the emitter's
// rotation applies, not its position.
void DisplacementBox(MinMaxAABB& box, const std::pair<float, float> (&ranges)[3], float k, bool inWorldSpace,
                     const Matrix4x4f& emitter)
{
    Vector3f lo, hi;
    for (int a = 0; a < 3; ++a)
    {
        // The factor k must not be negative, or the lower and upper ends would change places.
        lo[a] = k * ranges[a].first;
        hi[a] = k * ranges[a].second;
    }
    box = MinMaxAABB(lo, hi);
    if (!inWorldSpace)
        return;
    Matrix4x4f inverse;
    InvertMatrix3DAffine(emitter, inverse);
    // The inverse leads from the world back to the emitter. With its translation kept, the
    // emitter's distance from the world origin would be added to the displacement.
    inverse[12] = inverse[13] = inverse[14] = 0.0f;
    AABB local;
    // The turned box is enclosed by a new axis-aligned one, so it can grow but still covers each
    // displacement.
    TransformAABBByCorners(AABB(box), inverse, local);
    box = MinMaxAABB(local);
}
}  // namespace

// Finds the state at the current age directly, without stepping. It adds the whole displacement
// since birth, so the positions must hold their starting values on entry; calling it again on its
// own result would count the path twice.
void VelocityModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                                      ParticleBuffer& ps)
{
    const Matrix4x4f* S = ModuleSpace(settings, state, inWorldSpace);
    const AxisIntegrals integrals(x, y, z, false);
    const size_t count = ps.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = VelocityNormalizedAge(ps, i);
        const Fractions f = ParticleFractions(ps, i, kVelocityModuleSalt);
        // The integral runs over the normalised age, and the lifetime turns it into seconds. A
        // constant velocity of 2 at half of a 4 second life gives 1 * 4 = 4, the same as 2 units
        // for 2 seconds.
        ps.position[i] = ps.position[i] + Rotate(S, integrals.Evaluate(t, f) * ps.startLifetime[i]);
        ps.animatedVelocity[i] = ps.animatedVelocity[i] + Rotate(S, EvaluateAxes(x, y, z, t, f));
    }
}

void VelocityModule::CalculateBounds(MinMaxAABB& box, const Matrix4x4f& emitter, float lifetime) const
{
    const std::pair<float, float> ranges[3] = {x.GetIntegralRange(), y.GetIntegralRange(), z.GetIntegralRange()};
    DisplacementBox(box, ranges, lifetime, inWorldSpace, emitter);
}

// The closed form of Update for the whole buffer, with the same need for starting values on entry.
// The fractions come from the seeds; randomizePerFrame is not read.
void ForceModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                                   ParticleBuffer& ps)
{
    const Matrix4x4f* S = ModuleSpace(settings, state, inWorldSpace);
    const AxisIntegrals once(x, y, z, false);
    const AxisIntegrals twice(x, y, z, true);
    const size_t count = ps.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = VelocityNormalizedAge(ps, i);
        const float L = ps.startLifetime[i];
        const Fractions f = ParticleFractions(ps, i, kForceModuleSalt);
        // Integrating twice over normalised age needs the lifetime squared. A constant force of 2
        // at half of a 4 second life gives 0.25 * 16 = 4, which matches half of 2 * 2 * 2. The
        // velocity takes the single integral and one factor L.
        ps.position[i] = ps.position[i] + Rotate(S, twice.Evaluate(t, f) * (L * L));
        ps.velocity[i] = ps.velocity[i] + Rotate(S, once.Evaluate(t, f) * L);
    }
}

void ForceModule::CalculateBounds(MinMaxAABB& box, const Matrix4x4f& emitter, float lifetime) const
{
    const std::pair<float, float> ranges[3] = {x.GetDoubleIntegralRange(), y.GetDoubleIntegralRange(),
                                               z.GetDoubleIntegralRange()};
    // The squared lifetime matches the factor used for positions in UpdateProcedural.
    DisplacementBox(box, ranges, lifetime * lifetime, inWorldSpace, emitter);
}

// Copies the wind zones into the state with their strength already pulsed. Update reads only these
// records, so this has to run before it.
void ExternalForcesModule::CaptureWindZones(ParticleRuntimeState& state) const
{
    // One pulse for every system of the frame: the time since the level was loaded.
    TimeManager* time = GetTimeManagerPtr();
    const double sinceLoad = time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0;
    state.windZones.clear();
    for (const WindZone* zone : GetWindZoneList())
    {
        // The large factor is multiplied in double and narrowed afterwards, which keeps more of
        // the phase when the level has been running for a long time.
        const float phi = (float)(sinceLoad * 3.14159265358979323846) * zone->windPulseFrequency;
        const float pulse = std::cos(phi) + std::cos(0.05f * phi) + std::cos(0.375f * phi);
        ParticleWindZoneRecord record;
        record.position = zone->position;
        record.axis = zone->axis;
        record.mode = zone->mode;
        record.radius = zone->radius;
        // The three cosines sum to at most 3, and 0.333 brings that to about 1. At phase 0 a main
        // strength of 2 with a pulse magnitude of 0.5 gives 2 * 1.4995, or about 3.
        record.strength = zone->windMain * (1.0f + zone->windPulseMagnitude * pulse * 0.333f);
        state.windZones.push_back(record);
    }
}

void ExternalForcesModule::ReleaseWindZones(ParticleRuntimeState& state)
{
    state.windZones.clear();
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                                  ParticleBuffer& ps, size_t from, size_t to, float dt) const
{
    const bool local = settings.moveWithTransform;
    // The box comes from the state, so it must cover the particles' current positions; otherwise
    // the sphere test below could skip a zone that reaches some of them.
    const MinMaxAABB bounds(state.boundsMin, state.boundsMax);
    const AABB box(bounds);
    for (const ParticleWindZoneRecord& zone : state.windZones)
    {
        const float k = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            const Vector3f a = local ? state.worldToLocal.MultiplyVector3(zone.axis) : zone.axis;
            const Vector3f dv = a * (dt * k);
            for (size_t i = from; i < to; ++i)
                ps.velocity[i] = ps.velocity[i] + dv;
        }
        else if (zone.mode == 1)
        {
            // The centre is a place and takes the full matrix with its translation, while the axis
            // of mode 0 is a direction and is only rotated.
            const Vector3f c = local ? state.worldToLocal.MultiplyPoint3(zone.position) : zone.position;
            if (!IntersectAABBSphere(box, Sphere(c, zone.radius)))
                continue;
            for (size_t i = from; i < to; ++i)
            {
                const Vector3f e = c - ps.position[i];
                const float dist = Magnitude(e);
                const Vector3f u = dist > 1e-5f ? e * (1.0f / dist) : Vector3f(0.0f, 0.0f, 0.0f);
                // The push fades with the square of the distance: at half the radius 0.75 of it is
                // left, and at the rim or beyond nothing. A zero radius gives q = 1, so there is
                // no push and no division by zero.
                const float q = zone.radius > 0.0f ? std::min(1.0f, dist / zone.radius) : 1.0f;
                ps.velocity[i] = ps.velocity[i] + u * (dt * k * (1.0f - q * q));
            }
        }
    }
}

// Limits the sum of velocity and animatedVelocity but stores the correction in velocity alone. The
// modules that add to animatedVelocity must have run before it in the step, or their share escapes
// the limit.
void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                                 ParticleBuffer& ps, size_t from, size_t to)
{
    // The share of the excess removed per call: 0 removes none and 1 cuts straight to the limit.
    // No dt enters, so more steps per second slow the particles faster.
    const float D = dampen;
    if (separateAxis)
    {
        const Matrix4x4f* S = ModuleSpace(settings, state, inWorldSpace);
        const Matrix4x4f* Sinv = ModuleSpace(settings, state, inWorldSpace, true);
        for (size_t i = from; i < to; ++i)
        {
            Vector3f V = ps.velocity[i] + ps.animatedVelocity[i];
            if (Sinv != nullptr)
                V = Sinv->MultiplyVector3(V);
            const Vector3f l =
                EvaluateAxes(x, y, z, VelocityNormalizedAge(ps, i), ParticleFractions(ps, i, kClampVelocityModuleSalt));
            // Stepping through the axes by pointer relies on Vector3f holding x, y and z next to
            // each other.
            float* c = &V.x;
            const float* limit = &l.x;
            for (int a = 0; a < 3; ++a)
            {
                const float m = std::fabs(c[a]);
                // The component keeps its sign. With a limit of 2 and a dampen of 0.25, a value of
                // -6 becomes -(0.5 + 4.5) = -5.
                if (m > limit[a])
                    c[a] = std::copysign(limit[a] * D + m * (1.0f - D), c[a]);
            }
            V = Rotate(S, V);
            // The animated part is taken off again, because it is added back wherever the total
            // velocity is formed.
            ps.velocity[i] = V - ps.animatedVelocity[i];
        }
        return;
    }
    const bool constant = magnitude.minMaxState == kMMCScalar;
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f V = ps.velocity[i] + ps.animatedVelocity[i];
        const float l = constant ? magnitude.scalar
                                 : magnitude.Evaluate(VelocityNormalizedAge(ps, i),
                                                      RandomFromSeed(ps.randomSeed[i], kClampVelocityModuleSalt));
        float s = Magnitude(V);
        // The direction is taken before s is reduced. A total speed of 1e-5 or less has none, and
        // velocity then exactly cancels animatedVelocity.
        const Vector3f direction = s > 1e-5f ? V * (1.0f / s) : Vector3f(0.0f, 0.0f, 0.0f);
        // A speed of 9 with a limit of 5 and a dampen of 0.5 becomes 4.5 + 2.5 = 7. No module
        // space is needed here, since a rotation does not change a length.
        if (s > l)
            s = s * (1.0f - D) + l * D;
        ps.velocity[i] = direction * s - ps.animatedVelocity[i];
    }
}
