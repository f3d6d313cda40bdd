/*
 * Turns box, circle and edge colliders into Box2D fixtures and rebuilds them when their settings
 * or transforms change. A shape's Create calls BeginCreate, which drops the old fixtures and picks
 * a body, then builds the shape in that body's space and passes it to CreateFixtures, which
 * applies the material and attaches it. The body belongs to the object itself, else to the nearest
 * usable rigid body above it, else it is the shared ground body. User data leads back from a
 * fixture to its collider and from a body to its Rigidbody2D.
 */
#include "physics2d/Collider2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <box2d/box2d.h>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/math/AABB.h"
#include "render/renderers/BoundsQueries.h"
#include "physics2d/CollisionListener2D.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"

namespace
{
// Consecutive edge points closer than this (squared) are merged.
constexpr float kEdgeWeldDistanceSquared = 5.025e-5f;

// The matrices used here carry no scale, so the scale is applied to the local point first. With
// scale (2, 3) and an identity matrix, (1, 1) becomes (2, 3). The depth is dropped at the end.
Vector2f BodyPoint(const Matrix4x4f& matrix, const Vector3f& scale, const Vector2f& local)
{
    const Vector3f p = matrix.MultiplyPoint3(Vector3f(local.x * scale.x, local.y * scale.y, 0));
    return Vector2f(p.x, p.y);
}

float Clamp(float value, float low, float high)
{
    // The argument order matters for NaN: it fails the comparison inside std::max, so the result
    // is low. Infinities end at the nearer limit.
    return std::min(high, std::max(low, value));
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(data.GetInt());
}
}  // namespace

// ---- Collider2D -------------------------------------------------------------------------------

Collider2D::~Collider2D()
{
    // Each fixture holds a raw pointer to this collider in its user data, so none may outlive it.
    DestroyFixtures();
}

Transform* Collider2D::GetTransformPtr() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

void Collider2D::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (IsActive() && GetEnabled())
        Create();
}

void Collider2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

void Collider2D::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // Fixtures go before the listener forgets the collider, because destroying them still reports
    // the collider to the listener.
    DestroyFixtures();
    GetCollisionListener2D().RemoveCollider(this);
}

void Collider2D::AddToManager()
{
    // OnAfterLoad may have built the fixtures already; the check avoids building them twice.
    if (m_Fixtures.empty())
        Create();
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures();
}

void Collider2D::Recreate()
{
    if (IsActive() && GetEnabled())
        Create();
    else
        DestroyFixtures();
}

// Returns the body to attach to and fills matrix with the collider's pose relative to that body,
// without scale. It also sets m_OnGroundBody, which DestroyFixtures reads, so the old fixtures
// must be gone before this runs.
b2Body* Collider2D::GetBodyAndMatrix(Matrix4x4f& matrix)
{
    Transform* transform = GetTransformPtr();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (transform != nullptr && gameObject != nullptr)
    {
        Rigidbody2D* own = static_cast<Rigidbody2D*>(Quarn::FindComponentOfClass(*gameObject, kRigidbody2DClassID));
        // A rigid body awoken after its colliders makes its body now, so the colliders of a loaded
        // scene never start on the ground body whatever the awake order.
        if (own != nullptr && own->IsActive() && own->CreateBody() != nullptr)
        {
            // The body sits at this very object, so local points need only their scale.
            matrix.SetIdentity();
            m_OnGroundBody = false;
            return own->GetBody();
        }
        for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
        {
            Quarn::GameObject* owner = parent->GetGameObjectPtr();
            if (owner == nullptr)
                continue;
            Rigidbody2D* body = static_cast<Rigidbody2D*>(Quarn::FindComponentOfClass(*owner, kRigidbody2DClassID));
            // An inactive rigid body, or one that cannot make its body, does not end the search;
            // the next ancestor is tried.
            if (body == nullptr || !body->IsActive() || body->CreateBody() == nullptr)
                continue;
            Matrix4x4f pose;
            pose.SetTR(transform->GetPosition(), transform->GetRotation());
            // The inverse of the parent's pose times the collider's world pose. With an unrotated
            // parent at (5, 0) and the collider at (7, 1), the result is an offset of (2, 1).
            matrix = parent->GetWorldToLocalMatrixNoScale();
            matrix.MultiplyInPlace(pose);
            m_OnGroundBody = false;
            return body->GetBody();
        }
        matrix = transform->GetLocalToWorldMatrixNoScale();
    }
    else
        matrix.SetIdentity();
    m_OnGroundBody = true;
    return GetPhysics2DGroundBody();
}

void Collider2D::InitDefinition(b2FixtureDef& definition)
{
    // CreateFixtures overwrites friction, restitution, density and the sensor flag. What lasts
    // from here is the filter: category 1, with a mask that accepts every category.
    definition.friction = 0.2f;
    definition.restitution = 0;
    definition.density = 0;
    definition.isSensor = false;
    definition.filter.categoryBits = 1;
    definition.filter.maskBits = 0xFFFF;
    definition.filter.groupIndex = 0;
}

bool Collider2D::BeginCreate(b2Body*& body, Matrix4x4f& matrix, Vector3f& scale)
{
    // Comes before every early return, so a collider that cannot be built ends without fixtures
    // and not with outdated ones.
    DestroyFixtures();
    Transform* transform = GetTransformPtr();
    if (!IsActive() || transform == nullptr || GetPhysics2DWorld() == nullptr)
        return false;
    body = GetBodyAndMatrix(matrix);
    scale = transform->GetLossyScale();
    return body != nullptr;
}

// Box2D keeps a body's rotational inertia about its origin in float and takes the parallel-axis
// term off again; a shape whose own inertia is below that float's rounding at its distance from
// the body's origin (a speck far from it) leaves nothing or less than nothing, and Box2D aborts.
// Such a shape is not given to a rigid body. The margin covers the rounding of the mass set-up and
// of the mass override a Rigidbody2D applies after it.
bool ShapeKeepsInertia2D(const b2Shape& shape)
{
    // About 7.6e-6. For a circle whose centre is 100 units from the body's origin, half the
    // squared radius must exceed 0.076, so a radius below about 0.39 is refused there.
    constexpr double kMargin = 64.0 * FLT_EPSILON;
    if (shape.GetType() == b2Shape::e_circle)
    {
        const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
        const double r2 = (double)circle.m_radius * circle.m_radius;
        const double c2 = (double)circle.m_p.x * circle.m_p.x + (double)circle.m_p.y * circle.m_p.y;
        // Both sides are per unit of mass, so the circle's area and density drop out.
        return 0.5 * r2 > kMargin * c2;
    }
    // Other shapes, such as edges, have no area and add no mass, so there is no inertia to lose.
    if (shape.GetType() != b2Shape::e_polygon)
        return true;
    const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
    // Area, centroid and second moment in double, about the first vertex.
    const double sx = polygon.m_vertices[0].x, sy = polygon.m_vertices[0].y;
    // The polygon is split into a fan of triangles from vertex 0. Measuring from that vertex and
    // not from the body's origin keeps the sums small, so a distant shape does not lose its own
    // inertia here too.
    double area = 0, cx = 0, cy = 0, moment = 0;
    for (int i = 1; i + 1 < polygon.m_count; ++i)
    {
        const double ax = polygon.m_vertices[i].x - sx, ay = polygon.m_vertices[i].y - sy;
        const double bx = polygon.m_vertices[i + 1].x - sx, by = polygon.m_vertices[i + 1].y - sy;
        const double cross = ax * by - ay * bx;
        area += 0.5 * cross;
        cx += cross * (ax + bx) / 6.0;
        cy += cross * (ay + by) / 6.0;
        moment += cross * (ax * ax + ax * bx + bx * bx + ay * ay + ay * by + by * by) / 12.0;
    }
    // Written as a negated comparison so that a NaN area is refused along with zero and negative
    // ones.
    if (!(area > 0))
        return false;
    cx /= area;
    cy /= area;
    // Moves the moment from the first vertex to the centroid. A unit square has area 1, moment 2/3
    // and centroid (0.5, 0.5) from its corner, which leaves 2/3 - 1/2 = 1/6.
    const double own = moment - area * (cx * cx + cy * cy);
    const double ox = sx + cx, oy = sy + cy;
    return own > kMargin * area * (ox * ox + oy * oy);
}

bool Collider2D::CreateFixtures(b2FixtureDef& definition, b2Body* body, const std::vector<b2Shape*>* shapes)
{
    // BeginCreate does not test the enabled state, so a setter on a disabled collider gets this
    // far. Its old fixtures are gone by then and no new ones are made.
    if (body == nullptr || !IsActive() || !GetEnabled())
        return false;
    // The collider's own material comes first, then the default from the settings, then friction
    // 0.4 without bounce.
    const PhysicsMaterial2D* material = m_Material.Dereference();
    if (material == nullptr)
        if (Physics2DSettings* settings = GetPhysics2DSettings())
            material = settings->GetDefaultMaterial();
    definition.friction = material != nullptr ? material->friction : 0.4f;
    definition.restitution = material != nullptr ? material->bounciness : 0;
    definition.density = 1.0f;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;
    // Null on the ground body, which has no Rigidbody2D; the inertia test and the mass update are
    // skipped there.
    Rigidbody2D* owner = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
    if (shapes == nullptr)
    {
        // Box2D clones the shape, which is why callers may pass shapes that live on their stack.
        if (owner == nullptr || ShapeKeepsInertia2D(*definition.shape))
            m_Fixtures.push_back(body->CreateFixture(&definition));
    }
    else
    {
        m_Fixtures.reserve(shapes->size());
        for (b2Shape* shape : *shapes)
        {
            // A refused shape gets no entry, so the list can be shorter than the input, or empty,
            // although the function returns true.
            if (owner != nullptr && !ShapeKeepsInertia2D(*shape))
                continue;
            definition.shape = shape;
            m_Fixtures.push_back(body->CreateFixture(&definition));
        }
    }
    // Box2D recomputes the body's mass as fixtures are added, so the rigid body sets its own mass
    // again, once, after the last one.
    if (owner != nullptr)
        owner->UpdateMass();
    StoreTransformState();
    return true;
}

void Collider2D::StoreTransformState()
{
    if (Transform* transform = GetTransformPtr())
    {
        // The local pose is kept, not the world pose: it stays the same while a parent body
        // carries the collider along, and OnTransformChanged depends on that.
        m_CachedPosition = transform->GetLocalPosition();
        m_CachedRotation = transform->GetLocalRotation();
        m_CacheValid = true;
    }
}

void Collider2D::DestroyFixtures()
{
    if (m_Fixtures.empty())
        return;
    // Only this collider's fixtures go: other colliders on the same body keep theirs.
    b2Body* body = m_Fixtures.front()->GetBody();
    // The body was fetched before this loop, as the fixtures are dangling afterwards and the mass
    // update still needs it.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->GetBody()->DestroyFixture(fixture);
    m_Fixtures.clear();
    if (!m_OnGroundBody)
        if (Rigidbody2D* owner = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            owner->UpdateMass();
    GetCollisionListener2D().InvalidateCollider(this);
    m_OnGroundBody = false;
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    // DestroyFixtures resets the ground flag, so a false flag alone does not mean a rigid body;
    // the list has to hold a fixture as well.
    if (m_OnGroundBody || m_Fixtures.empty())
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(m_Fixtures.front()->GetBody()->GetUserData().pointer);
}

bool Collider2D::OverlapPoint(const Vector2f& point)
{
    if (!IsActive())
        return false;
    const b2Vec2 p(point.x, point.y);
    // Box2D's point test is false for edge shapes, so an edge collider never contains a point.
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), p))
            return true;
    return false;
}

void Collider2D::SetSharedMaterial(PhysicsMaterial2D* material)
{
    m_Material = PPtr<PhysicsMaterial2D>(material);
}

void Collider2D::OnTransformChanged(int flags)
{
    if (!Physics2DTransformMessagesEnabled())
        return;
    if (flags & kParentingChanged)
    {
        // A new parent matters only if it leads to another rigid body. If the body is the same,
        // the remaining flags still decide, since the pose relative to it may have changed.
        if (Rigidbody2D::FindAttached(GetGameObjectPtr(), nullptr) != GetAttachedRigidbody())
        {
            Create();
            return;
        }
    }
    if (flags & kScaleChanged)
    {
        // The scale is baked into the shape's points and radius, so no existing fixture can follow
        // it.
        Create();
        return;
    }
    if (!(flags & (kPositionChanged | kRotationChanged)))
        return;
    // On a rigid body, most moves need no rebuild. A collider on the body's own object moves with
    // it, and for a child an unchanged local pose means the parent carried it. If the parent goes
    // from x = 0 to 5 while the child stays at local (1, 0), nothing is rebuilt; moving the child
    // to (2, 0) rebuilds it.
    if (!m_OnGroundBody && !m_Fixtures.empty())
    {
        Quarn::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && Quarn::FindComponentOfClass(*gameObject, kRigidbody2DClassID) != nullptr)
            return;
        Transform* transform = GetTransformPtr();
        if (m_CacheValid && transform != nullptr && transform->GetLocalPosition() == m_CachedPosition &&
            transform->GetLocalRotation() == m_CachedRotation)
            return;
    }
    // Colliders on the ground body get here on every move, because their world pose is part of the
    // fixture.
    Create();
}

void Collider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedMessage, kIntMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(Collider2D)
QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Collider2D, &Collider2D::InitializeClass, nullptr, nullptr);

// ---- Box --------------------------------------------------------------------------------------

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A size with a NaN or infinite part is replaced as a whole, while zero and negative sides are
    // raised to 1e-4 one by one.
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1, 1);
    else
        m_Size = Vector2f(std::max(1e-4f, m_Size.x), std::max(1e-4f, m_Size.y));
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0, 0);
}

void BoxCollider2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Size = Vector2f(1, 1);
    m_Center = Vector2f(0, 0);
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    AABB bounds;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        // The extents are half sizes, so they are doubled.
        m_Size = Vector2f(bounds.m_Extent.x * 2, bounds.m_Extent.y * 2);
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        m_Size = Vector2f(1, 1);
        m_Center = Vector2f(0, 0);
    }
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    const Vector2f value =
        IsFinite(size) ? Vector2f(std::max(1e-4f, size.x), std::max(1e-4f, size.y)) : Vector2f(1, 1);
    // Compared after clamping, so setting an invalid size that ends up at the current value costs
    // no rebuild.
    if (value == m_Size)
        return;
    m_Size = value;
    Create();
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    // A centre that is not finite would reach Box2D's broad phase as a box of NaN corners.
    const Vector2f value = IsFinite(center) ? center : Vector2f(0, 0);
    if (value == m_Center)
        return;
    m_Center = value;
    Create();
}

void BoxCollider2D::Create()
{
    b2Body* body;
    Matrix4x4f matrix;
    Vector3f scale;
    if (!BeginCreate(body, matrix, scale))
        return;
    // The absolute value lets a mirrored object keep a valid box: scale -2 and size 1 give a half
    // width of 1. The minimum is applied after scaling, because a zero scale would flatten the
    // polygon.
    const float hx = std::max(1e-4f, std::fabs(scale.x * m_Size.x)) * 0.5f;
    const float hy = std::max(1e-4f, std::fabs(scale.y * m_Size.y)) * 0.5f;
    const Vector2f centre = BodyPoint(matrix, scale, m_Center);
    Quaternionf rotation;
    MatrixToQuaternion(matrix, rotation);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, b2Vec2(centre.x, centre.y), ZAngleOf(rotation));
    shape.m_radius = 0.01f;
    b2FixtureDef definition;
    InitDefinition(definition);
    definition.shape = &shape;
    CreateFixtures(definition, body, nullptr);
}

QUARN_IMPLEMENT_SERIALIZE(BoxCollider2D)
QUARN_IMPLEMENT_ENGINE_CLASS(BoxCollider2D, nullptr, nullptr, nullptr);

// ---- Circle -----------------------------------------------------------------------------------

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = Clamp(m_Radius, 1e-4f, 1e6f);
    if (!std::isfinite(m_Radius))
        m_Radius = 0.5f;
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0, 0);
}

void CircleCollider2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Radius = 0.5f;
    m_Center = Vector2f(0, 0);
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    AABB bounds;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        // The larger half extent is taken: extents of 1 and 0.5 give radius 1.
        m_Radius = Clamp(std::max(bounds.m_Extent.x, bounds.m_Extent.y), 1e-4f, 1e6f);
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector2f(0, 0);
    }
}

void CircleCollider2D::SetRadius(float radius)
{
    radius = std::isfinite(radius) ? Clamp(radius, 1e-4f, 1e6f) : 0.5f;
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    Create();
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    const Vector2f value = IsFinite(center) ? center : Vector2f(0, 0);
    if (value == m_Center)
        return;
    m_Center = value;
    Create();
}

void CircleCollider2D::Create()
{
    b2Body* body;
    Matrix4x4f matrix;
    Vector3f scale;
    if (!BeginCreate(body, matrix, scale))
        return;
    const Vector2f centre = BodyPoint(matrix, scale, m_Center);
    // A circle cannot become an ellipse, so the larger axis decides: radius 0.5 under scale (2,
    // -3) becomes 1.5. The limits are applied again, since scaling can leave the range that the
    // stored radius keeps to.
    float radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    radius = std::isfinite(radius) ? Clamp(radius, 1e-4f, 1e6f) : 1e-4f;
    b2CircleShape shape;
    shape.m_p = b2Vec2(centre.x, centre.y);
    shape.m_radius = radius;
    b2FixtureDef definition;
    InitDefinition(definition);
    definition.shape = &shape;
    CreateFixtures(definition, body, nullptr);
}

QUARN_IMPLEMENT_SERIALIZE(CircleCollider2D)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(CircleCollider2D, "CircleCollider2D", kCollider2DClassID, nullptr, nullptr, nullptr);

// ---- Edge -------------------------------------------------------------------------------------

void EdgeCollider2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Points = {Vector2f(-0.5f, 0), Vector2f(0.5f, 0)};
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    AABB bounds;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // Without bounds the points stay as they are.
    if (gameObject == nullptr || !CalculateLocalAABB(*gameObject, bounds))
        return;
    Vector2f points[2] = {Vector2f(-0.5f, 0), Vector2f(0.5f, 0)};
    // Bounds with almost no width would give two points that merge, so the unit segment around the
    // origin is used.
    if (bounds.m_Extent.x >= kEdgeWeldDistanceSquared)
    {
        points[0] = Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y);
        points[1] = Vector2f(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y);
    }
    SetPoints(points, 2);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    // A refused call changes neither the stored points nor the fixtures.
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    Create();
    return true;
}

void EdgeCollider2D::Create()
{
    if (m_Points.size() < 2)
    {
        // BeginCreate is not reached on this path, so the old fixtures have to be dropped here.
        DestroyFixtures();
        return;
    }
    b2Body* body;
    Matrix4x4f matrix;
    Vector3f scale;
    if (!BeginCreate(body, matrix, scale))
        return;
    std::vector<b2Vec2> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& local : m_Points)
    {
        // Points are converted before they are compared, so the merge distance applies after
        // scaling. Leaving in the middle of the loop is complete: BeginCreate has already removed
        // the old fixtures.
        const Vector2f p = BodyPoint(matrix, scale, local);
        // A point Box2D cannot hold makes no chain.
        if (!IsFinite(p) || std::fabs(p.x) > 1e12f || std::fabs(p.y) > 1e12f)
            return;
        // The distance is taken from the last kept point, not from the previous input point, so a
        // dense run of points is thinned out and not lost. With x at 0, 0.005 and 0.01 the second
        // is dropped (2.5e-5) and the third is kept (1e-4).
        if (!kept.empty() && b2DistanceSquared(kept.back(), b2Vec2(p.x, p.y)) <= kEdgeWeldDistanceSquared)
            continue;
        kept.push_back(b2Vec2(p.x, p.y));
    }
    if (kept.size() < 2)
        return;
    // One two-sided segment per pair of kept points (Box2D's chains collide on one side only).
    std::vector<b2EdgeShape> segments(kept.size() - 1);
    std::vector<b2Shape*> shapes;
    shapes.reserve(segments.size());
    for (size_t i = 0; i + 1 < kept.size(); ++i)
    {
        segments[i].SetTwoSided(kept[i], kept[i + 1]);
        segments[i].m_radius = 0.01f;
        // These pointers stay valid because segments got its full size before the loop and does
        // not grow.
        shapes.push_back(&segments[i]);
    }
    b2FixtureDef definition;
    InitDefinition(definition);
    CreateFixtures(definition, body, &shapes);
}

QUARN_IMPLEMENT_SERIALIZE(EdgeCollider2D)
QUARN_IMPLEMENT_ENGINE_CLASS(EdgeCollider2D, nullptr, nullptr, nullptr);
