// The test natives around terrains: a terrain data object made in the host (the ramp of the
// terrain scene: 33 x 33 samples, height x, one raised sample) given to a terrain collider.
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/testhost/TestSupport.h"
#include "terrain/TerrainCollider.h"
#include "terrain/TerrainData.h"

namespace
{
ScriptingObjectPtr Native_GiveRampTerrain(ScriptingObjectPtr handle)
{
    TerrainCollider* collider = ScriptingObjectToObject<TerrainCollider>(handle);
    if (collider == nullptr)
        return nullptr;
    auto* data = static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Heightmap& map = data->GetHeightmap();
    const int side = 33;
    map.m_Width = map.m_Height = side;
    map.m_Levels = 1;
    map.m_Scale = Vector3f(1.0f, 32766.0f, 1.0f);
    map.m_Heights.resize((size_t)side * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            map.m_Heights[(size_t)z + (size_t)x * side] = (int16_t)(x == 6 && z == 6 ? 106 : x);
    map.RecomputePatchTables();
    data->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    collider->SetTerrainData(PPtr<TerrainData>(data));
    return GetOrCreateScriptingWrapper(data);
}
}  // namespace

void RegisterTerrainTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::GiveRampTerrain", &Native_GiveRampTerrain);
}
