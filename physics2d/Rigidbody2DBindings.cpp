// Natives of QuarnEngine.Rigidbody2D over the 2D rigid bodies (a null or destroyed body raises
// NullReferenceException; without the 2D world the forces, moves and live-body setters change
// nothing, and the live-body getters read zeros).
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Vector2.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
// Exposes the 2D rigid body to managed code as free functions: a call arrives with the managed
// `self`, is resolved to a native body, and is forwarded to one method of that body. Resolution is
// layered: Rigidbody2DOf checks the class and raises, BodyOf casts, and LiveBodyOf also asks for
// the 2D world. Which of the last two a function uses decides whether it still acts without a
// world. RegisterRigidbody2DBindings binds the functions to their managed names; they have
// internal linkage, so other code reaches them through the registered pointers.
Object* Rigidbody2DOf(ScriptingObjectPtr self)
{
    // The lookup is made as plain Object, so the class check that follows is what makes BodyOf's
    // static_cast valid. The null test comes first because the check reads the object's class ID.
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kRigidbody2DClassID))
    {
        // Raising leaves the exception pending and control comes back here, so null has to travel
        // up and each caller must test for it before using the body.
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

// The rigid body of `self`, or null with NullReferenceException pending.
Rigidbody2D* BodyOf(ScriptingObjectPtr self)
{
    // The cast needs no check of its own: Rigidbody2DOf has already refused other classes, and
    // null stays null through a static_cast.
    return static_cast<Rigidbody2D*>(Rigidbody2DOf(self));
}

// The body when the 2D world exists (the live body's members mean nothing without it).
Rigidbody2D* LiveBodyOf(ScriptingObjectPtr self)
{
    // BodyOf runs before the world is asked for, so a null `self` raises even when there is no
    // world. A good body without a world gives null with no exception pending, and the caller then
    // does nothing.
    Rigidbody2D* body = BodyOf(self);
    return body != nullptr && GetPhysics2DWorld() != nullptr ? body : nullptr;
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector2f* force)
{
    // Vectors cross from managed code by address, and this one is read only after a body is found.
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->AddForce(*force);
}

void Rigidbody2D_CUSTOM_AddTorque(ScriptingObjectPtr self, float torque)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->AddTorque(torque);
}

void Rigidbody2D_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector2f* value)
{
    // The getter takes BodyOf, so the case without a world is left to GetPosition. The result is
    // written on both paths: the managed variable gets (0, 0) even while an exception is pending.
    const Rigidbody2D* body = BodyOf(self);
    *value = body != nullptr ? body->GetPosition() : Vector2f(0, 0);
}

void Rigidbody2D_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, Vector2f* value)
{
    // Without a world the value is dropped, not kept for a body made later.
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->SetPosition(*value);
}

void Rigidbody2D_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* value)
{
    const Rigidbody2D* body = BodyOf(self);
    *value = body != nullptr ? body->GetVelocity() : Vector2f(0, 0);
}

void Rigidbody2D_CUSTOM_INTERNAL_set_velocity(ScriptingObjectPtr self, Vector2f* value)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->SetVelocity(*value);
}

float Rigidbody2D_Get_rotation(ScriptingObjectPtr self)
{
    const Rigidbody2D* body = BodyOf(self);
    // Scalars are returned by value instead of through a pointer; a failed lookup gives 0 beside
    // the pending exception.
    return body != nullptr ? body->GetRotation() : 0;
}

void Rigidbody2D_Set_rotation(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->SetRotation(value);
}

float Rigidbody2D_Get_angularVelocity(ScriptingObjectPtr self)
{
    const Rigidbody2D* body = BodyOf(self);
    return body != nullptr ? body->GetAngularVelocity() : 0;
}

void Rigidbody2D_Set_angularVelocity(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->SetAngularVelocity(value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, Vector2f* position)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->MovePosition(*position);
}

void Rigidbody2D_CUSTOM_MoveRotation(ScriptingObjectPtr self, float angle)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->MoveRotation(angle);
}

// The serialized settings: read whatever the world, stored whatever the world (the live body
// takes them when there is one).
bool Rigidbody2D_Get_isKinematic(ScriptingObjectPtr self)
{
    const Rigidbody2D* body = BodyOf(self);
    return body != nullptr && body->GetIsKinematic();
}

void Rigidbody2D_Set_isKinematic(ScriptingObjectPtr self, bool value)
{
    // BodyOf and not LiveBodyOf: the call must reach SetIsKinematic before any world exists, or a
    // setting made that early would be lost.
    if (Rigidbody2D* body = BodyOf(self))
        body->SetIsKinematic(value);
}

bool Rigidbody2D_Get_fixedAngle(ScriptingObjectPtr self)
{
    const Rigidbody2D* body = BodyOf(self);
    return body != nullptr && body->GetFixedAngle();
}

void Rigidbody2D_Set_fixedAngle(ScriptingObjectPtr self, bool value)
{
    if (Rigidbody2D* body = BodyOf(self))
        body->SetFixedAngle(value);
}

// Serves the scalar settings with one body. The member pointer is a template argument, not a
// parameter, so each getter yields a plain function with its own address and the (self) signature
// that registration takes. It fits const getters that return float.
template <float (Rigidbody2D::*Getter)() const>
float Rigidbody2D_GetFloat(ScriptingObjectPtr self)
{
    const Rigidbody2D* body = BodyOf(self);
    return body != nullptr ? (body->*Getter)() : 0;
}

// The writing twin of Rigidbody2D_GetFloat. The value goes on unchanged, so limits on mass, drag
// or gravity scale are the business of the setter it is given.
template <void (Rigidbody2D::*Setter)(float)>
void Rigidbody2D_SetFloat(ScriptingObjectPtr self, float value)
{
    if (Rigidbody2D* body = BodyOf(self))
        (body->*Setter)(value);
}

bool Rigidbody2D_CUSTOM_IsSleeping(ScriptingObjectPtr self)
{
    const Rigidbody2D* body = BodyOf(self);
    // A failed lookup reads as awake. With a body but no world, the answer comes from IsSleeping
    // itself, since BodyOf does not look at the world.
    return body != nullptr && body->IsSleeping();
}

void Rigidbody2D_CUSTOM_WakeUp(ScriptingObjectPtr self)
{
    // Waking and sleeping change the live body's state, so unlike the IsSleeping query they go
    // through LiveBodyOf.
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->WakeUp();
}

void Rigidbody2D_CUSTOM_Sleep(ScriptingObjectPtr self)
{
    if (Rigidbody2D* body = LiveBodyOf(self))
        body->Sleep();
}
}  // namespace

// Ties each managed name to its native. The strings are matched at run time, so a misspelt one
// still compiles. Names with INTERNAL_ belong to natives that pass a vector by pointer; those with
// a plain float, bool or no argument use the bare member name.
void RegisterRigidbody2DBindings()
{
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_CALL_AddForce", &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::AddTorque", &Rigidbody2D_CUSTOM_AddTorque);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_get_position", &Rigidbody2D_CUSTOM_INTERNAL_get_position);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_set_position", &Rigidbody2D_CUSTOM_INTERNAL_set_position);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_get_velocity", &Rigidbody2D_CUSTOM_INTERNAL_get_velocity);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_set_velocity", &Rigidbody2D_CUSTOM_INTERNAL_set_velocity);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_rotation", &Rigidbody2D_Get_rotation);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_rotation", &Rigidbody2D_Set_rotation);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_angularVelocity", &Rigidbody2D_Get_angularVelocity);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_angularVelocity", &Rigidbody2D_Set_angularVelocity);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_CALL_MovePosition", &Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::MoveRotation", &Rigidbody2D_CUSTOM_MoveRotation);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_isKinematic", &Rigidbody2D_Get_isKinematic);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_isKinematic", &Rigidbody2D_Set_isKinematic);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_fixedAngle", &Rigidbody2D_Get_fixedAngle);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_fixedAngle", &Rigidbody2D_Set_fixedAngle);
    // The four float properties share one signature, so the compiler cannot notice a getter
    // registered under another property's name; the string and the template argument must be kept
    // in step by hand.
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_mass", &Rigidbody2D_GetFloat<&Rigidbody2D::GetMass>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_mass", &Rigidbody2D_SetFloat<&Rigidbody2D::SetMass>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_gravityScale", &Rigidbody2D_GetFloat<&Rigidbody2D::GetGravityScale>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_gravityScale", &Rigidbody2D_SetFloat<&Rigidbody2D::SetGravityScale>);
    // The managed `drag` is the native linear drag; the angular one has its own pair below.
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_drag", &Rigidbody2D_GetFloat<&Rigidbody2D::GetLinearDrag>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_drag", &Rigidbody2D_SetFloat<&Rigidbody2D::SetLinearDrag>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::get_angularDrag", &Rigidbody2D_GetFloat<&Rigidbody2D::GetAngularDrag>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::set_angularDrag", &Rigidbody2D_SetFloat<&Rigidbody2D::SetAngularDrag>);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::IsSleeping", &Rigidbody2D_CUSTOM_IsSleeping);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::WakeUp", &Rigidbody2D_CUSTOM_WakeUp);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::Sleep", &Rigidbody2D_CUSTOM_Sleep);
}
