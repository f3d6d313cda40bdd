// Natives of QuarnEngine.Quaternion: the rotation conversions that need trigonometry. They touch no
// engine object; value types arrive by address.
#include <cmath>

#include "foundation/Log.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "scripting/InternalCalls.h"

namespace
{
constexpr float kPI = 3.1415927f;
constexpr float kLengthEpsilon = 0.00001f;

// angle degrees about axis; a zero (or NaN) axis gives the identity. The axis need not be unit.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis)
{
    const float length = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
    if (!(length > 0.000001f))
        return Quaternionf::identity();
    const float half = ((angle / 360.0f) * 2.0f * kPI) * 0.5f;
    const float s = std::sin(half) / length;
    return Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    return RotationBetweenVectors(*from, *to);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf result = Quaternionf::identity();
    if (LookDirectionToQuaternion(*forward, *upwards, result))
        return result;
    const float length = Magnitude(*forward);
    if (length > kLengthEpsilon)
    {
        // Up parallel to forward: the shortest turn of the forward axis onto the direction.
        Matrix3x3f m;
        m.SetRotationBetween(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
        MatrixToQuaternion(m, result);
        return result;
    }
    LogMessage("Look rotation viewing vector is zero", 0, "", 0, kLogModeLog, 0, 0);
    return Quaternionf::identity();
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* from, const Quaternionf* to, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return Slerp(*from, *to, t);
}

// The conjugate, not divided by the squared length.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation)
{
    return Conjugate(*rotation);
}

// Normalised first; a (nearly) zero quaternion converts as the identity.
Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation)
{
    const float length = Magnitude(*rotation);
    const Quaternionf unit = length < kLengthEpsilon ? Quaternionf::identity() : *rotation / length;
    return QuaternionToEuler(unit);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}
}

void RegisterQuaternionBindings()
{
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_AngleAxis", &Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis);
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_FromToRotation",
                         &Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation);
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_LookRotation", &Quaternion_CUSTOM_INTERNAL_CALL_LookRotation);
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_Slerp", &Quaternion_CUSTOM_INTERNAL_CALL_Slerp);
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_CUSTOM_INTERNAL_CALL_Inverse);
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                         &Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad);
    RegisterInternalCall("QuarnEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                         &Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad);
}
