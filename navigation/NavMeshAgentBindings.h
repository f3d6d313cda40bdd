#pragma once

// Registers the internal calls of QuarnEngine.NavMeshAgent (the navigation module's binding step).
void RegisterNavMeshAgentBindings();
