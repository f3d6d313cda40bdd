// The test natives around the particle system API: a system put back into its stopped state
// (systems added from code play on awake).
#include "particles/ParticleSystem.h"
#include "scripting/InternalCalls.h"
#include "managed/testhost/TestSupport.h"

namespace
{
void Native_StopParticleSystem(ScriptingObjectPtr handle)
{
    ParticleSystem* system = ScriptingObjectToObject<ParticleSystem>(handle);
    if (system == nullptr)
        return;
    ParticleSystem::SyncJobs();
    system->GetState().stopEmitting = true;
    system->Clear(false);
    system->GetState().needRestart = true;
}
}  // namespace

void RegisterParticleTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::StopParticleSystem", &Native_StopParticleSystem);
}
