#include <gtest/gtest.h>

#include <vector>

#include "animation/Animator.h"
#include "animation/AnimatorController.h"
#include "animation/AnimatorManager.h"
#include "animation/Avatar.h"
#include "animation/NameHash.h"
#include "animation/tests/AnimationTestSupport.h"
#include "animation/tests/ClipSetTestSupport.h"
#include "core/GameObject.h"
#include "foundation/JobScheduler.h"
#include "foundation/MemoryManager.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"
#include "render/lights/Light.h"

using namespace kinerva_test;

namespace
{
class AnimatorComponentTest : public ClipTest
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        for (AnimatorController* controller : m_Controllers)
            DeleteObject(controller);
        for (Avatar* avatar : m_Avatars)
            DeleteObject(avatar);
        ClipTest::TearDown();
    }

    // A 1 s muscle clip of dense curves, two frames at 1 per second (the samples frame by frame).
    ClipMuscleConstant* DenseClip(AnimationClip* clip, uint32_t curveCount, const std::vector<float>& samples)
    {
        ClipMuscleConstant* muscle = clip->CreateMuscleClip(4096);
        memory::ChainedAllocator& arena = clip->GetClipAllocator();
        Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
        curves->m_Binding.Set(blob_detail::NewRecord<ValueArrayConstant>(arena, 4));
        curves->m_DenseClip.m_CurveCount = curveCount;
        curves->m_DenseClip.m_FrameCount = 2;
        curves->m_DenseClip.m_SampleRate = 1.0f;
        FillArray(arena, curves->m_DenseClip.m_SampleArray, samples);
        std::vector<ValueDelta> deltas(curveCount);
        for (uint32_t i = 0; i < curveCount; ++i)
            deltas[i] = ValueDelta{samples[i], samples[curveCount + i]};
        FillArray(arena, muscle->m_ValueArrayDelta, deltas);
        muscle->m_Clip.Set(curves);
        muscle->m_StopTime = 1.0f;
        return muscle;
    }

    // A clip that moves the range of the light on "lamp" from 0 to 10 over 1 s.
    AnimationClip* RangeClip()
    {
        AnimationClip* clip = NewClip("Range");
        DenseClip(clip, 1, {0.0f, 10.0f});
        GenericBinding range = FloatValue(HashName("m_Range"), kLightClassID);
        range.path = HashName("lamp");
        clip->GetBindingConstant().genericBindings = {range};
        EXPECT_TRUE(clip->FitMuscleClip());
        return clip;
    }

    AnimatorController* Controller()
    {
        AnimatorController* controller = static_cast<AnimatorController*>(
            CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetController(MakeController(m_Arena, 1), {}, {PPtr<AnimationClip>(RangeClip())});
        m_Controllers.push_back(controller);
        return controller;
    }

    // An animated object with a lit child "lamp".
    Animator& MakeAnimator(AnimatorController* controller, Light** light = nullptr)
    {
        GameObject* root = CreateGameObjectWithComponents("root", {"Transform", "Animator"});
        GameObject* lamp = CreateGameObjectWithComponents("lamp", {"Transform", "Light"});
        static_cast<Transform*>(FindComponentOfClass(*lamp, kTransformClassID))
            ->SetParent(static_cast<Transform*>(FindComponentOfClass(*root, kTransformClassID)), 0);
        m_Objects.push_back(root);
        if (light != nullptr)
            *light = static_cast<Light*>(FindComponentOfClass(*lamp, kLightClassID));
        Animator& animator = *static_cast<Animator*>(FindComponentOfClass(*root, kAnimatorClassID));
        animator.SetController(controller);
        return animator;
    }

    // A controller playing a looping 1 s clip whose motion curves go +1 z, on an object with a
    // "Hips" child and a generic avatar whose root motion bone is the hips.
    Animator& MakeRootMotionAnimator()
    {
        AnimationClip* clip = NewClip("Walk");
        ClipMuscleConstant* muscle = DenseClip(clip, 10, {0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1});
        muscle->m_LoopTime = true;
        muscle->m_MotionStopX.t = float4(0, 0, 1, 0);
        for (int i = 0; i < 7; ++i)
            muscle->m_IndexArray[i] = 3 + i;
        clip->GetBindingConstant().genericBindings = {TransformValue(HashName("Hips"), 1)};
        EXPECT_TRUE(clip->FitMuscleClip());
        AnimatorController* controller = static_cast<AnimatorController*>(
            CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetController(MakeController(m_Arena, 1), {}, {PPtr<AnimationClip>(clip)});
        m_Controllers.push_back(controller);

        Skeleton* skeleton = blob_detail::NewRecord<Skeleton>(m_Arena, 4);
        Node* nodes = blob_detail::NewArray<Node>(m_Arena, 2, 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(m_Arena, 2, 4);
        nodes[0].m_ParentId = -1;
        nodes[1].m_ParentId = 0;
        ids[0] = 0;
        ids[1] = HashName("Hips");
        skeleton->m_NodeCount = 2;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        AvatarConstant* constant = blob_detail::NewRecord<AvatarConstant>(m_Arena, 16);
        constant->m_AvatarSkeleton.Set(skeleton);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Arena);
        constant->m_AvatarSkeletonPose.Set(pose);
        constant->m_DefaultPose.Set(pose);
        constant->m_RootMotionBoneIndex = 1;
        Avatar* avatar = static_cast<Avatar*>(CreateObjectOfClass(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        avatar->SetAsset(constant, {{0, ""}, {HashName("Hips"), "Hips"}});
        m_Avatars.push_back(avatar);

        GameObject* root = CreateGameObjectWithComponents("walker", {"Transform", "Animator"});
        GameObject* hips = CreateGameObjectWithComponents("Hips", {"Transform"});
        static_cast<Transform*>(FindComponentOfClass(*hips, kTransformClassID))
            ->SetParent(static_cast<Transform*>(FindComponentOfClass(*root, kTransformClassID)), 0);
        m_Objects.push_back(root);
        Animator& animator = *static_cast<Animator*>(FindComponentOfClass(*root, kAnimatorClassID));
        animator.SetAvatar(avatar);
        animator.SetController(controller);
        return animator;
    }

    memory::ChainedAllocator m_Arena{1u << 16};
    std::vector<Avatar*> m_Avatars;
    std::vector<GameObject*> m_Objects;
    std::vector<AnimatorController*> m_Controllers;
};
}  // namespace

TEST_F(AnimatorComponentTest, WithoutAvatarAGenericControllerDrivesItsProperties)
{
    Light* light = nullptr;
    Animator& animator = MakeAnimator(Controller(), &light);
    ASSERT_TRUE(animator.IsReady());
    // No avatar: a default constant that the animator owns.
    EXPECT_TRUE(animator.GetBindings().ownsAvatarConstant);
    EXPECT_EQ(-1, animator.GetBindings().avatarConstant->m_RootMotionBoneIndex);
    ASSERT_GE(animator.GetFrameListIndex(), 0);
    Animator* list[] = {&animator};
    AnimatorManager::EvaluateAnimators(list, 1, 0.5f, true, true);
    EXPECT_NEAR(5.0f, light->GetRange(), 1e-5f);
    // Without root motion the deltas stay zero and identity.
    EXPECT_EQ(0.0f, animator.GetDeltaPosition().x);
    EXPECT_EQ(1.0f, animator.GetDeltaRotation().w);
    EXPECT_FALSE(animator.GetBindings().memory->m_FirstEval);
    AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    EXPECT_NEAR(7.5f, light->GetRange(), 1e-5f);

    // A changed clip clears the bindings; the next phase binds again.
    animator.ClearBindings();
    EXPECT_EQ(nullptr, animator.GetBindings().memory);
    AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    EXPECT_NE(nullptr, animator.GetBindings().memory);
}

// The animators' whole frame once they are bound (state machines, evaluation, the property and
// transform write-back, root motion): a hundred frames take no block from any heap allocator and
// none from the animation runtime's allocators (the phases' temporary lists live on the stack).
TEST_F(AnimatorComponentTest, AHundredFramesAllocateNothing)
{
    Light* light = nullptr;
    Animator& lit = MakeAnimator(Controller(), &light);
    Animator& walker = MakeRootMotionAnimator();
    Animator* list[] = {&lit, &walker};
    for (int i = 0; i < 3; ++i)
        AnimatorManager::EvaluateAnimators(list, 2, 0.01f, true, true);
    auto runtimeBlocks = [] {
        size_t total = 0;
        for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
            total += memory::KinervaAllocator::GetAllocationCount(label);
        return total;
    };
    const size_t heap = GetHeapAllocationCount();
    const size_t runtime = runtimeBlocks();
    const float start = m_Objects.back()->QueryTransform()->GetPosition().z;
    for (int i = 0; i < 100; ++i)
        AnimatorManager::EvaluateAnimators(list, 2, 0.005f, true, true);
    EXPECT_EQ(heap, GetHeapAllocationCount());
    EXPECT_EQ(runtime, runtimeBlocks());
    // The frames did run: the range is at 0.53 s of its 1 s ramp, and the walker went on by 0.5.
    EXPECT_NEAR(5.3f, light->GetRange(), 1e-3f);
    EXPECT_NEAR(start + 0.5f, m_Objects.back()->QueryTransform()->GetPosition().z, 1e-3f);
}

TEST_F(AnimatorComponentTest, CullingWithoutRenderersNeverEvaluatesTheOutput)
{
    Light* light = nullptr;
    Animator& animator = MakeAnimator(Controller(), &light);
    light->SetRange(1.0f);
    animator.SetCullingMode(Animator::kCullingBasedOnRenderers);
    EXPECT_FALSE(animator.IsVisible());
    Animator* list[] = {&animator};
    AnimatorManager::EvaluateAnimators(list, 1, 0.5f, true, true);
    EXPECT_EQ(1.0f, light->GetRange());
    animator.SetCullingMode(Animator::kCullingAlwaysAnimate);
    EXPECT_TRUE(animator.IsVisible());
}

TEST_F(AnimatorComponentTest, RemovingTheMiddleOfThreeMovesTheLastIntoItsPlace)
{
    AnimatorController* controller = Controller();
    AnimatorManager& manager = *GetAnimatorManager();
    const int before = int(manager.GetFrameList().size());
    Animator& a = MakeAnimator(controller);
    Animator& b = MakeAnimator(controller);
    Animator& c = MakeAnimator(controller);
    ASSERT_EQ(before + 3, int(manager.GetFrameList().size()));
    EXPECT_EQ(before + 2, c.GetFrameListIndex());
    b.SetEnabled(false);
    EXPECT_EQ(-1, b.GetFrameListIndex());
    EXPECT_EQ(before + 1, c.GetFrameListIndex());
    EXPECT_EQ(&c, manager.GetFrameList()[size_t(before + 1)]);
    EXPECT_EQ(before, a.GetFrameListIndex());
    // Without a controller an animator is never listed.
    a.SetController(nullptr);
    EXPECT_EQ(-1, a.GetFrameListIndex());
}

TEST_F(AnimatorComponentTest, FourWorkersGiveTheSameValuesAsOne)
{
    AnimatorController* controller = Controller();
    std::vector<Animator*> animators;
    std::vector<Light*> lights;
    for (int i = 0; i < 64; ++i)
    {
        Light* light = nullptr;
        animators.push_back(&MakeAnimator(controller, &light));
        animators.back()->SetSpeed(0.5f + 0.01f * float(i));
        lights.push_back(light);
    }
    std::vector<std::vector<float>> ranges;
    for (int workers : {4, 1})
    {
        JobScheduler scheduler(workers);
        AnimatorManager::SetJobSchedulerOverride(&scheduler);
        for (Animator* animator : animators)
            animator->ClearBindings();
        for (int step = 0; step < 5; ++step)
            AnimatorManager::EvaluateAnimators(animators.data(), int(animators.size()), 0.13f, true, true);
        AnimatorManager::SetJobSchedulerOverride(nullptr);
        ranges.emplace_back();
        for (Light* light : lights)
            ranges.back().push_back(light->GetRange());
    }
    EXPECT_EQ(ranges[0], ranges[1]);
    // Animator 0 plays at half speed: 5 steps of 0.13 s reach 0.325 s of the clip.
    EXPECT_NEAR(3.25f, ranges[1][0], 1e-4f);
    EXPECT_NE(ranges[1][0], ranges[1][63]);
}

// The workers mark the written hierarchies changed and run the quiet main-thread steps of the update
// as soon as each animator's job is done; the scene must be left as the serial loop leaves it: the
// positions, every change flag and "OnTransformChanged", the avatar positions, and a move receiver
// (which is no quiet step) that sees every animator evaluated.
TEST_F(AnimatorComponentTest, WorkersLeaveTheSceneAsTheSerialLoopDoes)
{
    // b0 and b0/b1 move along x from 0 to 1 and 2 over the 1 s clip; b2 is not animated.
    AnimationClip* clip = NewClip("Move");
    DenseClip(clip, 6, {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0});
    clip->GetBindingConstant().genericBindings = {TransformValue(HashName("b0"), 1),
                                                  TransformValue(HashName("b0/b1"), 1)};
    ASSERT_TRUE(clip->FitMuscleClip());
    AnimatorController* controller = static_cast<AnimatorController*>(
        CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetController(MakeController(m_Arena, 1), {}, {PPtr<AnimationClip>(clip)});
    m_Controllers.push_back(controller);

    auto transformOf = [](GameObject& gameObject) {
        return static_cast<Transform*>(FindComponentOfClass(gameObject, kTransformClassID));
    };
    auto listen = [](Transform& transform) {
        return static_cast<AnimatorMoveListener*>(Quarn::AddComponentByClassID(
            transform.GetGameObject(), AnimatorMoveListener::kClassID, nullptr, nullptr, 0));
    };
    const int kCount = 16;
    std::vector<Animator*> animators;
    std::vector<Transform*> transforms;  // root, b0, b1, b2 of each
    for (int i = 0; i < kCount; ++i)
    {
        GameObject* root = CreateGameObjectWithComponents("root", {"Transform", "Animator"});
        m_Objects.push_back(root);
        Transform* b0 = transformOf(*CreateGameObjectWithComponents("b0", {"Transform"}));
        Transform* b1 = transformOf(*CreateGameObjectWithComponents("b1", {"Transform"}));
        Transform* b2 = transformOf(*CreateGameObjectWithComponents("b2", {"Transform"}));
        b0->SetParent(transformOf(*root), 0);
        b1->SetParent(b0, 0);
        b2->SetParent(transformOf(*root), 0);
        transforms.insert(transforms.end(), {transformOf(*root), b0, b1, b2});
        animators.push_back(static_cast<Animator*>(FindComponentOfClass(*root, kAnimatorClassID)));
        animators.back()->SetController(controller);
        animators.back()->SetSpeed(1.0f + 0.125f * float(i));
    }
    // A listener below one avatar root, one beside another animator, and a move receiver that reads
    // the last animator's evaluated position.
    AnimatorMoveListener* below = listen(*transforms[4 * 5 + 2]);
    AnimatorMoveListener* beside = listen(*transforms[4 * 9]);
    AnimatorMoveListener* mover = listen(*transforms[4 * 12]);
    std::vector<float> seen;
    // The receiver also moves the roots of an earlier and a later animator without any message, so
    // that their avatar positions no longer hold their roots' poses: the steps the workers skip as
    // changing nothing must not be skipped for them.
    mover->onMove = [&] {
        seen.push_back(animators.back()->GetBindings().output->m_DynamicValuesOutput->m_Position[0].x);
        const float y = float(seen.size());
        transforms[4 * 3]->SetPositionAndRotationSilent(Vector3f(0, y, 0), Quaternionf(0, 0, 0, 1));
        transforms[4 * 14]->SetPositionAndRotationSilent(Vector3f(0, 0, y), Quaternionf(0, 0, 0, 1));
    };

    struct Outcome
    {
        std::vector<float> x;
        std::vector<bool> changed;
        std::vector<float> avatarX;
        std::vector<int> messages;
        std::vector<float> seen;
    };
    std::vector<Outcome> outcomes;
    for (int workers : {0, 4})
    {
        JobScheduler scheduler(workers);
        AnimatorManager::SetJobSchedulerOverride(&scheduler);
        for (Animator* animator : animators)
            animator->ClearBindings();
        for (AnimatorMoveListener* listener : {below, beside, mover})
            listener->transformChanges = listener->moves = 0;
        seen.clear();
        Outcome outcome;
        for (int step = 0; step < 3; ++step)
        {
            for (Transform* transform : transforms)
                transform->SetHasChanged(false);
            transforms[0]->SetLocalPosition(Vector3f(float(step), 0, 0));
            AnimatorManager::EvaluateAnimators(animators.data(), kCount, 0.25f, true, true);
            for (Transform* transform : transforms)
            {
                outcome.x.push_back(transform->GetLocalPosition().x);
                outcome.changed.push_back(transform->GetHasChanged());
            }
            for (Animator* animator : animators)
            {
                const float4& t = animator->GetBindings().memory->m_AvatarX.t;
                outcome.avatarX.insert(outcome.avatarX.end(), {t.x, t.y, t.z});
            }
        }
        AnimatorManager::SetJobSchedulerOverride(nullptr);
        outcome.messages = {below->transformChanges, beside->transformChanges, mover->transformChanges, mover->moves};
        outcome.seen = seen;
        outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes[0].x, outcomes[1].x);
    EXPECT_EQ(outcomes[0].changed, outcomes[1].changed);
    EXPECT_EQ(outcomes[0].avatarX, outcomes[1].avatarX);
    EXPECT_EQ(outcomes[0].messages, outcomes[1].messages);
    EXPECT_EQ(outcomes[0].seen, outcomes[1].seen);
    // Every transform of every hierarchy changed in each frame; the first root moved by step.
    EXPECT_EQ(std::vector<bool>(outcomes[1].changed.size(), true), outcomes[1].changed);
    EXPECT_EQ(2.0f, outcomes[1].avatarX[3 * 2 * kCount]);
    // The two roots the receiver moved: their avatar positions follow after the frame.
    EXPECT_EQ(3.0f, outcomes[1].avatarX[3 * (2 * kCount + 3) + 1]);
    EXPECT_EQ(3.0f, outcomes[1].avatarX[3 * (2 * kCount + 14) + 2]);
    // The move receiver saw the last animator (speed 2.875) already evaluated: b0 at 0.71875 after
    // the first 0.25 s.
    ASSERT_EQ(3u, outcomes[1].seen.size());
    EXPECT_NEAR(0.71875f, outcomes[1].seen[0], 1e-5f);
    EXPECT_EQ(3, outcomes[1].messages[3]);
    EXPECT_GT(outcomes[1].messages[0], 0);
    EXPECT_GT(outcomes[1].messages[1], 0);
}

// "OnAnimatorMove" may destroy the animator, alone or with its game object: the move step reads
// nothing of it afterwards.
TEST_F(AnimatorComponentTest, AnOnAnimatorMoveThatDestroysTheAnimatorEndsItsMoveStep)
{
    for (const bool wholeObject : {false, true})
    {
        SCOPED_TRACE(wholeObject ? "the game object destroyed" : "the animator destroyed");
        Animator& walker = MakeRootMotionAnimator();
        GameObject* gameObject = walker.GetGameObjectPtr();
        const int32_t animatorID = walker.GetInstanceID();
        const int32_t gameObjectID = gameObject->GetInstanceID();
        auto* listener = static_cast<AnimatorMoveListener*>(
            Quarn::AddComponentByClassID(*gameObject, AnimatorMoveListener::kClassID, nullptr, nullptr, 0));
        ASSERT_NE(nullptr, listener);
        listener->onMove = [&] { DestroyObjectImmediate(wholeObject ? static_cast<Object*>(gameObject) : &walker); };
        if (wholeObject)
            m_Objects.pop_back();
        Animator* list[] = {&walker};
        AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, false);
        EXPECT_EQ(nullptr, FindObjectInIDMap(animatorID));
        EXPECT_EQ(wholeObject, FindObjectInIDMap(gameObjectID) == nullptr);
        if (!wholeObject)
        {
            EXPECT_EQ(1, listener->moves);
        }
    }
}

TEST_F(AnimatorComponentTest, AnAnimatorAScriptRemovesDuringAnUpdateIsPassedOverAndTheListKeepsItsOrder)
{
    enum Action
    {
        kDestroy,
        kDisable,
    };
    struct Case
    {
        const char* name;
        int handler;  // the animator whose "OnAnimatorMove" acts
        Action action;
        std::vector<int> targets;
        std::vector<int> moves;   // per animator
        std::vector<int> listed;  // the frame list after the phase, beyond the entries before it
    };
    const Case cases[] = {
        {"the first destroys itself", 0, kDestroy, {0}, {1, 1, 1}, {1, 2}},
        {"the first destroys the last", 0, kDestroy, {2}, {1, 1, 0}, {0, 1}},
        {"the first disables the last", 0, kDisable, {2}, {1, 1, 0}, {0, 1}},
        {"the first disables the two after it", 0, kDisable, {1, 2}, {1, 0, 0}, {0}},
        {"the second destroys the first", 1, kDestroy, {0}, {1, 1, 1}, {1, 2}},
    };
    AnimatorController* controller = Controller();
    AnimatorManager& manager = *GetAnimatorManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = manager.GetFrameList().size();
        std::vector<Animator*> animators;
        std::vector<AnimatorMoveListener*> listeners;
        for (int i = 0; i < 3; ++i)
        {
            animators.push_back(&MakeAnimator(controller));
            listeners.push_back(static_cast<AnimatorMoveListener*>(Quarn::AddComponentByClassID(
                *animators.back()->GetGameObjectPtr(), AnimatorMoveListener::kClassID, nullptr, nullptr, 0)));
            ASSERT_NE(nullptr, listeners.back());
        }
        ASSERT_EQ(before + 3, manager.GetFrameList().size());
        listeners[size_t(c.handler)]->onMove = [&] {
            for (const int target : c.targets)
                if (c.action == kDestroy)
                    DestroyObjectImmediate(animators[size_t(target)]);
                else
                    animators[size_t(target)]->SetEnabled(false);
        };
        const std::vector<Animator*> list = animators;
        AnimatorManager::EvaluateAnimators(list.data(), int(list.size()), 0.25f, true, false);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(c.moves[i], listeners[i]->moves) << "animator " << i;
        ASSERT_EQ(before + c.listed.size(), manager.GetFrameList().size());
        for (size_t i = 0; i < c.listed.size(); ++i)
        {
            Animator* expected = animators[size_t(c.listed[i])];
            EXPECT_EQ(expected, manager.GetFrameList()[before + i]) << "entry " << i;
            EXPECT_EQ(int(before + i), expected->GetFrameListIndex()) << "entry " << i;
        }
        for (AnimatorMoveListener* listener : listeners)
            listener->onMove = nullptr;
    }
}

TEST_F(AnimatorComponentTest, RootMotionMovesTheObjectUnlessAScriptTakesTheMove)
{
    Animator& walker = MakeRootMotionAnimator();
    Transform& transform = *static_cast<Transform*>(FindComponentOfClass(*walker.GetGameObjectPtr(), kTransformClassID));
    Animator* list[] = {&walker};
    AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    // The built-in move: the frame's motion in world space, applied to the transform.
    EXPECT_NEAR(0.25f, walker.GetDeltaPosition().z, 1e-5f);
    EXPECT_NEAR(0.25f, transform.GetPosition().z, 1e-5f);
    AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    EXPECT_NEAR(0.5f, transform.GetPosition().z, 1e-5f);

    // "OnAnimatorMove" replaces it: the deltas are there, the transform stays.
    GameObject& gameObject = *walker.GetGameObjectPtr();
    auto* listener = static_cast<AnimatorMoveListener*>(
        Quarn::AddComponentByClassID(gameObject, AnimatorMoveListener::kClassID, nullptr, nullptr, 0));
    ASSERT_NE(nullptr, listener);
    AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    EXPECT_EQ(1, listener->moves);
    EXPECT_NEAR(0.25f, walker.GetDeltaPosition().z, 1e-5f);
    EXPECT_NEAR(0.5f, transform.GetPosition().z, 1e-5f);
    // Without either the transform is left alone too, and the avatar follows it.
    DestroyObjectImmediate(listener);
    walker.SetApplyRootMotion(false);
    AnimatorManager::EvaluateAnimators(list, 1, 0.25f, true, true);
    EXPECT_NEAR(0.5f, transform.GetPosition().z, 1e-5f);
    EXPECT_NEAR(0.5f, walker.GetBindings().memory->m_AvatarX.t.z, 1e-5f);
}
