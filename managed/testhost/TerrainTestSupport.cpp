// The test natives around terrains: a terrain data object made in the host (the ramp of the
// terrain scene: 33 x 33 samples, height x, one raised sample) given to a terrain collider.
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "managed/testhost/TestSupport.h"
#include "terrain/TerrainCollider.h"
#include "terrain/TerrainData.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
ScriptingObjectPtr Native_GiveRampTerrain(ScriptingObjectPtr handle)
{
    TerrainCollider* collider = ScriptingObjectToObject<TerrainCollider>(handle);
    if (collider == nullptr)
        return nullptr;
    TerrainData* data = MakeRampTerrain();
    data->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    collider->SetTerrainData(PPtr<TerrainData>(data));
    return GetOrCreateScriptingWrapper(data);
}
}  // namespace

void RegisterTerrainTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::GiveRampTerrain", &Native_GiveRampTerrain);
}
