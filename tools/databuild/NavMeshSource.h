#pragma once

#include <functional>
#include <string>

#include <yaml-cpp/yaml.h>

class NavMesh;
class TerrainData;

// The bake key of a NavMesh entry: a grid of square cells baked into the tile set of m_MeshData
// (navigation/bake/TileSetWriter.h):
//
//   - class: NavMesh
//     name: Ground
//     bake:
//       origin: [0, 0, 0]
//       cellSize: 1
//       cells: [8, 8]            # cells along x and z
//       tileCells: 4             # cells a tile side
//       blocked: [[3, 4]]        # cells (x, z) that are not walkable
//       heights: 0               # a flat height, or
//       terrain: GroundB         # the heights of a TerrainData built earlier in the file,
//       terrainPosition: [0, 0, 0]   # placed there,
//       offset: 0                # less this offset
//       tree: true               # a bounding-volume tree per tile, or none
//       climb: 0.4
//       agentRadius: 0.5
//       agentHeight: 2
//       offMesh: [{start: [1, 0, 1], end: [6, 0, 6], radius: 0.5, bidirectional: true}]
//       claimExtraPolygons: 0    # test data: the first tile claims this many more polygons
bool IsNavMeshSourceKey(const std::string& key);
bool ApplyNavMeshSource(NavMesh& mesh, const YAML::Node& entry, const std::function<TerrainData*(const std::string&)>& terrainOf,
                        int& errorLine, std::string& error);
