#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class TerrainData;

// The height-map key of a TerrainData entry: the samples, levels and scale, with the patch tables
// (min/max heights and the precomputed errors) computed from them:
//
//   - class: TerrainData
//     name: Ground
//     heightmap:
//       size: 33                 # samples a side: 16 × 2^levels + 1
//       levels: 1
//       scale: [1, 600, 1]       # world step in x and z; world height of the full range in y
//       heights: 0               # one value for all samples, a list of size × size values
//                                # (sample (x, z) at z + x × size), a list of `size` rows (row x
//                                # holds z = 0 … size - 1), or a file of little-endian SInt16
//                                # samples in that order, named relative to the source
//
// The other fields (splats, alphamaps, resolutions) come through `fields` as usual.
bool IsTerrainSourceKey(const std::string& key);
bool ApplyTerrainSource(TerrainData& terrain, const YAML::Node& entry, const std::string& sourcePath, int& errorLine,
                        std::string& error);
