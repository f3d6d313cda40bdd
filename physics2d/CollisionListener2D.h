#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include <box2d/b2_world_callbacks.h>

#include "foundation/math/Vector2.h"

class Collider2D;
class Rigidbody2D;

// One touching pair of colliders, however many fixture contacts it has. Collider A and B keep
// the order of the fixtures of the contact that made the record; points, normal and relative
// velocity are those captured when the pair entered.
struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int pointCount = 0;
    int contactCount = 0;
    Vector2f normal;  // from A toward B
    Vector2f points[2];
    Vector2f relativeVelocity;  // B's minus A's at the first point
    int state = 0;              // 0 drop silently, 1 entered, 2 exited, 3 staying
    bool seenFromA = false;     // true while A's game object receives the message
    bool isTrigger = false;
};

// Turns the world's contact callbacks into records during a step, and after the step into
// "OnCollision*2D" and "OnTrigger*2D" messages to both game objects of each pair.
class CollisionListener2D : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    void ReportContacts();
    // The collider's records are dropped at the next report without messages.
    void InvalidateCollider(Collider2D* collider);
    // The collider's records are removed at once (only marked while reporting).
    void RemoveCollider(Collider2D* collider);
    void Clear() { m_Records.clear(); }
    size_t GetRecordCount() const { return m_Records.size(); }
    bool IsReporting() const { return m_Reporting; }

private:
    // The pair keyed by instance IDs, the smaller first.
    typedef std::pair<int32_t, int32_t> PairKey;
    static PairKey KeyOf(Collider2D* a, Collider2D* b);

    std::map<PairKey, ContactRecord2D> m_Records;
    bool m_Reporting = false;
};

CollisionListener2D& GetCollisionListener2D();

// The managed Collision2D of a record as its current receiver sees it (a ScriptingObjectPtr);
// null without scripting.
void* CreateCollision2D(const ContactRecord2D& record);
