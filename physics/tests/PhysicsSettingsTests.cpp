// The physics manager's settings and some colliders read from and written to their binary form.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "physics/PhysicsManager.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "physics/colliders/WheelCollider.h"
#include "player/GameObjectUtility.h"

namespace
{
// Tests the binary form of the physics settings and of several colliders. Settings bytes are
// composed by hand and read into a manager, while colliders are written out and read into a second
// object. Read and Write join the byte vectors to the engine's block-based transfers, and At picks
// single values out of the result by offset. The manager tests also look at the library's SDK and
// scene, which are reached through static calls and not owned by the manager under test.
typedef std::vector<uint8_t> Bytes;

template <class T>
void Put(Bytes& bytes, T value)
{
    // The value is copied bytewise, as the end of the vector need not be aligned for its type.
    const size_t at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The stored form: gravity, default material, the five library-held values, solver iterations,
// the trigger flag (aligned) and the matrix rows.
Bytes SettingsBytes(float bounce, float sleep, int solverIterations, const std::vector<uint32_t>& rows)
{
    // The offsets used by the tests follow from this order: gravity at 0, the material at 12, the
    // five values from 20 to 39, iterations at 40, the flag at 44, the row count at 48 and the
    // rows from 52.
    Bytes bytes;
    for (float g : {0.0f, -20.0f, 0.0f})
        Put(bytes, g);
    // The default material takes two integers; both zero means none is referenced.
    Put<int32_t>(bytes, 0);
    Put<int32_t>(bytes, 0);
    for (float value : {bounce, sleep, 0.3f, 9.0f, 0.05f})
        Put(bytes, value);
    Put<int32_t>(bytes, solverIterations);
    Put<uint8_t>(bytes, 0);
    // Three zero bytes bring the one-byte flag up to the next multiple of 4, from 45 to 48.
    bytes.resize(bytes.size() + 3);
    Put<int32_t>(bytes, (int32_t)rows.size());
    for (uint32_t row : rows)
        Put(bytes, row);
    return bytes;
}

void Read(Object& manager, Bytes bytes)
{
    const size_t block = 256;
    const size_t size = bytes.size();
    // Rounds up to whole blocks, and adds one more when the size is already a multiple: 72 becomes
    // 256 and 256 becomes 512. The reader still gets the true size, so the padding is not part of
    // the data. The vector is a by-value copy, so the caller's bytes keep their length.
    bytes.resize((size / block + 1) * block);
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += block)
        blocks.push_back(bytes.data() + offset);
    MemoryCacherReadBlocks reader(blocks.data(), size, block);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    manager.SerializeRead(transfer);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(transfer.GetCursor().HasError());
    // The end position must equal the size, so a field that is read too short or too long is
    // noticed even when no error was raised.
    EXPECT_EQ(transfer.GetCursor().Finish(), size);
}

Bytes Write(Object& manager)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    manager.SerializeWrite(transfer);
    // Completes the transfer before the length and the blocks are taken from the writer.
    transfer.Complete();
    Bytes bytes(writer.GetFileLength());
    // Gathers the writer's separate blocks into one vector. The last block may be partly filled,
    // so its copy is cut to the bytes that remain.
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

template <class T>
T At(const Bytes& bytes, size_t offset)
{
    // Copied out, because an offset into the bytes need not be aligned for T.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(PhysicsSettings, LibraryHeldValuesPassThroughTheSDKAndBadCountsAreMended)
{
    PhysicsManager* manager =
        static_cast<PhysicsManager*>(CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
    NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
    ASSERT_NE(sdk, nullptr);

    // Only 5 of the 32 matrix rows are given, and 500 iterations is above the accepted range.
    Read(*manager, SettingsBytes(2, 0.15f, 500, {1, 2, 3, 4, 5}));
    // The library holds the bounce threshold as a negative number and the sleep velocity squared:
    // 2 becomes -2, and 0.15 becomes 0.0225.
    EXPECT_EQ(sdk->getParameter(NX_BOUNCE_THRESHOLD), -2.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.0225f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 100);
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -20, 0));
    const std::vector<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
    ASSERT_EQ(matrix.size(), 32u);
    // The last row given keeps its value; rows 5 to 31 are filled with all bits set, so those
    // layers collide with everything.
    EXPECT_EQ(matrix[4], 5u);
    for (size_t row = 5; row < 32; ++row)
        EXPECT_EQ(matrix[row], 0xFFFFFFFFu) << row;

    // Writing undoes both conversions, giving 2 and 0.15 again, and stores the mended counts
    // rather than the ones that were read: 100 iterations and 32 rows.
    const Bytes written = Write(*manager);
    EXPECT_EQ(At<float>(written, 20), 2.0f);               // bounce threshold
    EXPECT_FLOAT_EQ(At<float>(written, 24), 0.15f);        // sleep velocity
    EXPECT_EQ(At<int32_t>(written, 40), 100);              // solver iterations
    EXPECT_EQ(At<int32_t>(written, 48), 32);               // matrix rows

    // The other end of the range: 0 iterations become 1. A full matrix is taken over as it stands.
    Read(*manager, SettingsBytes(2, 0.15f, 0, std::vector<uint32_t>(32, 7)));
    EXPECT_EQ(manager->GetSolverIterationCount(), 1);
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[31], 7u);
    DestroyObjectImmediate(manager);
}

TEST(PhysicsSettings, TheUpperTriangleOfTheMatrixDecidesWhichLayersCollide)
{
    PhysicsManager* manager =
        static_cast<PhysicsManager*>(CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
    std::vector<uint32_t> rows(32, 0xFFFFFFFFu);
    rows[5] &= ~(1u << 3);  // row 5 clears bit 3, row 3 keeps bit 5
    rows[3] &= ~(1u << 7);
    Read(*manager, SettingsBytes(2, 0.15f, 6, rows));
    // Carries the matrix over to the scene's collision flags between groups, which the checks
    // below query.
    manager->ApplyLayerCollisionMatrix();
    NxScene* scene = PhysicsManager::GetScene();
    // For layers 3 and 5 the bit that counts is bit 5 of row 3, the lower layer's row. It is set,
    // so the cleared bit 3 of row 5 has no effect.
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 5));
    EXPECT_FALSE(scene->getGroupCollisionFlag(3, 7));
    // The flag holds for the pair in either order, although only row 3 was changed.
    EXPECT_FALSE(scene->getGroupCollisionFlag(7, 3));
    // The scene outlives this manager, so all pairs are set to collide again before it is
    // destroyed; otherwise layers 3 and 7 would stay apart for later tests.
    Read(*manager, SettingsBytes(2, 0.15f, 6, std::vector<uint32_t>(32, 0xFFFFFFFFu)));
    manager->ApplyLayerCollisionMatrix();
    DestroyObjectImmediate(manager);
}

TEST(PhysicsSettings, SphereAndCapsuleCollidersReadBackWhatTheyWrote)
{
    auto make = [](int classID) { return CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault); };
    CapsuleCollider* capsule = static_cast<CapsuleCollider*>(make(CapsuleCollider::kClassID));
    // Defaults come first, since a later reset would overwrite the values set below.
    capsule->ResetDefaults();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(3);
    capsule->SetDirectionInternal(2);
    capsule->SetCenter(Vector3f(1, 2, 3));
    capsule->SetIsTrigger(true);
    CapsuleCollider* readCapsule = static_cast<CapsuleCollider*>(make(CapsuleCollider::kClassID));
    // The receiving capsule never had its defaults set, so the values checked below come from the
    // stream.
    Read(*readCapsule, Write(*capsule));
    EXPECT_EQ(readCapsule->GetRadius(), 0.25f);
    EXPECT_EQ(readCapsule->GetHeight(), 3.0f);
    EXPECT_EQ(readCapsule->GetDirection(), 2);
    EXPECT_EQ(readCapsule->GetCenter(), Vector3f(1, 2, 3));
    EXPECT_TRUE(readCapsule->GetIsTrigger());

    SphereCollider* sphere = static_cast<SphereCollider*>(make(SphereCollider::kClassID));
    sphere->ResetDefaults();
    sphere->SetRadius(4);
    SphereCollider* readSphere = static_cast<SphereCollider*>(make(SphereCollider::kClassID));
    Read(*readSphere, Write(*sphere));
    EXPECT_EQ(readSphere->GetRadius(), 4.0f);
    EXPECT_TRUE(readSphere->GetEnabled());
    // The casts give the list a single element type, which the mixed collider pointers would not.
    for (Object* object : {(Object*)capsule, (Object*)readCapsule, (Object*)sphere, (Object*)readSphere})
        DestroyObjectImmediate(object);
}
TEST(PhysicsSettings, AWheelColliderStoresItsNineteenNumbersThenItsEnabledFlag)
{
    auto make = [] {
        auto* wheel = static_cast<WheelCollider*>(CreateObjectOfClass(WheelCollider::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        wheel->ResetDefaults();
        return wheel;
    };
    WheelCollider* wheel = make();
    // The values count up from 1 in storage order, so number i must be i + 1 and a swapped or
    // missing field shows up at its index.
    wheel->SetCenter(Vector3f(1, 2, 3));
    wheel->SetRadius(4);
    wheel->SetSuspensionDistance(5);
    JointSpring spring;
    spring.spring = 6;
    spring.damper = 7;
    spring.targetPosition = 8;
    wheel->SetSuspensionSpring(spring);
    wheel->SetMass(9);
    wheel->SetForwardFriction(WheelFrictionCurve{10, 11, 12, 13, 14});
    wheel->SetSidewaysFriction(WheelFrictionCurve{15, 16, 17, 18, 19});
    wheel->SetEnabled(false);
    wheel->SetIsTrigger(true);
    const Bytes written = Write(*wheel);
    ASSERT_GE(written.size(), 80u);
    // Counted from the end, so the length of the Component's fields does not matter: 19 floats are
    // 76 bytes, and the flag with its 3 bytes of padding makes 80.
    const size_t numbers = written.size() - 80;  // after the Component's fields
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(At<float>(written, numbers + 4 * i), (float)(i + 1)) << "number " << i;
    EXPECT_EQ(written[numbers + 76], 0) << "enabled";
    EXPECT_EQ(written.size() % 4, 0u) << "aligned to 4";

    WheelCollider* read = make();
    Read(*read, written);
    EXPECT_EQ(read->GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(read->GetMass(), 9.0f);
    EXPECT_EQ(read->GetSidewaysFriction(), (WheelFrictionCurve{15, 16, 17, 18, 19}));
    EXPECT_FALSE(read->GetEnabled());
    // The written wheel had its trigger flag set, so false here shows that the flag did not travel
    // through the bytes.
    EXPECT_FALSE(read->GetIsTrigger()) << "no trigger flag is stored";
    DestroyObjectImmediate(wheel);
    DestroyObjectImmediate(read);
}
}  // namespace
