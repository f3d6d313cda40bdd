#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationClipBytes.h"
#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"

class Animation;
namespace Quarn
{
class GameObject;
}
using Quarn::GameObject;

// The engine's classes and the tests' own, with the message table.
void StartAnimationTestRuntime();

// A component that answers "OnAnimatorMove" and "OnTransformChanged": it counts the calls and
// runs `onMove` (when set) in each move.
class AnimatorMoveListener : public Quarn::Component
{
public:
    static constexpr int kClassID = 225;
    AnimatorMoveListener(MemoryLabel label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    int moves = 0;
    int transformChanges = 0;
    std::function<void()> onMove;
};

// Every animation test runs with the engine's classes registered; clips are made by the factory
// and deleted at the end of each test.
class ClipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (!started)
            StartAnimationTestRuntime();
        started = true;
    }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DeleteObject(clip);
    }
    AnimationClip* NewClip(const char* name = "")
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(name);
        m_Clips.push_back(clip);
        return clip;
    }

    std::vector<AnimationClip*> m_Clips;
};

// A new game object with a Transform and an Animation listing the clips (in that order); the
// caller destroys the game object.
Animation& AttachAnimation(GameObject*& gameObject, const std::vector<AnimationClip*>& clips);

// A float curve of the keys (time, value) with zero slopes.
inline AnimationCurve MakeCurve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& k : keys)
        curve.AddKey(Keyframe(k.first, k.second));
    return curve;
}
