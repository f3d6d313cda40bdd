#include <gtest/gtest.h>

#include "animation/GenericAnimationBindingCache.h"
#include "animation/NameHash.h"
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
