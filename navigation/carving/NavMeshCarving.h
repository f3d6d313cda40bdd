#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "navigation/runtime/NavTypes.h"

class dtRuntimeMesh;

// What a carver cuts out: a box centred on the origin of its local frame (half extents along the
// local axes), placed by a local-to-world matrix (column-major).
struct CarveShape
{
    float matrix[16];
    float extents[3];
};

// The source of one carver record: the obstacle component in the engine, a stand-in in tests and
// benchmarks. The registry asks it whether it moved far enough to be carved again and for its
// shape, and tells it its record slot.
class NavMeshCarver
{
public:
    virtual bool NeedsCarve() const = 0;
    // Fills the shape and takes the current pose as the last carved one.
    virtual void GetCarveShape(CarveShape& shape) = 0;
    virtual int GetCarverSlot() const = 0;
    virtual void SetCarverSlot(int slot) = 0;

protected:
    ~NavMeshCarver() = default;
};

struct CarveBox
{
    float bmin[3];
    float bmax[3];
};

// A carver as the registry keeps it: shape, world bounds of the shape's box and its source.
struct CarverRecord
{
    CarveShape shape;
    CarveBox bounds;
    NavMeshCarver* carver;
    uint8_t shaped;   // the shape came from the carver at least once
    uint8_t changed;  // the shape changed in this update
};

// The carving registry (owned by the navigation manager): keeps every carver's shape; once per
// frame it reloads from the asset's tile set each tile that a changed carver touches now or
// touched before, subtracts every carver overlapping the tile from its ground polygons and puts
// the rebuilt tile under the reloaded tile's base reference. Main thread; nothing of an update's
// working memory outlives it.
class NavMeshCarving
{
public:
    NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // Appends a record with a zero shape; the carver's slot becomes its index.
    void AddCarver(NavMeshCarver& carver);
    // The record's bounds become a dirty box; the last record moves into the slot. Slot -1 after.
    void RemoveCarver(int slot);

    // The frame's carving on the level's NavMesh (none: false). True when any tile was reloaded.
    bool Update();
    // The same on a given mesh and the tile set it was made from.
    bool Update(dtRuntimeMesh& mesh, const unsigned char* tileSet, int tileSetSize);

    int GetCarverCount() const { return (int)m_Carvers.size(); }
    const CarverRecord& GetCarver(int slot) const { return m_Carvers[slot]; }
    int GetDirtyBoxCount() const { return (int)m_DirtyBoxes.size(); }

private:
    bool RebuildTiles(dtRuntimeMesh& mesh, const unsigned char* tileSet, int tileSetSize);

    dynamic_array<CarverRecord> m_Carvers;
    dynamic_array<CarveBox> m_DirtyBoxes;
};

// The world bounds of a shape's box (the box's eight corners through the matrix).
void CalculateCarveBounds(const CarveShape& shape, CarveBox& bounds);

// Subtracts the carvers from the ground polygons of the tile in the slot and replaces the tile by
// the rebuilt one under the same base reference. False, with the tile unchanged, when nothing was
// subtracted, or when the rebuilt tile would not fit the mesh's references (polygon field) or
// 16-bit vertex indices.
bool CarveTile(dtRuntimeMesh& mesh, int slotIndex, const CarverRecord* const* carvers, int carverCount);
