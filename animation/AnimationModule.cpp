// The animation module's entry in the module table, installed when the program starts. Its class
// step enters the module's eight classes in this order: Animation (111), AnimationClip (74),
// RuntimeAnimatorController (93), AnimatorController (91), Animator (95), Avatar (90), Motion
// (207) and AnimatorOverrideController (221). 111, 74, 95 and 207 stand in the fixed class table;
// the others are this module's own classes, claimed here so that they are registered only by this
// step. The
// internal calls are scripting/bindings' animation files, so the binding step does nothing.
#include "core/ClassIDs.h"
#include "core/EngineClasses.h"
#include "foundation/ModuleTable.h"

namespace
{
constexpr int kAnimationModuleClasses[] = {
    kAnimationClassID, kAnimationClipClassID, kRuntimeAnimatorControllerClassID, kAnimatorControllerClassID,
    kAnimatorClassID,  90 /* Avatar */,       kMotionClassID,                    221 /* AnimatorOverrideController */};

void RegisterAnimationClasses()
{
    for (int classID : kAnimationModuleClasses)
        RegisterModuleEngineClass(classID);
}

void RegisterAnimationModule()
{
    RegisterModuleCallbacks(ModuleCallbacks{&RegisterAnimationClasses, nullptr});
}

const int s_AnimationModuleInstalled = [] {
    ClaimModuleEngineClasses(kAnimationModuleClasses, (int)(sizeof(kAnimationModuleClasses) / sizeof(int)));
    InstallModuleRegistration(kModuleAnimation, &RegisterAnimationModule);
    return 1;
}();
}  // namespace
