// The managed Collision and ContactPoint, and Collision2D and ContactPoint2D, made from the physics
// components' records. Field
// positions come from the runtime by name, so the managed layout is the only description.
#include "scripting/bindings/PhysicsCollision.h"

#include <cstring>

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"

namespace
{
// The field's offset from the start of the object (reference types) or of the value (structs, whose
// runtime offsets count the object header); -1 when missing.
int CollisionFieldOffset(MonoClass* klass, const char* name, bool valueType)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr)
        return -1;
    return (int)mono_field_get_offset(field) - (valueType ? (int)sizeof(MonoObject) : 0);
}
}  // namespace

ScriptingObjectPtr CreateManagedCollision(const ManagedCollisionData& data)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    MonoClass* collisionClass = reinterpret_cast<MonoClass*>(classes.collision);
    MonoClass* pointClass = reinterpret_cast<MonoClass*>(classes.contactPoint);
    if (collisionClass == nullptr || pointClass == nullptr)
        return nullptr;
    const int velocity = CollisionFieldOffset(collisionClass, "m_RelativeVelocity", false);
    const int body = CollisionFieldOffset(collisionClass, "m_Rigidbody", false);
    const int collider = CollisionFieldOffset(collisionClass, "m_Collider", false);
    const int contacts = CollisionFieldOffset(collisionClass, "m_Contacts", false);
    const int point = CollisionFieldOffset(pointClass, "m_Point", true);
    const int normal = CollisionFieldOffset(pointClass, "m_Normal", true);
    const int thisCollider = CollisionFieldOffset(pointClass, "m_ThisCollider", true);
    const int otherCollider = CollisionFieldOffset(pointClass, "m_OtherCollider", true);
    if (velocity < 0 || body < 0 || collider < 0 || contacts < 0 || point < 0 || normal < 0 || thisCollider < 0 ||
        otherCollider < 0)
        return nullptr;

    ScriptingObjectPtr collision = CreateScriptingObject(classes.collision);
    if (collision == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(ToMono(collision));
    std::memcpy(base + velocity, &data.relativeVelocity, sizeof(Vector3f));
    StoreScriptingReference(base + body, GetOrCreateScriptingWrapper(data.rigidbody));
    StoreScriptingReference(base + collider, GetOrCreateScriptingWrapper(data.collider));

    ScriptingArrayPtr array = CreateScriptingArray(classes.contactPoint, data.pointCount);
    const size_t elementSize = (size_t)mono_class_array_element_size(pointClass);
    for (size_t i = 0; i < data.pointCount; ++i)
    {
        char* element = static_cast<char*>(GetScriptingArrayElementAddress(array, i, elementSize));
        const ManagedContactPointData& source = data.points[i];
        std::memcpy(element + point, &source.point, sizeof(Vector3f));
        std::memcpy(element + normal, &source.normal, sizeof(Vector3f));
        StoreScriptingReference(element + thisCollider, GetOrCreateScriptingWrapper(source.thisCollider));
        StoreScriptingReference(element + otherCollider, GetOrCreateScriptingWrapper(source.otherCollider));
    }
    StoreScriptingReference(base + contacts, AsScriptingObject(array));
    return collision;
}

ScriptingObjectPtr CreateManagedControllerColliderHit(const ManagedControllerColliderHitData& data)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    MonoClass* hitClass = reinterpret_cast<MonoClass*>(manager->GetCommonClasses().controllerColliderHit);
    if (hitClass == nullptr)
        return nullptr;
    const int controller = CollisionFieldOffset(hitClass, "m_Controller", false);
    const int collider = CollisionFieldOffset(hitClass, "m_Collider", false);
    const int point = CollisionFieldOffset(hitClass, "m_Point", false);
    const int normal = CollisionFieldOffset(hitClass, "m_Normal", false);
    const int direction = CollisionFieldOffset(hitClass, "m_MoveDirection", false);
    const int length = CollisionFieldOffset(hitClass, "m_MoveLength", false);
    if (controller < 0 || collider < 0 || point < 0 || normal < 0 || direction < 0 || length < 0)
        return nullptr;
    ScriptingObjectPtr hit = CreateScriptingObject(manager->GetCommonClasses().controllerColliderHit);
    if (hit == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(ToMono(hit));
    StoreScriptingReference(base + controller, GetOrCreateScriptingWrapper(data.controller));
    StoreScriptingReference(base + collider, GetOrCreateScriptingWrapper(data.collider));
    std::memcpy(base + point, &data.point, sizeof(Vector3f));
    std::memcpy(base + normal, &data.normal, sizeof(Vector3f));
    std::memcpy(base + direction, &data.moveDirection, sizeof(Vector3f));
    std::memcpy(base + length, &data.moveLength, sizeof(float));
    return hit;
}

ScriptingObjectPtr CreateManagedCollision2D(const ManagedCollision2DData& data)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    MonoClass* collisionClass = reinterpret_cast<MonoClass*>(classes.collision2D);
    MonoClass* pointClass = reinterpret_cast<MonoClass*>(classes.contactPoint2D);
    if (collisionClass == nullptr || pointClass == nullptr)
        return nullptr;
    const int body = CollisionFieldOffset(collisionClass, "m_Rigidbody", false);
    const int collider = CollisionFieldOffset(collisionClass, "m_Collider", false);
    const int contacts = CollisionFieldOffset(collisionClass, "m_Contacts", false);
    const int velocity = CollisionFieldOffset(collisionClass, "m_RelativeVelocity", false);
    const int point = CollisionFieldOffset(pointClass, "m_Point", true);
    const int normal = CollisionFieldOffset(pointClass, "m_Normal", true);
    const int pointCollider = CollisionFieldOffset(pointClass, "m_Collider", true);
    const int otherCollider = CollisionFieldOffset(pointClass, "m_OtherCollider", true);
    if (body < 0 || collider < 0 || contacts < 0 || velocity < 0 || point < 0 || normal < 0 || pointCollider < 0 ||
        otherCollider < 0)
        return nullptr;

    ScriptingObjectPtr collision = CreateScriptingObject(classes.collision2D);
    if (collision == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(ToMono(collision));
    StoreScriptingReference(base + body, GetOrCreateScriptingWrapper(data.rigidbody));
    StoreScriptingReference(base + collider, GetOrCreateScriptingWrapper(data.collider));
    std::memcpy(base + velocity, &data.relativeVelocity, sizeof(Vector2f));
    ScriptingArrayPtr array = CreateScriptingArray(classes.contactPoint2D, data.pointCount);
    const size_t elementSize = (size_t)mono_class_array_element_size(pointClass);
    for (size_t i = 0; i < data.pointCount; ++i)
    {
        char* element = static_cast<char*>(GetScriptingArrayElementAddress(array, i, elementSize));
        const ManagedContactPoint2DData& source = data.points[i];
        std::memcpy(element + point, &source.point, sizeof(Vector2f));
        std::memcpy(element + normal, &source.normal, sizeof(Vector2f));
        StoreScriptingReference(element + pointCollider, GetOrCreateScriptingWrapper(source.collider));
        StoreScriptingReference(element + otherCollider, GetOrCreateScriptingWrapper(source.otherCollider));
    }
    StoreScriptingReference(base + contacts, AsScriptingObject(array));
    return collision;
}
