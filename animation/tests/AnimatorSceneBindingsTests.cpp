/*
 * Binds clips and avatars to small scenes and checks what gets bound, written and notified. A
 * hand-made clip and controller go through Build to a clip set, and BindSceneValues joins that set
 * to the transforms and components under a root. The resulting bindings hold the default values
 * and the targets that WriteTransformValues and ApplyFloatValues write to, after which the changed
 * transforms are notified or marked. Skeleton bindings take a parallel path from an avatar's nodes
 * to transforms. Destroying a scene object has to clear its entries in live bindings. Tests that
 * bind through m_Heap release what they bound and then expect its live count to be 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "animation/AnimatorSceneBindings.h"
#include "animation/NameHash.h"
#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/tests/CountingAllocator.h"
#include "animation/tests/AnimationTestSupport.h"
#include "animation/tests/ClipSetTestSupport.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"
#include "render/lights/Light.h"

using namespace kinerva_test;

namespace
{
class SceneBindingsTest : public ClipTest
{
protected:
    void TearDown() override
    {
        // The other objects are parented below the root and go with it. This happens before the
        // base class tears down its own part.
        if (m_Root != nullptr)
            DestroyObjectImmediate(m_Root);
        ClipTest::TearDown();
    }

    // A game object below the parent (the root when null), at a local position.
    Transform& Add(const char* name, Transform* parent, Vector3f position = Vector3f(),
                   std::vector<const char*> components = {"Transform"})
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, components);
        Transform& transform = *static_cast<Transform*>(FindComponentOfClass(*gameObject, kTransformClassID));
        // A null parent makes this object the one TearDown destroys. A second call with null would
        // replace m_Root and leave the first hierarchy behind, so a test adds one root, and adds
        // it first.
        if (parent != nullptr)
            transform.SetParent(parent, 0);
        else
            m_Root = gameObject;
        // Set after parenting, so the value holds relative to the new parent.
        transform.SetLocalPosition(position);
        return transform;
    }

    // A skeleton of the (parent, path) nodes, node 0 the root.
    Skeleton* MakeSkeleton(const std::vector<std::pair<int32_t, const char*>>& nodes)
    {
        Skeleton* skeleton = blob_detail::NewRecord<Skeleton>(m_Arena, 4);
        kinerva::Node* records = blob_detail::NewArray<kinerva::Node>(m_Arena, uint32_t(nodes.size()), 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(m_Arena, uint32_t(nodes.size()), 4);
        // The two arrays run in parallel: entry i of the IDs is the hash of the path of node i.
        // Parents are given by index, with -1 for the root.
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            records[i].m_ParentId = nodes[i].first;
            ids[i] = HashName(nodes[i].second);
        }
        skeleton->m_NodeCount = uint32_t(nodes.size());
        skeleton->m_Node.Set(records);
        skeleton->m_ID.Set(ids);
        return skeleton;
    }

    GameObject* m_Root = nullptr;
    // Holds the records the tests build, such as skeletons, avatars and clips, which are not
    // released one by one. Keeping them out of m_Heap leaves its count to the bindings under test.
    memory::ChainedAllocator m_Arena{1u << 16};
    CountingAllocator m_Heap;
};

// What one test binds: Build receives the controller and the address of the clip, so the clip must
// stay in place while it is used.
struct SceneClip
{
    ControllerConstant* controller;
    TestClip clip;
};

// One clip: animated position of "a", the range of the light on "c" and the "Speed" parameter;
// constant position of "b" and scale of "a/d" with the given values.
SceneClip MakeSceneClip(memory::ChainedAllocator& arena, Vector3f b, Vector3f d)
{
    // FloatValue takes no path, so the light's is set here. "Speed" keeps the path it was given,
    // as it belongs to the animator and not to a child.
    GenericBinding range = FloatValue(HashName("m_Range"), kLightClassID);
    range.path = HashName("c");
    SceneClip result;
    // The 5 animated values are three for the position of "a", one for the range and one for
    // "Speed". The six constants follow in the order of the last two bindings: b's position, then
    // the scale of "a/d".
    result.clip = MakeClip(arena, 5, {b.x, b.y, b.z, d.x, d.y, d.z},
                           {TransformValue(HashName("a"), 1), range, FloatValue(HashName("Speed"), kAnimatorClassID),
                            TransformValue(HashName("b"), 1), TransformValue(HashName("a/d"), 3)});
    result.controller = MakeController(arena, 1);
    return result;
}
}  // namespace

TEST_F(SceneBindingsTest, PathsBelowTheAnimatorAndTheirNodes)
{
    Transform& root = Add("root", nullptr);
    Transform& a = Add("a", &root);
    Add("b", &a);
    Add("c", &root);
    // "c" is left out of the skeleton, so its transform is collected with node -1, while the other
    // three find their nodes by path.
    Skeleton* skeleton = MakeSkeleton({{-1, ""}, {0, "a"}, {1, "a/b"}});
    AvatarConstant* avatar = CreateAvatarConstantRuntime(skeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), m_Arena);
    std::vector<CollectedTransform> collected;
    // The walk is depth first: "a/b" comes before "c", the root's second child. Each path hash
    // continues from its parent's, starting from the initial state passed in.
    CollectTransforms(root, kNameHashInitialState, collected, avatar, kSceneLayoutHierarchy);
    ASSERT_EQ(4u, collected.size());
    const char* paths[] = {"", "a", "a/b", "c"};
    const int32_t nodes[] = {0, 1, 2, -1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(HashName(paths[i]), collected[i].path) << paths[i];
        EXPECT_EQ(nodes[i], collected[i].node) << paths[i];
    }
    // The empty path hashes to 0, so this is the path of the animator's own object.
    EXPECT_EQ(0u, collected[0].path);
    // The optimised layout finds nodes by the name IDs alone.
    uint32_t* names = blob_detail::NewArray<uint32_t>(m_Arena, 1, 4);
    // With "c" as the one name in the table, "c" becomes node 0 and "a", which was node 1 by its
    // path, has no node any more.
    names[0] = HashName("c");
    avatar->m_SkeletonNameIDArray.m_Data.Set(names);
    avatar->m_SkeletonNameIDArray.m_Count = 1;
    collected.clear();
    CollectTransforms(root, kNameHashInitialState, collected, avatar, kSceneLayoutOptimized);
    EXPECT_EQ(-1, collected[1].node);
    EXPECT_EQ(0, collected[3].node);
}

TEST_F(SceneBindingsTest, ConstantTransformsEqualToTheSceneAreCutFromTheEnd)
{
    // `written` counts the transforms kept, from the front of the order a, b, a/d. "a" is animated
    // and is kept whatever the scene holds, so 1 is the lowest count. A constant one can go only
    // if those behind it go too.
    struct Case
    {
        Vector3f b, d;
        uint32_t written;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, 1},             // both equal the scene
        {{0.0001f, 0, 0}, {1, 1, 1}, 2},       // b differs on one axis
        {{0, 0, 0}, {1, 1, 1.0001f}, 3},       // the last differs: b before it is written too
        {{0.000005f, 0, 0}, {1, 1, 1}, 1},     // within the tolerance
    };
    Transform& root = Add("root", nullptr);
    Transform& a = Add("a", &root, Vector3f(1, 2, 3));
    Add("b", &root);
    Add("d", &a);
    Add("c", &root, Vector3f(), {"Transform", "Light"});
    for (const Case& c : cases)
    {
        SceneClip scene = MakeSceneClip(m_Arena, c.b, c.d);
        ClipSetBindings* set = Build(scene.controller, {&scene.clip}, m_Heap);
        // The clip set still knows all three transforms. The cut depends on the scene, so it is
        // made in the scene's bindings.
        ASSERT_EQ(3u, set->transformBindingCount);
        SceneValueBindings* bindings =
            BindSceneValues(*set, root, nullptr, *scene.controller, m_Heap, kSceneLayoutHierarchy);
        ASSERT_NE(nullptr, bindings);
        EXPECT_EQ(c.written, bindings->writtenTransformCount) << c.b.x << " " << c.d.z;
        EXPECT_EQ(c.written == 1, bindings->onlyAnimated);
        // Two floats, then the written transforms.
        EXPECT_EQ(2 + c.written, bindings->data.constant->m_ValueArray.m_Count);
        ReleaseSceneValueBindings(bindings, m_Heap);
        ReleaseClipSetBindings(set, m_Heap);
    }
    EXPECT_EQ(0, m_Heap.live);
}

TEST_F(SceneBindingsTest, DefaultsWritesAndDestroyedTargets)
{
    Transform& root = Add("root", nullptr);
    Transform& a = Add("a", &root, Vector3f(1, 2, 3));
    Transform& b = Add("b", &root);
    Transform& d = Add("d", &a);
    Transform& c = Add("c", &root, Vector3f(), {"Transform", "Light"});
    Light& light = *static_cast<Light*>(FindComponentOfClass(c.GetGameObject(), kLightClassID));
    light.SetRange(7.0f);
    // The scale of "a/d" is off by 0.0001 on one axis, which is beyond the tolerance. That keeps
    // the last transform and with it "b", so all three entries exist for the checks below.
    SceneClip scene = MakeSceneClip(m_Arena, Vector3f(), Vector3f(1, 1, 1.0001f));
    const ValueConstant& speed = Parameter(*scene.controller->m_Values.Get(), "Speed");
    // The default is set before binding, because BindSceneValues copies the defaults into the
    // bindings' values. 0.75 must come back from there.
    scene.controller->m_DefaultValues->m_Float[speed.m_Index] = 0.75f;
    ClipSetBindings* set = Build(scene.controller, {&scene.clip}, m_Heap);
    SceneValueBindings* bindings = BindSceneValues(*set, root, nullptr, *scene.controller, m_Heap, kSceneLayoutHierarchy);
    ASSERT_EQ(3u, bindings->writtenTransformCount);
    EXPECT_EQ(&a, bindings->transforms[0].transform);
    EXPECT_EQ(&b, bindings->transforms[1].transform);
    EXPECT_EQ(&d, bindings->transforms[2].transform);
    EXPECT_EQ(11, bindings->changeFlags);

    // Defaults: the scene's transforms, the light's range, the parameter's default.
    ValueArray& values = *bindings->data.values;
    EXPECT_EQ(float4(1, 2, 3, 0), values.m_Position[0]);
    EXPECT_EQ(float4(1, 1, 1, 0), values.m_Scale[0]);
    ASSERT_EQ(2u, bindings->floatTargetCount);
    const int32_t speedValue = set->animationSet->m_ParameterValueIndex[0];
    ASSERT_GE(speedValue, 0);
    // There are two floats and their order is not assumed. The index that is not Speed's belongs
    // to the range: 1 when Speed has 0, and 0 when Speed has 1.
    const int32_t rangeValue = 1 - speedValue;
    EXPECT_EQ(&light, bindings->floatTargets[rangeValue].targetObject);
    EXPECT_EQ(kBoundUnbound, bindings->floatTargets[speedValue].kind);  // no Animator on the root
    EXPECT_EQ(7.0f, values.m_Float[rangeValue]);
    EXPECT_EQ(0.75f, values.m_Float[speedValue]);

    // Writes by running index per type; the skipped transform still takes its index.
    values.m_Position[0] = float4(5, 6, 7, 0);
    // "b" is the second position and "d" the first scale, so their values lie at index 1 and index
    // 0 of their own arrays.
    values.m_Position[1] = float4(9, 9, 9, 0);
    values.m_Scale[0] = float4(2, 2, 2, 0);
    values.m_Float[rangeValue] = 3.0f;
    // "a" is passed as the transform to skip: it keeps its x of 1 although the array holds 5. "b"
    // must still read position 1; had the skip not advanced the index, it would get the 5, 6, 7
    // meant for "a".
    WriteTransformValues(*bindings, values, &a);
    ApplyFloatValues(bindings->floatTargets, int(bindings->floatTargetCount), values.m_Float.begin());
    EXPECT_EQ(1.0f, a.GetLocalPosition().x);
    EXPECT_EQ(9.0f, b.GetLocalPosition().y);
    EXPECT_EQ(2.0f, d.GetLocalScale().z);
    EXPECT_EQ(3.0f, light.GetRange());
    // With nothing to skip, the same values now reach "a".
    WriteTransformValues(*bindings, values, nullptr);
    EXPECT_EQ(5.0f, a.GetLocalPosition().x);

    // Destroying "a" (and "d" with it) and the light's object clears their entries and targets.
    DestroyObjectImmediate(&a.GetGameObject());
    DestroyObjectImmediate(&c.GetGameObject());
    // Entries are cleared in place and not removed, since the running index of those after them
    // depends on their position in the list.
    EXPECT_EQ(nullptr, bindings->transforms[0].transform);
    EXPECT_EQ(&b, bindings->transforms[1].transform);
    EXPECT_EQ(nullptr, bindings->transforms[2].transform);
    EXPECT_EQ(kBoundUnbound, bindings->floatTargets[rangeValue].kind);
    // A new value for "b" at its old index: the cleared entry of "a" still takes position 0. The
    // two writes must also pass over the cleared entries and the unbound light without touching
    // the destroyed objects.
    values.m_Position[1] = float4(4, 4, 4, 0);
    WriteTransformValues(*bindings, values, nullptr);
    ApplyFloatValues(bindings->floatTargets, int(bindings->floatTargetCount), values.m_Float.begin());
    EXPECT_EQ(4.0f, b.GetLocalPosition().z);
    // The bindings are released after some of their targets have gone, and this must still give
    // back all their memory.
    ReleaseSceneValueBindings(bindings, m_Heap);
    ReleaseClipSetBindings(set, m_Heap);
    EXPECT_EQ(0, m_Heap.live);
}

// A custom write that runs a script which releases the bindings being written (as destroying or
// deactivating their animator does from OnDisable).
class ReleasingBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundTarget&) const override { return 0.0f; }
    void WriteFloat(const BoundTarget&, float) const override
    {
        // Frees the array of targets that the caller is walking at this moment. ApplyFloatValues
        // therefore may not read another target once this returns.
        ReleaseSceneValueBindings(*bindings, *heap);
        *bindings = nullptr;
    }
    void WriteReference(const BoundTarget&, int32_t) const override {}
    int32_t ReadReference(const BoundTarget&) const override { return 0; }
    bool ParseAttribute(const std::string&, bool, GenericBinding&) const override { return false; }
    int32_t Bind(Object&, const GenericBinding&, BoundTarget&) const override { return -1; }
    // Points at the test's own variable, so the write can set it to null and the test can see that
    // it ran.
    SceneValueBindings** bindings = nullptr;
    kinerva::memory::Allocator* heap = nullptr;
};

TEST_F(SceneBindingsTest, AWriteWhoseScriptReleasedTheBindingsEndsTheWrite)
{
    Transform& root = Add("root", nullptr);
    Transform& c = Add("c", &root, Vector3f(), {"Transform", "Light"});
    Light& light = *static_cast<Light*>(FindComponentOfClass(c.GetGameObject(), kLightClassID));
    light.SetRange(7.0f);
    // The scene differs from the clip's constants, as in the test above, but here the float
    // targets alone matter.
    SceneClip scene = MakeSceneClip(m_Arena, Vector3f(), Vector3f(1, 1, 1.0001f));
    ClipSetBindings* set = Build(scene.controller, {&scene.clip}, m_Heap);
    SceneValueBindings* bindings = BindSceneValues(*set, root, nullptr, *scene.controller, m_Heap, kSceneLayoutHierarchy);
    ASSERT_NE(nullptr, bindings);
    ASSERT_EQ(2u, bindings->floatTargetCount);
    const int32_t speedValue = set->animationSet->m_ParameterValueIndex[0];
    const int32_t rangeValue = 1 - speedValue;
    ASSERT_EQ(&light, bindings->floatTargets[rangeValue].targetObject);
    // The releasing write first, the light's range after it.
    ReleasingBinding releasing;
    releasing.bindings = &bindings;
    releasing.heap = &m_Heap;
    // Copied first, because the range may lie in slot 0, which the next line overwrites.
    const BoundTarget range = bindings->floatTargets[rangeValue];
    // The binding is put straight into the target with a custom type, which sends the float write
    // to it without going through Bind.
    bindings->floatTargets[0] = BoundTarget{nullptr, kFirstCustomBindingType, &releasing, nullptr};
    bindings->floatTargets[1] = range;
    const float values[] = {1.0f, 3.0f};
    // False tells the caller that the bindings are gone. The first value triggers the release; the
    // 3 meant for the light must not be written, so its range stays 7.
    EXPECT_FALSE(ApplyFloatValues(bindings->floatTargets, 2, values));
    EXPECT_EQ(nullptr, bindings);
    EXPECT_EQ(7.0f, light.GetRange());
    // The write released the scene's bindings but not the clip set, which remains the test's to
    // release.
    ReleaseClipSetBindings(set, m_Heap);
    EXPECT_EQ(0, m_Heap.live);
}

TEST_F(SceneBindingsTest, RotationsAreWrittenNormalisedAndNotificationsGoPerChild)
{
    Transform& root = Add("root", nullptr);
    Transform& a = Add("a", &root);
    Transform& b = Add("b", &a);
    const uint32_t types[] = {kQuaternionType};
    ValueArrayConstant* layout = CreateValueArrayConstantFromTypes(types, 1, m_Heap);
    ValueArray* values = CreateValueArray(*layout, m_Heap);
    // A quaternion of length 2: written as it is, w would be 2, and normalised it is 1.
    values->m_Quaternion[0] = float4(0, 0, 0, 2);
    SceneTransformEntry entry{2, &b};
    // These bindings are filled in by hand with an entry on the stack, so they must not go to
    // ReleaseSceneValueBindings. Just the layout and the values come from m_Heap and are destroyed
    // at the end.
    SceneValueBindings bindings{};
    bindings.writtenTransformCount = 1;
    bindings.transforms = &entry;
    bindings.changeFlags = 3;
    WriteTransformValues(bindings, *values, nullptr);
    EXPECT_NEAR(1.0f, b.GetLocalRotation().w, 1e-6f);
    EXPECT_EQ(0.0f, b.GetLocalRotation().x);
    // The squares add up to 30, so the length before is about 5.48 and after must be 1 to within
    // 1e-6.
    const float4 q = NormalizeQuaternionFast(float4(1, 2, 3, 4));
    EXPECT_NEAR(1.0f, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1e-6f);

    // Per child: the children (and below) change, not the root; without the flag the root does.
    for (bool perChild : {true, false})
    {
        // Cleared for each pass; otherwise the flags left by the first pass would satisfy the
        // second.
        for (Transform* t : {&root, &a, &b})
            t->SetHasChanged(false);
        NotifyTransformsChanged(root, &bindings, nullptr, perChild);
        EXPECT_EQ(!perChild, root.GetHasChanged());
        EXPECT_TRUE(a.GetHasChanged());
        EXPECT_TRUE(b.GetHasChanged());
    }
    // Nothing is sent for flags of 0.
    bindings.changeFlags = 0;
    for (Transform* t : {&root, &a, &b})
        t->SetHasChanged(false);
    NotifyTransformsChanged(root, &bindings, nullptr, false);
    EXPECT_FALSE(a.GetHasChanged());
    DestroyValueArray(values, m_Heap);
    DestroyValueArrayConstant(layout, m_Heap);
}

TEST_F(SceneBindingsTest, MarkingInAJobStandsInForTheWalkOnlyWhereNoMessageIsDue)
{
    Transform& root = Add("root", nullptr);
    Transform& a = Add("a", &root);
    Transform& b = Add("b", &a);
    SceneValueBindings bindings{};
    bindings.changeFlags = 3;
    // One listener at most, the way of notifying, and whether marking alone is expected to do. The
    // result must be false as soon as a transform below the notified one listens, because its
    // message still has to be sent.
    struct Case
    {
        Transform* listener;
        bool perChild;
        bool standsIn;
    };
    // The notified root may listen (the main thread sends it its messages); below it nothing may.
    const Case cases[] = {{nullptr, false, true}, {nullptr, true, true}, {&root, false, true},
                          {&root, true, true},    {&a, false, false},   {&b, true, false}};
    for (const Case& c : cases)
    {
        for (Transform* t : {&root, &a, &b})
            t->SetHasChanged(false);
        // A mask other than 0 makes this transform a listener for one case. It is set back to 0 at
        // the end of the pass, so that the next case does not inherit it.
        if (c.listener != nullptr)
            c.listener->SetSupportedMessageMask(8);
        EXPECT_EQ(c.standsIn, MarkTransformsChanged(root, &bindings, nullptr, c.perChild));
        // The marks are checked just where the call returned true. After false the caller has to
        // do the full walk, and the test expects nothing of the state left behind.
        if (c.standsIn)
        {
            EXPECT_EQ(!c.perChild, root.GetHasChanged());
            EXPECT_TRUE(a.GetHasChanged());
            EXPECT_TRUE(b.GetHasChanged());
            // Marking must also make the cached world transform invalid, down to the grandchild,
            // or later reads would return the old pose.
            EXPECT_FALSE(b.IsCacheValid());
        }
        if (c.listener != nullptr)
            c.listener->SetSupportedMessageMask(0);
    }
    // Flags of 0 notify nothing, so nothing is marked.
    bindings.changeFlags = 0;
    for (Transform* t : {&root, &a, &b})
        t->SetHasChanged(false);
    // True although nothing is marked: with no change to report, there is no walk left to do.
    EXPECT_TRUE(MarkTransformsChanged(root, &bindings, nullptr, false));
    EXPECT_FALSE(a.GetHasChanged());
}

TEST_F(SceneBindingsTest, HumanSkeletonBindsTheChainToTheFirstBoneAndNoOtherNode)
{
    // The first human bone is two levels down; "Armature" is no human bone but is bound, "Other" is not.
    Transform& root = Add("root", nullptr);
    Transform& armature = Add("Armature", &root);
    Transform& hips = Add("Hips", &armature);
    Transform& spine = Add("Spine", &hips);
    Add("Other", &root);
    Skeleton* skeleton =
        MakeSkeleton({{-1, ""}, {0, "Armature"}, {1, "Armature/Hips"}, {2, "Armature/Hips/Spine"}, {0, "Other"}});
    // The human skeleton starts at "Armature/Hips" and uses full paths, so its bones can be
    // matched by ID to nodes 2 and 3 of the avatar's skeleton.
    Skeleton* body = MakeSkeleton({{-1, "Armature/Hips"}, {0, "Armature/Hips/Spine"}});
    Human* human = blob_detail::NewRecord<Human>(m_Arena, 16);
    human->m_Skeleton.Set(body);
    AvatarConstant* avatar = CreateAvatarConstantRuntime(skeleton, nullptr, nullptr, human, nullptr, -1, xform(), m_Arena);
    AvatarSkeletonBinding* binding = BindAvatarSkeleton(root, *avatar, m_Heap);
    // The binding has an entry for each of the skeleton's five nodes, so a node index works as an
    // entry index. "Other" has its entry too, but with a null transform.
    ASSERT_EQ(5u, binding->nodeCount);
    EXPECT_EQ(&root, binding->transforms[0]);
    EXPECT_EQ(&armature, binding->transforms[1]);
    EXPECT_EQ(&hips, binding->transforms[2]);
    EXPECT_EQ(&spine, binding->transforms[3]);
    EXPECT_EQ(nullptr, binding->transforms[4]);
    EXPECT_EQ(3, binding->changeFlags);

    // Node 0 is never written; rotations are normalised; scale stays.
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Arena);
    (*pose)[0].t = float4(9, 9, 9, 0);
    (*pose)[2].t = float4(0, 1, 0, 0);
    (*pose)[2].q = float4(0, 0, 0, 2);
    (*pose)[2].s = float4(3, 3, 3, 0);
    WriteSkeletonPoseLocal(*binding, *pose);
    // The pose gives node 0 a position of 9, 9, 9, which would move the animator's own object if
    // it were written.
    EXPECT_EQ(0.0f, root.GetLocalPosition().x);
    EXPECT_EQ(1.0f, hips.GetLocalPosition().y);
    EXPECT_NEAR(1.0f, hips.GetLocalRotation().w, 1e-6f);
    EXPECT_EQ(1.0f, hips.GetLocalScale().x);

    DestroyObjectImmediate(&spine.GetGameObject());
    EXPECT_EQ(nullptr, binding->transforms[3]);
    // Writing again must pass over the null entry of the destroyed spine.
    WriteSkeletonPoseLocal(*binding, *pose);
    ReleaseAvatarSkeletonBinding(binding, m_Heap);
    EXPECT_EQ(0, m_Heap.live);
}

TEST_F(SceneBindingsTest, OptimisedAnimatorsExposeDirectChildrenAndBindFloatsByNode)
{
    Transform& root = Add("root", nullptr);
    Transform& hand = Add("Hand", &root);
    Add("Finger", &hand);
    Add("Loose", &root, Vector3f(), {"Transform", "Light"});
    Transform& lit = Add("Lamp", &root, Vector3f(), {"Transform", "Light"});
    // "Finger" is a node below "Hand", and "Loose" has a transform but no node. Each fails one of
    // the two conditions for being exposed: to be a direct child of the root and to be a node.
    Skeleton* skeleton = MakeSkeleton({{-1, ""}, {0, "Hand"}, {1, "Finger"}, {0, "Lamp"}});
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Arena);
    (*pose)[1].t = float4(0, 2, 0, 0);
    AvatarConstant* avatar = CreateAvatarConstantRuntime(skeleton, pose, pose, nullptr, nullptr, -1, xform(), m_Arena);
    // The name IDs are the node names: "Finger" is a node but lies below a direct child.
    uint32_t* names = blob_detail::NewArray<uint32_t>(m_Arena, 4, 4);
    // The names stand in the order of the skeleton's nodes, so the index of a name is its node:
    // "Hand" is 1 and "Lamp" is 3.
    names[0] = 0, names[1] = HashName("Hand"), names[2] = HashName("Finger"), names[3] = HashName("Lamp");
    avatar->m_SkeletonNameIDArray.m_Data.Set(names);
    avatar->m_SkeletonNameIDArray.m_Count = 4;

    AvatarSkeletonBinding* exposed = BindExposedTransforms(root, *avatar, m_Heap);
    ASSERT_EQ(2u, exposed->exposedCount);
    EXPECT_EQ(&hand, exposed->exposed[0].transform);
    EXPECT_EQ(1, exposed->exposed[0].poseNode);
    EXPECT_EQ(&lit, exposed->exposed[1].transform);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, m_Arena);
    (*global)[1].t = float4(0, 5, 0, 0);
    // The pose is in world space. "Hand" sits under a root at the origin, so its world y must be
    // the 5 of node 1.
    WriteExposedTransformsWorld(*exposed, *global);
    EXPECT_EQ(5.0f, hand.GetPosition().y);

    // Floats bind through the node of their path; a path that is no node stays unbound.
    GenericBinding onLamp = FloatValue(HashName("m_Range"), kLightClassID);
    onLamp.path = HashName("Lamp");
    // Same property and type as the lamp's, with another path. "Loose" does have a light, so it is
    // the missing node that leaves this float unbound.
    GenericBinding onLoose = onLamp;
    onLoose.path = HashName("Loose");
    TestClip clip = MakeClip(m_Arena, 5, {}, {TransformValue(HashName("Hand"), 1), onLamp, onLoose});
    ControllerConstant* controller = MakeController(m_Arena, 1);
    ClipSetBindings* set = Build(controller, {&clip}, m_Heap);
    SceneValueBindings* bindings = BindSceneValues(*set, root, avatar, *controller, m_Heap, kSceneLayoutOptimized);
    ASSERT_EQ(2u, bindings->floatTargetCount);
    int bound = 0;
    // The order of the floats is not assumed: the loop counts the bound ones and checks that the
    // one found has the lamp's path.
    for (uint32_t i = 0; i < 2; ++i)
        if (bindings->floatTargets[i].kind != kBoundUnbound)
        {
            ++bound;
            EXPECT_EQ(HashName("Lamp"), set->floatBindings[i].path);
        }
    EXPECT_EQ(1, bound);
    // The transform takes its default from the avatar's pose through the node table.
    ASSERT_EQ(4u, bindings->data.nodeCount);
    // The table has three entries per node, so node 1 begins at 3 * 1 = 3. Its first entry holds
    // 0, the index of Hand's position among the position values.
    EXPECT_EQ(0, bindings->data.nodeTable[3 * 1 + 0]);
    // "Hand" exists in the scene, yet the entry has no transform: in this layout the value goes to
    // the pose and not straight to the scene.
    EXPECT_EQ(nullptr, bindings->transforms[0].transform);
    // The scene's "Hand" was moved to y = 5 above, so a default of 2 can have come from the
    // avatar's pose alone.
    EXPECT_EQ(float4(0, 2, 0, 0), bindings->data.values->m_Position[0]);
    ReleaseSceneValueBindings(bindings, m_Heap);
    ReleaseClipSetBindings(set, m_Heap);
    ReleaseAvatarSkeletonBinding(exposed, m_Heap);
    EXPECT_EQ(0, m_Heap.live);
}
