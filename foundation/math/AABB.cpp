/*
 * Grows, measures and transforms axis-aligned boxes held either as centre and half-extent or as
 * two corners. AABB::Encapsulate and TransformAABBByCorners gather points in a MinMaxAABB and
 * convert back at the end, while the other three transforms share TransformBox. Functions with an
 * out box finish reading their inputs before they write it, which is what lets out be an input.
 */
#include "foundation/math/AABB.h"

#include <cmath>

#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Matrix4x4.h"

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent())
{
}

void AABB::Encapsulate(const Vector3f& p)
{
    // Adding a point moves one face, which changes both centre and extent: on an axis with centre
    // 0 and extent 1, p = 3 gives -1..3, so centre 1 and extent 2.
    MinMaxAABB box(*this);
    box.Encapsulate(p);
    *this = AABB(box);
}

void AABB::GetCorners(Vector3f outCorners[8]) const
{
    for (int k = 0; k < 8; ++k)
        outCorners[k] = Vector3f((k & 1) ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x,
                                 (k & 2) ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y,
                                 (k & 4) ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z);
}

void MinMaxAABB::GetCorners(Vector3f outCorners[8]) const
{
    const Vector3f mn = m_Min, mx = m_Max;
    // Corners 2 and 3, and likewise 6 and 7, are swapped relative to AABB::GetCorners, so indices
    // from one cannot be used with the other.
    outCorners[0] = Vector3f(mn.x, mn.y, mn.z);
    outCorners[1] = Vector3f(mx.x, mn.y, mn.z);
    outCorners[2] = Vector3f(mx.x, mx.y, mn.z);
    outCorners[3] = Vector3f(mn.x, mx.y, mn.z);
    outCorners[4] = Vector3f(mn.x, mn.y, mx.z);
    outCorners[5] = Vector3f(mx.x, mn.y, mx.z);
    outCorners[6] = Vector3f(mx.x, mx.y, mx.z);
    outCorners[7] = Vector3f(mn.x, mx.y, mx.z);
}

void MinMaxAABB::Union(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (!a.IsEmpty())
        result = a;
    if (!b.IsEmpty())
    {
        // Taking the smaller and larger of b's two corners accepts a b that is inverted on an
        // axis: min 5, max 2 contributes 2..5.
        for (int i = 0; i < 3; ++i)
        {
            result.m_Min[i] = std::fmin(result.m_Min[i], std::fmin(b.m_Min[i], b.m_Max[i]));
            result.m_Max[i] = std::fmax(result.m_Max[i], std::fmax(b.m_Min[i], b.m_Max[i]));
        }
    }
    out = result;
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f d = p - box.m_Center;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Each axis adds just its overshoot past the nearer face. With centre 0 and extent 1, p =
        // (3, 0.5, -2) gives 4 + 0 + 1 = 5.
        const float e = box.m_Extent[i];
        if (d[i] < -e)
            sum += (d[i] + e) * (d[i] + e);
        else if (d[i] > e)
            sum += (d[i] - e) * (d[i] - e);
    }
    return sum;
}

namespace
{
// centre' = R·centre + offset, extent'(i) = Σj |R(i, j)·extent(j)|.
inline void TransformBox(const Matrix3x3f& r, const Vector3f& center, const Vector3f& extent, const Vector3f& offset,
                         AABB& out)
{
    Vector3f c = r.MultiplyVector3(center) + offset;
    Vector3f e;
    for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(r.Get(i, 0) * extent.x) + std::fabs(r.Get(i, 1) * extent.y) + std::fabs(r.Get(i, 2) * extent.z);
    out.m_Center = c;
    out.m_Extent = e;
}
}  // namespace

void TransformAABB(const AABB& in, const Matrix4x4f& m, AABB& out)
{
    TransformBox(Matrix3x3f(m), in.m_Center, in.m_Extent, m.GetPosition(), out);
}

void TransformAABBWithPositionRotation(const AABB& in, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    TransformBox(r, in.m_Center, in.m_Extent, position, out);
}

void InverseTransformAABB(const AABB& in, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // The conjugate inverts a unit rotation. The position is taken off before rotating, so no
    // offset is left to add afterwards.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    TransformBox(r, in.m_Center - position, in.m_Extent, Vector3f(), out);
}

void TransformAABBByCorners(const AABB& in, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    in.GetCorners(corners);
    MinMaxAABB box;
    for (const Vector3f& c : corners)
        box.Encapsulate(m.MultiplyPoint3(c));
    out = AABB(box);
}
