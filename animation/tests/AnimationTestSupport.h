#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationClipBytes.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"

class Animation;
namespace Quarn
{
class GameObject;
}
using Quarn::GameObject;

// Every animation test runs with the engine's classes registered and messages delivered; clips are made by the factory
// and deleted at the end of each test.
class ClipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (!started)
        {
            // With the message table, so assets tell their users of changes as in the player.
            EngineRuntimeOptions options;
            options.initMessageTable = true;
            options.buildMessageTable = true;
            StartEngineRuntime(options);
        }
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
