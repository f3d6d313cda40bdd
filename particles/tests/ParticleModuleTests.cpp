// What the velocity, force, wind, limit, shape, sub-emitter and collision modules do to particles,
// and the collision plane cache.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <cmath>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Hash.h"
#include "foundation/WindZone.h"
#include "foundation/math/AnimationCurve.h"
#include "foundation/tests/ConsoleCapture.h"
#include "particles/CollisionPlaneCache.h"
#include "particles/ParticleSystem.h"
#include "particles/tests/ParticleTestSupport.h"
#include "player/GameObjectUtility.h"
#include "player/ModuleInterfaces.h"
#include "render/mesh/Mesh.h"

namespace
{
// n particles at the origin, at rest, two seconds of a two-second life, seeds 1..n.
ParticleBuffer Particles(size_t n)
{
    ParticleBuffer ps;
    ps.SetParticleCount(n);
    for (size_t i = 0; i < n; ++i)
    {
        ps.position[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.rotation[i] = 0.0f;
        ps.size[i] = 1.0f;
        ps.color[i] = PackedColorRGBA(255, 255, 255, 255);
        // Seeds start at 1 and differ, so particles in one buffer can draw different random
        // fractions.
        ps.randomSeed[i] = (uint32_t)(i + 1);
        // The lifetime is the time left. Equal to startLifetime it means age 0; tests that need an
        // older particle lower it, so 1.0 is halfway through life.
        ps.lifetime[i] = 2.0f;
        ps.startLifetime[i] = 2.0f;
    }
    return ps;
}

void ExpectNear(const Vector3f& v, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// A straight line from v0 at time 0 to v1 at time 1. Both tangents equal the rise over the unit
// span, which flattens the cubic: Ramp(-1, 3) has slope 4 and crosses zero at 0.25.
AnimationCurve Ramp(float v0, float v1)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, v0, v1 - v0, v1 - v0));
    curve.AddKey(Keyframe(1.0f, v1, v1 - v0, v1 - v0));
    return curve;
}

// Makes value follow one curve with a multiplier of 1. The optimised form is built last because it
// is derived from the curve, and the result is kept in isOptimized since some curves do not fit
// that form.
void SetCurve(MinMaxCurve& value, const AnimationCurve& curve)
{
    value.minMaxState = kMMCCurve;
    value.maxCurve = curve;
    value.SetScalar(1.0f);
    value.isOptimized = value.BuildOptimizedForm();
}

// The two arguments module updates share: settings choose the simulation space, state carries the
// emitter matrices, bounds and wind records.
struct Spaces
{
    ParticleSystemSettings settings;
    ParticleRuntimeState state;
};

TEST(ParticleVelocityModules, VelocityForceAndLimitTable)
{
    Spaces s;
    {
        VelocityModule velocity;
        velocity.x.SetScalar(0.0f);
        velocity.y.SetScalar(1.0f);
        velocity.z.SetScalar(0.0f);
        ParticleBuffer ps = Particles(3);
        // Update adds to animatedVelocity instead of replacing it, and the end of the range is
        // exclusive. Particles 0 and 1 are covered twice and reach 2, particle 2 once and reaches
        // 1.
        velocity.Update(s.settings, s.state, ps, 0, 3);
        velocity.Update(s.settings, s.state, ps, 0, 2);
        EXPECT_EQ(ps.animatedVelocity[0], Vector3f(0.0f, 2.0f, 0.0f));
        EXPECT_EQ(ps.animatedVelocity[2], Vector3f(0.0f, 1.0f, 0.0f));
    }
    {
        ForceModule force;
        force.x.SetScalar(0.0f);
        force.y.SetScalar(-10.0f);
        force.z.SetScalar(0.0f);
        ParticleBuffer ps = Particles(1);
        // A force accumulates in velocity, not in animatedVelocity: five steps of 0.1 at -10 give
        // -5.
        for (int k = 0; k < 5; ++k)
            force.Update(s.settings, s.state, ps, 0, 1, 0.1f);
        EXPECT_NEAR(ps.velocity[0].y, -5.0f, 1e-5f);
        EXPECT_EQ(ps.velocity[0].x, 0.0f);
    }
    struct LimitCase
    {
        bool separate;
        float limit;
        float dampen;
        Vector3f velocity;
        Vector3f animated;
        Vector3f total;  // velocity + animated after the limit
    };
    // In the first row the speed 5 is cut to 2, a factor of 0.4, so (3, 4) becomes (1.2, 1.6).
    // Dampen 0.5 removes half the excess of 3, leaving 3.5 and a factor of 0.7. The third row has
    // the same total split over both velocities. With separate axes each component is cut to 1 on
    // its own and keeps its sign.
    const LimitCase cases[] = {
        {false, 2.0f, 1.0f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(1.2f, 1.6f, 0)},
        {false, 2.0f, 0.5f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(2.1f, 2.8f, 0)},
        {false, 2.0f, 1.0f, Vector3f(1, 4, 0), Vector3f(2, 0, 0), Vector3f(1.2f, 1.6f, 0)},
        {false, 2.0f, 1.0f, Vector3f(1, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 0)},  // under the limit
        {true, 1.0f, 1.0f, Vector3f(3, -4, 0.5f), Vector3f(0, 0, 0), Vector3f(1, -1, 0.5f)},
    };
    for (const LimitCase& c : cases)
    {
        ClampVelocityModule clamp;
        clamp.separateAxis = c.separate;
        clamp.dampen = c.dampen;
        // The magnitude and the three axis limits get the same number, so a row works in either
        // mode.
        clamp.magnitude.SetScalar(c.limit);
        clamp.x.SetScalar(c.limit);
        clamp.y.SetScalar(c.limit);
        clamp.z.SetScalar(c.limit);
        ParticleBuffer ps = Particles(1);
        ps.velocity[0] = c.velocity;
        ps.animatedVelocity[0] = c.animated;
        clamp.Update(s.settings, s.state, ps, 0, 1);
        // Only the sum is compared; how the module divides the cut between the two velocities is
        // left open.
        ExpectNear(ps.velocity[0] + ps.animatedVelocity[0], c.total, 1e-5f);
    }
    // A total speed at or below 1e-5 has no direction: the total ends exactly zero.
    ClampVelocityModule clamp;
    clamp.magnitude.SetScalar(0.0f);
    ParticleBuffer ps = Particles(1);
    // The parts add up to (2e-6, 2e-6, 0), about 2.8e-6 long and so under the threshold.
    ps.velocity[0] = Vector3f(3e-6f, 0.0f, 0.0f);
    ps.animatedVelocity[0] = Vector3f(-1e-6f, 2e-6f, 0.0f);
    clamp.Update(s.settings, s.state, ps, 0, 1);
    EXPECT_EQ(ps.velocity[0] + ps.animatedVelocity[0], Vector3f(0.0f, 0.0f, 0.0f));

    // A world-space velocity in a local simulation turns with the emitter: the emitter is turned a
    // quarter about z, so world +x is local -y. A local module in a world simulation turns the
    // other way.
    Spaces turned;
    // The offset of 5 must have no effect, because a velocity is turned but not translated.
    turned.state.localToWorld.SetTR(Vector3f(5, 0, 0), EulerToQuaternion(Vector3f(0, 0, 1.5707963f)));
    // The two matrices have to stay inverses of each other; here the test sets both by hand.
    InvertMatrix3DAffine(turned.state.localToWorld, turned.state.worldToLocal);
    for (bool localSimulation : {true, false})
    {
        turned.settings.moveWithTransform = localSimulation;
        VelocityModule velocity;
        // The module's space and the simulation's space differ in both rounds, so a rotation is
        // needed each time: worldToLocal turns (1, 0, 0) into (0, -1, 0), and localToWorld turns
        // it into (0, 1, 0).
        velocity.inWorldSpace = localSimulation;
        velocity.x.SetScalar(1.0f);
        velocity.y.SetScalar(0.0f);
        velocity.z.SetScalar(0.0f);
        ParticleBuffer turnedParticles = Particles(1);
        velocity.Update(turned.settings, turned.state, turnedParticles, 0, 1);
        ExpectNear(turnedParticles.animatedVelocity[0], Vector3f(0, localSimulation ? -1.0f : 1.0f, 0), 1e-6f);
    }

    // Dampen loads clamped into [0, 1].
    for (float in : {-1.0f, 3.0f})
    {
        ClampVelocityModule written, read;
        written.dampen = in;
        // The raw value stays in written, so the limit seen in read was applied on the way through
        // the transfer.
        WriteThenRead(written, read);
        EXPECT_EQ(read.dampen, in < 0.0f ? 0.0f : 1.0f);
    }
}

TEST(ParticleVelocityModules, CurvePathsAgreeAndFractionsStayPerParticle)
{
    Spaces s;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (int round = 0; round < 50; ++round)
    {
        // The same curves through the fast forms and through general evaluation.
        VelocityModule fast, general;
        const AnimationCurve cx = Ramp(value(random), value(random));
        const AnimationCurve cy = Ramp(value(random), value(random));
        SetCurve(fast.x, cx);
        SetCurve(fast.y, cy);
        SetCurve(fast.z, cx);
        general = fast;
        // Clearing the flags after the copy sends the same curves through general evaluation,
        // which makes general the reference for fast.
        general.x.isOptimized = general.y.isOptimized = general.z.isOptimized = false;
        ParticleBuffer a = Particles(8), b = Particles(8);
        // Lifetimes from 0 to 1.75 of 2 seconds put the normalised ages between 1 and 0.125.
        for (size_t i = 0; i < 8; ++i)
            a.lifetime[i] = b.lifetime[i] = 2.0f * (float)i / 8.0f;
        fast.Update(s.settings, s.state, a, 0, 8);
        general.Update(s.settings, s.state, b, 0, 8);
        for (size_t i = 0; i < 8; ++i)
            ExpectNear(a.animatedVelocity[i], b.animatedVelocity[i], 1e-4f);
        // A flat curve equals the constant.
        VelocityModule flat, constant;
        const float v = value(random);
        // Equal end values give zero slope, so this curve has the value v throughout.
        SetCurve(flat.x, Ramp(v, v));
        flat.y.SetScalar(0.0f);
        flat.z.SetScalar(0.0f);
        constant.x.SetScalar(v);
        constant.y.SetScalar(0.0f);
        constant.z.SetScalar(0.0f);
        ParticleBuffer c = Particles(2), d = Particles(2);
        flat.Update(s.settings, s.state, c, 0, 2);
        constant.Update(s.settings, s.state, d, 0, 2);
        ExpectNear(c.animatedVelocity[1], d.animatedVelocity[1], 1e-5f);
    }

    // Two constants: without randomizePerFrame a particle's force never changes; with it, it does.
    for (bool perFrame : {false, true})
    {
        ForceModule force;
        force.randomizePerFrame = perFrame;
        // Each axis may fall anywhere from -1 to 1, depending on the random fraction used.
        for (MinMaxCurve* axis : {&force.x, &force.y, &force.z})
        {
            axis->minMaxState = kMMCTwoConstants;
            axis->minCurve = Ramp(-1.0f, -1.0f);
            axis->maxCurve = Ramp(1.0f, 1.0f);
            axis->SetScalar(1.0f);
        }
        ParticleBuffer ps = Particles(1);
        force.Update(s.settings, s.state, ps, 0, 1, 1.0f);
        const Vector3f first = ps.velocity[0];
        // Velocity is cleared so that the second reading holds the second update's push alone and
        // not the sum of both.
        ps.velocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        force.Update(s.settings, s.state, ps, 0, 1, 1.0f);
        if (perFrame)
            EXPECT_NE(first, ps.velocity[0]);
        else
            EXPECT_EQ(first, ps.velocity[0]);
    }
}

// The closed forms of the velocity, force and rotation modules integrate the curve a particle
// follows (with its own fraction) once or twice over its normalised age, for constants, two
// constants, optimised one- and two-curve forms and curves only the segmented form holds.
TEST(ParticleVelocityModules, ClosedFormsIntegrateTheCurves)
{
    // Builds one curve for each representation the closed forms handle: 0 a constant, 1 two
    // constants, 2 a line, 3 a three-key curve, 4 the segmented form, 5 a pair of curves.
    auto curveOf = [](int form) {
        MinMaxCurve c;
        switch (form)
        {
            case 0:
                c.SetScalar(1.5f);
                break;
            case 1:
                c.minMaxState = kMMCTwoConstants;
                c.minCurve = Ramp(-1.0f, -1.0f);
                c.maxCurve = Ramp(2.0f, 2.0f);
                c.SetScalar(1.0f);
                break;
            case 2:
                SetCurve(c, Ramp(-2.0f, 3.0f));
                break;
            case 3:
            {
                // Three keys beginning at time 0, with a rise to 2 and a fall to -1, so the
                // integral grows and then shrinks again.
                AnimationCurve hump;
                hump.AddKey(Keyframe(0.0f, 0.0f, 4.0f, 4.0f));
                hump.AddKey(Keyframe(0.3f, 2.0f, 0.0f, 0.0f));
                hump.AddKey(Keyframe(1.0f, -1.0f, -2.0f, -2.0f));
                SetCurve(c, hump);
                break;
            }
            case 4:
            {
                // Four keys, the first after 0: only the segmented form holds it.
                AnimationCurve wave;
                wave.AddKey(Keyframe(0.1f, 1.0f, 0.0f, 0.0f));
                wave.AddKey(Keyframe(0.4f, -2.0f, 0.0f, 0.0f));
                wave.AddKey(Keyframe(0.7f, 2.0f, 1.0f, 1.0f));
                wave.AddKey(Keyframe(0.9f, 0.5f, 0.0f, 0.0f));
                SetCurve(c, wave);
                // Confirms that this form really leaves the optimised path; otherwise the
                // segmented integration would go untested.
                EXPECT_FALSE(c.isOptimized);
                break;
            }
            default:
                SetCurve(c, Ramp(1.0f, -1.0f));
                // SetCurve has just built the form for a single curve. Changing the state and
                // adding minCurve makes that form stale, so it is built again.
                c.minMaxState = kMMCTwoCurves;
                c.minCurve = Ramp(-3.0f, 0.5f);
                c.isOptimized = c.BuildOptimizedForm();
                break;
        }
        return c;
    };
    Spaces s;
    for (int form = 0; form < 6; ++form)
    {
        SCOPED_TRACE(testing::Message() << "form " << form);
        MinMaxCurve curve = curveOf(form);
        VelocityModule velocity;
        ForceModule force;
        RotationModule rotation;
        // All three modules get the same curve, so one numeric reference loop can serve them.
        velocity.x = force.x = rotation.curve = curve;
        velocity.y.SetScalar(0.0f);
        velocity.z.SetScalar(0.0f);
        force.y.SetScalar(0.0f);
        force.z.SetScalar(0.0f);
        ParticleBuffer moved = Particles(6), pushed = Particles(6), turned = Particles(6);
        // Ages run from 0 to 1.9 seconds of a two-second life, including a newborn particle whose
        // integrals are zero.
        for (size_t i = 0; i < 6; ++i)
            moved.lifetime[i] = pushed.lifetime[i] = turned.lifetime[i] = 2.0f - 0.38f * (float)i;
        // The procedural updates take no time step: one call places a particle according to its
        // age, starting here from the origin at rest.
        velocity.UpdateProcedural(s.settings, s.state, moved);
        force.UpdateProcedural(s.settings, s.state, pushed);
        rotation.UpdateProcedural(turned);
        for (size_t i = 0; i < 6; ++i)
        {
            // Midpoint sums of the curve the particle follows: once and twice integrated.
            const float L = 2.0f, a = (L - moved.lifetime[i]) / L;
            // Each module mixes its own salt into the particle's seed, so one particle gets a
            // separate fraction per module. The reference must use the matching salt, or the
            // two-constant and two-curve forms would follow another curve. The three buffers hold
            // equal seeds, so reading them from moved is enough.
            const float fv = RandomFromSeed(moved.randomSeed[i], kVelocityModuleSalt);
            const float ff = RandomFromSeed(moved.randomSeed[i], kForceModuleSalt);
            const float fr = RandomFromSeed(moved.randomSeed[i], kRotationModuleSalt);
            const int n = 4000;
            double once[3] = {0, 0, 0}, twice = 0.0;
            for (int k = 0; k < n; ++k)
            {
                // Takes the middle of the k-th of n equal slices between 0 and the particle's
                // normalised age a.
                const float t = a * ((float)k + 0.5f) / (float)n;
                const double dt = (double)a / n;
                once[0] += curve.Evaluate(t, fv) * dt;
                // Uses once[1] as it stood at the start of the slice plus half of this slice's
                // gain, which is the integral at the slice's middle. It must run before the next
                // line, which adds the whole gain.
                twice += (once[1] + 0.5 * curve.Evaluate(t, ff) * dt) * dt;
                once[1] += curve.Evaluate(t, ff) * dt;
                once[2] += curve.Evaluate(t, fr) * dt;
            }
            // The sums run over normalised age, and real time is L times that. Each integration
            // therefore brings one factor L: L for a velocity's displacement or a force's speed, L
            // * L for a force's displacement.
            EXPECT_NEAR(moved.position[i].x, L * once[0], 2e-3);
            // The animated velocity is the curve's present value at age a, not an integral, so it
            // has no factor L.
            EXPECT_NEAR(moved.animatedVelocity[i].x, curve.Evaluate(a, fv), 1e-4);
            EXPECT_NEAR(pushed.velocity[i].x, L * once[1], 2e-3);
            EXPECT_NEAR(pushed.position[i].x, L * L * twice, 2e-3);
            EXPECT_NEAR(turned.rotation[i], L * once[2], 2e-3);
            EXPECT_EQ(moved.position[i].y, 0.0f);
        }
    }
    // Constant (0, -10, 0) from rest: at age 1 of a two-second life, fallen 5 at 10 per second.
    ForceModule gravityLike;
    gravityLike.x.SetScalar(0.0f);
    gravityLike.y.SetScalar(-10.0f);
    gravityLike.z.SetScalar(0.0f);
    ParticleBuffer ps = Particles(1);
    ps.lifetime[0] = 1.0f;
    gravityLike.UpdateProcedural(s.settings, s.state, ps);
    EXPECT_NEAR(ps.position[0].y, -5.0f, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].y, -10.0f, 1e-5f);
}

// The velocity and force modules' displacement boxes over a whole life, and a world-space module's
// box turned into the emitter's space (its rotation, not its position).
TEST(ParticleVelocityModules, DisplacementBounds)
{
    VelocityModule velocity;
    SetCurve(velocity.x, Ramp(-1.0f, 3.0f));  // integral over [0, 1]: from -0.125 (at 0.25) to 1
    velocity.y.SetScalar(2.0f);
    velocity.z.SetScalar(0.0f);
    Matrix4x4f emitter;
    emitter.SetIdentity();
    MinMaxAABB box;
    velocity.CalculateBounds(box, emitter, 2.0f);
    // The displacement is 2 * (2t * t - t) for normalised age t: -0.25 at t 0.25 and 2 at t 1. The
    // box has to cover the turning point inside the life, not just the start and end.
    EXPECT_NEAR(box.m_Min.x, -0.25f, 1e-4f);
    EXPECT_NEAR(box.m_Max.x, 2.0f, 1e-4f);
    EXPECT_NEAR(box.m_Min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(box.m_Max.y, 4.0f, 1e-5f);

    ForceModule force;
    force.x.SetScalar(0.0f);
    force.y.SetScalar(-10.0f);
    force.z.SetScalar(0.0f);
    // The same box is passed in again, so the call has to replace its contents: the earlier y
    // maximum of 4 must be gone.
    force.CalculateBounds(box, emitter, 2.0f);
    EXPECT_NEAR(box.m_Min.y, -20.0f, 1e-3f);  // lifetime^2 x (-10 / 2)
    EXPECT_NEAR(box.m_Max.y, 0.0f, 1e-5f);

    // In world space, seen from an emitter at (100, 0, 0) turned half round about z.
    force.inWorldSpace = true;
    // This quaternion is a half turn about z, which maps y to -y, so the world-space fall of 20
    // becomes a rise of 20 for the emitter. The 100 along x must not appear in the box.
    emitter.SetTR(Vector3f(100.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
    force.CalculateBounds(box, emitter, 2.0f);
    EXPECT_NEAR(box.m_Min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(box.m_Max.y, 20.0f, 1e-3f);
    EXPECT_NEAR(box.m_Min.x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.m_Max.x, 0.0f, 1e-3f);
}

TEST(ParticleVelocityModules, WindZones)
{
    Spaces s;
    // With a world-space simulation the particle positions and the zones share one space.
    s.settings.moveWithTransform = false;
    // These bounds matter to spherical zones, which are tested against the box before their
    // particles are.
    s.state.boundsMin = Vector3f(-1.0f, -1.0f, -1.0f);
    s.state.boundsMax = Vector3f(1.0f, 1.0f, 1.0f);
    ExternalForcesModule wind;
    // Replaces the zone list with one zone and pushes a fresh particle at rest for half a second,
    // so the returned velocity is that zone's effect alone.
    auto pushOn = [&](const ParticleWindZoneRecord& zone, const Vector3f& at) {
        s.state.windZones.clear();
        s.state.windZones.push_back(zone);
        ParticleBuffer ps = Particles(1);
        ps.position[0] = at;
        wind.Update(s.settings, s.state, ps, 0, 1, 0.5f);
        return ps.velocity[0];
    };
    // Spherical, strength 2, radius 1 at (1.5, 0, 0): it pulls a particle inside toward the centre,
    // not one at the radius.
    const ParticleWindZoneRecord sphere{Vector3f(1.5f, 0, 0), Vector3f(0, 0, 1), 1, 1.0f, 2.0f};
    // The distance is 0.5 and the radius 1, so the falloff is 1 - 0.25 = 0.75. Times strength 2
    // and step 0.5 that gives 0.75 toward the centre. At distance 1 the falloff is zero.
    ExpectNear(pushOn(sphere, Vector3f(1.0f, 0, 0)), Vector3f(0.5f * 2.0f * 0.75f, 0, 0), 1e-6f);
    EXPECT_EQ(pushOn(sphere, Vector3f(0.5f, 0, 0)), Vector3f(0, 0, 0));
    // A sphere missing the bounds is skipped, even for a particle inside it.
    const ParticleWindZoneRecord away{Vector3f(5.0f, 0, 0), Vector3f(0, 0, 1), 1, 1.0f, 2.0f};
    // The sphere spans x from 4 to 6 while the bounds end at 1.
    EXPECT_EQ(pushOn(away, Vector3f(5.0f, 0.5f, 0)), Vector3f(0, 0, 0));
    // Directional along the zone's z axis; a scale of 2 pushes twice as hard; the multiplier scales.
    const ParticleWindZoneRecord one{Vector3f(9, 9, 9), Vector3f(0, 0, 1), 0, 0.0f, 2.0f};
    const ParticleWindZoneRecord two{Vector3f(9, 9, 9), Vector3f(0, 0, 2), 0, 0.0f, 2.0f};
    // Strength 2 times step 0.5 gives 1 along z; the position (9, 9, 9) plays no part for a
    // directional zone.
    EXPECT_EQ(pushOn(one, Vector3f(0, 0, 0)), Vector3f(0, 0, 1.0f));
    EXPECT_EQ(pushOn(two, Vector3f(0, 0, 0)), Vector3f(0, 0, 2.0f));
    // The multiplier stays on wind for later calls.
    wind.multiplier = 3.0f;
    EXPECT_EQ(pushOn(one, Vector3f(0, 0, 0)), Vector3f(0, 0, 3.0f));

    // The frame's records come from the wind-zone list in list order, the main strength pulsed
    // (at phase 0 the three cosines add up to 3); they are released at the frame's end.
    {
        WindZone directional, spherical;
        directional.axis = Vector3f(0.0f, 0.0f, 2.0f);
        directional.windMain = 2.0f;
        directional.windPulseMagnitude = 0.5f;
        spherical.mode = WindZone::kSpherical;
        spherical.position = Vector3f(1.0f, 2.0f, 3.0f);
        spherical.radius = 4.0f;
        spherical.windMain = 1.0f;
        // The global list links to nodes inside these local zones. The zones are destroyed at the
        // end of the block, and the check after it expects the list to be empty by then.
        GetWindZoneList().PushBack(directional.GetNode());
        GetWindZoneList().PushBack(spherical.GetNode());
        ParticleRuntimeState state;
        wind.CaptureWindZones(state);
        ASSERT_EQ(state.windZones.size(), 2u);
        EXPECT_EQ(state.windZones[0].mode, 0);
        EXPECT_EQ(state.windZones[0].axis, Vector3f(0.0f, 0.0f, 2.0f));
        // With a pulse magnitude of 0.5 the factor is 1 + 0.5 * 3 * 0.333 = 1.4995, so strength 2
        // becomes 2.999.
        EXPECT_FLOAT_EQ(state.windZones[0].strength, 2.0f * (1.0f + 0.5f * 3.0f * 0.333f));
        EXPECT_EQ(state.windZones[1].mode, 1);
        EXPECT_EQ(state.windZones[1].position, Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(state.windZones[1].radius, 4.0f);
        EXPECT_FLOAT_EQ(state.windZones[1].strength, 1.0f);
        ExternalForcesModule::ReleaseWindZones(state);
        EXPECT_TRUE(state.windZones.empty());
    }
    EXPECT_TRUE(GetWindZoneList().empty());
}

// ---- Shapes

std::vector<Vector3f> ShapeRun(ShapeModule shape, const Vector3f& scale, std::vector<Vector3f>* directions = nullptr)
{
    ParticleRuntimeState state;
    state.emitterScale = scale;
    ParticleBuffer ps = Particles(64);
    // Speed 1 along z lets the resulting velocities be read directly as directions.
    for (size_t i = 0; i < 64; ++i)
        ps.velocity[i] = Vector3f(0.0f, 0.0f, 1.0f);
    // The shape is a copy and gets the same seed in each run, so two runs of one shape draw the
    // same numbers and can be compared particle by particle.
    shape.Reseed(99);
    Matrix4x4f identity;
    identity.SetIdentity();
    shape.Start(state, ps, identity, 0);
    if (directions != nullptr)
        directions->assign(ps.velocity.begin(), ps.velocity.end());
    return std::vector<Vector3f>(ps.position.begin(), ps.position.end());
}

TEST(ParticleShapeModule, ClampsAndShapes)
{
    ShapeModule written, read;
    // Three values outside their ranges: reading raises the radius to 0.01 and lowers the angle to
    // 90 and the type to 9.
    written.radius = 0.0f;
    written.angle = 120.0f;
    written.type = 12;
    WriteThenRead(written, read);
    EXPECT_EQ(read.radius, 0.01f);
    EXPECT_EQ(read.angle, 90.0f);
    EXPECT_EQ(read.type, 9);

    const Vector3f one(1.0f, 1.0f, 1.0f);
    ShapeModule cone;
    // An angle of 0 gives no spread: the particles start on the flat base and all head straight
    // forward.
    cone.angle = 0.0f;
    std::vector<Vector3f> directions;
    for (const Vector3f& p : ShapeRun(cone, one, &directions))
        EXPECT_EQ(p.z, 0.0f);
    for (const Vector3f& d : directions)
        EXPECT_EQ(d, Vector3f(0.0f, 0.0f, 1.0f));
    // At 90 degrees the rim particles leave horizontally.
    cone.angle = 90.0f;
    const std::vector<Vector3f> rim = ShapeRun(cone, one, &directions);
    for (size_t i = 0; i < rim.size(); ++i)
        if (Magnitude(rim[i]) > 0.9f)
        {
            EXPECT_NEAR(directions[i].z, 0.0f, 1e-6f);
        }

    ShapeModule hemisphere;
    hemisphere.type = ShapeModule::kHemiSphere;
    for (const Vector3f& p : ShapeRun(hemisphere, one))
    {
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LE(Magnitude(p), 1.0f + 1e-5f);
    }
    ShapeModule shell;
    shell.type = ShapeModule::kSphereShell;
    // The radius must reach the positions but not the speed, so the directions keep length 1.
    shell.radius = 2.0f;
    for (const Vector3f& p : ShapeRun(shell, one, &directions))
        EXPECT_NEAR(Magnitude(p), 2.0f, 1e-5f);
    for (const Vector3f& d : directions)
        EXPECT_NEAR(Magnitude(d), 1.0f, 1e-5f);

    ShapeModule box;
    box.type = ShapeModule::kBox;
    // The size is a full width, so 2 allows x from -1 to 1, and a z size of 0 flattens the box to
    // a plane.
    box.boxX = 2.0f;
    box.boxZ = 0.0f;
    for (const Vector3f& p : ShapeRun(box, one, &directions))
    {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LE(std::fabs(p.x), 1.0f);
        EXPECT_LE(std::fabs(p.y), 0.5f);
    }
    for (const Vector3f& d : directions)
        EXPECT_EQ(d, Vector3f(0.0f, 0.0f, 1.0f));

    // The emitter scale stretches positions, never directions.
    ShapeModule sphere;
    sphere.type = ShapeModule::kSphere;
    std::vector<Vector3f> plainDirections, scaledDirections;
    const std::vector<Vector3f> plain = ShapeRun(sphere, one, &plainDirections);
    const std::vector<Vector3f> scaled = ShapeRun(sphere, Vector3f(2.0f, 1.0f, 1.0f), &scaledDirections);
    // Exact equality holds because both runs draw the same numbers and doubling a float loses no
    // bits.
    for (size_t i = 0; i < plain.size(); ++i)
    {
        EXPECT_EQ(scaled[i], Vector3f(plain[i].x * 2.0f, plain[i].y, plain[i].z));
        EXPECT_EQ(scaledDirections[i], plainDirections[i]);
    }

    // The cone volume starts on its base and rises along the cone's rays, at most its length.
    ShapeModule volume;
    volume.type = ShapeModule::kConeVolume;
    volume.angle = 30.0f;
    volume.length = 2.0f;
    for (const Vector3f& p : ShapeRun(volume, one))
    {
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LE(p.z, 2.0f + 1e-5f);
    }
}

// ---- Mesh placement

class ParticleShapeMesh : public ::testing::Test
{
protected:
    // Destroys what the tests registered. A test that deletes a mesh itself must take it off the
    // list first, or it would be deleted twice.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        for (Quarn::GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }

    // Builds a registered mesh whose normals are 2 long on purpose: a placed particle of speed 3
    // has to leave at 3, not 6, so placement must not take the normal's length into the speed.
    // Empty colours or indices leave that part of the mesh unset.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<UInt32>& indices, int topology,
                   const std::vector<PackedColorRGBA>& colors = {})
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Registered at once, so TearDown also deletes it when a later check fails.
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), positions.size());
        const std::vector<Vector3f> normals(positions.size(), Vector3f(0.0f, 0.0f, 2.0f));
        mesh->SetNormals(normals.data(), normals.size());
        if (!colors.empty())
            mesh->SetColors32(colors.data(), colors.size());
        if (!indices.empty())
        {
            EXPECT_TRUE(mesh->SetIndices(indices.data(), indices.size(), 0, topology));
        }
        return mesh;
    }

    // 200 placements on the mesh in a mode, from particles coloured (200, 200, 200, 200).
    ParticleBuffer Place(Mesh* mesh, int placementMode, std::vector<Vector3f>* directions = nullptr)
    {
        ShapeModule shape;
        shape.type = ShapeModule::kMesh;
        shape.placementMode = placementMode;
        // The mesh is put into the cache by hand, without Awake. BuildMeshCache has to follow, and
        // Start comes after both because it places particles from the cached data.
        shape.meshCache.mesh = mesh;
        shape.BuildMeshCache();
        shape.Reseed(5);
        ParticleRuntimeState state;
        ParticleBuffer ps = Particles(200);
        for (size_t i = 0; i < 200; ++i)
        {
            ps.velocity[i] = Vector3f(0.0f, 0.0f, 3.0f);
            ps.color[i] = PackedColorRGBA(200, 200, 200, 200);
        }
        Matrix4x4f identity;
        identity.SetIdentity();
        shape.Start(state, ps, identity, 0);
        if (directions != nullptr)
            directions->assign(ps.velocity.begin(), ps.velocity.end());
        return ps;
    }

    std::vector<Mesh*> m_Meshes;
    std::vector<Quarn::GameObject*> m_Objects;
};

// A right triangle in the plane z 0 with legs 2 and 4: its area is 4 and its long side is the line
// x / 2 + y / 4 = 1.
const std::vector<Vector3f> kTriangle = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};

// A one-triangle mesh: every triangle placement lies in it, heading along its normal at the
// particle's speed; edge placements lie on its sides; vertex placements are its corners (all three
// used); without mesh colours the particle colours stay, with them they are multiplied in.
TEST_F(ParticleShapeMesh, PlacesOnVerticesEdgesAndTriangles)
{
    Mesh* mesh = MakeMesh(kTriangle, {0, 1, 2}, kPrimitiveTriangles);
    std::vector<Vector3f> directions;
    // Placement mode 2 picks triangles, 1 edges and 0 vertices, as the three sets of checks show.
    ParticleBuffer inside = Place(mesh, 2, &directions);
    for (size_t i = 0; i < 200; ++i)
    {
        const Vector3f& p = inside.position[i];
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        EXPECT_LE(p.x / 2.0f + p.y / 4.0f, 1.0f + 1e-5f);
        EXPECT_EQ(p.z, 0.0f);
        ExpectNear(directions[i], Vector3f(0.0f, 0.0f, 3.0f), 1e-5f);
        EXPECT_EQ(inside.color[i], PackedColorRGBA(200, 200, 200, 200));
    }
    ParticleBuffer edges = Place(mesh, 1);
    for (size_t i = 0; i < 200; ++i)
    {
        const Vector3f& p = edges.position[i];
        // A point on a side has x 0, y 0, or lies on the line of the long side.
        const bool onSide = std::fabs(p.x) < 1e-5f || std::fabs(p.y) < 1e-5f ||
                            std::fabs(p.x / 2.0f + p.y / 4.0f - 1.0f) < 1e-5f;
        EXPECT_TRUE(onSide) << p.x << ", " << p.y;
    }
    ParticleBuffer corners = Place(mesh, 0);
    int seen[3] = {0, 0, 0};
    for (size_t i = 0; i < 200; ++i)
        for (int k = 0; k < 3; ++k)
            seen[k] += corners.position[i] == kTriangle[k] ? 1 : 0;
    // A placement can match only one corner, so a total of 200 means that each landed exactly on a
    // corner. The product below is positive only if all three were used.
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 200);
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0);

    Mesh* red = MakeMesh(kTriangle, {0, 1, 2}, kPrimitiveTriangles, std::vector<PackedColorRGBA>(3, PackedColorRGBA(255, 0, 0, 255)));
    // Colours multiply per channel with 255 standing for 1: 200 with 255 stays 200, and 200 with 0
    // becomes 0.
    for (int mode : {0, 2})
        EXPECT_EQ(Place(red, mode).color[7], PackedColorRGBA(200, 0, 0, 200));
}

// Triangles are picked by area (a strip's two triangles, one four times the other); a mesh
// without triangles, or drawn as lines, places nothing: the particles stay at the emitter heading
// forward.
TEST_F(ParticleShapeMesh, AreaWeightsStripsAndMeshesWithoutTriangles)
{
    // The strip's triangles have areas 0.5 and 2 and share the edge x + y = 1. Points beyond that
    // line lie in the larger one, which should receive 2 / 2.5 = 0.8 of the particles.
    const std::vector<Vector3f> quad = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(4, 1, 0)};
    Mesh* strip = MakeMesh(quad, {0, 1, 2, 3}, kPrimitiveTriangleStrip);
    ParticleBuffer ps = Place(strip, 2);
    int right = 0;
    for (size_t i = 0; i < 200; ++i)
        right += ps.position[i].x + ps.position[i].y > 1.0f + 1e-5f ? 1 : 0;
    // For 200 draws the standard deviation is about 0.028, so the tolerance is nearly three of
    // them.
    EXPECT_NEAR(right / 200.0, 0.8, 0.08);

    for (Mesh* empty : {MakeMesh(kTriangle, {}, kPrimitiveTriangles), MakeMesh(kTriangle, {0, 1}, kPrimitiveLines)})
        for (int mode : {0, 1, 2})
        {
            std::vector<Vector3f> directions;
            ParticleBuffer stays = Place(empty, mode, &directions);
            EXPECT_EQ(stays.position[3], Vector3f(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(directions[3], Vector3f(0.0f, 0.0f, 3.0f));
        }
}

// A system's shape follows its mesh: a change rebuilds the cache, deletion drops it; the shape's
// bounds are the mesh's sub-mesh box.
TEST_F(ParticleShapeMesh, TheCacheFollowsTheMesh)
{
    ConsoleCapture quiet;
    Quarn::GameObject* gameObject = CreateGameObjectWithComponents("mesh shape", {"Transform", "ParticleSystem"});
    m_Objects.push_back(gameObject);
    ParticleSystem* system =
        static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
    Mesh* mesh = MakeMesh(kTriangle, {0, 1, 2}, kPrimitiveTriangles);
    ShapeModule& shape = system->GetShapeModule();
    shape.type = ShapeModule::kMesh;
    // The shape names its mesh by instance ID; Awake turns that into the pointer and cache checked
    // below.
    shape.m_Mesh.SetInstanceID(mesh->GetInstanceID());
    shape.Awake(*system, 3);
    ASSERT_EQ(shape.meshCache.mesh, mesh);
    EXPECT_FLOAT_EQ(shape.meshCache.totalArea, 4.0f);
    MinMaxAABB box;
    shape.CalculateBounds(box, Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 0.0f);
    EXPECT_EQ(box.m_Max, Vector3f(2.0f, 4.0f, 0.0f));

    const std::vector<Vector3f> moved = {Vector3f(0, 0, 5), Vector3f(2, 0, 5), Vector3f(0, 4, 5)};
    // Nothing is called on the shape here: changing the mesh must by itself bring the new
    // positions into the cache.
    mesh->SetVertices(moved.data(), moved.size());
    EXPECT_EQ(shape.meshCache.vertices[1].position, Vector3f(2.0f, 0.0f, 5.0f));

    // The test deletes the mesh itself, so TearDown must no longer find it.
    m_Meshes.clear();
    DeleteObject(mesh);
    EXPECT_EQ(shape.meshCache.mesh, nullptr);
    EXPECT_TRUE(shape.meshCache.vertices.empty());
    // The shape's node must have left the deleted mesh's list, or it would stay linked to memory
    // that is gone.
    EXPECT_FALSE(shape.meshCache.userNode.IsInList());
}

// ---- Systems: sub-emitters and collision

class ParticleModuleSystems : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The installed raycaster is a local of the test and no longer exists at this point, so
        // the global pointer is cleared before the objects are destroyed.
        SetIRaycast(nullptr);
        for (Quarn::GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }

    Quarn::GameObject* Object(const char* name)
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform"});
        m_Objects.push_back(gameObject);
        return gameObject;
    }

    // A stopped system with no emission, no shape and a fixed seed.
    ParticleSystem* Make()
    {
        ConsoleCapture quiet;
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("ps", {"Transform", "ParticleSystem"});
        m_Objects.push_back(gameObject);
        ParticleSystem* system =
            static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
        // Emission is stopped and the buffer cleared, so a test starts with no particles.
        system->GetState().stopEmitting = true;
        system->Clear(false);
        system->GetSettings().randomSeed = 7;
        system->GetInitialModule().Reseed(7);
        // With the shape off and the rate 0, the system has only the particles a test adds or a
        // sub-emission puts there.
        system->GetShapeModule().enabled = false;
        system->GetEmissionModule().rate.SetScalar(0.0f);
        // A life this long keeps emitted particles from dying during a test, so counts of a
        // sub-emitter only grow.
        system->GetInitialModule().startLifetime.SetScalar(100.0f);
        system->GetInitialModule().startSpeed.SetScalar(0.0f);
        return system;
    }

    // Appends one particle at p moving v with the lifetime.
    static void Add(ParticleSystem* system, const Vector3f& p, const Vector3f& v, float lifetime)
    {
        ParticleBuffer& ps = system->GetParticles();
        const size_t i = ps.GetParticleCount();
        ps.SetParticleCount(i + 1);
        ps.position[i] = p;
        ps.velocity[i] = v;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.rotation[i] = 0.0f;
        ps.size[i] = 1.0f;
        ps.color[i] = PackedColorRGBA(255, 255, 255, 255);
        ps.randomSeed[i] = (uint32_t)i + 1;
        ps.lifetime[i] = lifetime;
        ps.startLifetime[i] = lifetime;
        // A new particle starts with nothing carried over. The carry arrays must already exist, so
        // a system with birth sub-emitters needs PrepareFrame before Add.
        for (int k = 0; k < ps.birthAccumulatorCount; ++k)
            ps.birthAccumulators[k][i] = 0.0f;
    }

    static size_t Count(ParticleSystem* system)
    {
        // Newly emitted particles can still be waiting in the pending buffer; merging first brings
        // them into the count.
        system->MergePending();
        return system->GetParticleCount();
    }

    std::vector<Quarn::GameObject*> m_Objects;
};

TEST_F(ParticleModuleSystems, BirthSubEmittersRunOnTheParticlesClock)
{
    ParticleSystem* parent = Make();
    ParticleSystem* sub = Make();
    // Delay 0.5 and length 1 without looping mean that each parent particle emits from its age 0.5
    // to 1.5, at ten per second.
    sub->GetEmissionModule().rate.SetScalar(10.0f);
    sub->GetSettings().startDelay = 0.5f;
    sub->GetSettings().lengthInSec = 1.0f;
    sub->GetSettings().looping = false;
    parent->GetSubModule().enabled = true;
    parent->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(sub);
    parent->Play();
    parent->GetSettings().lengthInSec = 100.0f;
    parent->PrepareFrame(0.0f, false);  // sizes the birth carries
    Add(parent, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3.0f);
    Add(parent, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3.0f);
    std::vector<size_t> counts;
    // counts[k] is taken after k + 1 steps of 0.1, so counts[16] belongs to age 1.7. Thirty steps
    // span the parents' life of 3 seconds.
    for (int frame = 0; frame < 30; ++frame)
    {
        parent->UpdateFrame(0.1f, false, false, 0);
        counts.push_back(Count(sub));
    }
    EXPECT_EQ(counts[3], 0u);    // age 0.4
    EXPECT_GT(counts[9], 0u);    // age 1.0
    EXPECT_EQ(counts[16], counts[29]);  // nothing after age 1.5
    // Ten per second for one second, for each parent with its own carry.
    EXPECT_NEAR((double)counts[29], 20.0, 2.0);
}

TEST_F(ParticleModuleSystems, BurstSubEmittersPerCollisionAndDeathAndTheirSlots)
{
    ParticleSystem* parent = Make();
    ParticleSystem* sub = Make();
    // One burst of five at time 0, so each event that starts the sub-emitter adds exactly five
    // particles.
    sub->GetEmissionModule().m_BurstCount = 1;
    sub->GetEmissionModule().time[0] = 0.0f;
    sub->GetEmissionModule().count[0] = 5;
    SubModule& slots = parent->GetSubModule();
    slots.enabled = true;
    // Only the second death slot is filled; the list that PrepareFrame builds must skip the empty
    // first slot and hold one entry.
    slots.subEmitterDeath1 = PPtr<ParticleSystem>(sub);
    parent->Play();
    parent->PrepareFrame(0.0f, false);
    ASSERT_EQ(parent->GetState().subEmitters[kSubEmitterDeath].size(), 1u);
    EXPECT_EQ(parent->GetState().subEmitters[kSubEmitterDeath][0].subSystem, sub);
    // The lifetime of 0.01 is shorter than the 0.05 step, so both particles die in the one update
    // below.
    Add(parent, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.01f);
    Add(parent, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.01f);
    parent->UpdateFrame(0.05f, false, false, 0);
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    EXPECT_EQ(Count(sub), 10u);  // 5 per death

    // Collision sub-emitter: 5 per collision with a plane.
    Quarn::GameObject* floor = Object("floor");
    ParticleSystem* hitter = Make();
    ParticleSystem* sparks = Make();
    sparks->GetEmissionModule() = sub->GetEmissionModule();
    hitter->GetSubModule().enabled = true;
    hitter->GetSubModule().subEmitterCollision = PPtr<ParticleSystem>(sparks);
    hitter->GetCollisionModule().enabled = true;
    hitter->GetCollisionModule().planes[0] = PPtr<Transform>(floor->QueryTransform());
    hitter->Play();
    hitter->PrepareFrame(0.0f, false);
    // One step of 0.02 at speed 10 covers 0.2, taking the particle from 0.1 above the floor to
    // below it, for a single collision.
    Add(hitter, Vector3f(0, 0.1f, 0), Vector3f(0, -10, 0), 5.0f);
    hitter->UpdateFrame(0.02f, false, false, 0);
    EXPECT_EQ(Count(sparks), 5u);

    // A destroyed slot is skipped, the other still counts; a disabled module lists nothing.
    ParticleSystem* gone = Make();
    slots.subEmitterDeath = PPtr<ParticleSystem>(gone);
    // Make registered this system's object last, so the back of the list is the one to destroy; it
    // is then popped so that TearDown does not destroy it again.
    DestroyObjectImmediate(m_Objects[m_Objects.size() - 1]);
    m_Objects.pop_back();
    parent->PrepareFrame(0.0f, false);
    EXPECT_EQ(parent->GetState().subEmitters[kSubEmitterDeath].size(), 1u);
    slots.enabled = false;
    parent->PrepareFrame(0.0f, false);
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        EXPECT_TRUE(parent->GetState().subEmitters[kind].empty());
}

TEST_F(ParticleModuleSystems, PlaneCollisionTable)
{
    Quarn::GameObject* floor = Object("floor");
    Quarn::GameObject* wall = Object("wall");
    // Despite its name this is a second horizontal plane, at y 1 and facing up like the floor.
    wall->QueryTransform()->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    struct Case
    {
        float bounce, dampen, minKillSpeed;
        bool alive;
        float y, vy;
    };
    // The particle arrives at y -0.5 and touches the plane at 0.01. A full bounce mirrors it
    // there: 0.01 + 0.51 = 0.52 at speed 10. Bounce 0 or dampen 1 leaves it at the contact without
    // speed. In the last row that zero speed is under the kill speed of 0.1, so the particle dies.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, true, 0.52f, 10.0f},
        {0.0f, 0.0f, 0.0f, true, 0.01f, 0.0f},
        {1.0f, 1.0f, 0.0f, true, 0.01f, 0.0f},
        {1.0f, 1.0f, 0.1f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = Make();
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.bounce = c.bounce;
        collision.dampen = c.dampen;
        collision.minKillSpeed = c.minKillSpeed;
        collision.planes[0] = PPtr<Transform>(floor->QueryTransform());
        // Collects the plane transforms into the runtime state, which must happen before the
        // module is updated.
        system->PrepareFrame(0.0f, false);
        // The position is where the move has already ended: at -10 for 0.1 seconds the particle
        // came from y 0.5, above the floor.
        Add(system, Vector3f(0, -0.5f, 0), Vector3f(0, -10, 0), 5.0f);
        // The module is called directly, so ageing and movement by the system do not mix into the
        // result.
        collision.Update(*system, system->GetParticles(), 0, 0.1f);
        ASSERT_EQ(system->GetParticleCount(), c.alive ? 1u : 0u);
        if (!c.alive)
            continue;
        EXPECT_NEAR(system->GetParticles().position[0].y, c.y, 1e-5f);
        ExpectNear(system->GetParticles().velocity[0], Vector3f(0, c.vy, 0), 1e-5f);
    }

    // Energy loss 0.5 of a 2 s life: hits at ages 0.5 and 0.7 leave 0.5 s, then -0.7 s (dead).
    ParticleSystem* system = Make();
    CollisionModule& collision = system->GetCollisionModule();
    collision.enabled = true;
    collision.energyLossOnCollision = 0.5f;
    collision.planes[0] = PPtr<Transform>(floor->QueryTransform());
    system->PrepareFrame(0.0f, false);
    Add(system, Vector3f(0, -0.5f, 0), Vector3f(0, -10, 0), 2.0f);
    ParticleBuffer& ps = system->GetParticles();
    // Only the time left is lowered; startLifetime stays 2, so a loss of 0.5 costs a whole second
    // per hit.
    ps.lifetime[0] = 1.5f;
    collision.Update(*system, ps, 0, 0.1f);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    EXPECT_FLOAT_EQ(ps.lifetime[0], 0.5f);
    ps.lifetime[0] = 0.3f;
    // The first hit moved and turned the particle, so it is put back to hit the floor again.
    ps.position[0] = Vector3f(0, -0.5f, 0);
    ps.velocity[0] = Vector3f(0, -10, 0);
    collision.Update(*system, ps, 0, 0.1f);
    EXPECT_EQ(system->GetParticleCount(), 0u);

    // Beyond both planes (y 0 and y 1, both facing up) the first listed wins.
    collision.energyLossOnCollision = 0.0f;
    // The plane at y 1 goes first. If the floor won, the result would be 0.52 as in the table.
    collision.planes[0] = PPtr<Transform>(wall->QueryTransform());
    collision.planes[1] = PPtr<Transform>(floor->QueryTransform());
    system->PrepareFrame(0.0f, false);
    ASSERT_EQ(system->GetState().collisionPlanes.size(), 2u);
    Add(system, Vector3f(0, -0.5f, 0), Vector3f(0, -10, 0), 5.0f);
    collision.Update(*system, ps, 0, 0.1f);
    EXPECT_NEAR(ps.position[0].y, 1.01f + 1.51f, 1e-4f);  // mirrored about the contact at 1.01

    // Load clamps.
    CollisionModule written, read;
    written.bounce = 3.0f;
    written.particleRadius = 0.0f;
    WriteThenRead(written, read);
    EXPECT_EQ(read.bounce, 2.0f);
    EXPECT_EQ(read.particleRadius, 0.01f);
}

// Hits every ray on the floor y = 0 (normal up), counting the rays cast.
class FloorRaycast : public IRaycast
{
public:
    // Running total over all batches; a test sets it back to 0 to count one step.
    int rays = 0;
    bool lastStaticOnly = false;
    // Appends a hit for each segment that starts at or above y 0 and ends below it, and returns
    // how many it added. A hit carries its segment's index k, because segments without a hit leave
    // no entry.
    int RaycastBatch(const RaycastSegment* segments, int count, std::vector<RaycastSegmentHit>& hits, int,
                     bool staticOnly) override
    {
        rays += count;
        lastStaticOnly = staticOnly;
        int n = 0;
        for (int k = 0; k < count; ++k)
        {
            const RaycastSegment& s = segments[k];
            if (!(s.start.y >= 0.0f && s.end.y < 0.0f))
                continue;
            // The crossing point as a fraction of the segment: from 0.5 to -0.5 it is 0.5. The
            // test above ensures the divisor is positive.
            const float f = s.start.y / (s.start.y - s.end.y);
            // 42 and 43 are marker IDs for the collider and the rigid body, which the event checks
            // look for.
            hits.push_back(RaycastSegmentHit{k, s.start + (s.end - s.start) * f, Vector3f(0, 1, 0), 42, 43});
            ++n;
        }
        return n;
    }
    // Single casts report no hit, so only batches can produce a collision.
    bool Raycast(const Vector3f&, const Vector3f&, float, int, RaycastSegmentHit&) override { return false; }
};

TEST_F(ParticleModuleSystems, WorldCollisionWindowCacheAndEvents)
{
    FloorRaycast floor;
    ParticleSystem* system = Make();
    CollisionModule& collision = system->GetCollisionModule();
    collision.enabled = true;
    collision.type = CollisionModule::kWorld;
    // Without a physics module world mode does nothing.
    system->PrepareFrame(0.0f, false);
    Add(system, Vector3f(0, -0.5f, 0), Vector3f(0, -10, 0), 5.0f);
    collision.Update(*system, system->GetParticles(), 0, 0.1f);
    EXPECT_EQ(system->GetParticles().position[0], Vector3f(0, -0.5f, 0));

    // High quality: every particle is cast, directly, and events are kept only with messages on.
    SetIRaycast(&floor);
    for (bool messages : {false, true})
    {
        ParticleBuffer& ps = system->GetParticles();
        // The previous round bounced the particle away, so it is set back before each round.
        ps.position[0] = Vector3f(0, -0.5f, 0);
        ps.velocity[0] = Vector3f(0, -10, 0);
        collision.collisionMessages = messages;
        collision.Update(*system, ps, 0, 0.1f);
        EXPECT_FALSE(floor.lastStaticOnly);
        // The particle is mirrored about the hit point at y 0, so it ends at 0.5 and not at the
        // 0.52 of the plane test.
        EXPECT_NEAR(ps.position[0].y, 0.5f, 1e-4f);
        EXPECT_NEAR(ps.velocity[0].y, 10.0f, 1e-4f);
        EXPECT_EQ(ps.collisionEvents[ps.collisionEventList].size(), messages ? 1u : 0u);
    }
    const ParticleCollisionEvent& event = system->GetParticles().collisionEvents[0][0];
    EXPECT_EQ(event.colliderInstanceID, 42);
    EXPECT_EQ(event.rigidBodyInstanceID, 43);
    EXPECT_NEAR(event.intersection.y, 0.0f, 1e-4f);

    // Medium quality, budget 10, 100 particles: 10 rays per step from a walking window; the others
    // answer from the cache (static colliders only).
    ParticleSystem* many = Make();
    CollisionModule& medium = many->GetCollisionModule();
    medium.enabled = true;
    medium.type = CollisionModule::kWorld;
    // Quality 1 is the mode with a ray budget and a plane cache.
    medium.quality = 1;
    many->PrepareFrame(0.0f, false);
    // A step covers only 0.1, from y 0.6 to 0.5, and so does not cross the floor. For a plane to
    // be learned at all, the rays cast must reach beyond the particle's own move.
    for (int i = 0; i < 100; ++i)
        Add(many, Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0, -1, 0), 5.0f);
    for (int step = 0; step < 3; ++step)
    {
        floor.rays = 0;
        // The budget is handed out anew for each step and is used up by it. The cursor goes on
        // from where it stopped, so the windows are particles 0 to 9, 10 to 19 and 20 to 29.
        many->GetState().raycastBudgetThisUpdate = 10;
        medium.Update(*many, many->GetParticles(), 0, 0.1f);
        EXPECT_EQ(floor.rays, 10);
        EXPECT_TRUE(floor.lastStaticOnly);
        EXPECT_EQ(many->GetState().raycastCursor, 10 * (step + 1));
        EXPECT_EQ(many->GetState().raycastBudgetThisUpdate, 0);
    }
    // The particles in the window learned the floor plane: others at the same place use it.
    EXPECT_EQ(medium.GetPlaneCache().size(), 1u);
    ParticleBuffer& ps = many->GetParticles();
    // Particle 50 was in none of the three windows and the budget below is 0, so no ray can be
    // cast for it. Its move from 0.05 to -0.05 can only be stopped by the cached plane.
    ps.position[50] = Vector3f(0.0f, -0.05f, 0.0f);
    ps.velocity[50] = Vector3f(0, -1, 0);
    many->GetState().raycastBudgetThisUpdate = 0;
    many->GetState().raycastCursor = 0;
    medium.Update(*many, ps, 0, 0.1f);
    EXPECT_GT(ps.velocity[50].y, 0.0f);
}

TEST(CollisionPlaneCache, KeysAndStores)
{
    const Vector3f a(0.1f, 0.1f, 0.1f), b(0.4f, 1.9f, 0.2f);  // one cell at voxel 0.5 (cells 2 tall)
    // Both directions are mainly downward, so they share a direction class; with one cell and one
    // class the keys are equal.
    EXPECT_EQ(CollisionPlaneCache::ComputeKey(a, Vector3f(0, -1, 0.5f), 0.5f),
              CollisionPlaneCache::ComputeKey(b, Vector3f(0.2f, -3, 0), 0.5f));
    EXPECT_NE(CollisionPlaneCache::ComputeKey(a, Vector3f(0, -1, 0), 0.5f),
              CollisionPlaneCache::ComputeKey(a, Vector3f(0, 1, 0), 0.5f));
    EXPECT_NE(CollisionPlaneCache::ComputeKey(a, Vector3f(0, 0, 0), 0.5f),
              CollisionPlaneCache::ComputeKey(Vector3f(0.6f, 0.1f, 0.1f), Vector3f(0, 0, 0), 0.5f));
    struct Case
    {
        Vector3f direction;
        int expected;
    };
    // The longest component picks the class: 0 and 1 for x, 2 and 3 for y, 4 and 5 for z, the odd
    // one when it is not positive. Ties go to the earlier axis, so (0, 1, 1) counts as y. A zero
    // vector ties on x, which is not positive, and gives 1.
    const Case classes[] = {
        {Vector3f(1, 1, 1), 0}, {Vector3f(-1, 1, 0), 1}, {Vector3f(0, 1, 1), 2}, {Vector3f(0, -1, 1), 3},
        {Vector3f(0, 0, 1), 4}, {Vector3f(0, 0, -1), 5},  {Vector3f(0, 0, 0), 1}, {Vector3f(0, 0.5f, -2), 5},
    };
    for (const Case& c : classes)
        EXPECT_EQ(CollisionPlaneCache::DirectionClass(c.direction), c.expected);

    CollisionPlaneCache cache;
    EXPECT_EQ(cache.bucket_count(), 32u);
    float plane[4] = {0, 1, 0, -2};
    int32_t first = 0, second = 0;
    // A miss must leave the plane passed in as it was, which the next check confirms.
    EXPECT_FALSE(cache.Find(a, Vector3f(0, -1, 0), plane, first, second, 0.5f));
    EXPECT_EQ(plane[3], -2.0f);
    cache.Store(a, Vector3f(0, -1, 0), plane, 1, 2, 0.5f);
    const float other[4] = {1, 0, 0, 3};
    // Point b shares its cell and direction class with a, so this store replaces the first entry
    // and the size stays 1.
    cache.Store(b, Vector3f(0, -1, 0), other, 5, 6, 0.5f);
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_TRUE(cache.Find(a, Vector3f(0, -1, 0), plane, first, second, 0.5f));
    EXPECT_EQ(plane[0], 1.0f);
    EXPECT_EQ(plane[3], 3.0f);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
    // Another voxel size reaches other keys; the old entry stays.
    EXPECT_FALSE(cache.Find(a, Vector3f(0, -1, 0), plane, first, second, 0.05f));

    // The key is MurmurHash64A (seed 0xDEADBEEF186726FE) of the cell coordinates, the direction
    // class in its low word.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-1e4f, 1e4f);
    for (int k = 0; k < 50; ++k)
    {
        const Vector3f p(coordinate(random), coordinate(random), coordinate(random));
        // Rounds down and not toward zero, so -0.1 falls in cell -1 and does not share cell 0 with
        // 0.1. The y cells are four voxels tall, 2.0 for a voxel of 0.5.
        const int32_t cells[3] = {(int32_t)std::floor(p.x / 0.5f), (int32_t)std::floor(p.y / 2.0f),
                                  (int32_t)std::floor(p.z / 0.5f)};
        EXPECT_EQ(CollisionPlaneCache::ComputeKey(p, Vector3f(0, 0, -1), 0.5f),
                  CollisionPlaneCache::AvoidReservedKeys(MurmurHash64A(cells, 12, 0xDEADBEEF186726FEull) ^ 5u));
    }
    // Thousands of planes: every stored one is found again, cells never stored are not.
    CollisionPlaneCache many;
    // Each k is a cell of its own at voxel size 1, so 5000 keys force the table to grow far beyond
    // its first 32 buckets.
    for (int k = 0; k < 5000; ++k)
        many.Store(Vector3f((float)k, 0.5f, 0.5f), Vector3f(0, -1, 0), plane, k, k, 1.0f);
    EXPECT_EQ(many.size(), 5000u);
    int found = 0, strays = 0;
    for (int k = 0; k < 5000; ++k)
    {
        // Looks up from another point of the same cell and with another mainly downward direction.
        // The stored ID must also equal k, so finding a neighbour's plane does not count.
        found += many.Find(Vector3f((float)k + 0.5f, 1.0f, 0.9f), Vector3f(0, -2, 1), plane, first, second, 1.0f) &&
                         first == k
                     ? 1
                     : 0;
        // At voxel size 1 the y cells are 4 tall; y 9 lies in cell 2, while the planes were stored
        // in cell 0.
        strays += many.Find(Vector3f((float)k, 9.0f, 0.5f), Vector3f(0, -1, 0), plane, first, second, 1.0f) ? 1 : 0;
    }
    EXPECT_EQ(found, 5000);
    EXPECT_EQ(strays, 0);

    // Reserved keys move by their low bit; zero, negative and huge inputs give defined keys.
    EXPECT_EQ(CollisionPlaneCache::AvoidReservedKeys(CollisionPlaneCache::kEmptyKey),
              CollisionPlaneCache::kEmptyKey ^ 1u);
    EXPECT_EQ(CollisionPlaneCache::AvoidReservedKeys(CollisionPlaneCache::kDeletedKey),
              CollisionPlaneCache::kDeletedKey ^ 1u);
    EXPECT_EQ(CollisionPlaneCache::AvoidReservedKeys(12345u), 12345u);
    // Zero and negative voxel sizes must end up at the same usable size, since neither can serve
    // as a divisor for cells.
    EXPECT_EQ(CollisionPlaneCache::ComputeKey(a, Vector3f(0, 1, 0), 0.0f),
              CollisionPlaneCache::ComputeKey(a, Vector3f(0, 1, 0), -3.0f));
    // Converting a NaN or an out-of-range float to an integer is undefined, so such coordinates
    // have to be limited first. Huge values end in the outermost cells, like 1e37 does, and NaN
    // counts as 0.
    const Vector3f huge(3e38f, -3e38f, NAN);
    const uint64_t key = CollisionPlaneCache::ComputeKey(huge, Vector3f(1, 0, 0), 1e-20f);
    EXPECT_EQ(key, CollisionPlaneCache::ComputeKey(Vector3f(1e37f, -1e37f, 0.0f), Vector3f(1, 0, 0), 1e-4f));
}
}  // namespace

namespace
{
TEST_F(ParticleModuleSystems, SubEmitterCyclesEndTheFastForwardWindow)
{
    // A and B name each other in all six slots: the chain walk visits each once.
    ParticleSystem* a = Make();
    ParticleSystem* b = Make();
    // Links the pair in both directions, so a walk that did not remember the systems it had
    // visited would never end.
    for (auto [from, to] : {std::pair<ParticleSystem*, ParticleSystem*>{a, b}, {b, a}})
    {
        SubModule& sub = from->GetSubModule();
        sub.enabled = true;
        for (PPtr<ParticleSystem>* slot : {&sub.subEmitterBirth, &sub.subEmitterBirth1, &sub.subEmitterCollision,
                                           &sub.subEmitterCollision1, &sub.subEmitterDeath, &sub.subEmitterDeath1})
            *slot = PPtr<ParticleSystem>(to);
    }
    a->GetInitialModule().startLifetime.SetScalar(1.0f);
    a->GetEmissionModule().rate.SetScalar(10.0f);
    // That this call returns is the main check; at ten per second, half a second then leaves some
    // particles alive in a.
    a->FastForward(0.5f, true);
    EXPECT_GT(a->GetParticleCount(), 0u);
}
}  // namespace
