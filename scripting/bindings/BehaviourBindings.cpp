// Natives of QuarnEngine.Behaviour: the enabled flag.
#include "core/Behaviour.h"
#include "scripting/InternalCalls.h"

namespace
{
bool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    Behaviour* behaviour = ScriptingObjectToObject<Behaviour>(self);
    return behaviour != nullptr && behaviour->GetEnabled();
}

// Nothing happens when the value is unchanged; otherwise the update-list registration follows.
void Behaviour_set_enabled(ScriptingObjectPtr self, bool value)
{
    if (Behaviour* behaviour = ScriptingObjectToObject<Behaviour>(self))
        behaviour->SetEnabled(value);
}
}

void RegisterBehaviourBindings()
{
    RegisterInternalCall("QuarnEngine.Behaviour::get_enabled", &Behaviour_get_enabled);
    RegisterInternalCall("QuarnEngine.Behaviour::set_enabled", &Behaviour_set_enabled);
}
