/*
 * Checks the small building blocks that animation evaluation rests on, using hand-worked numbers:
 * quaternion and transform arithmetic, typed value arrays with their masks, human poses, motion
 * outputs, and the tables of muscle and plug names. Each test builds its own records, passes them
 * through the free functions and compares the fields. Inside a test the steps share those records,
 * so many expected numbers depend on what an earlier call left behind, and moving a step can
 * change later results. Computed floats are mostly compared within a tolerance, while plain copies
 * are often compared exactly.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "animation/KinervaMemory.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/Math.h"
#include "animation/kinerva/MotionOutput.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/ValueArray.h"

using namespace kinerva;

namespace
{
// The tolerance is absolute and applies to each component. Signs count, so q and -q fail here
// although they are one rotation; use ExpectSameRotation where the sign may flip.
void ExpectNear4(const float4& expected, const float4& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}
void ExpectNearXform(const xform& expected, const xform& actual, float tolerance = 1e-5f)
{
    ExpectNear4(expected.t, actual.t, tolerance);
    ExpectNear4(expected.q, actual.q, tolerance);
    ExpectNear4(expected.s, actual.s, tolerance);
}
// The same rotation whatever the sign.
void ExpectSameRotation(const float4& expected, const float4& actual)
{
    // The dot product of two unit quaternions is the cosine of half the angle between them, so 1
    // and -1 both mean the same rotation. Both arguments must have unit length. The cosine is flat
    // near 1, so a tolerance of 1e-5 still lets through about half a degree.
    EXPECT_NEAR(1.0f, std::fabs(Dot4(expected, actual)), 1e-5f);
}
// The raw components have a squared length of 0.90 here and 0.99 below, so both need normalising
// before they can serve as rotations.
const float4 kTurn = QuatNormalize(float4(0.1f, 0.7f, -0.2f, 0.6f));
const float4 kTilt = QuatNormalize(float4(-0.5f, 0.1f, 0.3f, 0.8f));

// Different seeds give different translations and rotations, so a goal copied from the wrong index
// shows up. Seed 0.3 gives the translation (0.3, -0.6, 0.5).
xform SomeXform(float seed)
{
    return MakeXform(float4(seed, -2 * seed, 0.5f, 0), QuatNormalize(float4(seed, 0.2f, -0.3f, 0.9f)),
                     float4(1, 1, 1, 1));
}
}  // namespace

TEST(KinervaMath, QuaternionAndTransformIdentities)
{
    ExpectNear4(kTurn, QuatMul(QuatIdentity(), kTurn));
    ExpectNear4(kTurn, QuatMul(kTurn, QuatIdentity()));
    // A plain average of q and -q is zero and has no direction. Getting kTurn back shows that the
    // second input is flipped to the side of the first before mixing.
    ExpectNear4(kTurn, QuatBlend(kTurn, -kTurn, 0.5f));
    // At blend weight 0 the first input still comes back normalised, not at its length of 3.
    // QuatWeight below does the same at weight 1 for an input of length 2.
    ExpectNear4(QuatNormalize(kTurn * 3.0f), QuatBlend(kTurn * 3.0f, kTilt, 0));
    ExpectNear4(QuatIdentity(), QuatWeight(kTurn, 0));
    ExpectNear4(kTurn, QuatWeight(kTurn * 2.0f, 1));

    // Rotating (1, 0, 0) a quarter turn about z gives (0, 1, 0); QuatMul(a, b) applies b first.
    const float4 quarterZ(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    const float4 quarterX(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
    ExpectNear4(float4(0, 1, 0, 0), QuatRotate(quarterZ, float4(1, 0, 0, 0)));
    // The order matters for this pair: z first takes (1, 0, 0) to (0, 1, 0) and x then takes that
    // to (0, 0, 1). With x first the vector would stay put and end at (0, 1, 0).
    ExpectNear4(QuatRotate(quarterX, QuatRotate(quarterZ, float4(1, 0, 0, 0))),
                QuatRotate(QuatMul(quarterX, quarterZ), float4(1, 0, 0, 0)));

    // Scales blend geometrically: 2^0.5 * 8^0.5 = 4, where a linear blend would give 5.
    ExpectNear4(float4(4, 4, 4, 1), ScaleBlend(float4(2, 2, 2, 1), float4(8, 8, 8, 1), 0.5f));
    // With mixed signs the magnitudes blend and one sign is chosen. At exactly 0.5 the result is
    // still negative; just above, it takes the sign of the second input. The magnitude at 0.51 is
    // 2^0.49 * 8^0.51, about 4.06, hence the wider tolerance.
    EXPECT_NEAR(-4.0f, ScaleBlend(-2.0f, 8.0f, 0.5f), 1e-5f);
    EXPECT_NEAR(4.0f, ScaleBlend(-2.0f, 8.0f, 0.51f), 0.1f);

    const xform x = MakeXform(float4(1, 2, 3, 0), kTurn, float4(2, 1, 0.5f, 1));
    ExpectNearXform(x, XformMul(XformIdentity(), x));
    ExpectNearXform(x, XformMul(x, XformIdentity()));
    const xform b = MakeXform(float4(-1, 4, 0.5f, 0), kTilt, float4(1, 1, 1, 1));
    const xform c = MakeXform(float4(3, -2, 1, 0), kTurn, float4(1, 1, 1, 1));
    // XformRelativeTo takes the combined transform first and the base second, and undoes a
    // multiplication by the base on the left. Both factors have unit scale here.
    ExpectNearXform(c, XformRelativeTo(XformMul(b, c), b));

    EXPECT_NEAR(0.25f, SafeReciprocal(4.0f), 1e-7f);
    // Zero gives infinity and not NaN, so a caller may pass 0 but must expect an infinite result.
    EXPECT_TRUE(std::isinf(SafeReciprocal(0.0f)));
    EXPECT_FALSE(std::isnan(SafeReciprocal(0.0f)));
    EXPECT_NEAR(1.0f / 3.0f, Rsqrt(9.0f), 1e-7f);
}

TEST(ValueArrays, ConstantsSlotsAndLookup)
{
    memory::KinervaAllocator allocator;
    const uint32_t types[] = {kFloatType, kBoolType, kTriggerType, kFloatType, kPositionType, 2};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 6, allocator);
    ASSERT_NE(nullptr, constant);
    // Slots count separately for each storage array, not over the whole list. The floats at
    // entries 0 and 3 get slots 0 and 1; bool and trigger share one array, so they also get 0 and
    // 1.
    const uint32_t slots[] = {0, 0, 1, 1, 0, 0};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(slots[i], constant->m_ValueArray[i].m_Index) << i;

    constant->m_ValueArray[1].m_ID = 77;
    constant->m_ValueArray[3].m_ID = 77;
    // Entries 1 and 3 carry the same ID, and the lookup returns the first. An unknown ID and a
    // null constant both give -1.
    EXPECT_EQ(1, FindValueIndex(constant, 77));
    EXPECT_EQ(-1, FindValueIndex(constant, 78));
    EXPECT_EQ(-1, FindValueIndex(nullptr, 77));

    // The count cuts the clone to the first entries, here 0 and 1, with their IDs. A count of 0
    // still yields a record, but its array pointer is null.
    ValueArrayConstant* clone = CloneValueArrayConstant(*constant, 2, allocator);
    EXPECT_EQ(2u, clone->m_ValueArray.m_Count);
    EXPECT_EQ(77u, clone->m_ValueArray[1].m_ID);
    ValueArrayConstant* none = CloneValueArrayConstant(*constant, 0, allocator);
    EXPECT_TRUE(none->m_ValueArray.m_Data.IsNull());

    ValueArray* values = CreateValueArray(*constant, allocator);
    EXPECT_EQ(2u, values->m_Bool.m_Count);
    EXPECT_EQ(2u, values->m_Float.m_Count);
    EXPECT_EQ(1u, values->m_Position.m_Count);
    EXPECT_EQ(0u, values->m_Quaternion.m_Count);
    EXPECT_TRUE(values->m_Quaternion.m_Data.IsNull());
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    // The mask made by this call has no bytes for the two bools, although the values hold them, so
    // a bool slot must not be used as an index into this mask.
    EXPECT_EQ(0u, mask->m_Bool.m_Count);
    EXPECT_EQ(2u, mask->m_Float.m_Count);

    ValueArrayConstant* quats = CreateValueArrayConstant(kQuaternionType, 2, allocator);
    ValueArray* rotations = CreateValueArray(*quats, allocator);
    EXPECT_EQ(1u, quats->m_ValueArray[1].m_Index);
    // New quaternions start as the identity, with w = 1, since an all-zero quaternion is not a
    // rotation.
    EXPECT_EQ(float4(0, 0, 0, 1), rotations->m_Quaternion[1]);

    // Every record made above is given back to the allocator that made it, including the one whose
    // array is null. The last three calls pin down that each destroy function accepts null.
    DestroyValueArray(rotations, allocator);
    DestroyValueArrayConstant(quats, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(none, allocator);
    DestroyValueArrayConstant(clone, allocator);
    DestroyValueArrayConstant(constant, allocator);
    DestroyValueArray(nullptr, allocator);
    DestroyValueArrayMask(nullptr, allocator);
    DestroyValueArrayConstant(nullptr, allocator);
}

TEST(ValueArrays, CopiesMasksAndBlends)
{
    memory::ChainedAllocator arena;
    // There is one entry for each type, so every value used below sits at slot 0 of its own array.
    const uint32_t types[] = {kFloatType, kIntType, kQuaternionType, kScaleType, kPositionType};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 5, arena);
    ValueArray* a = CreateValueArray(*constant, arena);
    ValueArray* b = CreateValueArray(*constant, arena);
    ValueArray* defaults = CreateValueArray(*constant, arena);
    ValueArray* out = CreateValueArray(*constant, arena);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, arena);
    ValueArrayMask* untouched = CreateValueArrayMask(*constant, arena);
    SetValueArrayMask(*mask, 1);

    // One input of weight 0.25: the missing 0.75 goes to the default (or to 0 without defaults).
    a->m_Float[0] = 8;
    defaults->m_Float[0] = 4;
    const ValueArray* one[] = {a};
    const float quarter[] = {0.25f};
    // 8 * 0.25 + 4 * 0.75 = 5 with defaults, and 8 * 0.25 + 0 = 2 without. Weights below a sum of
    // 1 are not scaled up.
    BlendValueArrays(defaults, *out, one, quarter, 1, *mask);
    EXPECT_FLOAT_EQ(5.0f, out->m_Float[0]);
    BlendValueArrays(nullptr, *out, one, quarter, 1, *mask);
    EXPECT_FLOAT_EQ(2.0f, out->m_Float[0]);

    // q and -q at half weight each give q; ints take the heavier input, the first on ties.
    a->m_Quaternion[0] = kTurn;
    b->m_Quaternion[0] = -kTurn;
    a->m_Int[0] = 1;
    b->m_Int[0] = 2;
    a->m_Scale[0] = float4(2, 2, 2, 1);
    b->m_Scale[0] = float4(-8, 8, 8, 1);
    const ValueArray* two[] = {a, b};
    const float halves[] = {0.5f, 0.5f};
    BlendValueArrays(nullptr, *out, two, halves, 2, *mask);
    ExpectNear4(kTurn, out->m_Quaternion[0]);
    EXPECT_EQ(1, out->m_Int[0]);
    // The magnitude of x is sqrt(2 * 8) = 4. At equal weights its sign comes out negative although
    // the first input is positive, so the tie rule of the ints does not hold for scales.
    ExpectNear4(float4(-4, 4, 4, 1), out->m_Scale[0], 1e-4f);

    // Override layer at weight 1 copies even an untouched slot and marks it touched; ints follow
    // the layer only above half weight; additive floats add.
    SetValueArrayMask(*untouched, 1);
    out->m_Float[0] = 100;
    BlendValueArrayLayer(*defaults, *a, *mask, 1.0f, 0, *out, *untouched);
    EXPECT_FLOAT_EQ(8.0f, out->m_Float[0]);
    EXPECT_EQ(0, untouched->m_Float[0]);
    out->m_Int[0] = 5;
    // The comparison with half weight is strict: at exactly 0.5 the 5 stays, and at 0.51 the
    // layer's 2 replaces it.
    BlendValueArrayLayer(*defaults, *b, *mask, 0.5f, 0, *out, *untouched);
    EXPECT_EQ(5, out->m_Int[0]);
    BlendValueArrayLayer(*defaults, *b, *mask, 0.51f, 0, *out, *untouched);
    EXPECT_EQ(2, out->m_Int[0]);
    b->m_Float[0] = 2;
    // The two calls made for the int also blended the float slot, so it is set again before the
    // additive check: 8 + 0.5 * 2 = 9.
    out->m_Float[0] = 8;
    BlendValueArrayLayer(*defaults, *b, *mask, 0.5f, 1, *out, *untouched);
    EXPECT_FLOAT_EQ(9.0f, out->m_Float[0]);

    // An unselected slot keeps its value and its untouched byte.
    ValueArrayMask* floatsOff = CreateValueArrayMask(*constant, arena);
    SetValueArrayMask(*floatsOff, 1);
    floatsOff->m_Float[0] = 0;
    SetValueArrayMask(*untouched, 1);
    BlendValueArrayLayer(*defaults, *b, *floatsOff, 1.0f, 0, *out, *untouched);
    EXPECT_FLOAT_EQ(9.0f, out->m_Float[0]);
    EXPECT_EQ(1, untouched->m_Float[0]);
    // The same call did clear the byte of the selected int, so the float's byte survived because
    // of its mask and not because the layer did nothing.
    EXPECT_EQ(0, untouched->m_Int[0]);

    // Mask algebra works on bit 0 only.
    ValueArrayMask* other = CreateValueArrayMask(*constant, arena);
    // 0xFE has every bit but bit 0, so it counts as not selected. OR leaves the float at 0, and
    // the copy further down yields 0, not 0xFE.
    SetValueArrayMask(*other, 0xFE);
    OrValueArrayMask(*floatsOff, *other);
    EXPECT_EQ(0, floatsOff->m_Float[0]);
    AndValueArrayMask(*mask, *floatsOff);
    EXPECT_EQ(0, mask->m_Float[0]);
    EXPECT_EQ(1, mask->m_Int[0]);
    // Only bit 0 flips: a 1 becomes 0, where a bytewise complement would leave 0xFE.
    InvertValueArrayMask(*mask);
    EXPECT_EQ(1, mask->m_Float[0]);
    EXPECT_EQ(0, mask->m_Scale[0]);
    CopyValueArrayMask(*mask, *other);
    EXPECT_EQ(0, mask->m_Float[0]);

    // Delta and reference: subtracting a from itself gives neutral values; adding the delta of a
    // against b at weight 1 onto b gives a.
    SetValueArrayMask(*mask, 1);
    // The mask algebra left some slots switched off, so all are selected again before the delta
    // checks.
    a->m_Position[0] = float4(1, 2, 3, 0);
    b->m_Position[0] = float4(-1, 0, 1, 0);
    b->m_Quaternion[0] = kTilt;
    CopyValueArray(*a, *out);
    SubtractReferenceValues(*a, *out, *mask);
    ExpectNear4(float4(0, 0, 0, 0), out->m_Position[0]);
    ExpectSameRotation(QuatIdentity(), out->m_Quaternion[0]);
    ExpectNear4(float4(1, 1, 1, 1), out->m_Scale[0]);
    CopyValueArray(*b, *out);
    // The output must already hold b, because the delta is applied on top of it. Position: (-1, 0,
    // 1) + (2, 2, 2) = (1, 2, 3). Float: 2 + 6 = 8. Scale x works as a ratio: -8 * (2 / -8) = 2,
    // so the sign has to survive as well.
    AddWeightedValueDelta(*a, *b, *out, 1.0f, *mask);
    ExpectNear4(a->m_Position[0], out->m_Position[0]);
    ExpectSameRotation(a->m_Quaternion[0], out->m_Quaternion[0]);
    ExpectNear4(a->m_Scale[0], out->m_Scale[0], 1e-4f);
    EXPECT_FLOAT_EQ(a->m_Float[0], out->m_Float[0]);
}

TEST(ValueArrays, CopiesByMapAndByCount)
{
    memory::ChainedAllocator arena;
    ValueArrayConstant* three = CreateValueArrayConstant(kFloatType, 3, arena);
    ValueArrayConstant* five = CreateValueArrayConstant(kFloatType, 5, arena);
    ValueArray* small = CreateValueArray(*three, arena);
    ValueArray* large = CreateValueArray(*five, arena);
    for (uint32_t i = 0; i < 3; ++i)
        small->m_Float[i] = 10.0f + i;
    for (uint32_t i = 0; i < 5; ++i)
        large->m_Float[i] = -1;
    // The arrays differ in length, and only the three slots they share are copied; slot 3 of the
    // larger one keeps its -1.
    CopyValueArray(*small, *large);
    EXPECT_FLOAT_EQ(12.0f, large->m_Float[2]);
    EXPECT_FLOAT_EQ(-1.0f, large->m_Float[3]);

    // Destination 0 from source 2, destination 1 skipped (-1), destination 2 has another type.
    five->m_ValueArray[2].m_Type = kIntType;
    five->m_ValueArray[2].m_Index = 0;
    // The target is created after the type change so that it has an int slot; the large array was
    // laid out while every entry was a float.
    ValueArray* target = CreateValueArray(*five, arena);
    const int32_t byDestination[] = {2, -1, 0, -1, -1};
    target->m_Float[1] = 7;
    CopyValuesByDestinationMap(*three, *small, *five, *target, byDestination);
    EXPECT_FLOAT_EQ(12.0f, target->m_Float[0]);
    EXPECT_FLOAT_EQ(7.0f, target->m_Float[1]);
    EXPECT_EQ(0, target->m_Int[0]);

    // This map is indexed by source entry and holds destination entries, the reverse of the one
    // above. Source 0 goes to entry 3, source 1 goes nowhere, and source 2 points at the int entry
    // and is skipped because the types differ.
    const int32_t bySource[] = {3, -1, 2};
    CopyValuesBySourceMap(*three, *small, *five, *target, bySource);
    EXPECT_FLOAT_EQ(10.0f, target->m_Float[five->m_ValueArray[3].m_Index]);
    EXPECT_EQ(0, target->m_Int[0]);
}

TEST(HumanPoses, MasksCopiesMirrorAndBlends)
{
    HumanPose source;
    InitHumanPose(source);
    source.m_RootX = SomeXform(0.3f);
    for (int g = 0; g < 4; ++g)
        source.m_GoalArray[g].m_X = SomeXform(0.1f * (g + 1));
    // Every DoF gets its own value, and the hands get opposite signs, so a shifted index or
    // swapped hands cannot pass unnoticed.
    for (int k = 0; k < HumanPose::kDoFCount; ++k)
        source.m_DoFArray[k] = 0.01f * (k + 1);
    for (int k = 0; k < HandPose::kDoFCount; ++k)
    {
        source.m_LeftHandPose.m_DoFArray[k] = 0.5f + k;
        source.m_RightHandPose.m_DoFArray[k] = -0.5f - k;
    }

    HumanPoseMask rootOnly;
    rootOnly.Set(kMaskRootBit);
    HumanPose copy;
    CopyHumanPoseMasked(copy, source, rootOnly);
    EXPECT_EQ(source.m_RootX, copy.m_RootX);
    // The parts the mask leaves out come out neutral: identity goals and zero DoFs.
    EXPECT_EQ(XformIdentity(), copy.m_GoalArray[2].m_X);
    EXPECT_EQ(0.0f, copy.m_DoFArray[5]);
    EXPECT_EQ(0.0f, copy.m_LeftHandPose.m_DoFArray[3]);

    HumanPoseMask full;
    FullHumanPoseMask(full);
    // The 27 low bits are set and nothing above them; comparing the whole word also catches stray
    // high bits.
    EXPECT_EQ(0x7FFFFFFu, full.word1);
    CopyHumanPoseMasked(copy, source, full);
    EXPECT_EQ(0, std::memcmp(copy.m_DoFArray, source.m_DoFArray, sizeof(copy.m_DoFArray)));
    EXPECT_EQ(source.m_GoalArray[3].m_X, copy.m_GoalArray[3].m_X);

    EXPECT_TRUE(HumanPoseMaskHasLegs(full));
    HumanPoseMask legs;
    for (int bit = 19; bit <= 34; ++bit)
        legs.Set(bit);
    EXPECT_TRUE(HumanPoseMaskHasLegs(legs));
    // All sixteen bits from 19 to 34 are required, so clearing a single one in the middle means no
    // legs.
    legs.Set(27, false);
    EXPECT_FALSE(HumanPoseMaskHasLegs(legs));

    // Mirroring twice gives the starting pose back.
    HumanPose mirrored = source;
    MirrorHumanPose(mirrored);
    // Mirroring works in place and treats DoFs in two ways: some, like 1, change sign (0.02
    // becomes -0.02), while left and right partners, like 18 and 26, trade values with the sign
    // kept. The hands trade places too.
    EXPECT_FLOAT_EQ(-source.m_DoFArray[1], mirrored.m_DoFArray[1]);
    EXPECT_FLOAT_EQ(source.m_DoFArray[26], mirrored.m_DoFArray[18]);
    EXPECT_FLOAT_EQ(source.m_RightHandPose.m_DoFArray[4], mirrored.m_LeftHandPose.m_DoFArray[4]);
    MirrorHumanPose(mirrored);
    // Negating and swapping floats loses no bits, so the DoFs must match exactly after two passes.
    // The transforms get a tolerance, and the goal rotations may also return with the opposite
    // sign.
    EXPECT_EQ(0, std::memcmp(mirrored.m_DoFArray, source.m_DoFArray, sizeof(source.m_DoFArray)));
    ExpectNearXform(source.m_RootX, mirrored.m_RootX);
    for (int g = 0; g < 4; ++g)
    {
        ExpectNear4(source.m_GoalArray[g].m_X.t, mirrored.m_GoalArray[g].m_X.t);
        ExpectSameRotation(source.m_GoalArray[g].m_X.q, mirrored.m_GoalArray[g].m_X.q);
    }

    // One pose at half weight: half the DoF, the rotation filled with the identity.
    HumanPose blended;
    const HumanPose* poses[] = {&source};
    const float half[] = {0.5f};
    BlendHumanPoses(blended, poses, half, 1);
    EXPECT_FLOAT_EQ(0.5f * source.m_DoFArray[7], blended.m_DoFArray[7]);
    ExpectNear4(source.m_RootX.t * 0.5f, blended.m_RootX.t);
    ExpectNear4(QuatNormalize(source.m_RootX.q * 0.5f + float4(0, 0, 0, 0.5f)), blended.m_RootX.q);

    HumanPose difference;
    SubtractHumanPose(difference, source, source);
    ExpectNearXform(XformIdentity(), difference.m_RootX);
    EXPECT_EQ(0.0f, difference.m_DoFArray[9]);

    HumanPose layered = copy;
    // At weight 0 the pose must stay bit for bit the same. At weight 1 the layer replaces the root
    // with its identity, but the mask keeps it away from the DoFs.
    BlendHumanPoseLayer(layered, difference, 0, full);
    EXPECT_EQ(copy.m_RootX, layered.m_RootX);
    BlendHumanPoseLayer(layered, difference, 1, rootOnly);
    ExpectNearXform(XformIdentity(), layered.m_RootX);
    EXPECT_EQ(copy.m_DoFArray[0], layered.m_DoFArray[0]);
    HumanPose added = source;
    HumanPose identity;
    InitHumanPose(identity);
    // Adding a neutral pose changes nothing whatever the weight, up to rounding.
    AddHumanPoseLayer(added, identity, 0.7f, full);
    ExpectNearXform(source.m_RootX, added.m_RootX);
}

TEST(MotionOutputs, BlendOverrideAndAdditiveBySelection)
{
    HumanPoseMask full;
    FullHumanPoseMask(full);
    MotionOutput input;
    input.m_DX = MakeXform(float4(1, 2, 3, 0), kTurn, float4(1, 1, 1, 1));
    input.m_GravityWeight = 0.8f;
    const MotionOutput* one[] = {&input};
    const float weight[] = {0.4f};
    MotionOutput out;
    MotionOutputBlend(out, one, weight, 1, true, false, full);
    ExpectNear4(float4(0.4f, 0.8f, 1.2f, 0), out.m_DX.t);
    ExpectNear4(QuatNormalize(kTurn * 0.4f + float4(0, 0, 0, 0.6f)), out.m_DX.q);
    // The translation shrinks with the weight, 0.4 * (1, 2, 3), but the gravity weight stays 0.8
    // and does not become 0.32.
    EXPECT_FLOAT_EQ(0.8f, out.m_GravityWeight);

    MotionOutput negated = input;
    negated.m_DX.q = -kTurn;
    const MotionOutput* two[] = {&input, &negated};
    const float halves[] = {0.5f, 0.5f};
    MotionOutputBlend(out, two, halves, 2, true, false, full);
    ExpectNear4(kTurn, out.m_DX.q);

    MotionOutput a, b;
    a.m_MotionX.s = float4(2, 2, 2, 1);
    b.m_MotionX.s = float4(8, 8, 8, 1);
    MotionOutputOverride(a, b, 0.5f, true, false, full);
    ExpectNear4(float4(4, 4, 4, 1), a.m_MotionX.s, 1e-4f);

    // With no root motion, a clear bit 0 and incomplete legs nothing is touched.
    HumanPoseMask none;
    MotionOutput untouched;
    MotionOutputReset(untouched);
    // A recognisable value in the target shows that the calls leave the field alone, which a
    // neutral value could not tell apart from a reset.
    untouched.m_TargetX.t = float4(5, 5, 5, 0);
    MotionOutputAdditive(untouched, input, 1.0f, false, true, none);
    MotionOutputOverride(untouched, input, 0.5f, false, true, none);
    MotionOutputCopy(untouched, input, false, true, none);
    EXPECT_EQ(XformIdentity(), untouched.m_DX);
    EXPECT_EQ(float4(5, 5, 5, 0), untouched.m_TargetX.t);
    EXPECT_EQ(0.0f, untouched.m_GravityWeight);

    // With root motion alone the previous feet and the target stay.
    MotionOutput target;
    MotionOutputCopy(target, input, true, false, full);
    EXPECT_EQ(input.m_DX, target.m_DX);
    MotionOutput moved = input;
    moved.m_PrevRootX.t = float4(9, 9, 9, 0);
    MotionOutputAdditive(target, moved, 1.0f, true, false, full);
    // The full mask selects everything, yet the 9s do not arrive, because the second flag is
    // false.
    EXPECT_EQ(XformIdentity(), target.m_PrevRootX);
}

TEST(MuscleNames, SlotsIdsAndPlugs)
{
    BuildMuscleCurveNames();
    // The cases sit mostly at group borders, where a wrong offset shows. Up to slot 41 each group
    // takes seven slots, three for T and four for Q, so the left foot starts at 14 and its Q at
    // 17. Finger curves start at 94 with four slots a finger and Spread second, which puts the
    // left index at 98.
    const struct
    {
        int slot;
        const char* name;
    } cases[] = {{0, "MotionT.x"},
                 {13, "RootQ.w"},
                 {14, "LeftFootT.x"},
                 {17, "LeftFootQ.x"},
                 {23, "RightFootT.z"},
                 {41, "RightHandQ.w"},
                 {42, "Spine Front-Back"},
                 {93, "Right Hand In-Out"},
                 {94, "LeftHand.Thumb.1 Stretched"},
                 {95, "LeftHand.Thumb.Spread"},
                 {98, "LeftHand.Index.1 Stretched"},
                 {133, "RightHand.Little.3 Stretched"}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, s_MuscleCurveNames[c.slot]) << c.slot;

    EXPECT_EQ(92, s_MuscleCurveIds[0].slot);
    EXPECT_EQ(0x03538307u, s_MuscleCurveIds[0].id);
    // The table is sorted by id, not by slot, which is why each entry carries its slot. Strictly
    // rising ids also prove that no two names share one.
    for (int i = 1; i < kMuscleCurveCount; ++i)
        EXPECT_LT(s_MuscleCurveIds[i - 1].id, s_MuscleCurveIds[i].id);
    const MuscleCurveId* motion =
        std::find_if(s_MuscleCurveIds, s_MuscleCurveIds + kMuscleCurveCount, [](const MuscleCurveId& e) { return e.slot == 0; });
    EXPECT_EQ(0x0934FEA1u, motion->id);

    // A second build must reproduce the table byte for byte, so calling the function again does no
    // harm.
    MuscleCurveId first[kMuscleCurveCount];
    std::memcpy(first, s_MuscleCurveIds, sizeof(first));
    BuildMuscleCurveNames();
    EXPECT_EQ(0, std::memcmp(first, s_MuscleCurveIds, sizeof(first)));

    const PlugEntry* table = GetPlugTable();
    // Both calls must return the same pointer, so a caller can hold on to the table across calls.
    EXPECT_EQ(table, GetPlugTable());
    EXPECT_EQ(0x7D7FBE84u, PlugId(kGravityWeightPlug));
    EXPECT_EQ(0xBE047A60u, PlugId(0));
    EXPECT_STREQ("LeftFoot.WeightT", table[67].name);
    EXPECT_STREQ("Z", table[10].name);
    EXPECT_STREQ("W", table[11].name);
    EXPECT_STREQ("DynamicCurve", table[102].name);

    // All 237 ids are the standard CRC-32 of their names.
    auto crc = [](const char* text) {
        // The hash covers the characters without the terminating zero, starting from a CRC of 0.
        return (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(text), (uInt)std::strlen(text));
    };
    for (const MuscleCurveId& entry : s_MuscleCurveIds)
        EXPECT_EQ(crc(s_MuscleCurveNames[entry.slot]), entry.id) << entry.slot;
    for (int i = 0; i < kPlugCount; ++i)
        EXPECT_EQ(crc(table[i].name), table[i].id) << table[i].name;
}
