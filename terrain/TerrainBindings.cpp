#include "terrain/TerrainBindings.h"

void RegisterTerrainBindings() {}
