/*
 * Turns Box2D's contact callbacks, which come per pair of fixtures, into enter, stay and exit
 * messages per pair of colliders. Each pair has one record in m_Records; BeginContact and
 * EndContact count its touching fixtures and set its state (0 dropped, 1 entering, 2 leaving, 3
 * staying), and PreSolve adds the geometry of a new touch. ReportContacts then walks the records,
 * sends the messages and either keeps a record as staying or erases it. During that walk
 * m_Reporting stops EndContact from changing records and RemoveCollider from erasing them.
 */
#include "physics2d/CollisionListener2D.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"
#include "scripting/bindings/PhysicsCollision.h"

namespace
{
// Null when the fixture's user data holds no collider; the callbacks then ignore the contact.
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

bool LiveAndEnabled(Collider2D* collider)
{
    return collider->GetEnabled() && collider->IsActive();
}

// v + omega x (p - c) in the plane.
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& point)
{
    // With omega 2 and a point 1 above the centre of mass, r is (0, 1) and the spin adds (-2, 0).
    const b2Vec2 r = point - body.GetWorldCenter();
    const float omega = body.GetAngularVelocity();
    return body.GetLinearVelocity() + b2Vec2(-omega * r.y, omega * r.x);
}
}  // namespace

CollisionListener2D& GetCollisionListener2D()
{
    static CollisionListener2D* listener = new CollisionListener2D();
    return *listener;
}

CollisionListener2D::PairKey CollisionListener2D::KeyOf(Collider2D* a, Collider2D* b)
{
    const int32_t ia = a->GetInstanceID();
    const int32_t ib = b->GetInstanceID();
    // The smaller ID goes first, so colliders 7 and 3 share the key (3, 7) whichever of them Box2D
    // presents as A.
    return ia < ib ? PairKey(ia, ib) : PairKey(ib, ia);
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Records.find(KeyOf(a, b));
    if (found != m_Records.end())
    {
        ContactRecord2D& record = found->second;
        // Counts touching fixture pairs: a box resting on two segments of an edge collider has 2,
        // and leaving one segment brings it to 1 without ending the touch.
        ++record.contactCount;
        // Left and touched again before the report: staying. A further fixture of a staying pair
        // does not enter the pair a second time.
        if (record.state == 2)
            record.state = 3;
        else if (record.state == 0)
            record.state = 1;
        return;
    }
    ContactRecord2D record;
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.contactCount = 1;
    record.state = 1;
    // One sensor is enough to make the pair a trigger pair, and the choice holds for the life of
    // the record.
    record.isTrigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    m_Records.emplace(KeyOf(a, b), record);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    // A message handler that destroys fixtures makes Box2D end their contacts in the middle of the
    // walk; such calls leave the records alone.
    if (m_Reporting)
        return;
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Records.find(KeyOf(a, b));
    if (found == m_Records.end())
        return;
    ContactRecord2D& record = found->second;
    if (--record.contactCount > 0)
        return;
    record.contactCount = 0;
    // An exit is due only if both colliders are still enabled and active; otherwise the record is
    // dropped without a message.
    if (record.state != 0)
        record.state = LiveAndEnabled(a) && LiveAndEnabled(b) ? 2 : 0;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    // Only an entering pair is measured, so later stay and exit messages carry the values stored
    // at the enter.
    auto found = m_Records.find(KeyOf(a, b));
    if (found == m_Records.end() || found->second.state != 1)
        return;
    ContactRecord2D& record = found->second;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    // The record keeps its own A and B; a contact presenting them the other way round is turned.
    const bool flipped = record.colliderA != a;
    b2Body* bodyA = fa->GetBody();
    b2Body* bodyB = fb->GetBody();
    b2WorldManifold world;
    world.Initialize(contact->GetManifold(), bodyA->GetTransform(), fa->GetShape()->m_radius, bodyB->GetTransform(),
                     fb->GetShape()->m_radius);
    record.pointCount = contact->GetManifold()->pointCount;
    // Box2D's world normal points from fixture A to fixture B; after the turn it points from the
    // record's A to its B.
    const b2Vec2 normal = flipped ? -world.normal : world.normal;
    record.normal = Vector2f(normal.x, normal.y);
    for (int i = 0; i < record.pointCount && i < 2; ++i)
        record.points[i] = Vector2f(world.points[i].x, world.points[i].y);
    if (record.pointCount > 0)
    {
        b2Vec2 v = PointVelocity(*bodyB, world.points[0]) - PointVelocity(*bodyA, world.points[0]);
        if (flipped)
            v = -v;
        record.relativeVelocity = Vector2f(v.x, v.y);
    }
}

void CollisionListener2D::InvalidateCollider(Collider2D* collider)
{
    // The records stay in the map, so this is harmless to a running walk, and a new BeginContact
    // can turn state 0 back into entering.
    for (auto& entry : m_Records)
        if (entry.second.colliderA == collider || entry.second.colliderB == collider)
            entry.second.state = 0;
}

void CollisionListener2D::RemoveCollider(Collider2D* collider)
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        if (it->second.colliderA != collider && it->second.colliderB != collider)
            ++it;
        else if (m_Reporting)
        {
            // The walk of ReportContacts holds an iterator: mark, it removes the record.
            it->second.state = 0;
            ++it;
        }
        else
            it = m_Records.erase(it);
    }
}

void CollisionListener2D::ReportContacts()
{
    m_Reporting = true;
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        ContactRecord2D& record = it->second;
        if (record.state == 0)
        {
            it = m_Records.erase(it);
            continue;
        }
        const int state = record.state;
        MessageData data;
        if (record.isTrigger)
        {
            const EngineMessage& message = state == 1 ? kTriggerEnter2D : state == 2 ? kTriggerExit2D : kTriggerStay2D;
            data.SetObject(record.colliderB, kCollider2DClassID);
            record.colliderA->SendMessage(message, data);
            // The first handler may have disabled or removed a collider, which sets the state to
            // 0; the second side then gets no message.
            if (record.state != 0)
            {
                MessageData other;
                other.SetObject(record.colliderA, kCollider2DClassID);
                record.colliderB->SendMessage(message, other);
            }
        }
        else
        {
            const EngineMessage& message = state == 1 ? kEnterContact2D : state == 2 ? kExitContact2D : kStayContact2D;
            data.type = kCollision2DMessageParameter;
            data.data = (intptr_t)&record;
            // CreateCollision2D chooses the sides by this flag, so it must be set before each of
            // the two messages.
            record.seenFromA = true;
            record.colliderA->SendMessage(message, data);
            record.seenFromA = false;
            if (record.state != 0)
                record.colliderB->SendMessage(message, data);
        }
        if (record.state == 1 || record.state == 3)
        {
            record.state = 3;
            ++it;
        }
        else
            it = m_Records.erase(it);
    }
    m_Reporting = false;
}

void* CreateCollision2D(const ContactRecord2D& record)
{
    // Each side sees the other's body and collider, and its own velocity minus the other's. If A
    // rests and B moves at (-3, 0), the record holds (-3, 0): B gets that, A gets (3, 0).
    const bool a = record.seenFromA;
    ManagedContactPoint2DData points[2];
    for (int i = 0; i < record.pointCount && i < 2; ++i)
        points[i] = ManagedContactPoint2DData{record.points[i], a ? -record.normal : record.normal,
                                              a ? (Object*)record.colliderB : (Object*)record.colliderA,
                                              a ? (Object*)record.colliderA : (Object*)record.colliderB};
    ManagedCollision2DData data;
    data.rigidbody = a ? (Object*)record.rigidbodyB : (Object*)record.rigidbodyA;
    data.collider = a ? (Object*)record.colliderB : (Object*)record.colliderA;
    data.relativeVelocity = a ? -record.relativeVelocity : record.relativeVelocity;
    data.points = points;
    data.pointCount = (size_t)std::min(2, record.pointCount);
    return CreateManagedCollision2D(data);
}
