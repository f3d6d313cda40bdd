// Natives of QuarnEngine.Matrix4x4.
#include "foundation/math/Matrix4x4.h"
#include "scripting/InternalCalls.h"

namespace
{
// Translation × rotation × scale, column-major; the quaternion is used as given (not normalised).
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}
}

void RegisterMatrix4x4Bindings()
{
    RegisterInternalCall("QuarnEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_CUSTOM_INTERNAL_CALL_TRS);
}
