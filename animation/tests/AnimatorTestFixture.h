#pragma once

#include <vector>

#include "animation/Animator.h"
#include "animation/AnimatorController.h"
#include "animation/AnimatorManager.h"
#include "animation/NameHash.h"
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
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        for (Object* asset : m_Assets)
            DeleteObject(asset);
        ClipTest::TearDown();
    }

    // A generic clip moving Body's local x from `from` to `to` over 1 s.
    AnimationClip* MoveClip(const char* name, float from, float to)
    {
        using namespace kinerva;
        AnimationClip* clip = NewClip(name);
        clip->SetAnimationType(AnimationClip::kGeneric);
        ClipMuscleConstant* muscle = clip->CreateMuscleClip(4096);
        memory::ChainedAllocator& arena = clip->GetClipAllocator();
        Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
        curves->m_Binding.Set(blob_detail::NewRecord<ValueArrayConstant>(arena, 4));
        curves->m_DenseClip.m_CurveCount = 3;
        curves->m_DenseClip.m_FrameCount = 2;
        curves->m_DenseClip.m_SampleRate = 1.0f;
        kinerva_test::FillArray(arena, curves->m_DenseClip.m_SampleArray, {from, 0.0f, 0.0f, to, 0.0f, 0.0f});
        kinerva_test::FillArray(arena, muscle->m_ValueArrayDelta,
                                {ValueDelta{from, to}, ValueDelta{0.0f, 0.0f}, ValueDelta{0.0f, 0.0f}});
        muscle->m_Clip.Set(curves);
        muscle->m_StopTime = 1.0f;
        muscle->m_LoopTime = true;
        clip->GetBindingConstant().genericBindings = {kinerva_test::TransformValue(HashName("Body"), 1)};
        EXPECT_TRUE(clip->FitMuscleClip());
        return clip;
    }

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
        m_Body = static_cast<Transform*>(FindComponentOfClass(*body, kTransformClassID));
        m_Body->SetParent(static_cast<Transform*>(FindComponentOfClass(*root, kTransformClassID)), 0);
        m_Objects.push_back(root);
        return root;
    }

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

    kinerva::memory::ChainedAllocator m_Arena{1u << 16};
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    Transform* m_Body = nullptr;
};
