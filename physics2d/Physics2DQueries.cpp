/*
 * Answers point, segment and 3D ray queries against the Box2D world in terms of colliders, not
 * fixtures. Box2D hands candidate fixtures to two callback classes, which share one filter and
 * fold several fixtures of a collider into one result. The queries build on each other: a segment
 * query begins with a point query at its start, and a ray query projects the ray onto the x-y
 * plane, runs a segment query there and then tests each candidate at its own depth.
 */
#include "physics2d/Physics2DQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <box2d/box2d.h>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DSettings.h"

namespace
{
struct DepthRange
{
    float minimum;
    float maximum;
};

// Orders the two depths and turns open ends into the largest finite floats: (5, -2) becomes [-2,
// 5].
DepthRange Normalize(float minimum, float maximum)
{
    if (minimum == -std::numeric_limits<float>::infinity())
        minimum = -FLT_MAX;
    if (maximum == std::numeric_limits<float>::infinity())
        maximum = FLT_MAX;
    if (!(minimum < maximum))
        std::swap(minimum, maximum);
    return DepthRange{minimum, maximum};
}

float DepthOf(Collider2D* collider)
{
    Transform* transform = collider->GetTransformPtr();
    return transform != nullptr ? transform->GetPosition().z : 0;
}

// The collider of a fixture that passes the shared filter, or null.
Collider2D* Accept(b2Fixture* fixture, int layerMask, const DepthRange& depth)
{
    // With no settings object, sensors count as hits.
    if (fixture->IsSensor())
    {
        Physics2DSettings* settings = GetPhysics2DSettings();
        if (settings != nullptr && !settings->GetRaycastsHitTriggers())
            return nullptr;
    }
    Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    if (collider == nullptr)
        return nullptr;
    Quarn::GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    const uint32_t layer = gameObject->GetLayer();
    // Layer 5 needs bit 5 of the mask, value 32. The range check comes first because shifting a
    // 32-bit value by 32 or more is undefined.
    if (layer >= 32 || !((uint32_t)layerMask & (1u << layer)))
        return nullptr;
    const float z = DepthOf(collider);
    // Both ends belong to the range, and a NaN depth is rejected.
    if (!(z >= depth.minimum && z <= depth.maximum))
        return nullptr;
    return collider;
}

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const b2Vec2& point, int layerMask, const DepthRange& depth, std::vector<Collider2D*>& out)
        : m_Point(point), m_LayerMask(layerMask), m_Depth(depth), m_Out(out)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = Accept(fixture, m_LayerMask, m_Depth);
        // A collider may own several fixtures, so one already listed is skipped. The exact shape
        // test is needed because Box2D's box query works on enlarged boxes and also reports near
        // misses.
        if (collider != nullptr && std::find(m_Out.begin(), m_Out.end(), collider) == m_Out.end() &&
            fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), m_Point))
            m_Out.push_back(collider);
        return true;
    }

private:
    b2Vec2 m_Point;
    int m_LayerMask;
    DepthRange m_Depth;
    std::vector<Collider2D*>& m_Out;
};

class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int layerMask, const DepthRange& depth, std::vector<RaycastHit2D>& out)
        : m_LayerMask(layerMask), m_Depth(depth), m_Out(out)
    {
    }
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = Accept(fixture, m_LayerMask, m_Depth);
        // -1 tells Box2D to ignore this fixture and go on.
        if (collider == nullptr)
            return -1;
        for (RaycastHit2D& hit : m_Out)
        {
            if (hit.collider != collider)
                continue;
            // Box2D reports fixtures in no fixed order, so a later fixture of the same collider
            // may be nearer. A hit entered beforehand at fraction 0 cannot be beaten and stays.
            if (fraction < hit.fraction)
            {
                hit.point = Vector2f(point.x, point.y);
                hit.normal = Vector2f(normal.x, normal.y);
                hit.fraction = fraction;
            }
            // 1 keeps the ray at full length, so farther colliders are still found; returning the
            // fraction would clip it.
            return 1;
        }
        RaycastHit2D hit;
        hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.fraction = fraction;
        hit.collider = collider;
        m_Out.push_back(hit);
        return 1;
    }

private:
    int m_LayerMask;
    DepthRange m_Depth;
    std::vector<RaycastHit2D>& m_Out;
};

bool ByDepth(Collider2D* a, Collider2D* b)
{
    return DepthOf(a) < DepthOf(b);
}
}  // namespace

namespace Physics2DQueries
{
int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, std::vector<Collider2D*>& out)
{
    out.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    const b2Vec2 p(point.x, point.y);
    OverlapPointQuery2D query(p, layerMask, Normalize(minDepth, maxDepth), out);
    b2AABB box;
    box.lowerBound = p;
    box.upperBound = p;
    world->QueryAABB(&query, box);
    std::stable_sort(out.begin(), out.end(), ByDepth);
    return (int)out.size();
}

int RaycastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
               std::vector<RaycastHit2D>& out)
{
    out.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    const DepthRange depth = Normalize(minDepth, maxDepth);
    std::vector<Collider2D*> containing;
    // Box2D's ray cast does not report a circle or polygon that contains the start, so those
    // colliders come from a point query.
    OverlapPointAll(start, layerMask, depth.minimum, depth.maximum, containing);
    const Vector2f delta = end - start;
    const float lengthSquared = delta.x * delta.x + delta.y * delta.y;
    // A segment of almost no length has no usable direction: it is not cast, and its start hits
    // keep the normal (0, 0).
    const bool travels = lengthSquared > 1.4210855e-14f;
    Vector2f normal(0, 0);
    if (travels)
    {
        const float length = std::sqrt(lengthSquared);
        // Start hits face against the travel: from (0, 0) to (3, 4) the normal is (-0.6, -0.8).
        normal = Vector2f(-delta.x / length, -delta.y / length);
    }
    for (Collider2D* collider : containing)
    {
        RaycastHit2D hit;
        hit.point = start;
        hit.normal = normal;
        hit.fraction = 0;
        hit.collider = collider;
        out.push_back(hit);
    }
    if (travels)
    {
        Raycast2DQuery query(layerMask, depth, out);
        world->RayCast(&query, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
        // The sort is stable, so start hits, which share fraction 0, stay ordered by z.
        std::stable_sort(out.begin(), out.end(),
                         [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return (int)out.size();
}

int GetRayIntersectionAll(const Ray& ray, float distance, int layerMask, std::vector<RaycastHit2D>& out)
{
    out.clear();
    Vector3f u = ray.direction;
    const float magnitude = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (!(magnitude > 0))
        return 0;
    u = u * (1 / magnitude);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float length = infinite ? 100000.0f : distance;
    // An infinite distance is cut to 100000 and k is 1, so the fraction is then the travelled
    // length itself. With distance 20, a collider met at t = 10 gets 10 * (1 / 20) = 0.5.
    const float k = infinite ? 1.0f : 1 / distance;
    const Vector3f o = ray.origin;
    const Vector3f p = o + u * length;
    // A ray that stays at one depth crosses no collider plane; distance 0 ends here too.
    if (!(std::fabs(o.z - p.z) >= 1e-6f))
        return 0;
    std::vector<RaycastHit2D> found;
    if (RaycastAll(Vector2f(o.x, o.y), Vector2f(p.x, p.y), layerMask, o.z, p.z, found) == 0)
        return 0;
    const bool forward = p.z > o.z;
    std::stable_sort(found.begin(), found.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = DepthOf(static_cast<Collider2D*>(a.collider));
        const float zb = DepthOf(static_cast<Collider2D*>(b.collider));
        return forward ? za < zb : za > zb;
    });
    for (RaycastHit2D& hit : found)
    {
        Collider2D* collider = static_cast<Collider2D*>(hit.collider);
        const float z = DepthOf(collider);
        // The check above can pass for a nearly flat ray over a long distance (u.z = 5e-7 over
        // 100000 gives 0.05), so the division below needs its own guard.
        if (std::fabs(u.z) < 1e-6f)
            continue;
        // Each collider is a flat shape at its transform's z, and t is the length along the ray to
        // that plane. One exactly at the origin's depth gives t = 0 and is dropped.
        const float t = (z - o.z) / u.z;
        if (!(t > 0))
            continue;
        const Vector2f q(o.x + u.x * t, o.y + u.y * t);
        // The projected segment may cross the shape at another depth, so only the point where the
        // ray meets this plane decides.
        if (!collider->OverlapPoint(q))
            continue;
        hit.point = q;
        hit.fraction = t * k;
        out.push_back(hit);
    }
    return (int)out.size();
}

int GetRayIntersectionNonAlloc(const Ray& ray, float distance, int layerMask, RaycastHit2D* hits, int capacity)
{
    if (capacity <= 0 || hits == nullptr)
        return 0;
    std::vector<RaycastHit2D> all;
    // The whole query runs before the cut, so a small capacity keeps the nearest hits: 7 found
    // with capacity 4 returns the first 4.
    const int count = std::min(GetRayIntersectionAll(ray, distance, layerMask, all), capacity);
    std::copy(all.begin(), all.begin() + count, hits);
    return count;
}
}  // namespace Physics2DQueries
