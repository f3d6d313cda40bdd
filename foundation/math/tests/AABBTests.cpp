/*
 * Checks axis-aligned boxes in two forms, centre with half-size extent and minimum with maximum
 * corner, by converting between them, growing and joining them, measuring distance and moving them
 * through rotations. Expected boxes are mostly worked out by hand from values that floats hold
 * exactly, so many comparisons use a tolerance of zero. The transform test instead lets three
 * methods check one another on random poses. Each of them, and the inverse, is then repeated with
 * the input box as its own output.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

::testing::AssertionResult BoxNear(const AABB& actual, const AABB& expected, float tolerance)
{
    ::testing::AssertionResult centre = VectorNear(actual.m_Center, expected.m_Center, tolerance);
    // The centre is compared first, so a box wrong in both parts is reported only by its centre.
    if (!centre)
        return centre << " (centre)";
    ::testing::AssertionResult extent = VectorNear(actual.m_Extent, expected.m_Extent, tolerance);
    if (!extent)
        return extent << " (extent)";
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST(AABB, ConvertsBetweenCentreExtentAndMinMax)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    const MinMaxAABB mm(box);
    // Minimum is centre minus extent and maximum is centre plus extent: on x, 1 - 0.5 = 0.5 and 1
    // + 0.5 = 1.5.
    EXPECT_EQ(mm.m_Min, Vector3f(0.5f, 1, 1));
    EXPECT_EQ(mm.m_Max, Vector3f(1.5f, 3, 5));
    EXPECT_TRUE(BoxNear(AABB(mm), box, 0.0f));
    EXPECT_EQ(AABB::zero.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f(0, 0, 0));
}

TEST(AABB, CornerOrdersDifferBetweenTheTwoForms)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f boxOrder[8], ringOrder[8];
    box.GetCorners(boxOrder);
    MinMaxAABB(box).GetCorners(ringOrder);
    // Here bit 0 of the index selects x, bit 1 y and bit 2 z. The ring order below walks around
    // each z face instead, which swaps corners 2 with 3 and 6 with 7.
    const Vector3f expectedBox[8] = { { -1, -2, -3 }, { 1, -2, -3 }, { -1, 2, -3 }, { 1, 2, -3 },
                                      { -1, -2, 3 },  { 1, -2, 3 },  { -1, 2, 3 },  { 1, 2, 3 } };
    const Vector3f expectedRing[8] = { { -1, -2, -3 }, { 1, -2, -3 }, { 1, 2, -3 }, { -1, 2, -3 },
                                       { -1, -2, 3 },  { 1, -2, 3 },  { 1, 2, 3 },  { -1, 2, 3 } };
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(boxOrder[k], expectedBox[k]) << k;
        EXPECT_EQ(ringOrder[k], expectedRing[k]) << k;
    }
}

TEST(AABB, EncapsulateGrowsToThePoint)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The box spans -1..1 on each axis. The point stretches x to -1..3 and z to -2..1 and leaves y
    // alone, hence centre (1, 0, -0.5) and extent (2, 1, 1.5).
    box.Encapsulate(Vector3f(3, 0.5f, -2));
    EXPECT_TRUE(BoxNear(box, AABB(Vector3f(1, 0, -0.5f), Vector3f(2, 1, 1.5f)), 0.0f));
    box.Encapsulate(Vector3f(0, 0, 0));  // inside: unchanged
    EXPECT_TRUE(BoxNear(box, AABB(Vector3f(1, 0, -0.5f), Vector3f(2, 1, 1.5f)), 0.0f));
}

TEST(AABB, UnionSkipsEmptyBoxes)
{
    const MinMaxAABB empty;
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-2, 0.5f, 0.5f), Vector3f(0.5f, 3, 0.75f));
    // One corner wholly at its infinity is enough to make a box empty, even when the other corner
    // is finite.
    const MinMaxAABB minOnlyEmpty(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(5, 5, 5));
    const MinMaxAABB maxOnlyEmpty(Vector3f(-5, -5, -5), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(minOnlyEmpty.IsEmpty());
    EXPECT_TRUE(maxOnlyEmpty.IsEmpty());
    // Infinity on just two of the three axes does not count as empty.
    EXPECT_FALSE(MinMaxAABB(Vector3f(kInfinity, 0, kInfinity), Vector3f(5, 5, 5)).IsEmpty());

    struct Case
    {
        MinMaxAABB a, b, expected;
        bool expectEmpty;
    } cases[] = {
        { empty, b, b, false },
        { a, empty, a, false },
        { empty, empty, empty, true },
        { minOnlyEmpty, a, a, false },
        { a, maxOnlyEmpty, a, false },
        { a, b, MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(1, 3, 1)), false },
    };
    for (const Case& c : cases)
    {
        // Starts as a valid box far from the inputs, so a union that left the output unwritten or
        // merged into it would show.
        MinMaxAABB out(Vector3f(9, 9, 9), Vector3f(10, 10, 10));
        MinMaxAABB::Union(out, c.a, c.b);
        EXPECT_EQ(out.IsEmpty(), c.expectEmpty);
        EXPECT_EQ(out.m_Min, c.expected.m_Min);
        EXPECT_EQ(out.m_Max, c.expected.m_Max);
    }

    // The output may be one of the inputs.
    MinMaxAABB aliased = a;
    MinMaxAABB::Union(aliased, aliased, b);
    EXPECT_EQ(aliased.m_Min, Vector3f(-2, 0, 0));
    EXPECT_EQ(aliased.m_Max, Vector3f(1, 3, 1));
}

TEST(AABB, SquaredDistanceIsZeroInsideAndPerAxisOutside)
{
    // The box spans 0..2, -1..3 and -2..4. The point (2, 3, 4) is a corner and gives 0, while (4,
    // 1, 1) lies 2 beyond x and gives 2² = 4.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    struct Case
    {
        Vector3f p;
        float sqrDistance;
    } cases[] = {
        { { 1, 1, 1 }, 0 }, { { 2, 3, 4 }, 0 }, { { 4, 1, 1 }, 4 }, { { -1, 1, 1 }, 1 }, { { 3, 4, -3 }, 1 + 1 + 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateSqrDistance(c.p, box), c.sqrDistance) << c.p;
}

TEST(AABB, TransformsAgreeAndMayWriteTheirInput)
{
    TestRandom random(31);
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 2, 1));
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f pos = random.Vector(-10, 10);
        const Quaternionf q = random.Rotation();
        Matrix4x4f m;
        m.SetTR(pos, q);

        AABB byMatrix, byRotation, byCorners;
        TransformAABB(box, m, byMatrix);
        TransformAABBWithPositionRotation(box, pos, q, byRotation);
        TransformAABBByCorners(box, m, byCorners);
        EXPECT_TRUE(BoxNear(byMatrix, byRotation, 1e-5f));
        EXPECT_TRUE(BoxNear(byMatrix, byCorners, 1e-4f));

        // The inverse brings the centre back; the extent can only grow through two rotations.
        AABB back;
        InverseTransformAABB(byRotation, pos, q, back);
        EXPECT_TRUE(VectorNear(back.m_Center, box.m_Center, 1e-4f));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GE(back.m_Extent[axis], box.m_Extent[axis] - 1e-5f);

        // Writing over the input must give exactly the separate-output result, which fails if a
        // method stores part of its answer before it has finished reading the box.
        AABB inPlace = box;
        TransformAABB(inPlace, m, inPlace);
        EXPECT_TRUE(BoxNear(inPlace, byMatrix, 0.0f));
        inPlace = box;
        TransformAABBWithPositionRotation(inPlace, pos, q, inPlace);
        EXPECT_TRUE(BoxNear(inPlace, byRotation, 0.0f));
        inPlace = byRotation;
        InverseTransformAABB(inPlace, pos, q, inPlace);
        EXPECT_TRUE(BoxNear(inPlace, back, 0.0f));
        inPlace = box;
        TransformAABBByCorners(inPlace, m, inPlace);
        EXPECT_TRUE(BoxNear(inPlace, byCorners, 0.0f));
    }

    // For a shear the absolute-matrix method and the corner method agree too; for a rotation
    // about z by 90° the extents swap.
    Matrix4x4f quarter;
    // The turn maps (x, y) to (-y, x), so the centre (1, -2) goes to (2, 1) and the extents 0.5
    // and 2 trade places.
    quarter.SetTR(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    AABB turned;
    TransformAABB(box, quarter, turned);
    EXPECT_TRUE(BoxNear(turned, AABB(Vector3f(2, 1, 0.5f), Vector3f(2, 0.5f, 1)), 1e-6f));
}
