// The 2D components' access record and the managed Collision2D made from their records. Field
// positions come from the runtime by name, so the managed layout is the only description.
#include "scripting/bindings/Physics2DComponentAccess.h"

#include <cstring>

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"

namespace
{
const Physics2DComponentAccess* g_Access = nullptr;

int FieldOffset(MonoClass* klass, const char* name, bool valueType)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr)
        return -1;
    return (int)mono_field_get_offset(field) - (valueType ? (int)sizeof(MonoObject) : 0);
}
}  // namespace

void SetPhysics2DComponentAccess(const Physics2DComponentAccess* access)
{
    g_Access = access;
}

const Physics2DComponentAccess* GetPhysics2DComponentAccess()
{
    return g_Access;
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
    const int body = FieldOffset(collisionClass, "m_Rigidbody", false);
    const int collider = FieldOffset(collisionClass, "m_Collider", false);
    const int contacts = FieldOffset(collisionClass, "m_Contacts", false);
    const int velocity = FieldOffset(collisionClass, "m_RelativeVelocity", false);
    const int point = FieldOffset(pointClass, "m_Point", true);
    const int normal = FieldOffset(pointClass, "m_Normal", true);
    const int pointCollider = FieldOffset(pointClass, "m_Collider", true);
    const int otherCollider = FieldOffset(pointClass, "m_OtherCollider", true);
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
