#pragma once

// Registers the internal calls of QuarnEngine.Terrain (scripting start, after the engine's own).
void RegisterTerrainBindings();
