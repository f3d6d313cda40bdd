// The terrain module's entry in the engine's module table. Its classes come in through the engine
// class table (TerrainData installs itself as a module class); the binding step registers the
// internal calls of the managed Terrain behaviour.
#include "foundation/ModuleTable.h"
#include "terrain/TerrainBindings.h"

namespace
{
void RegisterTerrainModule()
{
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &RegisterTerrainBindings});
}

const int s_TerrainModuleInstalled = [] {
    InstallModuleRegistration(kModuleTerrain, &RegisterTerrainModule);
    return 1;
}();
}  // namespace
