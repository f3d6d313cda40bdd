// Natives of QuarnEngine.Animator: the name hash of states, parameters and tags; and the finder
// through which the animation binding cache reaches the fields of behaviours' managed instances.
#include "animation/GenericAnimationBindingCache.h"
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/detail/Mono.h"

namespace
{
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name)
{
    return static_cast<int>(ManagedStringToHash(name));
}

// The game object's first behaviour running the script (any behaviour when script is null) that
// has a managed instance.
ScriptBindingTarget FindScriptBindingTarget(GameObject& gameObject, Object* script)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || !IsDerivedFrom(component->GetClassID(), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (script != nullptr && static_cast<Object*>(behaviour->GetScript()) != script)
            continue;
        MonoObject* instance = ToMono(behaviour->GetInstance());
        if (instance == nullptr)
            continue;
        MonoClass* klass = mono_object_get_class(instance);
        ScriptBindingTarget target;
        target.behaviour = behaviour;
        target.instance = instance;
        target.scriptClass = klass;
        target.instanceSize = static_cast<size_t>(mono_class_instance_size(klass));
        return target;
    }
    return ScriptBindingTarget();
}
}  // namespace

void RegisterAnimatorBindings()
{
    SetFindScriptBindingTarget(&FindScriptBindingTarget);
    RegisterInternalCall("QuarnEngine.Animator::StringToHash", &Animator_CUSTOM_StringToHash);
}
