/*
 * Checks how a generic binding, made of a path hash, an attribute hash, a class and a custom type,
 * is resolved to a BoundTarget, and how values then travel through that target. The fixture
 * creates game objects, remembers them and destroys them on teardown. The binding cache is reached
 * through a global accessor, so a registration made by a test has to be taken back by that test.
 * The cache tests bind first, look at the returned value kind and the target, then write and read
 * back. The last test builds its targets by hand and exercises only the batch write.
 */
#include <string>
#include <vector>

#include "animation/GenericAnimationBindingCache.h"
#include "animation/NameHash.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/ClassIDs.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"
#include "render/lights/Light.h"

namespace
{
Transform& TransformOf(GameObject& gameObject)
{
    // The lookup result is dereferenced unchecked, so the object must have been made with a
    // Transform.
    return *static_cast<Transform*>(FindComponentOfClass(gameObject, kTransformClassID));
}

GenericBinding Binding(uint32_t path, uint32_t attribute, int classID, int customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    // The class is narrowed to 16 bits and the custom type to 8, so 0xFFFF and 255 are the largest
    // values a test can pass unchanged; a custom type of 256 would arrive as 0.
    binding.classID = static_cast<uint16_t>(classID);
    binding.customType = static_cast<uint8_t>(customType);
    return binding;
}

// A custom binding that binds everything and records what it is asked to write.
class RecordingBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundTarget&) const override { return last; }
    void WriteFloat(const BoundTarget&, float value) const override { last = value; }
    void WriteReference(const BoundTarget&, int32_t id) const override { lastReference = id; }
    int32_t ReadReference(const BoundTarget&) const override { return lastReference; }
    bool ParseAttribute(const std::string&, bool, GenericBinding&) const override { return true; }
    int32_t Bind(Object&, const GenericBinding&, BoundTarget& target) const override
    {
        // The 7 is only a marker and is never dereferenced; finding it in the caller's target
        // proves that Bind filled it in.
        target.targetPtr = reinterpret_cast<void*>(intptr_t(7));
        return kBindValueFloat;
    }
    // The interface's methods are const, so what they record has to be mutable.
    mutable float last = 0.0f;
    mutable int32_t lastReference = 0;
};

// An object that counts the notifications it gets after its fields are written.
class CountingObject : public Object
{
public:
    CountingObject() : Object(kMemBaseObject) {}
    void OnAfterLoad(AwakeFromLoadMode mode) override { calls.push_back(mode); }
    // Keeping the modes rather than a counter lets one comparison check both how often and in
    // which mode the object was notified.
    std::vector<int> calls;
    float fields[3] = {};
};

class GenericBindingCacheTest : public ClipTest
{
protected:
    void TearDown() override
    {
        // The list holds raw pointers, so a test must not destroy an object it got from Make.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        ClipTest::TearDown();
    }
    GameObject& Make(const char* name, const std::vector<const char*>& components)
    {
        m_Objects.push_back(CreateGameObjectWithComponents(name, components));
        // The reference is to the object, not to the vector's element, so it stays valid when
        // later calls grow the vector.
        return *m_Objects.back();
    }
    GenericAnimationBindingCache& Cache() { return *GetGenericAnimationBindingCache(); }

    std::vector<GameObject*> m_Objects;
};
}  // namespace

TEST_F(GenericBindingCacheTest, ActivityBindsOnlyBelowTheRootWithTheWriteThreshold)
{
    GameObject& child = Make("child", {"Transform"});
    BoundTarget target;
    // Path 0 is the root itself, whose activity is refused. The 5 used below is no real path hash:
    // the transform is passed in directly, so it only matters that the path is not 0.
    EXPECT_EQ(-1, Cache().BindGeneric(Binding(0, HashName("m_IsActive"), kGameObjectClassID), TransformOf(child), target));
    EXPECT_EQ(kBoundUnbound, target.kind);
    EXPECT_EQ(-1, Cache().BindGeneric(Binding(5, HashName("m_Name"), kGameObjectClassID), TransformOf(child), target));

    ASSERT_EQ(kBindValueBool,
              Cache().BindGeneric(Binding(5, HashName("m_IsActive"), kGameObjectClassID), TransformOf(child), target));
    EXPECT_EQ(kBoundGameObjectActive, target.kind);
    // The value is judged by its magnitude: 0.0005 is not zero but still switches the object off,
    // while -0.5 switches it on. Reading gives back 0 or 1, not the number written.
    SetBoundFloat(target, 0.0005f);
    EXPECT_FALSE(child.IsSelfActive());
    EXPECT_EQ(0.0f, GetBoundFloat(target));
    SetBoundFloat(target, -0.5f);
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_EQ(1.0f, GetBoundFloat(target));
}

TEST_F(GenericBindingCacheTest, NativeFieldsBindByTheirDottedHashAndOnlyFloatsAndBools)
{
    GameObject& lit = Make("lit", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(FindComponentOfClass(lit, kLightClassID));
    struct Case
    {
        const char* attribute;
        int32_t result;
    };
    const Case cases[] = {
        {"m_Range", kBindValueFloat},
        {"m_Enabled", kBindValueBool},
        {"m_Color.r", kBindValueFloat},
        {"r", -1},                      // a struct member binds only through its dotted path
        {"m_Type", -1},                 // an int
        {"m_Color", -1},                // a colour as a whole
        {"m_ActuallyLightmapped", -1},  // flagged not animatable
        {"m_Nothing", -1},
    };
    for (const Case& c : cases)
    {
        // A fresh target for each case keeps the result of an earlier success from showing up in a
        // later refusal.
        BoundTarget target;
        EXPECT_EQ(c.result, Cache().BindGeneric(Binding(0, HashName(c.attribute), kLightClassID), TransformOf(lit), target))
            << c.attribute;
        if (c.result == -1)
            EXPECT_EQ(kBoundUnbound, target.kind) << c.attribute;
        else
            EXPECT_EQ(&light, target.targetObject) << c.attribute;
    }
    const FieldBindingTable* table = Cache().GetNativeTable(kLightClassID);
    ASSERT_NE(nullptr, table);
    // Entries must ascend by hash; equal neighbours are accepted.
    for (int i = 1; i < table->count; ++i)
        EXPECT_LE(table->entries[i - 1].hash, table->entries[i].hash);

    BoundTarget range, enabled;
    // The results are not checked here because the table above already binds both attributes on
    // the same object.
    Cache().BindGeneric(Binding(0, HashName("m_Range"), kLightClassID), TransformOf(lit), range);
    Cache().BindGeneric(Binding(0, HashName("m_Enabled"), kLightClassID), TransformOf(lit), enabled);
    SetBoundFloat(range, 7.5f);
    EXPECT_EQ(7.5f, light.GetRange());
    SetBoundFloat(enabled, 0.0005f);
    EXPECT_EQ(0.0f, GetBoundFloat(enabled));
    SetBoundFloat(enabled, 1.0f);
    // The target points at the field's own byte, which must hold exactly 1 and not just something
    // other than zero.
    EXPECT_EQ(1, *static_cast<uint8_t*>(enabled.targetPtr));
    EXPECT_EQ(1.0f, GetBoundFloat(enabled));

    // No component of the class on the object.
    BoundTarget none;
    EXPECT_EQ(-1, Cache().BindGeneric(Binding(0, HashName("m_Range"), kLightClassID), TransformOf(Make("bare", {"Transform"})), none));
}

TEST_F(GenericBindingCacheTest, AnimatorParametersAndOutOfRangeTypesStayUnbound)
{
    GameObject& lit = Make("lit", {"Transform", "Light"});
    // The cache is given a pointer, so the binding is static to outlive the registration; the last
    // statement of the test clears the slot again.
    static RecordingBinding recording;
    Cache().RegisterIAnimationBinding(kLightClassID, 21, &recording);
    struct Case
    {
        int classID;
        int customType;
        int32_t result;
    };
    const Case cases[] = {
        {kAnimatorClassID, 0, kBindValueFloat},  // drives the controller, never the scene
        {kLightClassID, 21, kBindValueFloat},
        {kLightClassID, 23, -1},   // no registration
        {kLightClassID, 25, -1},   // beyond the registry
        {kLightClassID, 255, -1},
        {235, 0, -1},              // beyond the class tables
        {0xFFFF, 21, -1},
    };
    for (const Case& c : cases)
    {
        BoundTarget target;
        // The attribute is the same in each row, so class and custom type alone decide the result.
        // The animator row binds although the object has no Animator component.
        EXPECT_EQ(c.result, Cache().BindGeneric(Binding(0, HashName("m_Range"), c.classID, c.customType),
                                                 TransformOf(lit), target))
            << c.classID << " " << c.customType;
        // A custom binding reports its custom type as the target's kind, so the second row expects
        // 21. The animator row succeeds with custom type 0 and expects kind 0, as do the refused
        // rows.
        EXPECT_EQ(c.result != -1 && c.customType != 0 ? c.customType : 0, target.kind) << c.classID << " " << c.customType;
    }
    BoundTarget custom;
    // The attribute 1 is arbitrary, since the recording binding accepts whatever it is given.
    Cache().BindGeneric(Binding(0, 1, kLightClassID, 21), TransformOf(lit), custom);
    EXPECT_EQ(&recording, custom.binding);
    EXPECT_EQ(reinterpret_cast<void*>(intptr_t(7)), custom.targetPtr);
    const float floats[] = {2.5f};
    ApplyFloatValues(&custom, 1, floats);
    EXPECT_EQ(2.5f, recording.last);
    const int32_t ids[] = {42};
    ApplyReferenceValues(&custom, 1, ids);
    EXPECT_EQ(42, GetBoundReference(custom));
    Cache().RegisterIAnimationBinding(kLightClassID, 21, nullptr);
}

TEST(GenericBindingApplyTest, OneNotificationPerRunOfTargetsOnAnObject)
{
    CountingObject a, b;
    std::vector<BoundTarget> targets;
    for (int i = 0; i < 3; ++i)
        targets.push_back(BoundTarget{&a.fields[i], kBoundFloat, nullptr, &a});
    targets.push_back(BoundTarget{});  // unbound: skipped, does not end the run
    for (int i = 0; i < 2; ++i)
        targets.push_back(BoundTarget{&b.fields[i], kBoundFloat, nullptr, &b});
    // Values pair with targets by position: 1, 2, 3 go to a, 99 falls on the unbound entry and is
    // dropped, and 4, 5 go to b. Skipping an entry must still consume its value, or b would
    // receive 99.
    const float values[] = {1, 2, 3, 99, 4, 5};
    ApplyFloatValues(targets.data(), (int)targets.size(), values);
    // Three writes to a lead to a single call, and the two writes to b to another.
    EXPECT_EQ(std::vector<int>{kDefaultAwakeFromLoad}, a.calls);
    EXPECT_EQ(std::vector<int>{kDefaultAwakeFromLoad}, b.calls);
    EXPECT_EQ(3.0f, a.fields[2]);
    EXPECT_EQ(5.0f, b.fields[1]);
}
