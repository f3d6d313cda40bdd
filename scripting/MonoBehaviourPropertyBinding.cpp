/*
 * Lets animation curves read and switch the enabled flag of behaviours. ParseAttribute turns the
 * attribute text into a hash, Bind checks that hash and the target's class, and the read and write
 * methods cast the target unchecked, relying on that class test. A non-null g_Binding marks the
 * binding as registered.
 */
#include "scripting/MonoBehaviourPropertyBinding.h"

#include "animation/GenericAnimationBindingCache.h"
#include "animation/NameHash.h"
#include "core/Behaviour.h"
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"

namespace
{
constexpr int kMonoBehaviourPropertyBindingType = 24;

class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    float ReadFloat(const BoundTarget& target) const override
    {
        return static_cast<const Behaviour*>(target.targetObject)->GetEnabled() ? 1.0f : 0.0f;
    }
    void WriteFloat(const BoundTarget& target, float value) const override
    {
        // A NaN fails both comparisons and so disables, as 0.0005 does; -1 enables.
        static_cast<Behaviour*>(target.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
    }
    void WriteReference(const BoundTarget&, int32_t) const override {}
    int32_t ReadReference(const BoundTarget&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool isReference, GenericBinding& binding) const override
    {
        // A refused attribute leaves the caller's binding untouched.
        if (attribute != "m_Enabled" || isReference)
            return false;
        binding.attribute = HashName(attribute.c_str());
        return true;
    }
    int32_t Bind(Object& targetObject, const GenericBinding& binding, BoundTarget&) const override
    {
        // The class test accepts whatever derives from Behaviour, which the casts above need; -1
        // refuses the target.
        if (binding.attribute != HashName("m_Enabled") || binding.isPPtrCurve != 0 ||
            !IsDerivedFrom(targetObject.GetClassID(), Behaviour::kClassID))
            return -1;
        return kBindValueBool;
    }
};

MonoBehaviourPropertyBinding g_Instance;
MonoBehaviourPropertyBinding* g_Binding = nullptr;
}  // namespace

void RegisterMonoBehaviourPropertyBinding()
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    // Without a cache g_Binding stays null, so a later call can still register.
    if (cache == nullptr || g_Binding != nullptr)
        return;
    g_Binding = &g_Instance;
    cache->RegisterIAnimationBinding(kMonoBehaviourClassID, kMonoBehaviourPropertyBindingType, g_Binding);
}

void UnregisterMonoBehaviourPropertyBinding()
{
    if (g_Binding == nullptr)
        return;
    // Even if the cache is gone, g_Binding is cleared below, which allows registering again.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(kMonoBehaviourClassID, kMonoBehaviourPropertyBindingType, nullptr);
    g_Binding = nullptr;
}

IAnimationBinding* GetMonoBehaviourPropertyBinding() { return g_Binding; }
