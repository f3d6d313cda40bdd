#include <gtest/gtest.h>

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/GenericAnimationBindingCache.h"
#include "animation/NameHash.h"
#include "animation/SampleAnimation.h"
#include "core/ClassIDs.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/tests/BehaviourTestWorld.h"

using namespace BehaviourTestWorld;

// The scripting host's finder lets animation curves reach the float and bool fields of a
// behaviour's managed instance; other kinds never bind.
TEST(AnimatorScriptBindings, BehaviourFieldsBindThroughTheInstalledFinder)
{
    BehaviourTestWorld::SetUp();
    GameObject& actor = *CreateGameObjectWithComponents("Animated", {"Transform"});
    MonoBehaviour* behaviour = AddScript(actor, "AllFields");
    ASSERT_NE(nullptr, behaviour);
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(nullptr, cache);
    Transform& transform = *static_cast<Transform*>(FindComponentOfClass(actor, kTransformClassID));
    struct Case
    {
        const char* field;
        int32_t result;
    };
    const Case cases[] = {
        {"ratio", kBindValueFloat}, {"flag", kBindValueBool}, {"number", -1},
        {"text", -1},               {"v3", -1},               {"missing", -1},
    };
    BoundTarget ratio;
    for (const Case& c : cases)
    {
        GenericBinding binding;
        binding.attribute = HashName(c.field);
        binding.classID = kMonoBehaviourClassID;
        binding.script = PPtr<Object>(behaviour->GetScript());
        BoundTarget target;
        EXPECT_EQ(c.result, cache->BindGeneric(binding, transform, target)) << c.field;
        if (c.result == kBindValueFloat)
            ratio = target;
    }
    ASSERT_NE(kBoundUnbound, ratio.kind);
    SetBoundFloat(ratio, 2.5f);
    EXPECT_EQ(2.5f, GetBoundFloat(ratio));
    DestroyObjectImmediate(&actor);
}

// "m_Enabled" of a script binds through the custom binding the MonoBehaviour class registers (type
// 24): values within 0.001 of 0 disable the behaviour, others enable it; other attributes and
// object-reference curves stay unbound.
TEST(AnimatorScriptBindings, EnabledCurvesDriveTheBehaviourThroughTheCustomBinding)
{
    BehaviourTestWorld::SetUp();
    GameObject& actor = *CreateGameObjectWithComponents("Animated", {"Transform"});
    MonoBehaviour* behaviour = AddScript(actor, "AllFields");
    ASSERT_NE(nullptr, behaviour);
    Transform& transform = *static_cast<Transform*>(FindComponentOfClass(actor, kTransformClassID));
    GenericBinding binding;
    binding.attribute = HashName("m_Enabled");
    binding.classID = kMonoBehaviourClassID;
    binding.customType = 24;
    binding.script = PPtr<Object>(behaviour->GetScript());
    BoundTarget target;
    ASSERT_EQ(kBindValueBool, GetGenericAnimationBindingCache()->BindGeneric(binding, transform, target));
    const struct
    {
        float value;
        bool enabled;
    } writes[] = {{0.0005f, false}, {-0.5f, true}, {-0.0005f, false}, {0.002f, true}};
    for (const auto& w : writes)
    {
        SetBoundFloat(target, w.value);
        EXPECT_EQ(w.enabled, behaviour->GetEnabled()) << w.value;
        EXPECT_EQ(w.enabled ? 1.0f : 0.0f, GetBoundFloat(target));
    }
    GenericBinding other = binding;
    other.attribute = HashName("ratio");
    EXPECT_EQ(-1, GetGenericAnimationBindingCache()->BindGeneric(other, transform, target));
    other = binding;
    other.isPPtrCurve = 1;
    EXPECT_EQ(-1, GetGenericAnimationBindingCache()->BindGeneric(other, transform, target));
    DestroyObjectImmediate(&actor);
}

namespace
{
// Two keys with flat ends: the value halfway is the mean of the two.
AnimationCurve Ramp(float from, float to)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, from));
    curve.AddKey(Keyframe(1.0f, to));
    return curve;
}

// The behaviour's managed "ratio", read through a binding of its own.
float RatioOf(MonoBehaviour& behaviour, Transform& transform)
{
    GenericBinding binding;
    binding.attribute = HashName("ratio");
    binding.classID = kMonoBehaviourClassID;
    binding.script = PPtr<Object>(behaviour.GetScript());
    BoundTarget target;
    EXPECT_EQ(kBindValueFloat, GetGenericAnimationBindingCache()->BindGeneric(binding, transform, target));
    return target.kind == kBoundFloat ? GetBoundFloat(target) : -1.0f;
}
}  // namespace

// One legacy clip moves the transform and a float field of a script, played by the Animation
// component and sampled onto the game object: both paths write both values. A curve naming
// another script, or a field the script lacks, stays unbound.
TEST(AnimatorScriptBindings, LegacyClipsDriveScriptFieldsThroughTheComponentAndSampling)
{
    BehaviourTestWorld::SetUp();
    GameObject& actor = *CreateGameObjectWithComponents("Animated", {"Transform", "Animation"});
    MonoBehaviour* behaviour = AddScript(actor, "AllFields");
    ASSERT_NE(nullptr, behaviour);
    MonoBehaviour* other = AddScript(actor, "BoolThenInt");
    ASSERT_NE(nullptr, other);
    Transform& transform = *static_cast<Transform*>(FindComponentOfClass(actor, kTransformClassID));

    AnimationClip* clip =
        static_cast<AnimationClip*>(CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName("Swell");
    ScriptReference script;
    script.m_InstanceID = behaviour->GetScript()->GetInstanceID();
    ScriptReference otherScript;
    otherScript.m_InstanceID = other->GetScript()->GetInstanceID();
    const AnimationCurve x = Ramp(0.0f, 2.0f), ratio = Ramp(0.0f, 4.0f);
    clip->SetCurve("", kTransformClassID, ScriptReference(), "m_LocalPosition.x", &x);
    clip->SetCurve("", kMonoBehaviourClassID, script, "ratio", &ratio);
    clip->SetCurve("", kMonoBehaviourClassID, otherScript, "ratio", &ratio);  // BoolThenInt has no ratio
    clip->SetCurve("", kMonoBehaviourClassID, script, "missing", &ratio);

    // The legacy component.
    Animation& animation = *static_cast<Animation*>(FindComponentOfClass(actor, kAnimationClassID));
    animation.SetClips({PPtr<AnimationClip>(clip)});
    animation.BuildAnimationStates();
    AnimationState* state = animation.GetState("Swell");
    ASSERT_NE(nullptr, state);
    state->SetEnabled(true);
    state->SetWeightImmediate(1.0f, false);
    state->SetTime(0.5f);
    animation.SampleInternal();
    EXPECT_FLOAT_EQ(1.0f, transform.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(2.0f, RatioOf(*behaviour, transform));
    int bound = 0;
    for (const BoundCurve& curve : animation.GetBoundCurves())
        bound += curve.bindType != 0 ? 1 : 0;
    EXPECT_EQ(2, bound);
    state->SetTime(1.0f);
    animation.SampleInternal();
    EXPECT_FLOAT_EQ(4.0f, RatioOf(*behaviour, transform));
    state->SetEnabled(false);

    // Sampling the clip onto the game object.
    SampleAnimation(actor, *clip, 0.5f, 0);
    EXPECT_FLOAT_EQ(1.0f, transform.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(2.0f, RatioOf(*behaviour, transform));
    SampleAnimation(actor, *clip, 0.0f, 0);
    EXPECT_FLOAT_EQ(0.0f, transform.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(0.0f, RatioOf(*behaviour, transform));

    DestroyObjectImmediate(&actor);
    DeleteObject(clip);
}
