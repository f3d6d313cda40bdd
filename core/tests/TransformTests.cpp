/*
 * Exercises the transform hierarchy: moving transforms between parents, the change messages this
 * sends, cached world matrices, lookup by path and the repair of damaged links. The tests build
 * small trees with the fixture's helpers, change one thing, then compare poses within a tolerance
 * or the recorded SceneEvents exactly. Recorded events carry a component's instance ID, so
 * ListenerID or a name map ties them back to an object. The record also collects messages sent
 * during set-up, so it is cleared just before the step being measured. Damaged trees are made by
 * writing the parent and child links directly, since SetParent refuses to create them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/tests/SceneTestFixture.h"
#include "foundation/math/VertexKernels.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
// Equal rotations (q and -q are the same rotation).
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    // The dot product of two unit quaternions for one rotation is 1 or -1, hence the absolute
    // value. Both inputs must have unit length, or the comparison with 1 means nothing.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance);
}
// Takes the angle in radians and puts half of it into the quaternion: axis (0, 0, 1) with angle
// 0.5 gives (0, 0, sin 0.25, cos 0.25), about (0, 0, 0.247, 0.969).
Quaternionf AxisAngle(Vector3f axis, float angle)
{
    // Callers pass axes of other lengths, such as (1, 2, 3); without this step the quaternion
    // would not have unit length.
    axis = Normalize(axis);
    return Quaternionf(axis.x * std::sin(angle / 2), axis.y * std::sin(angle / 2), axis.z * std::sin(angle / 2),
                       std::cos(angle / 2));
}
// Index 0 holds the transform and the listener follows it, so the object must have been made with
// a listener, as Listened does.
int ListenerID(Transform* t)
{
    return t->GetGameObjectPtr()->GetComponentPtrAtIndex(1)->GetInstanceID();
}
}

class TransformTest : public SceneTest
{
protected:
    // A transform whose game object has a listener for "OnTransformChanged".
    Transform* Listened(const char* name)
    {
        return Make(name, {TestListener::kClassID})->QueryTransform();
    }
};

// Uses uniform scales throughout, so the old world pose can be expressed exactly under the new
// parent. The world scale of t is 2 * 3 = 6, which under a parent scaled by 0.5 needs a local
// scale of 12.
TEST_F(TransformTest, SetParentKeepsWorldPose)
{
    Transform* oldParent = MakeTransform("Old");
    oldParent->SetLocalPosition(Vector3f(1, -2, 3));
    oldParent->SetLocalRotation(AxisAngle(Vector3f(1, 2, 3), 0.7f));
    oldParent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* newParent = MakeTransform("New");
    newParent->SetLocalPosition(Vector3f(-4, 5, 0.5f));
    newParent->SetLocalRotation(AxisAngle(Vector3f(-1, 0.5f, 2), 2.1f));
    newParent->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    Transform* t = MakeTransform("T", oldParent);
    t->SetLocalPosition(Vector3f(0.3f, 0.2f, -1));
    t->SetLocalRotation(AxisAngle(Vector3f(0, 1, 1), -1.2f));
    t->SetLocalScale(Vector3f(3, 3, 3));
    Transform* child = MakeTransform("Child", t);
    child->SetLocalPosition(Vector3f(1, 1, 1));

    // The expected values are copied before the move. The child's position is among them because
    // keeping the pose of t must leave everything below it in place too.
    const Vector3f position = t->GetPosition();
    const Quaternionf rotation = t->GetRotation();
    const Vector3f scale = t->GetLossyScale();
    const Vector3f childPosition = child->GetPosition();

    ASSERT_TRUE(t->SetParent(newParent));
    ExpectNear(t->GetPosition(), position, 1e-5f);
    ExpectSameRotation(t->GetRotation(), rotation, 1e-5f);
    ExpectNear(t->GetLossyScale(), scale, 1e-5f);
    ExpectNear(child->GetPosition(), childPosition, 1e-5f);
    EXPECT_EQ(t->GetParent(), newParent);
    EXPECT_EQ(oldParent->GetChildrenCount(), 0);
    ASSERT_EQ(newParent->GetChildrenCount(), 1);
    EXPECT_EQ(newParent->GetChild(0), t);

    // Re-parenting a root to none moves nothing.
    ASSERT_TRUE(t->SetParent(nullptr));
    ExpectNear(t->GetPosition(), position, 1e-5f);
    EXPECT_EQ(t->GetParent(), nullptr);
}

// Checks the exact order and masks of the messages sent by a move that keeps the world pose, then
// by one that keeps the local values.
TEST_F(TransformTest, SetParentSendsTheRestoringFlagsThenParentChanged)
{
    Transform* parent = MakeTransform("Parent");
    Transform* t = Listened("T");
    Transform* child = Listened("Child");
    child->SetParent(t, 0);
    // Drops the messages caused by attaching the child, which would otherwise come first in the
    // comparison.
    SceneEvents().clear();

    ASSERT_TRUE(t->SetParent(parent));
    const int self = ListenerID(t), below = ListenerID(child);
    // Each of the four steps reaches t before its child. The child's mask is that of t with 0x01
    // added, the bit a changed position sends: 0x02 arrives as 0x03 and 0x20 as 0x21, while 0x01
    // and 0x0B already contain it.
    EXPECT_EQ(SceneEvents(), (std::vector<SceneEvent>{{self, "changed", 0x02},
                                                      {below, "changed", 0x03},
                                                      {self, "changed", 0x01},
                                                      {below, "changed", 0x01},
                                                      {self, "changed", 0x0B},
                                                      {below, "changed", 0x0B},
                                                      {self, "changed", 0x20},
                                                      {below, "changed", 0x21}}));

    SceneEvents().clear();
    // With 0 as the second argument the local values stay and nothing has to be restored, so each
    // listener gets one message that joins the masks: 0x0B | 0x20 = 0x2B.
    ASSERT_TRUE(t->SetParent(nullptr, 0));
    EXPECT_EQ(SceneEvents(), (std::vector<SceneEvent>{{self, "changed", 0x2B}, {below, "changed", 0x2B}}));
    EXPECT_EQ(parent->GetChildrenCount(), 0);
}

// Tries both forms of cycle, a transform under itself and under its own grandchild. A refusal
// returns false, logs nothing and leaves the links on both sides as they were.
TEST_F(TransformTest, SetParentRefusesCyclesSilently)
{
    Transform* a = MakeTransform("A");
    Transform* b = MakeTransform("B", a);
    Transform* c = MakeTransform("C", b);
    ConsoleCapture log;
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_FALSE(a->SetParent(c));
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(a->GetChildrenCount(), 1);
    EXPECT_EQ(c->GetRoot(), a);
    // Depth counts the steps up to the root: a is 0, b is 1 and c is 2.
    EXPECT_EQ(c->GetDepth(), 2);
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));
}

TEST_F(TransformTest, SetParentIsRefusedWhileTheGameObjectIsBeingDestroyed)
{
    Transform* parent = MakeTransform("Parent");
    Transform* t = MakeTransform("T");
    // Only t's object is being destroyed and the intended parent is untouched, so the refusal
    // depends on the state of the transform being moved.
    t->GetGameObjectPtr()->PrepareDestroy();
    ConsoleCapture log;
    EXPECT_FALSE(t->SetParent(parent));
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(t->GetParent(), nullptr);
}

TEST_F(TransformTest, QueryOnA40DeepChainFillsThe31NearestAndThe31stAncestorCaches)
{
    std::vector<Transform*> chain;
    for (int i = 0; i < 40; ++i)
    {
        Transform* t = MakeTransform("Link", chain.empty() ? nullptr : chain.back());
        t->SetLocalPosition(Vector3f(0.1f * i, 1, -0.05f * i));
        t->SetLocalRotation(AxisAngle(Vector3f(1, (float)i, 2), 0.05f * i));
        // Links 3, 10, 17, 24, 31 and 38 get a slightly non-uniform scale, so the chain's world
        // scale kind has to come out as non-uniform.
        t->SetLocalScale(i % 7 == 3 ? Vector3f(1.01f, 0.99f, 1.0f) : Vector3f(1, 1, 1));
        chain.push_back(t);
    }
    // Any cache filled while the chain was being built would spoil the count below, so the whole
    // chain is made stale from its root.
    chain[0]->MarkHierarchyDirty();

    // The reference result multiplies the local matrices from the root down and uses no cache. The
    // output is also the left operand, so MultiplyMatrices4x4 has to allow that overlap.
    Matrix4x4f expected;
    chain[0]->GetLocalTRSMatrix(expected);
    for (int i = 1; i < 40; ++i)
    {
        Matrix4x4f local;
        chain[i]->GetLocalTRSMatrix(local);
        MultiplyMatrices4x4(&expected, &local, &expected);
    }
    Matrix4x4f actual;
    chain[39]->ComputeLocalToWorldMatrix(actual);
    EXPECT_TRUE(CompareMatricesApproximately(actual, expected, 1e-5f));

    int valid = 0;
    for (int i = 0; i < 40; ++i)
    {
        // The query on link 39 fills its own cache and those of the 30 links above it, 39 down to
        // 9, which makes 31. It also fills the 31st ancestor, 39 - 31 = 8. That gives 32 valid
        // caches, and links 0 to 7 stay stale.
        const bool shouldBeValid = i >= 9 || i == 8;
        EXPECT_EQ(chain[i]->IsCacheValid(), shouldBeValid) << i;
        valid += chain[i]->IsCacheValid();
    }
    EXPECT_EQ(valid, 32);
    EXPECT_EQ(chain[39]->GetCachedWorldScaleKind(), kNonUniformScaleTransformKind);

    // A change of an ancestor makes the subtree stale.
    chain[20]->SetLocalPosition(Vector3f(0, 0, 0));
    // Staleness spreads downwards only: link 19 lies above the change and keeps its cache, while
    // 20 to 39 lose theirs.
    EXPECT_TRUE(chain[19]->IsCacheValid());
    EXPECT_FALSE(chain[20]->IsCacheValid());
    EXPECT_FALSE(chain[39]->IsCacheValid());
}

TEST_F(TransformTest, ScaleKinds)
{
    // A scale of 1.00005 still counts as 1, so the first case is kind 0. An odd number of negative
    // axes turns kind 2 into 6: (-1, -1, -1) has three and (-1, 1, 1) has one, but (-1, -1, 1) has
    // two and stays 2.
    const struct
    {
        Vector3f scale;
        int kind;
    } cases[] = {
        {{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1}, {{1, 2, 3}, 2}, {{-1, -1, -1}, 6}, {{-1, 1, 1}, 6}, {{-1, -1, 1}, 2},
    };
    Transform* t = MakeTransform("Scaled");
    for (const auto& c : cases)
    {
        t->SetLocalScale(c.scale);
        EXPECT_EQ(t->GetLocalScaleKind(), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
    // Two mirrors cancel.
    Transform* parent = MakeTransform("Parent");
    parent->SetLocalScale(Vector3f(1, -1, 1));
    t->SetLocalScale(Vector3f(-1, 1, 1));
    t->SetParent(parent, 0);
    Matrix4x4f m;
    // The 0 passed to SetParent keeps t's local scale, so the signs combine to (-1, -1, 1) in the
    // world. The matrix and the pose query must both report the mirrors as cancelled.
    EXPECT_EQ(t->ComputeLocalToWorldMatrix(m), 2);
    Vector3f p;
    Quaternionf q;
    EXPECT_EQ(t->GetWorldPose(p, q), 2);
}

// A scale of 0 on x has no reciprocal, so the inverse uses 0 there instead of an infinity. The
// whole first row of the matrix becomes 0, translation included, and every point comes back with x
// = 0.
TEST_F(TransformTest, ZeroScaleInvertsToZero)
{
    Transform* t = MakeTransform("Flat");
    t->SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_EQ(t->InverseTransformPoint(Vector3f(5, 6, 7)).x, 0.0f);
    const Matrix4x4f m = t->GetWorldToLocalMatrix();
    EXPECT_EQ(m.Get(0, 0), 0.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);
    EXPECT_EQ(m.Get(0, 2), 0.0f);
    EXPECT_EQ(m.Get(0, 3), 0.0f);
}

TEST_F(TransformTest, RotationSettersNormaliseOrStoreRaw)
{
    Transform* parent = MakeTransform("Parent");
    parent->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 0.5f));
    Transform* t = MakeTransform("T", parent);
    // The parent is turned, yet the local result is the identity: the zero quaternion stays zero
    // when brought into the parent's space, and normalising happens after that. Normalising first
    // would have left the inverse of the parent's rotation.
    t->SetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity());
    const Quaternionf raw(0, 0, 0, 2);
    // The raw setter does the same conversion without normalising, so the length of 2 survives in
    // the local rotation.
    t->SetRotationRaw(raw);
    EXPECT_EQ(t->GetLocalRotation(), Conjugate(parent->GetRotation()) * raw);
}

TEST_F(TransformTest, WorldQueriesAgreeWithTheMatrix)
{
    Transform* parent = MakeTransform("Parent");
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalRotation(AxisAngle(Vector3f(1, 1, 0), 0.9f));
    // A non-uniform scale above a rotated child shears the child's axes, so the queries cannot
    // agree with the matrix by treating the world scale as three plain factors along those axes.
    parent->SetLocalScale(Vector3f(2, 3, 4));
    Transform* t = MakeTransform("T", parent);
    t->SetLocalPosition(Vector3f(-1, 0.5f, 2));
    t->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), -0.4f));
    const Matrix4x4f m = t->GetLocalToWorldMatrix();
    const Vector3f point(0.25f, -1, 3);
    ExpectNear(t->TransformPoint(point), m.MultiplyPoint3(point), 1e-4f);
    ExpectNear(t->GetPosition(), m.GetPosition(), 1e-5f);
    ExpectNear(t->InverseTransformPoint(t->TransformPoint(point)), point, 1e-4f);
    const Matrix4x4f inverse = t->GetWorldToLocalMatrix();
    ExpectNear(inverse.MultiplyPoint3(m.MultiplyPoint3(point)), point, 1e-4f);

    Matrix4x4f split, scale;
    float uniform;
    // For kind 2 no single factor describes the scale, so uniform stays 1 and the whole scale goes
    // into its own matrix.
    EXPECT_EQ(t->GetLocalToWorldMatrixSplitScale(split, scale, uniform), 2);
    EXPECT_EQ(uniform, 1.0f);
    Matrix4x4f recombined;
    // The scale is the right operand because it acts on a point before the rest of the transform
    // does; swapping the two would give another matrix.
    MultiplyMatrices4x4(&split, &scale, &recombined);
    EXPECT_TRUE(CompareMatricesApproximately(recombined, m, 1e-4f));
}

TEST_F(TransformTest, TransformWithoutListenerSendsNoMessageButBecomesStale)
{
    Transform* quiet = MakeTransform("Quiet");
    Transform* loud = Listened("Loud");
    loud->SetParent(quiet, 0);
    Matrix4x4f m;
    // Fills the cache first; otherwise the later check that it is stale would hold even if the
    // position change had done nothing.
    quiet->ComputeLocalToWorldMatrix(m);
    SceneEvents().clear();
    quiet->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_FALSE(quiet->IsCacheValid());
    EXPECT_TRUE(quiet->GetHasChanged());
    // The changed transform has no listener and adds no event, but the message still travels down
    // to the child that has one.
    EXPECT_EQ(SceneEvents(), (std::vector<SceneEvent>{{ListenerID(loud), "changed", 0x01}}));
}

TEST_F(TransformTest, FindByPath)
{
    Transform* root = MakeTransform("Root");
    Transform* a1 = MakeTransform("a", root);
    Transform* a2 = MakeTransform("a", root);
    Transform* b = MakeTransform("b", a2);
    MakeTransform("c", a1);
    EXPECT_EQ(root->Find(""), root);
    EXPECT_EQ(root->Find(".."), nullptr);
    // Siblings may share a name, and the first in child order wins.
    EXPECT_EQ(root->Find("a"), a1);
    // The first "a" has only the child "c", so the search must go on to the second "a" when the
    // rest of the path fails under the first.
    EXPECT_EQ(root->Find("a/b"), b);
    EXPECT_EQ(b->Find("../.."), root);
    EXPECT_EQ(b->Find("../b"), b);
    EXPECT_EQ(root->Find("a/x"), nullptr);
    // A leading slash starts at the scene's roots, so the path has to name the root itself, unlike
    // the relative paths above.
    EXPECT_EQ(root->Find("/Root/a/b"), b);
}

TEST_F(TransformTest, FindGameObjectByPathPrefersTaggedAndRoots)
{
    Transform* untagged = MakeTransform("Thing");
    Transform* tagged = MakeTransform("Thing");
    tagged->GetGameObjectPtr()->SetTag(3);
    // The untagged object was made first, so creation order alone would have picked the other one.
    EXPECT_EQ(FindGameObjectByPath("Thing"), tagged);

    Transform* holder = MakeTransform("Holder");
    Transform* nested = MakeTransform("Nested", holder);
    // A bare name also finds objects below a root, while a leading slash limits the first name to
    // roots. "/Nested" therefore fails although "Nested" is found.
    EXPECT_EQ(FindGameObjectByPath("Nested"), nested);
    EXPECT_EQ(FindGameObjectByPath("/Nested"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/Holder/Nested"), nested);

    // The character after the name is skipped only when it is "/".
    Transform* cam = MakeTransform("Cam");
    Transform* era = MakeTransform("era", cam);
    // "Cam" uses up the first three characters and leaves "era", which is then looked up among its
    // children.
    EXPECT_EQ(FindGameObjectByPath("Camera"), era);
    EXPECT_EQ(FindGameObjectByPath(""), nullptr);
    (void)untagged;
}

TEST_F(TransformTest, ConsistencyRepairsChildLists)
{
    Transform* parent = MakeTransform("Parent");
    Transform* child = MakeTransform("Child", parent);
    Transform* stranger = MakeTransform("Stranger");
    // Writing to the list directly skips SetParent, so these entries have no matching parent link.
    // The last one holds an instance ID that resolves to no object.
    auto& children = parent->GetChildrenInternal();
    children.push_back(CachedObjectRef<Transform>(child));
    children.push_back(CachedObjectRef<Transform>(child));
    children.push_back(CachedObjectRef<Transform>(stranger));
    children.push_back(CachedObjectRef<Transform>::FromInstanceID(-999998));
    ConsoleCapture log;
    parent->CheckConsistency();
    // Four of the five entries are bad but three messages appear, because the two surplus links to
    // the same child are reported together. The one good link stays.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log.CountContaining("CheckConsistency: Transform child is linked multiple times to parent; removed "
                                  "extraneous links from parent\n"),
              1u);
    EXPECT_EQ(log.CountContaining("CheckConsistency: Transform child has another parent\n"), 1u);
    EXPECT_EQ(log.CountContaining("CheckConsistency: Transform child can't be loaded\n"), 1u);
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(parent->GetChild(0), child);

    // A father that does not list its child gets it appended, and the repair is told (outside a
    // load it names no file).
    parent->GetChildrenInternal().clear();
    // Removes the three earlier messages so that the next count covers only the second repair.
    log.clear();
    child->CheckConsistency();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining("CheckConsistency: Transform father does not list this child. Fixing.\n"), 1u);
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(parent->GetChild(0), child);
}

TEST_F(TransformTest, ConsistencyClearsNonFiniteValues)
{
    Transform* t = MakeTransform("Broken");
    // Stores the values as given, without the checks under test. CheckConsistency then treats each
    // component separately: a NaN or infinity becomes 0, also in the scale, its finite neighbours
    // stay, and the zero quaternion becomes the identity.
    t->SetLocalValuesInternal(Vector3f(NAN, 1, INFINITY), Quaternionf(0, 0, 0, 0), Vector3f(1, -INFINITY, 2));
    t->CheckConsistency();
    EXPECT_EQ(t->GetLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(t->GetLocalScale(), Vector3f(1, 0, 2));
}

TEST_F(TransformTest, ParentCycleInLoadedDataIsDetachedByConsistency)
{
    Transform* a = MakeTransform("A");
    Transform* b = MakeTransform("B", a);
    // Loaded data: A's father is B while B's father is A.
    a->GetFatherInternal().Set(b);
    // The child list is changed as well, so both ends of the false link agree and the cycle is the
    // only thing to report.
    b->GetChildrenInternal().push_back(CachedObjectRef<Transform>(a));
    ConsoleCapture log;
    a->CheckConsistency();
    EXPECT_EQ(log.CountContaining("Transform hierarchy has a parent cycle; detached the transform from its parent\n"), 1u);
    EXPECT_EQ(log.size(), 1u);
    // The cut falls on the transform being checked: A loses its parent and leaves B's child list,
    // while the valid link from B to A stays.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(b->GetChildrenCount(), 0);
    EXPECT_EQ(b->GetRoot(), a);
}

TEST_F(TransformTest, ParentCycleDoesNotHangQueriesOrNotification)
{
    const struct
    {
        const char* name;
        void (*query)(Transform*);
    } queries[] = {
        {"GetPosition", [](Transform* t) { (void)t->GetPosition(); }},
        {"GetRoot", [](Transform* t) { (void)t->GetRoot(); }},
        {"SendTransformChanged", [](Transform* t) { t->SendTransformChanged(kPositionChanged); }},
    };
    // Each query gets its own cycle, because the first walk that meets one repairs it. The parents
    // run b to a, a to c and c back to b, so a walk from b would never reach a root.
    for (const auto& q : queries)
    {
        Transform* a = MakeTransform("A");
        Transform* b = MakeTransform("B", a);
        Transform* c = MakeTransform("C", b);
        a->GetFatherInternal().Set(c);
        c->GetChildrenInternal().push_back(CachedObjectRef<Transform>(a));
        ConsoleCapture log;
        q.query(b);
        EXPECT_EQ(log.size(), 1u) << q.name;
        EXPECT_EQ(log.CountContaining("Transform hierarchy has a parent cycle; detached the transform from its parent\n"),
                  1u)
            << q.name;
        // Afterwards every walk ends at a root.
        Transform* root = b->GetRoot();
        // The test does not say which link is cut, only that some transform has become the root.
        // The count stays at 1 because the second walk finds no cycle left.
        EXPECT_EQ(root->GetParent(), nullptr) << q.name;
        EXPECT_EQ(log.size(), 1u) << q.name;
    }
}

namespace
{
// What a script's destroy does to a game object, in core terms: off its parent, its components
// and itself deleted.
void DeleteGameObject(GameObject* gameObject)
{
    // Has to come first, while the transform still exists; deleting it earlier would leave the
    // parent's child list pointing at it.
    gameObject->QueryTransform()->RemoveFromParent();
    while (gameObject->GetComponentCount() > 0)
    {
        // The pointer is fetched before the slot is removed. Taking the component out before
        // deleting it means the object never lists a deleted one, and later components move down
        // to index 0 for the next round.
        Quarn::Component* component = gameObject->GetComponentPtrAtIndex(0);
        gameObject->RemoveComponentAtIndex(0);
        DeleteObject(component);
    }
    DeleteObject(gameObject);
}
}

// Sends one message down a tree in which the first script on "a" destroys something while the
// message is on its way, then compares who still received it.
TEST_F(TransformTest, AHierarchyMessageGoesOnPastAHandlerThatDestroysItsObjectALaterChildOrItself)
{
    enum Victim
    {
        kOwnObject,
        kLaterChild,
        kOwnComponent,
    };
    struct Case
    {
        Victim victim;
        const char* received;  // the receivers' names in order ("a" has two)
    };
    // Destroying "a" stops its second script, so "a" appears once. Destroying "b" skips it but
    // still reaches "c". Removing only the handler moves the second script from index 2 to 1, and
    // it must still be called.
    const Case cases[] = {
        {kOwnObject, "root a b c "},
        {kLaterChild, "root a a c "},
        {kOwnComponent, "root a a b c "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.received);
        Transform* root = Make("root", {TestScriptLike::kClassID})->QueryTransform();
        GameObject* a = Make("a", {TestScriptLike::kClassID, TestScriptLike::kClassID});
        GameObject* b = Make("b", {TestScriptLike::kClassID});
        GameObject* last = Make("c", {TestScriptLike::kClassID});
        // Names are collected by instance ID before the message goes out, since some receivers no
        // longer exist when the result is put together.
        std::map<int, std::string> names;
        for (GameObject* go : {root->GetGameObjectPtr(), a, b, last})
        {
            // Index 0 is the transform, which receives nothing here. Attaching the objects in the
            // order a, b, c also fixes the order in which the message visits them.
            for (int i = 1; i < go->GetComponentCount(); ++i)
                names[go->GetComponentPtrAtIndex(i)->GetInstanceID()] = go->GetName();
            if (go != root->GetGameObjectPtr())
                go->QueryTransform()->SetParent(root, 0);
        }
        Quarn::Component* handler = a->GetComponentPtrAtIndex(1);
        bool done = false;
        // The action runs for every receiver, so it picks out the handler and acts once. It
        // captures this round's locals by reference and must not be called after the round ends.
        ScriptLikeAction() = [&](Object* receiver) {
            if (receiver != handler || done)
                return;
            done = true;
            if (c.victim == kOwnComponent)
            {
                a->RemoveComponentAtIndex(1);
                DeleteObject(handler);
            }
            else
                DeleteGameObject(c.victim == kOwnObject ? a : b);
        };
        SceneEvents().clear();
        MessageData data;
        root->SendMessageToHierarchy(kApplicationQuit, data);
        std::string received;
        // Keeps only the message under test, so others sent by the destruction do not count as
        // receivers.
        for (const SceneEvent& e : SceneEvents())
            if (e.what == "any" && e.value == kApplicationQuit.index)
                received += names[e.instanceID] + " ";
        EXPECT_EQ(received, c.received);
        TearDown();
    }
}
