/*
 * Builds a small scene hierarchy whose objects refer to each other, clones it in several ways, and
 * checks what the copies hold, where they sit and when they wake. A probe component carries a
 * value and two references and appends its instance ID and load mode to a shared list at each
 * after-load step, so tests can compare wake-ups with an expected sequence. The fixture creates
 * the sources and then empties that list, leaving only what the test itself causes. The last test
 * drives delayed destruction through a manager and a clock set by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CloneObject.h"
#include "core/serialize/tests/SerializeTestClasses.h"
#include "core/tests/PlayerLoopDouble.h"
#include "core/tests/SceneTestFixture.h"
#include "foundation/tests/FreshProcess.h"

namespace
{
// A component with references and a value; records every after-load step.
class CloneProbe : public Quarn::Component
{
public:
    static constexpr int kClassID = 214;
    typedef Quarn::Component Super;

    CloneProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override
    {
        Component::OnAfterLoad(mode);
        Awakes().push_back({GetInstanceID(), (int)mode});
    }

    QUARN_DECLARE_SERIALIZE(CloneProbe)

    int32_t m_Value = 0;
    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;

    // One list serves all probes, sources and copies alike, and outlives a single test, so it has
    // to be cleared before a test relies on its contents.
    static std::vector<std::pair<int32_t, int>>& Awakes()
    {
        static std::vector<std::pair<int32_t, int>> awakes;
        return awakes;
    }
};

template <class TransferFunction>
void CloneProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Transfers of this class see only the fields named here. A new field needs a line of its own
    // before a test can expect it to be transferred.
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Asset, "m_Asset");
}
QUARN_IMPLEMENT_SERIALIZE(CloneProbe)

void RegisterCloneProbe()
{
    RegisterObjectClass(CloneProbe::kClassID, Quarn::Component::kClassID, "CloneProbe", sizeof(CloneProbe),
                        &ProduceObject<CloneProbe>, false);
}

class CloneObjectTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so in this branch nothing below is created and the test
        // body does not run.
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        EnsureSerializeTestClasses();
        // Must come before the first Make call that asks for CloneProbe::kClassID, since that
        // creates the component by its class ID.
        RegisterClassCallbacks(CloneProbe::kClassID, &RegisterCloneProbe, nullptr, nullptr, nullptr);
        SceneTest::SetUp();
        CloneProbe::Awakes().clear();

        // outer > root > child > grandchild, each with a probe; a material asset and an object
        // outside the hierarchy.
        m_Material = static_cast<FieldsObject*>(CreateObjectOfClass(FieldsObject::kClassID, 0, kMemBaseObject,
                                                                    kCreateObjectDefault));
        m_Outside = Make("outside");
        Transform* outer = MakeTransform("outer");
        // Sets root's world position, (101, 2, 3), apart from its local one, (1, 2, 3), so a copy
        // without a parent reveals which of the two it took.
        outer->SetLocalPosition(Vector3f(100, 0, 0));
        m_Root = Make("root", {CloneProbe::kClassID});
        m_Child = Make("child", {CloneProbe::kClassID});
        m_Grandchild = Make("grandchild", {CloneProbe::kClassID});
        m_Root->QueryTransform()->SetParent(outer, 0);
        m_Child->QueryTransform()->SetParent(m_Root->QueryTransform(), 0);
        m_Grandchild->QueryTransform()->SetParent(m_Child->QueryTransform(), 0);
        // Positions are set after parenting, so these are the final local values whatever
        // SetParent does to a transform.
        m_Root->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
        m_Child->QueryTransform()->SetLocalPosition(Vector3f(0, 5, 0));
        m_Grandchild->QueryTransform()->SetLocalPosition(Vector3f(0, 0, 7));

        Probe(m_Root)->m_Value = 1;
        // The references run both ways: root names a component of grandchild, and grandchild names
        // root's game object. Whichever is copied first, one reference points at something not
        // copied yet. Child's target lies outside the hierarchy and covers the case that must not
        // be remapped.
        Probe(m_Root)->m_Target = PPtr<Object>(Probe(m_Grandchild));
        Probe(m_Root)->m_Asset = PPtr<Object>(m_Material);
        Probe(m_Child)->m_Value = 2;
        Probe(m_Child)->m_Target = PPtr<Object>(m_Outside);
        Probe(m_Grandchild)->m_Value = 3;
        Probe(m_Grandchild)->m_Target = PPtr<Object>(m_Root);
        // Drops anything recorded while the sources were being made, so the tests count only the
        // wake-ups of copies.
        CloneProbe::Awakes().clear();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        dynamic_array<Object*> assets(kMemTempAlloc);
        // Finds m_Material and also the asset copies that tests leave behind. The pointers are
        // gathered first, so the deletions do not disturb the search.
        Object::FindAllDerivedObjectPointers(FieldsObject::kClassID, &assets, false);
        for (Object* asset : assets)
            DeleteObject(asset);
    }

    // Pass only game objects that carry a probe: callers dereference the result unchecked, and
    // m_Outside is made without one.
    static CloneProbe* Probe(GameObject* gameObject)
    {
        return static_cast<CloneProbe*>(Quarn::FindComponentWithExactClassID(*gameObject, CloneProbe::kClassID));
    }
    // Returns null unless there is exactly one child, so a caller's null check also catches
    // missing and surplus children. The argument itself must not be null.
    static GameObject* ChildObject(GameObject* gameObject)
    {
        Transform* transform = gameObject->QueryTransform();
        if (transform->GetChildrenCount() != 1)
            return nullptr;
        return transform->GetChild(0)->GetGameObjectPtr();
    }

    FieldsObject* m_Material = nullptr;
    GameObject* m_Outside = nullptr;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Grandchild = nullptr;
};
}

TEST_F(CloneObjectTest, CloningAThreeLevelHierarchyCopiesItWithRemappedReferences)
{
    GameObject* root = static_cast<GameObject*>(CloneObject(*m_Root));
    ASSERT_NE(nullptr, root);
    ASSERT_NE(m_Root, root);
    EXPECT_STREQ("root(Clone)", root->GetName());
    EXPECT_STREQ("root", m_Root->GetName());

    // The copy is a root with the source's local values; each level is a new game object.
    Transform* rootTransform = root->QueryTransform();
    EXPECT_EQ(nullptr, rootTransform->GetParent());
    EXPECT_EQ(Vector3f(1, 2, 3), rootTransform->GetLocalPosition());
    GameObject* child = ChildObject(root);
    ASSERT_NE(nullptr, child);
    GameObject* grandchild = ChildObject(child);
    ASSERT_NE(nullptr, grandchild);
    EXPECT_NE(m_Child, child);
    EXPECT_NE(m_Grandchild, grandchild);
    EXPECT_STREQ("child", child->GetName());
    EXPECT_STREQ("grandchild", grandchild->GetName());
    EXPECT_EQ(rootTransform, child->QueryTransform()->GetParent());
    EXPECT_EQ(Vector3f(0, 0, 7), grandchild->QueryTransform()->GetLocalPosition());
    EXPECT_EQ(0, grandchild->QueryTransform()->GetChildrenCount());
    // The sources keep their hierarchy.
    EXPECT_EQ(m_Root->QueryTransform(), m_Child->QueryTransform()->GetParent());
    // The count would change if cloning moved the source child away or attached a copied child to
    // the source root.
    EXPECT_EQ(1, m_Root->QueryTransform()->GetChildrenCount());

    // Component lists in order, each copy on its copied game object.
    for (GameObject* copy : {root, child, grandchild})
    {
        // An ASSERT, because the lines below read component indices 0 and 1.
        ASSERT_EQ(2, copy->GetComponentCount());
        EXPECT_EQ(Transform::kClassID, copy->GetComponentClassIDAtIndex(0));
        EXPECT_EQ(CloneProbe::kClassID, copy->GetComponentClassIDAtIndex(1));
        EXPECT_EQ(copy, copy->GetComponentPtrAtIndex(0)->GetGameObjectPtr());
        EXPECT_EQ(copy, Probe(copy)->GetGameObjectPtr());
    }

    // References into the hierarchy name the copies; the asset and the outside object stay.
    EXPECT_EQ(1, Probe(root)->m_Value);
    // The target is a component, so the remapped reference must name the copied probe and not
    // merely its game object.
    EXPECT_EQ(Probe(grandchild), Probe(root)->m_Target.Dereference());
    EXPECT_EQ(m_Material, Probe(root)->m_Asset.Dereference());
    EXPECT_EQ(m_Outside, Probe(child)->m_Target.Dereference());
    EXPECT_EQ(root, Probe(grandchild)->m_Target.Dereference());
    // Remapping must write to the copies only; the source still names its own grandchild.
    EXPECT_EQ(Probe(m_Grandchild), Probe(m_Root)->m_Target.Dereference());
}

TEST_F(CloneObjectTest, CopiesWakeOnlyWhenActivatedInSourceOrderWithModeFour)
{
    CloneRemapTable table;
    Object* copy = CloneObjectHierarchy(*m_Root, table);
    ASSERT_NE(nullptr, copy);
    // Three game objects with two components each, sorted by source.
    ASSERT_EQ(9u, table.size());
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].source, table[i].source);
    // CloneObjectHierarchy fills the table but wakes nothing; that is left to AwakeClonedObjects,
    // which takes the same table.
    EXPECT_TRUE(CloneProbe::Awakes().empty());

    AwakeClonedObjects(table);
    // Built by walking the table, so the expected order is that of the source IDs. Comparing whole
    // lists also proves that each probe woke once and with the right mode.
    std::vector<std::pair<int32_t, int>> expected;
    for (size_t i = 0; i < table.size(); ++i)
        if (FindObjectInIDMap(table[i].copy)->GetClassID() == CloneProbe::kClassID)
            expected.push_back({table[i].copy, kInstantiateOrCreateFromCodeAwakeFromLoad});
    // Keeps the next comparison from passing on two empty lists.
    EXPECT_EQ(3u, expected.size());
    EXPECT_EQ(expected, CloneProbe::Awakes());
}

TEST_F(CloneObjectTest, CloningAComponentOfAChildCopiesOnlyTheHierarchyBelowIt)
{
    // Given a component, CloneObject returns the matching component of the copy, and its game
    // object and descendants are copied along with it.
    CloneProbe* probe = static_cast<CloneProbe*>(CloneObject(*Probe(m_Child)));
    ASSERT_NE(nullptr, probe);
    ASSERT_NE(Probe(m_Child), probe);
    GameObject* child = probe->GetGameObjectPtr();
    ASSERT_NE(nullptr, child);
    // A component's name is its game object's: the copied game object carries "(Clone)".
    EXPECT_STREQ("child(Clone)", child->GetName());
    EXPECT_EQ(nullptr, child->QueryTransform()->GetParent());
    GameObject* grandchild = ChildObject(child);
    ASSERT_NE(nullptr, grandchild);
    EXPECT_STREQ("grandchild", grandchild->GetName());
    // The root was not copied: the grandchild's reference to it stays.
    EXPECT_EQ(m_Root, Probe(grandchild)->m_Target.Dereference());
    EXPECT_EQ(2, probe->m_Value);
}

TEST_F(CloneObjectTest, InstantiatingPlacesTheRootAndTheChildrenFollow)
{
    // A quaternion holds the sine and cosine of half the angle: for 90 degrees both are those of
    // 45 degrees, sqrt(0.5), about 0.7071.
    const Quaternionf quarterTurn(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));  // 90 degrees about y
    GameObject* root = static_cast<GameObject*>(InstantiateObject(*m_Root, Vector3f(10, 0, 0), quarterTurn));
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("root(Clone)", root->GetName());
    // The position passed in replaces the source's own: neither its local (1, 2, 3) nor outer's
    // offset of 100 shows up.
    const Vector3f position = root->QueryTransform()->GetPosition();
    EXPECT_NEAR(10, position.x, 1e-5f);
    EXPECT_NEAR(0, position.y, 1e-5f);
    GameObject* grandchild = ChildObject(ChildObject(root));
    ASSERT_NE(nullptr, grandchild);
    EXPECT_EQ(Vector3f(0, 0, 7), grandchild->QueryTransform()->GetLocalPosition());
    // (0, 5, 7) below the root, turned a quarter about y: z becomes x.
    const Vector3f world = grandchild->QueryTransform()->GetPosition();
    // The turn takes (0, 5, 7) to (7, 5, 0), and adding the root's (10, 0, 0) gives (17, 5, 0).
    EXPECT_NEAR(17, world.x, 1e-4f);
    EXPECT_NEAR(5, world.y, 1e-4f);
    EXPECT_NEAR(0, world.z, 1e-4f);
    EXPECT_EQ(3u, CloneProbe::Awakes().size());
}

TEST_F(CloneObjectTest, CloningAnAssetCopiesItAloneAndRemapsItsReferencesToItself)
{
    m_Material->SetName("mesh");
    m_Material->m_Int = 42;
    // One reference to the asset itself, which must follow the copy, and one to a scene object
    // that is not copied, which must stay.
    m_Material->m_Typed = PPtr<FieldsObject>(m_Material);
    m_Material->m_Ref = PPtr<Object>(m_Root);
    FieldsObject::AfterLoads().clear();

    FieldsObject* copy = static_cast<FieldsObject*>(CloneObject(*m_Material));
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(m_Material, copy);
    EXPECT_STREQ("mesh(Clone)", copy->GetName());
    EXPECT_EQ(42, copy->m_Int);
    EXPECT_EQ(copy, copy->m_Typed.Dereference());
    EXPECT_EQ(m_Root, copy->m_Ref.Dereference());
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{copy->GetInstanceID(), kInstantiateOrCreateFromCodeAwakeFromLoad}}),
              FieldsObject::AfterLoads());
}

TEST_F(CloneObjectTest, DelayedDestructionRunsAtTheFirstFramePassOnceItIsDue)
{
    TestPlayerClock clock;
    clock.time = 50.0;
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(
        CreateObjectOfClass(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, calls);
    // DestroyObjectDelayed takes no manager argument; its calls reach this one through the manager
    // slot, so the slot is filled first.
    SetManagerAt(kDelayedCallManager, calls);
    FieldsObject* now = static_cast<FieldsObject*>(CloneObject(*m_Material));
    FieldsObject* later = static_cast<FieldsObject*>(CloneObject(*m_Material));
    // The IDs are kept because the pointers dangle once the objects are destroyed; a lookup by ID
    // can still be made then.
    const int32_t nowID = now->GetInstanceID();
    const int32_t laterID = later->GetInstanceID();

    DestroyObjectDelayed(now, 0.0f);
    // Due at 50 + 1.5 = 51.5, so the pass at 51.0 below must leave it alone and the one at 52.0
    // must destroy it.
    DestroyObjectDelayed(later, 1.5f);
    DestroyObjectDelayed(nullptr, 0.0f);
    // The null request is queued like the others, hence three calls.
    EXPECT_EQ(3u, calls->GetCallCount());
    // Mode 3: not the start-of-frame pass.
    calls->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_NE(nullptr, FindObjectInIDMap(nowID));
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, FindObjectInIDMap(nowID));
    EXPECT_NE(nullptr, FindObjectInIDMap(laterID));

    clock.time = 51.0;
    calls->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_NE(nullptr, FindObjectInIDMap(laterID));
    clock.time = 52.0;
    calls->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ(nullptr, FindObjectInIDMap(laterID));
    EXPECT_NE(nullptr, FindObjectInIDMap(m_Material->GetInstanceID()));
    // The null call has left the queue as well, having run without an object to destroy.
    EXPECT_EQ(0u, calls->GetCallCount());
    // TearDown's sweep collects FieldsObject instances only, so the test deletes its manager
    // itself.
    DeleteObject(calls);
}
