/*
 * Checks that a game object's components, transform, layer, tag and active state stay in step. The
 * fixture's Make gives an object with its transform at index 0 and the listed classes after it; a
 * test then makes one change and compares scene events, active lists or console lines with exact
 * expectations. Where events are compared, the log is cleared just before the step, so earlier
 * setup does not count. The consistency tests write a broken state straight into the objects and
 * expect CheckConsistency to repair and report it.
 */
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/tests/SceneTestFixture.h"
#include "foundation/tests/ConsoleCapture.h"

using Quarn::GameObjectListNode;

namespace
{
// The list is circular and its head carries no object, so the walk ends on coming back to the
// head; a head linked to itself gives an empty vector. List order is kept, because the tests
// compare it exactly.
std::vector<GameObject*> ListContents(GameObjectListNode& head)
{
    std::vector<GameObject*> out;
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
        out.push_back(node->owner);
    return out;
}
// Both helpers read the global lists at the moment of the call, so a fresh snapshot is needed
// after a change.
std::vector<GameObject*> Untagged() { return ListContents(Quarn::GetGameObjectLists()->untagged); }
std::vector<GameObject*> Tagged() { return ListContents(Quarn::GetGameObjectLists()->tagged); }
// Index 0 is the transform, so index 1 is the first class passed to Make. The index must exist,
// since the result is followed at once.
int IDOf(GameObject* go, int index) { return go->GetComponentPtrAtIndex(index)->GetInstanceID(); }
}

class GameObjectTest : public SceneTest
{
};

TEST_F(GameObjectTest, DeactivatingAParentDeactivatesChildrenBeforeItsOwnComponents)
{
    GameObject* root = Make("Root", {TestListener::kClassID, TestListener::kClassID});
    GameObject* child = Make("Child", {TestListener::kClassID});
    GameObject* grandchild = Make("Grandchild", {TestListener::kClassID});
    GameObject* sibling = Make("Sibling", {TestListener::kClassID});
    // The order of these calls makes child the first and sibling the second child of root, and the
    // event order expected below rests on that.
    child->QueryTransform()->SetParent(root->QueryTransform());
    grandchild->QueryTransform()->SetParent(child->QueryTransform());
    sibling->QueryTransform()->SetParent(root->QueryTransform());
    SceneEvents().clear();

    // The walk is depth first with children before their parent: grandchild, child, sibling, then
    // root's two listeners by index.
    root->SetActive(0);
    EXPECT_EQ(ActivationEvents(), (std::vector<SceneEvent>{{IDOf(grandchild, 1), "deactivate", 0},
                                                      {IDOf(child, 1), "deactivate", 0},
                                                      {IDOf(sibling, 1), "deactivate", 0},
                                                      {IDOf(root, 1), "deactivate", 0},
                                                      {IDOf(root, 2), "deactivate", 0}}));
    EXPECT_TRUE(Untagged().empty());
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    // The object's own flag is untouched; only its state in the hierarchy follows root. That is
    // why activating root alone brings grandchild back.
    EXPECT_TRUE(grandchild->IsSelfActive());

    // Activation awakes every component of the subtree after the walk, in walk order.
    SceneEvents().clear();
    root->SetActive(1);
    EXPECT_EQ(ActivationEvents(), (std::vector<SceneEvent>{{IDOf(grandchild, 1), "awake", 8},
                                                      {IDOf(child, 1), "awake", 8},
                                                      {IDOf(sibling, 1), "awake", 8},
                                                      {IDOf(root, 1), "awake", 8},
                                                      {IDOf(root, 2), "awake", 8}}));
    // An activated object joins the tail of the untagged list, so the list repeats the walk order
    // with root last.
    EXPECT_EQ(Untagged(), (std::vector<GameObject*>{grandchild, child, sibling, root}));
}

TEST_F(GameObjectTest, ActiveChildUnderInactiveParentIsUnlistedUntilTheParentActivates)
{
    // The third argument leaves the parent inactive, while the child starts active and listed.
    GameObject* parent = Make("Parent", {}, false);
    GameObject* child = Make("Child", {TestListener::kClassID});
    SceneEvents().clear();
    // Reparenting alone takes the child out of the active state: its listener hears a deactivate
    // although nobody changed the child's own flag.
    child->QueryTransform()->SetParent(parent->QueryTransform());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_EQ(ActivationEvents(), (std::vector<SceneEvent>{{IDOf(child, 1), "deactivate", 0}}));
    EXPECT_TRUE(Untagged().empty());

    parent->Activate();
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_EQ(Untagged(), (std::vector<GameObject*>{child, parent}));
}

TEST_F(GameObjectTest, LayerOutOfRangeIsRefused)
{
    GameObject* go = Make("Layered", {TestListener::kClassID});
    go->SetLayer(31);
    EXPECT_EQ(go->GetLayer(), 31u);
    SceneEvents().clear();
    ConsoleCapture log;
    // 32 is one past the last valid layer. The refused call logs one line, keeps layer 31 and
    // sends the listener no event.
    go->SetLayer(32);
    EXPECT_EQ(go->GetLayer(), 31u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining("A game object can only be in one layer. The layer needs to be in the range [0...31]\n"),
              1u);
    EXPECT_TRUE(SceneEvents().empty());
}

TEST_F(GameObjectTest, ChangingTheTagMovesBetweenActiveLists)
{
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    a->SetTag(5);
    EXPECT_EQ(Tagged(), (std::vector<GameObject*>{a}));
    EXPECT_EQ(Untagged(), (std::vector<GameObject*>{b}));
    // Going back to tag 0 appends a at the tail, so the untagged order becomes b, a and not the a,
    // b of creation.
    a->SetTag(0);
    EXPECT_TRUE(Tagged().empty());
    EXPECT_EQ(Untagged(), (std::vector<GameObject*>{b, a}));
}

TEST_F(GameObjectTest, ComponentLookupByExactAndDerivedClass)
{
    // Resulting indexes: 0 the transform, 1 the derived listener, 2 the plain listener.
    GameObject* go = Make("Lookup", {DerivedTestListener::kClassID, TestListener::kClassID});
    // The search by class accepts derived classes and returns the first match by index, so
    // TestListener finds index 1 while the exact search passes over it to index 2. Component
    // matches the transform at 0, but nothing has exactly that class.
    EXPECT_EQ(Quarn::FindComponentOfClass(*go, TestListener::kClassID), go->GetComponentPtrAtIndex(1));
    EXPECT_EQ(Quarn::FindComponentWithExactClassID(*go, TestListener::kClassID), go->GetComponentPtrAtIndex(2));
    EXPECT_EQ(Quarn::FindComponentOfClass(*go, Quarn::Component::kClassID), go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(Quarn::FindComponentWithExactClassID(*go, Quarn::Component::kClassID), nullptr);
    EXPECT_EQ(go->CountComponentsOfClass(TestListener::kClassID), 2);
    EXPECT_EQ(go->GetComponentIndex(go->GetComponentPtrAtIndex(2)), 2);
    // A component answers with the name of its game object.
    EXPECT_STREQ(go->GetComponentPtrAtIndex(1)->GetName(), "Lookup");
}

TEST_F(GameObjectTest, AddingAComponentOfAnUnproducibleClassGivesTheErrorText)
{
    GameObject* go = Make("Target");
    char error[256] = "";
    // On failure the call returns null, writes the reason into the caller's buffer, whose size it
    // is given, and leaves the transform as the only component.
    EXPECT_EQ(Quarn::AddComponentByClassID(*go, 20, nullptr, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "Can't add component because the component 'Camera' can't be produced.");
    EXPECT_EQ(go->GetComponentCount(), 1);
}

TEST_F(GameObjectTest, ConsistencyMovesASecondTransformToAnOrphanGameObject)
{
    // The state a loaded game object with two transforms arrives in.
    GameObject* go = Make("Twice");
    Transform* second = static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject,
                                                                    kCreateObjectDefault));
    second->ResetDefaults();
    // A position unlike the defaults shows further down that the transform was moved with its
    // values.
    second->SetLocalPosition(Vector3f(1, 2, 3));
    go->AppendComponentRaw(second);
    ConsoleCapture log;
    // The transform at index 0 stays; the later one goes to a new game object, which takes it as
    // its own transform.
    go->CheckConsistency();

    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining(
                  "Object has multiple transform components. Created dummy GameObject and added transform to it!\n"),
              1u);
    EXPECT_EQ(go->GetComponentCount(), 1);
    GameObject* orphan = second->GetGameObjectPtr();
    ASSERT_NE(orphan, nullptr);
    EXPECT_NE(orphan, go);
    EXPECT_STREQ(orphan->GetName(), "!! ORPHAN TRANSFORM !!");
    EXPECT_EQ(orphan->QueryTransform(), second);
    EXPECT_EQ(second->GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(GameObjectTest, ConsistencyOfAPersistentGameObjectKeepsBothTransforms)
{
    GameObject* go = Make("Asset", {}, false);
    Transform* second = static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject,
                                                                    kCreateObjectDefault));
    second->ResetDefaults();
    go->AppendComponentRaw(second);
    // This flag decides the outcome: for a persistent object the second transform is reported but
    // both stay in place.
    go->SetIsPersistent(true);
    ConsoleCapture log;
    go->CheckConsistency();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining("Object has multiple transform components!\n"), 1u);
    EXPECT_EQ(go->GetComponentCount(), 2);
    // Deleting a persistent object involves the persistent manager; with the flag cleared, this
    // one is deleted the plain way.
    go->SetIsPersistent(false);
}

TEST_F(GameObjectTest, ConsistencyRepairsMissingTransformAndForeignComponents)
{
    GameObject* bare = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    GameObject* other = Make("Other", {TestListener::kClassID});
    Quarn::Component* foreign = other->GetComponentPtrAtIndex(1);
    // Only bare's container is changed. The listener's own pointer still names other, so the two
    // sides disagree about the owner.
    bare->GetComponentContainerInternal().push_back(
        Quarn::ComponentPair{TestListener::kClassID, CachedObjectRef<Quarn::Component>(foreign)});
    // A pair whose component no longer exists.
    bare->GetComponentContainerInternal().push_back(
        Quarn::ComponentPair{TestListener::kClassID, CachedObjectRef<Quarn::Component>::FromInstanceID(-999998)});

    ConsoleCapture log;
    // Both bad pairs are dropped, and as no transform is left, one is added. That makes three
    // console lines and a single component, the transform at index 0.
    bare->CheckConsistency();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log.CountContaining("Component TestListener could not be loaded when loading game object. Cleaning up!\n"), 1u);
    EXPECT_EQ(log.CountContaining("Failed to load component (TestListener)! Removing it!\n"), 1u);
    EXPECT_EQ(log.CountContaining("Transform component could not be found on game object. Adding one!\n"), 1u);
    ASSERT_EQ(bare->GetComponentCount(), 1);
    EXPECT_EQ(bare->GetComponentClassIDAtIndex(0), Transform::kClassID);
    // Dropping the pair does not take the listener from its real owner.
    EXPECT_EQ(foreign->GetGameObjectPtr(), other);
    EXPECT_EQ(foreign->GetHideFlags(), 13);
}

TEST_F(GameObjectTest, ComponentConsistencyReaddsItselfToItsGameObject)
{
    GameObject* go = Make("Owner");
    Quarn::Component* loose = static_cast<Quarn::Component*>(
        CreateObjectOfClass(TestListener::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // This sets only the pointer from component to game object; go's container does not list loose
    // yet, and the check started from the component closes that gap.
    loose->SetGameObjectInternal(go);
    ConsoleCapture log;
    loose->CheckConsistency();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining("CheckConsistency: GameObject does not reference component TestListener. Fixing.\n"), 1u);
    EXPECT_EQ(go->GetComponentIndex(loose), 1);
}

TEST_F(GameObjectTest, ConsistencyGivesAPairTheClassOfItsComponent)
{
    // A damaged file can list a component under another class; lookups by class cast what they find.
    struct Case
    {
        const char* what;
        int index;       // the pair given the wrong class
        int wrongClass;
        const char* message;
    };
    const Case cases[] = {
        {"a listener listed as a transform", 1, Transform::kClassID, "Component (TestListener) is listed as Transform. Fixing!\n"},
        {"the transform listed as a listener", 0, TestListener::kClassID, "Component (Transform) is listed as TestListener. Fixing!\n"},
    };
    for (const Case& c : cases)
    {
        GameObject* go = Make("Listed", {TestListener::kClassID});
        Quarn::Component* transform = go->GetComponentPtrAtIndex(0);
        Quarn::Component* listener = go->GetComponentPtrAtIndex(1);
        // Only the class stored in the pair is wrong; its reference still leads to the same
        // component, so the right class can be read from there.
        go->GetComponentContainerInternal()[c.index].classID = c.wrongClass;
        ConsoleCapture log;
        go->CheckConsistency();
        // A single line means the class is put right before transforms are counted: neither a
        // second nor a missing transform is reported.
        EXPECT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log.CountContaining(c.message), 1u) << c.what;
        ASSERT_EQ(go->GetComponentCount(), 2) << c.what;
        EXPECT_EQ(go->GetComponentClassIDAtIndex(0), Transform::kClassID) << c.what;
        EXPECT_EQ(go->GetComponentClassIDAtIndex(1), TestListener::kClassID) << c.what;
        // The lookups reach the very components made above, so the repair neither swaps nor
        // recreates them.
        EXPECT_EQ(static_cast<Quarn::Component*>(go->QueryTransform()), transform) << c.what;
        EXPECT_EQ(Quarn::FindComponentWithExactClassID(*go, TestListener::kClassID), listener) << c.what;
    }
}
