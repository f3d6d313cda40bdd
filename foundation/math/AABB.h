#pragma once

#include <limits>

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

class Matrix4x4f;
struct MinMaxAABB;

// Axis-aligned box as centre and half-extent (never negative for a valid box): the stored and
// serialized form.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() : m_Center(), m_Extent() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Grows the box to contain p.
    void Encapsulate(const Vector3f& p);
    // Corner k = centre ± extent, the x sign positive when bit 0 of k is set, y bit 1, z bit 2.
    void GetCorners(Vector3f outCorners[8]) const;

    // Centre (0, 0, 0), extent (0, 0, 0).
    static const AABB zero;
};

// The same box as two corners. The default box is empty: min (+∞, +∞, +∞), max (-∞, -∞, -∞).
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    constexpr MinMaxAABB()
        : m_Min(kInfinity, kInfinity, kInfinity), m_Max(-kInfinity, -kInfinity, -kInfinity) {}
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.m_Center - box.m_Extent), m_Max(box.m_Center + box.m_Extent) {}

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    // Makes the box empty.
    void Init() { *this = MinMaxAABB(); }
    // Empty when min is (+∞, +∞, +∞) on all three axes, or max is (-∞, -∞, -∞) on all three.
    bool IsEmpty() const
    {
        return (m_Min.x == kInfinity && m_Min.y == kInfinity && m_Min.z == kInfinity) ||
               (m_Max.x == -kInfinity && m_Max.y == -kInfinity && m_Max.z == -kInfinity);
    }
    // Grows the box to contain p.
    void Encapsulate(const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (p[i] < m_Min[i])
                m_Min[i] = p[i];
            if (m_Max[i] < p[i])
                m_Max[i] = p[i];
        }
    }
    // Corners in ring order: 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), then 4..7 the same with +z.
    void GetCorners(Vector3f outCorners[8]) const;

    // out = the smallest box holding the non-empty ones of a and b (empty when both are); out may
    // be a or b.
    static void Union(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b);

private:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
};

// Squared distance from p to the box; 0 inside.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);

// The box of the transformed box (centre by the 3×3 part and translation, no w divide; extents
// through the absolute 3×3). out may be in.
void TransformAABB(const AABB& in, const Matrix4x4f& m, AABB& out);
// The box of the box rotated by rotation, then moved by position. out may be in.
void TransformAABBWithPositionRotation(const AABB& in, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The box brought into the local space of position and rotation: the exact inverse of
// TransformAABBWithPositionRotation for a unit rotation. out may be in.
void InverseTransformAABB(const AABB& in, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The tight box of the eight transformed corners (any affine matrix). out may be in.
void TransformAABBByCorners(const AABB& in, const Matrix4x4f& m, AABB& out);
