// Natives of QuarnEngine.ParticleSystem over the particle systems (class 198): each looks the
// system up strictly and waits for the frame's particle jobs before it reads or writes. Registered
// through the engine's module table (the particles entry, ParticleSystem.cpp).
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "particles/ParticleSystem.h"
#include "scripting/InternalCalls.h"

namespace
{
// The system behind the handle (raising the null-reference exception when it is missing), after
// the particle jobs; null when there is none or the class is not initialised.
ParticleSystem* Synced(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kParticleSystemClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    if (!ParticleSystem::IsClassInitialized())
        return nullptr;
    ParticleSystem::SyncJobs();
    return static_cast<ParticleSystem*>(object);
}

void ParticleSystem_set_enableEmission(ScriptingObjectPtr self, bool value)
{
    if (ParticleSystem* system = Synced(self))
        system->SetEmissionEnabled(value);
}

float ParticleSystem_get_startSpeed(ScriptingObjectPtr self)
{
    ParticleSystem* system = Synced(self);
    return system != nullptr ? system->GetStartSpeed() : 0.0f;
}

void ParticleSystem_set_startSpeed(ScriptingObjectPtr self, float value)
{
    if (ParticleSystem* system = Synced(self))
        system->SetStartSpeed(value);
}

float ParticleSystem_get_startSize(ScriptingObjectPtr self)
{
    ParticleSystem* system = Synced(self);
    return system != nullptr ? system->GetStartSize() : 0.0f;
}

void ParticleSystem_set_startSize(ScriptingObjectPtr self, float value)
{
    if (ParticleSystem* system = Synced(self))
        system->SetStartSize(value);
}

float ParticleSystem_get_gravityModifier(ScriptingObjectPtr self)
{
    ParticleSystem* system = Synced(self);
    return system != nullptr ? system->GetGravityModifier() : 0.0f;
}

void ParticleSystem_set_gravityModifier(ScriptingObjectPtr self, float value)
{
    if (ParticleSystem* system = Synced(self))
        system->SetGravityModifier(value);
}

void ParticleSystem_Internal_Play(ScriptingObjectPtr self)
{
    if (ParticleSystem* system = Synced(self))
        system->Play(true);
}

bool ParticleSystem_Internal_IsAlive(ScriptingObjectPtr self)
{
    ParticleSystem* system = Synced(self);
    return system != nullptr && system->IsAlive();
}
}  // namespace

void RegisterParticleSystemBindings()
{
    RegisterInternalCall("QuarnEngine.ParticleSystem::set_enableEmission", &ParticleSystem_set_enableEmission);
    RegisterInternalCall("QuarnEngine.ParticleSystem::get_startSpeed", &ParticleSystem_get_startSpeed);
    RegisterInternalCall("QuarnEngine.ParticleSystem::set_startSpeed", &ParticleSystem_set_startSpeed);
    RegisterInternalCall("QuarnEngine.ParticleSystem::get_startSize", &ParticleSystem_get_startSize);
    RegisterInternalCall("QuarnEngine.ParticleSystem::set_startSize", &ParticleSystem_set_startSize);
    RegisterInternalCall("QuarnEngine.ParticleSystem::get_gravityModifier", &ParticleSystem_get_gravityModifier);
    RegisterInternalCall("QuarnEngine.ParticleSystem::set_gravityModifier", &ParticleSystem_set_gravityModifier);
    RegisterInternalCall("QuarnEngine.ParticleSystem::Internal_Play", &ParticleSystem_Internal_Play);
    RegisterInternalCall("QuarnEngine.ParticleSystem::Internal_IsAlive", &ParticleSystem_Internal_IsAlive);
}
