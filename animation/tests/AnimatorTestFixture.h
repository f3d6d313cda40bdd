/*
 * Builds ready-to-play animators for tests, so a test needs only clip values and a controller to
 * see a transform move. Clips are assembled by hand as compiled muscle clip data inside each
 * clip's own allocator. They are then wrapped in a controller whose constant is laid out in the
 * fixture's arena, and bound to an object hierarchy whose names match the hashed paths.
 * Controllers, avatars and root objects are recorded in two lists that the teardown walks, and
 * Step advances a finished animator by a chosen time.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/Animator.h"
#include "animation/AnimatorController.h"
#include "animation/AnimatorManager.h"
#include "animation/Avatar.h"
#include "animation/NameHash.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/tests/HumanFixture.h"
#include "animation/tests/AnimationTestSupport.h"
#include "animation/tests/ClipSetTestSupport.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"

// Animators over generic clips that move the local x of a child "Body", with controllers of one
// state per clip (state 0 plays first). Everything made is destroyed after the test.
class AnimatorFixture : public ClipTest
{
protected:
    void TearDown() override
    {
        // Only root objects are listed here, so a child has to be parented under its root to go
        // with it. Objects go before the assets their animators play.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        for (Object* asset : m_Assets)
            DeleteObject(asset);
        // The clips come from NewClip and are in neither list, so the base class has its turn
        // last, once the controllers referring to them are gone.
        ClipTest::TearDown();
    }

    // A generic clip moving the local x of `path` (Body's unless given) from `from` to `to` over 1 s.
    AnimationClip* MoveClip(const char* name, float from, float to, const char* path = "Body")
    {
        using namespace kinerva;
        AnimationClip* clip = NewClip(name);
        clip->SetAnimationType(AnimationClip::kGeneric);
        ClipMuscleConstant* muscle = clip->CreateMuscleClip(4096);
        memory::ChainedAllocator& arena = clip->GetClipAllocator();
        Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
        curves->m_Binding.Set(blob_detail::NewRecord<ValueArrayConstant>(arena, 4));
        // The three curves are x, y and z. Two frames at one sample per second put frame 0 at 0 s
        // and frame 1 at 1 s, which matches the stop time of 1 set below.
        curves->m_DenseClip.m_CurveCount = 3;
        curves->m_DenseClip.m_FrameCount = 2;
        curves->m_DenseClip.m_SampleRate = 1.0f;
        // Samples are stored frame by frame, not curve by curve: from 2 to 6 the array is 2, 0, 0,
        // 6, 0, 0.
        kinerva_test::FillArray(arena, curves->m_DenseClip.m_SampleArray, {from, 0.0f, 0.0f, to, 0.0f, 0.0f});
        // One start and stop pair per curve, in curve order, and equal to the first and last
        // samples above. Change the samples and these together.
        kinerva_test::FillArray(arena, muscle->m_ValueArrayDelta,
                                {ValueDelta{from, to}, ValueDelta{0.0f, 0.0f}, ValueDelta{0.0f, 0.0f}});
        muscle->m_Clip.Set(curves);
        muscle->m_StopTime = 1.0f;
        muscle->m_LoopTime = true;
        // The single transform binding covers all three curves. It finds its target by path hash,
        // so `path` must be spelled as the hierarchy spells it.
        clip->GetBindingConstant().genericBindings = {kinerva_test::TransformValue(HashName(path), 1)};
        EXPECT_TRUE(clip->FitMuscleClip());
        return clip;
    }

    // The order of `clips` is the order of the states, because the constant gets one state per
    // clip and the list is passed on unchanged.
    AnimatorController* Controller(const std::vector<AnimationClip*>& clips)
    {
        auto* controller = static_cast<AnimatorController*>(
            CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<PPtr<AnimationClip>> list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        controller->SetController(kinerva_test::MakeController(m_Arena, (uint32_t)clips.size()), {}, list);
        m_Assets.push_back(controller);
        return controller;
    }

    // The cast is unchecked, so `classID` must be the class ID of T. The fixture owns the result,
    // and a test must not delete it as well.
    template <class T>
    T* NewAsset(int classID)
    {
        auto* asset = static_cast<T*>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(asset);
        return asset;
    }

    // "root" with an Animator (and the extra components) and its child "Body".
    GameObject* MakeObject(std::vector<const char*> components = {"Transform", "Animator"})
    {
        GameObject* root = CreateGameObjectWithComponents("root", components);
        GameObject* body = CreateGameObjectWithComponents("Body", {"Transform"});
        // Each call overwrites m_Body, so with several objects it refers to the Body of the latest
        // one.
        m_Body = static_cast<Transform*>(FindComponentOfClass(*body, kTransformClassID));
        m_Body->SetParent(static_cast<Transform*>(FindComponentOfClass(*root, kTransformClassID)), 0);
        m_Objects.push_back(root);
        return root;
    }

    // The child Body is already in place when the controller is set, so the clip's path has
    // something to bind to.
    Animator& MakeAnimator(RuntimeAnimatorController* controller)
    {
        Animator& animator = *static_cast<Animator*>(FindComponentOfClass(*MakeObject(), kAnimatorClassID));
        animator.SetController(controller);
        return animator;
    }

    static void Step(Animator& animator, float dt)
    {
        Animator* list[] = {&animator};
        AnimatorManager::EvaluateAnimators(list, 1, dt, true, true);
    }

    // A humanoid clip whose one constant curve holds the muscle at `value` (no muscle clip when
    // `muscle` is negative).
    AnimationClip* MuscleClip(const char* name, int muscle, float value)
    {
        using namespace kinerva;
        AnimationClip* clip = NewClip(name);
        clip->SetAnimationType(AnimationClip::kHumanoid);
        if (muscle < 0)
            return clip;
        // From here on the muscle is 0 or more, which the slot index below depends on.
        ClipMuscleConstant* constant = clip->CreateMuscleClip(4096);
        memory::ChainedAllocator& arena = clip->GetClipAllocator();
        Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
        curves->m_Binding.Set(blob_detail::NewRecord<ValueArrayConstant>(arena, 4));
        kinerva_test::FillArray(arena, curves->m_ConstantClip.data, {value});
        // A constant curve starts and stops at the same value, so its delta is zero.
        kinerva_test::FillArray(arena, constant->m_ValueArrayDelta, {ValueDelta{value, value}});
        constant->m_Clip.Set(curves);
        constant->m_LoopTime = true;
        // The entry holds a curve index, not a value: for muscle 5, slot kFirstMuscleSlot + 5
        // points to curve 0, the only one.
        constant->m_IndexArray[kFirstMuscleSlot + muscle] = 0;
        GenericBinding binding = kinerva_test::FloatValue(HashName(MuscleNameAt(muscle)), kAnimatorClassID);
        binding.customType = 8;
        clip->GetBindingConstant().genericBindings = {binding};
        EXPECT_TRUE(clip->FitMuscleClip());
        return clip;
    }

    // The generated T-pose human (limits of +-1 rad, identity axis frames) as an avatar on an
    // Animator of "humanoid", whose children form the hierarchy the human's paths name (each bone
    // at its default offset); m_Bones gets each human bone's transform.
    Animator& MakeHumanoid(RuntimeAnimatorController* controller)
    {
        // The human is kept in a member so that tests can still read its skeleton and pose after
        // this returns.
        m_Human.reset(new kinerva_test::HumanFixture());
        kinerva_test::HumanFixture& f = *m_Human;
        std::map<uint32_t, std::string> names;
        for (const std::string& path : f.paths)
            names.emplace(HashName(path.c_str()), path);
        Avatar* avatar = NewAsset<Avatar>(Avatar::kClassID);
        avatar->SetAsset(f.NewAvatarConstant(), names);

        GameObject* root = CreateGameObjectWithComponents("humanoid", {"Transform", "Animator"});
        m_Objects.push_back(root);
        // Node 0 is the animator's own transform. The loop starts at 1 and relies on each parent
        // having a lower index than its child, so nodes[parent] is already filled.
        std::vector<Transform*> nodes(1, static_cast<Transform*>(FindComponentOfClass(*root, kTransformClassID)));
        for (uint32_t i = 1; i < f.skeleton->m_NodeCount; ++i)
        {
            const std::string& path = f.paths[i];
            // Objects are named by the last part of the path: "A/B" gives "B", and a path without
            // a slash is used whole.
            const size_t slash = path.rfind('/');
            GameObject* bone = CreateGameObjectWithComponents(
                slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1, {"Transform"});
            Transform* t = static_cast<Transform*>(FindComponentOfClass(*bone, kTransformClassID));
            t->SetParent(nodes[size_t(f.skeleton->ParentOf(int32_t(i)))], 0);
            const auto p = (*f.defaultPose)[int32_t(i)].t;
            t->SetLocalPosition(Vector3f(p.x, p.y, p.z));
            nodes.push_back(t);
        }
        // Bones the human lacks stay null, so the index remains the human bone number. Check for
        // null before using an optional bone.
        m_Bones.assign(kinerva::kHumanBoneCount, nullptr);
        for (int b = 0; b < kinerva::kHumanBoneCount; ++b)
            if (f.Node(b) >= 0)
                m_Bones[size_t(b)] = nodes[size_t(f.Node(b))];
        Animator& animator = *static_cast<Animator*>(FindComponentOfClass(*root, kAnimatorClassID));
        animator.SetAvatar(avatar);
        animator.SetController(controller);
        return animator;
    }

    // A one-clip controller whose layer passes the whole body.
    AnimatorController* HumanController(AnimationClip* clip)
    {
        auto* controller = NewAsset<AnimatorController>(AnimatorController::kClassID);
        kinerva::ControllerConstant* constant = kinerva_test::MakeController(m_Arena, 1);
        kinerva::FullHumanPoseMask(constant->m_LayerArray[0]->m_BodyMask);
        controller->SetController(constant, {}, {PPtr<AnimationClip>(clip)});
        return controller;
    }

    // Test members are destroyed after TearDown, so constants laid out here outlive the
    // controllers made from them.
    kinerva::memory::ChainedAllocator m_Arena{1u << 16};
    std::unique_ptr<kinerva_test::HumanFixture> m_Human;
    std::vector<Transform*> m_Bones;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    Transform* m_Body = nullptr;
};
