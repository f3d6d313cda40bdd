#pragma once

#include <cstdint>
#include <vector>

#include "foundation/math/Vector3.h"

class Collider;
class Rigidbody;

// What the physics library reported during a step, kept until the messages of the step are sent.

// A trigger overlap: status 1 enter, 2 leave, 4 stay. A leave is also recorded when one of the
// shapes is released between steps (its collider disabled, deactivated or destroyed), so each
// collider carries its instance ID: delivery skips a side that no longer exists.
struct TriggerRecord
{
    uint32_t status;
    Collider* trigger;
    Collider* other;
    int32_t triggerID;
    int32_t otherID;
};

// One contact point: the colliders of the pair's two shapes (null for a shape gone away), the
// world point and the normal (pointing from side 1 towards side 0).
struct ContactPointRecord
{
    Collider* collider0;
    Collider* collider1;
    Vector3f point;
    Vector3f normal;
};

// A reported actor pair: events 2 start of touch, 4 end, 8 touching; flipped tells the receiver's
// side while the record is delivered (false: side 0). Bodies are null for static actors, colliders
// are the first shape's of each actor; the relative velocity is side 0's minus side 1's.
struct CollisionRecord
{
    uint32_t events = 0;
    bool flipped = false;
    Rigidbody* body0 = nullptr;
    Rigidbody* body1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f normalForce = Vector3f(0, 0, 0);
    Vector3f frictionForce = Vector3f(0, 0, 0);
    Vector3f relativeVelocity = Vector3f(0, 0, 0);
    std::vector<ContactPointRecord> points;
};

// A joint that broke in a step: the breaking impulse and the joint component's instance ID (0 when
// the library joint carried none). After the step its game object gets "OnJointBreak" and the
// component is destroyed.
struct JointBreakRecord
{
    float impulse;
    int32_t jointID;
};
