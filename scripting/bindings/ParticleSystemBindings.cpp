// Natives of QuarnEngine.ParticleSystem over the particle module's record
// (ParticleSystemBindingAccess.h): each looks the system up strictly and waits for the frame's
// particle jobs before it reads or writes.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/bindings/ParticleSystemBindingAccess.h"

namespace
{
// Every native here gets its system from Synced and then calls one entry of the shared record
// g_Access. The pointer is null until SetParticleSystemBindingAccess installs a record, and it is
// borrowed, not owned. Synced returns a system only when the record is present, which is why the
// natives use g_Access without testing it again.
const ParticleSystemBindingAccess* g_Access = nullptr;

// The system behind the handle (raising the null-reference exception when it is missing), after
// the particle jobs; null when there is none or no module.
Object* Synced(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // Classes derived from the particle system class pass too. A missing object and one of another
    // class end in the same exception.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kParticleSystemClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    // Tested after the handle, so a bad handle raises with or without the module, while a good one
    // without the module ends quietly.
    if (g_Access == nullptr)
        return nullptr;
    g_Access->syncJobs();
    return object;
}

void ParticleSystem_set_enableEmission(ScriptingObjectPtr self, bool value)
{
    if (Object* system = Synced(self))
        g_Access->setEmissionEnabled(*system, value);
}

float ParticleSystem_get_startSpeed(ScriptingObjectPtr self)
{
    Object* system = Synced(self);
    // A script that reads 0 cannot tell a start speed of 0 from an absent module.
    return system != nullptr ? g_Access->getStartSpeed(*system) : 0.0f;
}

void ParticleSystem_set_startSpeed(ScriptingObjectPtr self, float value)
{
    if (Object* system = Synced(self))
        g_Access->setStartSpeed(*system, value);
}

float ParticleSystem_get_startSize(ScriptingObjectPtr self)
{
    Object* system = Synced(self);
    return system != nullptr ? g_Access->getStartSize(*system) : 0.0f;
}

void ParticleSystem_set_startSize(ScriptingObjectPtr self, float value)
{
    if (Object* system = Synced(self))
        g_Access->setStartSize(*system, value);
}

float ParticleSystem_get_gravityModifier(ScriptingObjectPtr self)
{
    Object* system = Synced(self);
    return system != nullptr ? g_Access->getGravityModifier(*system) : 0.0f;
}

void ParticleSystem_set_gravityModifier(ScriptingObjectPtr self, float value)
{
    if (Object* system = Synced(self))
        g_Access->setGravityModifier(*system, value);
}

void ParticleSystem_Internal_Play(ScriptingObjectPtr self)
{
    if (Object* system = Synced(self))
        g_Access->play(*system);
}

bool ParticleSystem_Internal_IsAlive(ScriptingObjectPtr self)
{
    Object* system = Synced(self);
    // The null test comes first, so isAlive is not called without a system and the answer is then
    // false.
    return system != nullptr && g_Access->isAlive(*system);
}
}  // namespace

void SetParticleSystemBindingAccess(const ParticleSystemBindingAccess* access)
{
    // Only the pointer is stored. The natives don't test single entries, so an installed record
    // must fill in all ten, syncJobs included.
    g_Access = access;
}

// Registration does not depend on the module: the natives read g_Access at each call, so a record
// may be installed before or after this runs.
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
