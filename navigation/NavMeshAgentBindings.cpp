// Natives of QuarnEngine.NavMeshAgent: destinations, the remaining distance, the stop request and
// the avoidance priority (a null or destroyed agent raises NullReferenceException).
#include "navigation/NavMeshAgentBindings.h"

#include "foundation/math/Vector3.h"
#include "navigation/NavMeshAgent.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
// Finds the native agent behind a script object. When the lookup or the cast gives null it raises
// the exception and still returns null, so each caller below tests the result before touching the
// agent.
NavMeshAgent* AgentOf(ScriptingObjectPtr self)
{
    NavMeshAgent* agent = DynamicCastObject<NavMeshAgent>(ScriptingObjectToObjectLenient<Object>(self));
    if (agent == nullptr)
        RaiseNullExceptionObject(self);
    return agent;
}

bool NavMeshAgent_SetDestination(ScriptingObjectPtr self, Vector3f* target)
{
    NavMeshAgent* agent = AgentOf(self);
    // The order of the test matters: target is read only once an agent was found. Without an agent
    // the answer is false.
    return agent != nullptr && agent->SetDestination(*target);
}

float NavMeshAgent_GetRemainingDistance(ScriptingObjectPtr self)
{
    NavMeshAgent* agent = AgentOf(self);
    return agent != nullptr ? agent->GetRemainingDistance() : 0.0f;
}

void NavMeshAgent_Stop(ScriptingObjectPtr self, bool holdRotation)
{
    if (NavMeshAgent* agent = AgentOf(self))
        agent->Stop(holdRotation);
}

void NavMeshAgent_Resume(ScriptingObjectPtr self)
{
    if (NavMeshAgent* agent = AgentOf(self))
        agent->Resume();
}

int NavMeshAgent_GetAvoidancePriority(ScriptingObjectPtr self)
{
    NavMeshAgent* agent = AgentOf(self);
    // 0 is also a priority that a script can set, so only the raised exception marks the failed
    // case.
    return agent != nullptr ? agent->avoidancePriority : 0;
}

void NavMeshAgent_SetAvoidancePriority(ScriptingObjectPtr self, int value)
{
    if (NavMeshAgent* agent = AgentOf(self))
    {
        agent->avoidancePriority = value;
        // Writing the field does not reach the crowd by itself; the member's parameters are made
        // from the agent's fields and have to be pushed again.
        agent->UpdateParams();
    }
}
}  // namespace

void RegisterNavMeshAgentBindings()
{
    // Function and script method are paired by this string alone, so a renamed method or changed
    // parameter list must be altered on both sides.
    RegisterInternalCall("QuarnEngine.NavMeshAgent::INTERNAL_CALL_SetDestination", &NavMeshAgent_SetDestination);
    RegisterInternalCall("QuarnEngine.NavMeshAgent::get_remainingDistance", &NavMeshAgent_GetRemainingDistance);
    RegisterInternalCall("QuarnEngine.NavMeshAgent::Internal_Stop", &NavMeshAgent_Stop);
    RegisterInternalCall("QuarnEngine.NavMeshAgent::Resume", &NavMeshAgent_Resume);
    RegisterInternalCall("QuarnEngine.NavMeshAgent::get_avoidancePriority", &NavMeshAgent_GetAvoidancePriority);
    RegisterInternalCall("QuarnEngine.NavMeshAgent::set_avoidancePriority", &NavMeshAgent_SetAvoidancePriority);
}
