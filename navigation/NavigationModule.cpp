// The navigation module's entry in the module table (the first module). Its class step enters, in
// this order, NavMeshLayers (126), NavMesh (194), NavMeshAgent (195), NavMeshSettings (196),
// OffMeshLink (191) and NavMeshObstacle (208); 126 and 196 stand in the fixed class table, 194,
// 195, 191 and 208 are this module's own classes, claimed here (the fixed table has no entry for
// the last two, so only this step makes them readable from data). The binding step registers the
// internal calls of the managed NavMeshAgent.
#include "core/EngineClasses.h"
#include "foundation/ModuleTable.h"
#include "navigation/NavMeshAgentBindings.h"

namespace
{
constexpr int kNavigationClassOrder[] = {126, 194, 195, 196, 191, 208};
constexpr int kNavigationModuleClasses[] = {194, 195, 191, 208};

void RegisterNavigationClasses()
{
    for (int classID : kNavigationClassOrder)
        RegisterModuleEngineClass(classID);
}

void RegisterNavigationModule()
{
    RegisterModuleCallbacks(ModuleCallbacks{&RegisterNavigationClasses, &RegisterNavMeshAgentBindings});
}

const int s_NavigationModuleInstalled = [] {
    ClaimModuleEngineClasses(kNavigationModuleClasses, (int)(sizeof(kNavigationModuleClasses) / sizeof(int)));
    InstallModuleRegistration(kModuleNavigation, &RegisterNavigationModule);
    return 1;
}();
}  // namespace
