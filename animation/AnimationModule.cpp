// The animation module's entry in the module table, installed when the program starts. Its
// classes come in through the engine class table (Animation 111, AnimationClip 74, Animator 95,
// Motion 207) and through the module classes this library installs beside it
// (RuntimeAnimatorController 93, AnimatorController 91), so every class whose code is linked in is
// readable from files; Avatar (90) and AnimatorOverrideController (221) join the same way when
// their code lands. The internal calls are scripting/bindings' animation files, so the binding
// step does nothing either.
#include "foundation/ModuleTable.h"

namespace
{
void RegisterAnimationModule()
{
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, nullptr});
}

const int s_AnimationModuleInstalled = [] {
    InstallModuleRegistration(kModuleAnimation, &RegisterAnimationModule);
    return 1;
}();
}  // namespace
