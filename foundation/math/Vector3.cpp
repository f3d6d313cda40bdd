/*
 * Builds unit vectors, substituting a fixed or perpendicular direction where a length is too small
 * to divide by. OrthoNormalizePair falls back on AnyPerpendicular for its second vector.
 */
#include "foundation/math/Vector3.h"

#include "foundation/math/MathConstants.h"

void OrthoNormalizePair(Vector3f& a, Vector3f& b)
{
    float lengthA = Magnitude(a);
    if (lengthA > kVectorEpsilon)
        a = a / lengthA;
    else
        a = Vector3f(1.0f, 0.0f, 0.0f);

    // The projection is correct only because a already has unit length here.
    b = b - a * Dot(a, b);
    float lengthB = Magnitude(b);
    if (lengthB < kVectorEpsilon)
        b = AnyPerpendicular(a);
    else
        b = b / lengthB;
}

Vector3f AnyPerpendicular(const Vector3f& n)
{
    // The threshold is about √½: in the other branch x² + y² is at least about 0.5, so neither
    // root nears zero. n = (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeStable(const Vector3f& v, float& outScaledInv, float& outLargest)
{
    float value[3];
    float magnitude[3];
    for (int i = 0; i < 3; ++i)
    {
        float m = std::fabs(v[i]);
        if (m < kVectorEpsilon)
        {
            value[i] = 0.0f;
            magnitude[i] = 0.0f;
        }
        else
        {
            value[i] = v[i];
            magnitude[i] = m;
        }
    }

    // Ties go to the lower axis: a later axis wins only when strictly larger.
    int axis = 0;
    if (magnitude[1] > magnitude[axis])
        axis = 1;
    if (magnitude[2] > magnitude[axis])
        axis = 2;

    float largest = magnitude[axis];
    if (largest == 0.0f)
    {
        outScaledInv = 0.0f;
        // With 1 here, the single-output overload computes 0 / 1 = 0 rather than NaN.
        outLargest = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    int i1 = (axis + 1) % 3;
    int i2 = (axis + 2) % 3;
    // Both ratios lie in [-1, 1], so their squares cannot overflow. For (3, 0, 4): axis 2, p =
    // 0.75, q = 0, k = 0.8, result (0.6, 0, 0.8), inverse length 0.8 / 4 = 0.2.
    float p = value[i1] / largest;
    float q = value[i2] / largest;
    float k = 1.0f / std::sqrt(p * p + q * q + 1.0f);

    Vector3f result;
    result[axis] = value[axis] < 0.0f ? -k : k;
    result[i1] = p * k;
    result[i2] = q * k;
    outScaledInv = k;
    outLargest = largest;
    return result;
}

Vector3f NormalizeStable(const Vector3f& v, float& outInvLength)
{
    float scaledInv, largest;
    Vector3f result = NormalizeStable(v, scaledInv, largest);
    outInvLength = scaledInv / largest;
    return result;
}
