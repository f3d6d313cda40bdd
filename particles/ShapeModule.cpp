// Where the shape module places new particles and where it sends them.
#include <cmath>

#include "foundation/math/Matrix4x4.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemModules.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

inline float Theta(float u)
{
    return kTwoPi * (1.0f - u);
}

// A point on the unit disc from two draws: the angle, then the distance sqrt(1 - u).
inline Vector2f DiscPoint(XorShift128& random)
{
    const float theta = Theta(random.GetFloat());
    const float d = std::sqrt(1.0f - random.GetFloat());
    return Vector2f(std::cos(theta) * d, std::sin(theta) * d);
}

// The unit circle point from one draw; a length at or below 1e-5 gives (0, 0).
inline Vector2f CirclePoint(XorShift128& random)
{
    const float theta = Theta(random.GetFloat());
    Vector2f c(std::cos(theta), std::sin(theta));
    const float length = std::sqrt(c.x * c.x + c.y * c.y);
    if (length <= 1e-5f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(c.x / length, c.y / length);
}

inline Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// A point of the ball (shell false) or of the sphere (shell true) of radius r.
inline Vector3f SpherePoint(XorShift128& random, float r, bool shell)
{
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float theta = Theta(random.GetFloat());
    const float s = shell ? 1.0f : std::cbrt(random.GetFloat());
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(rho * std::cos(theta), rho * std::sin(theta), z) * (r * s);
}
}  // namespace

void ShapeModule::Start(const ParticleRuntimeState& state, ParticleBuffer& ps, const Matrix4x4f& emitMatrix,
                        size_t fromIndex)
{
    // Mesh placement needs a mesh with its caches; this build carries the reference only, so the
    // particles stay at the emitter with the forward direction.
    if (type == kMesh)
        return;
    const float a = (angle / 360.0f + angle / 360.0f) * 3.14159265358979323846f;
    const float cosA = std::cos(a), sinA = std::sin(a);
    const Vector3f scale = state.emitterScale;
    const Vector3f origin = emitMatrix.GetPosition();
    const size_t count = ps.GetParticleCount();
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f p(0.0f, 0.0f, 0.0f);
        Vector3f direction(0.0f, 0.0f, 1.0f);
        bool randomize = true;
        switch (type)
        {
            case kSphere:
            case kSphereShell:
            case kHemiSphere:
            case kHemiSphereShell:
                p = SpherePoint(random, radius, type == kSphereShell || type == kHemiSphereShell);
                if (type == kHemiSphere || type == kHemiSphereShell)
                    p.z = std::fabs(p.z);
                direction = p;
                break;
            case kCone:
            {
                const Vector2f q = DiscPoint(random);
                p = Vector3f(radius * q.x, radius * q.y, 0.0f);
                const Vector2f d = randomDirection ? DiscPoint(random) : q;
                direction = Vector3f(d.x * sinA, d.y * sinA, cosA);
                randomize = false;
                break;
            }
            case kBox:
            {
                const float x = boxX * 0.5f * (1.0f - 2.0f * random.GetFloat());
                const float y = boxY * 0.5f * (1.0f - 2.0f * random.GetFloat());
                const float z = boxZ * 0.5f * (1.0f - 2.0f * random.GetFloat());
                p = Vector3f(x, y, z);
                break;
            }
            case kConeShell:
            {
                const Vector2f c = CirclePoint(random);
                p = Vector3f(radius * c.x, radius * c.y, 0.0f);
                const Vector2f d = randomDirection ? DiscPoint(random) : c;
                // A degenerate circle point has no direction at all.
                direction = c.x == 0.0f && c.y == 0.0f && !randomDirection ? Vector3f(0.0f, 0.0f, 0.0f)
                                                                            : Vector3f(d.x * sinA, d.y * sinA, cosA);
                randomize = false;
                break;
            }
            case kConeVolume:
            case kConeVolumeShell:
            {
                const Vector2f q = type == kConeVolume ? DiscPoint(random) : CirclePoint(random);
                const Vector3f e(q.x * sinA, q.y * sinA, cosA);
                const Vector3f n = NormalizeOrZero(e);
                const float h = length * random.GetFloat();
                p = Vector3f(radius * q.x, radius * q.y, 0.0f) + n * h;
                direction = e;
                break;
            }
            default:
                break;
        }
        if (randomize && randomDirection)
        {
            const float z = 1.0f - 2.0f * random.GetFloat();
            const float theta = Theta(random.GetFloat());
            const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = Vector3f(rho * std::cos(theta), rho * std::sin(theta), z);
        }
        const Vector3f n = NormalizeOrZero(direction);
        p = Vector3f(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        const Vector3f offset = emitMatrix.MultiplyPoint3(p) - origin;
        ps.position[i] = ps.position[i] + offset;
        const float speed = Magnitude(ps.velocity[i]);
        ps.velocity[i] = emitMatrix.MultiplyVector3(n) * speed;
        if (ps.hasAxis)
        {
            Vector3f A = Cross(Vector3f(0.0f, 0.0f, 1.0f), n);
            if (SqrMagnitude(A) <= 0.01f)
                A = Cross(Vector3f(0.0f, 0.0f, 1.0f), offset);
            if (SqrMagnitude(A) <= 0.01f)
                A = Vector3f(0.0f, 1.0f, 0.0f);
            ps.axis[i] = Normalize(A);
        }
    }
}
