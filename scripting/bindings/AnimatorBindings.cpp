// Natives of QuarnEngine.Animator: the name hash of states, parameters and tags; the controller's
// parameters by name or name hash (the Animator's own parameter calls, animation/AnimatorParameters.cpp);
// and the finder through which the animation binding cache reaches the fields of behaviours'
// managed instances.
#include "animation/Animator.h"
#include "animation/GenericAnimationBindingCache.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/detail/Mono.h"

#include <cmath>
#include <cstdint>

namespace
{
// Scripts reach a native Animator through these functions, and RegisterAnimatorBindings has to run
// first to tie them to their managed names. Parameter calls come in pairs: the form taking a name
// hashes it, then makes the same Animator call as the form taking an id. The state and transition
// queries look up the layer's state machine and copy values from it into a plain record supplied
// by the caller, which stays zeroed when the lookup fails. FindScriptBindingTarget stands apart,
// since native animation code reaches it through a stored pointer and scripts do not call it.
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name)
{
    return static_cast<int>(ManagedStringToHash(name));
}

// When this gives null, the parameter setters do nothing, the getters answer 0 or false, and the
// state queries treat the layer as missing.
Animator* SelfAnimator(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<Animator>(self);
}

// Gives the signed form that ids have in the managed API, the same conversion as StringToHash, so
// a name and its precomputed id select the same parameter. The conversion wraps and does not
// clamp: a hash of 4294967295 becomes -1, so negative ids are ordinary.
int32_t Hash(ScriptingStringPtr name)
{
    return static_cast<int32_t>(ManagedStringToHash(name));
}

// The layout of the managed AnimatorStateInfo and AnimatorTransitionInfo.
struct StateInfoRecord
{
    // Six fields of four bytes each make a 24-byte record. Reordering or resizing one here without
    // the same change in the managed struct would shift every field after it.
    int32_t fullPath;
    int32_t name;
    float normalizedTime;
    float length;
    int32_t tag;
    // A four-byte integer holding 1 or 0, not a C++ bool, which would normally take one byte.
    int32_t loop;
};

struct TransitionInfoRecord
{
    int32_t name;
    int32_t altName;
    float normalizedTime;
};

// A layer's state machine: its constant and its memory; both null for an animator that is not
// bound yet, has no controller or has no such layer.
struct LayerMachine
{
    // Both pointers are borrowed from the animator's bindings. Nothing here frees them, and they
    // are used only within the native call that looked them up.
    const kinerva::StateMachineConstant* constant = nullptr;
    const kinerva::StateMachineMemory* memory = nullptr;
};

// Goes from the layer number to the layer's constant, from there to a state machine index, and
// with that index to the machine's constant and memory. Each failed step returns the empty result,
// so callers need only one null test.
LayerMachine FindLayerMachine(ScriptingObjectPtr self, int layer)
{
    LayerMachine found;
    Animator* animator = SelfAnimator(self);
    // Readiness is asked before GetBindings, so the bindings of an animator that is not ready are
    // not read here.
    if (animator == nullptr || !animator->IsReady())
        return found;
    const AnimatorBindings& b = animator->GetBindings();
    // With two layers, 0 and 1 pass while -1 and 2 are turned away. The sign is tested before the
    // cast to unsigned and before the layer array is indexed.
    if (b.controller == nullptr || b.controllerMemory == nullptr || layer < 0 ||
        uint32_t(layer) >= b.controller->m_LayerArray.m_Count)
        return found;
    // The layer number is not itself a machine number: layer 2 may name machine 1, for example.
    const uint32_t machine = b.controller->m_LayerArray[size_t(layer)].Get()->m_StateMachineIndex;
    // The constant and the memory keep separate counts, and the index is used in both arrays, so
    // it must lie below both.
    if (machine >= b.controller->m_StateMachineArray.m_Count || machine >= b.controllerMemory->m_StateMachineCount)
        return found;
    found.constant = b.controller->m_StateMachineArray[machine].Get();
    found.memory = b.controllerMemory->m_StateMachineMemory.Get()[machine].Get();
    return found;
}

// The record is cleared before anything is checked, so a script gets zeros, not leftover values,
// when there is no state to report.
void FillStateInfo(const LayerMachine& layer, uint32_t index, StateInfoRecord* info)
{
    *info = StateInfoRecord{};
    // Only the constant is tested for null because FindLayerMachine returns early unless it goes
    // on to fill both pointers. With three states, index 3 leaves the record zeroed.
    if (layer.constant == nullptr || index >= layer.constant->m_StateConstantArray.m_Count ||
        index >= layer.memory->m_StateMemoryCount)
        return;
    const kinerva::StateConstant& state = *layer.constant->m_StateConstantArray[index].Get();
    const kinerva::StateMemory& memory = *layer.memory->m_StateMemoryArray.Get()[index].Get();
    // The ids, the tag and the loop flag come from the controller's constant data, while the
    // length and time below come from the running state's memory. The ids become signed in the
    // same way as in Hash, so scripts can compare them with StringToHash results.
    info->fullPath = int32_t(state.m_PathID);
    info->name = int32_t(state.m_NameID);
    info->tag = int32_t(state.m_TagID);
    info->length = memory.m_Duration;
    info->normalizedTime = memory.m_PreviousTime;
    info->loop = state.m_Loop ? 1 : 0;
}

void Animator_CUSTOM_GetCurrentStateInfo(ScriptingObjectPtr self, int layer, StateInfoRecord* info)
{
    LayerMachine machine = FindLayerMachine(self, layer);
    // The index 0 is only a filler for a missing machine: FillStateInfo stops at the null constant
    // before using it.
    FillStateInfo(machine, machine.memory != nullptr ? machine.memory->m_CurrentStateIndex : 0, info);
}

void Animator_CUSTOM_GetNextStateInfo(ScriptingObjectPtr self, int layer, StateInfoRecord* info)
{
    LayerMachine machine = FindLayerMachine(self, layer);
    // Outside a transition the machine is swapped for an empty one, so m_NextStateIndex is not
    // read and the script gets a zeroed record.
    if (machine.memory == nullptr || !machine.memory->m_InTransition)
        machine = LayerMachine();
    FillStateInfo(machine, machine.memory != nullptr ? machine.memory->m_NextStateIndex : 0, info);
}

bool Animator_CUSTOM_IsInTransition(ScriptingObjectPtr self, int layer)
{
    LayerMachine machine = FindLayerMachine(self, layer);
    return machine.memory != nullptr && machine.memory->m_InTransition;
}

void Animator_CUSTOM_GetTransitionInfo(ScriptingObjectPtr self, int layer, TransitionInfoRecord* info)
{
    *info = TransitionInfoRecord{};
    LayerMachine machine = FindLayerMachine(self, layer);
    if (machine.memory == nullptr || !machine.memory->m_InTransition)
        return;
    info->name = int32_t(machine.memory->m_TransitionId);
    // Keeps the reported time within 0 and 1: 1.3 becomes 1 and -0.2 becomes 0. A NaN also becomes
    // 0, since fmax returns its other argument.
    info->normalizedTime = std::fmin(1.0f, std::fmax(0.0f, machine.memory->m_TransitionTime));
}

void Animator_CUSTOM_SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    // The name is hashed only after an Animator has been found.
    if (Animator* animator = SelfAnimator(self))
        animator->SetFloatParameter(Hash(name), value);
}

void Animator_CUSTOM_SetFloatID(ScriptingObjectPtr self, int id, float value)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetFloatParameter(id, value);
}

float Animator_CUSTOM_GetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator* animator = SelfAnimator(self);
    // A script cannot tell this 0 from a parameter whose value really is 0.
    return animator != nullptr ? animator->GetFloatParameter(Hash(name)) : 0.0f;
}

float Animator_CUSTOM_GetFloatID(ScriptingObjectPtr self, int id)
{
    Animator* animator = SelfAnimator(self);
    return animator != nullptr ? animator->GetFloatParameter(id) : 0.0f;
}

void Animator_CUSTOM_SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetBoolParameter(Hash(name), value);
}

void Animator_CUSTOM_SetBoolID(ScriptingObjectPtr self, int id, bool value)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetBoolParameter(id, value);
}

bool Animator_CUSTOM_GetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator* animator = SelfAnimator(self);
    return animator != nullptr && animator->GetBoolParameter(Hash(name));
}

bool Animator_CUSTOM_GetBoolID(ScriptingObjectPtr self, int id)
{
    Animator* animator = SelfAnimator(self);
    return animator != nullptr && animator->GetBoolParameter(id);
}

void Animator_CUSTOM_SetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name, int value)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetIntegerParameter(Hash(name), value);
}

void Animator_CUSTOM_SetIntegerID(ScriptingObjectPtr self, int id, int value)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetIntegerParameter(id, value);
}

int Animator_CUSTOM_GetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator* animator = SelfAnimator(self);
    return animator != nullptr ? animator->GetIntegerParameter(Hash(name)) : 0;
}

int Animator_CUSTOM_GetIntegerID(ScriptingObjectPtr self, int id)
{
    Animator* animator = SelfAnimator(self);
    return animator != nullptr ? animator->GetIntegerParameter(id) : 0;
}

void Animator_CUSTOM_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetTriggerParameter(Hash(name));
}

void Animator_CUSTOM_SetTriggerID(ScriptingObjectPtr self, int id)
{
    if (Animator* animator = SelfAnimator(self))
        animator->SetTriggerParameter(id);
}

void Animator_CUSTOM_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    if (Animator* animator = SelfAnimator(self))
        animator->ResetTriggerParameter(Hash(name));
}

void Animator_CUSTOM_ResetTriggerID(ScriptingObjectPtr self, int id)
{
    if (Animator* animator = SelfAnimator(self))
        animator->ResetTriggerParameter(id);
}

// The game object's first behaviour running the script (any behaviour when script is null) that
// has a managed instance.
ScriptBindingTarget FindScriptBindingTarget(GameObject& gameObject, Object* script)
{
    // Components are tried in index order, so with several matches the lowest index wins.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // The static_cast below relies on this class test.
        if (component == nullptr || !IsDerivedFrom(component->GetClassID(), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        // Scripts are compared by object identity, not by class name or inheritance.
        if (script != nullptr && static_cast<Object*>(behaviour->GetScript()) != script)
            continue;
        MonoObject* instance = ToMono(behaviour->GetInstance());
        // The search goes on past a behaviour without an instance: if two run the same script and
        // only the second has one, the second is returned.
        if (instance == nullptr)
            continue;
        // The class is taken from the live instance, so the size below fits that object. Mono's
        // instance size includes the object header.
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
    // Installs the finder as a plain function pointer; unlike the entries below, it has no managed
    // name.
    SetFindScriptBindingTarget(&FindScriptBindingTarget);
    // Each string must match the managed class and method exactly, and the native parameters must
    // agree with the managed declaration.
    RegisterInternalCall("QuarnEngine.Animator::StringToHash", &Animator_CUSTOM_StringToHash);
    RegisterInternalCall("QuarnEngine.Animator::SetFloatString", &Animator_CUSTOM_SetFloatString);
    RegisterInternalCall("QuarnEngine.Animator::SetFloatID", &Animator_CUSTOM_SetFloatID);
    RegisterInternalCall("QuarnEngine.Animator::GetFloatString", &Animator_CUSTOM_GetFloatString);
    RegisterInternalCall("QuarnEngine.Animator::GetFloatID", &Animator_CUSTOM_GetFloatID);
    RegisterInternalCall("QuarnEngine.Animator::SetBoolString", &Animator_CUSTOM_SetBoolString);
    RegisterInternalCall("QuarnEngine.Animator::SetBoolID", &Animator_CUSTOM_SetBoolID);
    RegisterInternalCall("QuarnEngine.Animator::GetBoolString", &Animator_CUSTOM_GetBoolString);
    RegisterInternalCall("QuarnEngine.Animator::GetBoolID", &Animator_CUSTOM_GetBoolID);
    RegisterInternalCall("QuarnEngine.Animator::SetIntegerString", &Animator_CUSTOM_SetIntegerString);
    RegisterInternalCall("QuarnEngine.Animator::SetIntegerID", &Animator_CUSTOM_SetIntegerID);
    RegisterInternalCall("QuarnEngine.Animator::GetIntegerString", &Animator_CUSTOM_GetIntegerString);
    RegisterInternalCall("QuarnEngine.Animator::GetIntegerID", &Animator_CUSTOM_GetIntegerID);
    RegisterInternalCall("QuarnEngine.Animator::SetTriggerString", &Animator_CUSTOM_SetTriggerString);
    RegisterInternalCall("QuarnEngine.Animator::SetTriggerID", &Animator_CUSTOM_SetTriggerID);
    RegisterInternalCall("QuarnEngine.Animator::ResetTriggerString", &Animator_CUSTOM_ResetTriggerString);
    RegisterInternalCall("QuarnEngine.Animator::ResetTriggerID", &Animator_CUSTOM_ResetTriggerID);
    RegisterInternalCall("QuarnEngine.Animator::GetCurrentStateInfo", &Animator_CUSTOM_GetCurrentStateInfo);
    RegisterInternalCall("QuarnEngine.Animator::GetNextStateInfo", &Animator_CUSTOM_GetNextStateInfo);
    RegisterInternalCall("QuarnEngine.Animator::IsInTransitionNative", &Animator_CUSTOM_IsInTransition);
    RegisterInternalCall("QuarnEngine.Animator::GetTransitionInfo", &Animator_CUSTOM_GetTransitionInfo);
}
