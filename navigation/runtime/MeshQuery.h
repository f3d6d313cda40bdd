/*
 * Declares the mesh query object with the node table and open heap its path search runs on. The
 * query owns the table and heap memory but merely points to the mesh, the height query and the
 * filter, which must stay alive while in use. A path search keeps its state inside the query, so
 * one query runs one path search at a time and a new Begin discards the previous one. Init
 * allocates the search memory, and Release gives it back.
 */
#pragma once

#include "navigation/runtime/NavTypes.h"

class dtRuntimeMesh;
struct dtTileSlot;

// Heights on polygons from outside the tile data (the navigation mesh asset's height query).
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtResult GetHeight(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height) const = 0;
};

// One polygon or dynamic connection as seen by the search. The table hands nodes out from a zeroed
// block without running constructors, so the struct has to stay plain data.
struct dtSearchNode
{
    // Where the route enters the polygon: a point on the portal from the node that first reached
    // it, or the start position for the start node.
    float pos[3];
    // Cost of the route from the start up to pos; for the goal polygon it also includes the leg to
    // the goal position.
    float cost;
    // cost plus the estimate, and the key the open heap is ordered by.
    float total;
    uint32_t parentWord;  // bits 0-29 parent index + 1, bit 30 open, bit 31 closed
    dtPolyReference id;
    // The path search's estimate from this polygon to the goal, valid while heuristicSlice is the
    // query's current search slice (0 on a new node: none).
    float heuristic;
    uint32_t heuristicSlice;
};

constexpr uint32_t kDtNodeOpen = 1u << 30;
constexpr uint32_t kDtNodeClosed = 1u << 31;
// The low 30 bits. The largest table has 65535 nodes, so index + 1 fits with plenty of room and
// cannot reach the two flag bits.
constexpr uint32_t kDtNodeParentMask = (1u << 30) - 1;

// Hash table from reference to search node with a fixed capacity. The nodes sit in one array that
// does not grow or move, so pointers and indices to them can be stored freely until the table is
// cleared.
class dtNodeTable
{
public:
    bool Init(int capacity, int buckets);
    void Release();
    void Clear();
    dtSearchNode* Find(dtPolyReference ref) const;
    dtSearchNode* Acquire(dtPolyReference ref);
    // The node must come from this table, as the index is its distance from the start of the
    // array.
    int IndexOf(const dtSearchNode* node) const { return (int)(node - m_Nodes); }
    // The index is not checked. Parent values read from a node need 1 subtracted first.
    dtSearchNode* NodeAt(int index) const { return &m_Nodes[index]; }
    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    int Buckets() const { return m_Buckets; }

private:
    dtSearchNode* m_Nodes = nullptr;
    // For each node, the index of the following node in the same bucket, or 0xFFFF at the end.
    uint16_t* m_Next = nullptr;
    // For each bucket, the index of its newest node, or 0xFFFF if it is empty.
    uint16_t* m_First = nullptr;
    int m_Capacity = 0;
    // Must be a power of two, since it is used as a mask.
    int m_Buckets = 0;
    // Nodes in use, and also the index of the next unused slot.
    int m_Count = 0;
};

// Binary min-heap of node pointers ordered by total. It does not own the nodes, and a node's total
// must not change while it is in the heap unless Modify follows.
class dtOpenHeap
{
public:
    bool Init(int capacity);
    void Release();
    void Clear() { m_Size = 0; }
    bool Empty() const { return m_Size == 0; }
    void Push(dtSearchNode* node);
    dtSearchNode* Pop();
    void Modify(dtSearchNode* node);

private:
    void BubbleUp(int i, dtSearchNode* node);
    void TrickleDown(int i, dtSearchNode* node);
    dtSearchNode** m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

class dtMeshQuery
{
public:
    dtResult Init(const dtRuntimeMesh* mesh, int maxNodes);
    void Release();
    const dtRuntimeMesh* GetMesh() const { return m_Mesh; }
    // The height query is not owned, and Release leaves it alone.
    void SetHeightQuery(const dtHeightQuery* query) { m_HeightQuery = query; }
    const dtHeightQuery* GetHeightQuery() const { return m_HeightQuery; }
    const dtNodeTable& GetMainNodes() const { return m_Nodes; }

    // Path search.
    dtResult BeginPathSearch(dtPolyReference startRef, dtPolyReference goalRef, const float* startPos,
                             const float* goalPos, const dtAreaFilter* filter);
    // Call after BeginPathSearch and repeat while the status is in progress.
    dtResult ContinuePathSearch(int maxIterations, int* iterationsDone);
    dtResult EndPathSearch(dtPolyReference* path, int* count, int maxPath);
    // existing is a path the caller already has; an empty one gives a failure.
    dtResult EndPathSearchNear(const dtPolyReference* existing, int existingCount, dtPolyReference* path, int* count,
                               int maxPath);
    int PassesFilter(dtPolyReference ref, const dtAreaFilter* filter) const;
    dtResult GetPortal(dtPolyReference from, dtPolyReference to, float* left, float* right, uint8_t* fromType,
                       uint8_t* toType) const;
    // Takes references that are already resolved. A null polygon stands for a dynamic connection,
    // and both tiles must be loaded.
    dtResult GetPortalBetween(dtPolyReference from, const dtTileSlot* fromTile, const dtMeshPoly* fromPoly,
                              dtPolyReference to, const dtTileSlot* toTile, const dtMeshPoly* toPoly, float* left,
                              float* right) const;

    // Position queries.
    dtPolyReference FindClosestPoly(const float* centre, const float* extents, const dtAreaFilter* filter,
                                    float* nearest) const;
    dtResult ClosestPointOnPolyOrEdge(dtPolyReference ref, const float* pos, float* closest) const;
    dtResult ClampToPolyEdge(dtPolyReference ref, const float* pos, float* closest) const;
    dtResult PolyHeightAt(dtPolyReference ref, const float* pos, float* height) const;
    // PolyHeightAt of a polygon already resolved (tile and poly of a valid reference).
    dtResult PolyHeightAt(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height) const;
    dtResult SlideAlongSurface(dtPolyReference startRef, const float* from, const float* to, const dtAreaFilter* filter,
                               float* result, dtPolyReference* visited, int* visitedCount, int maxVisited);
    dtResult CollectLocalPolys(dtPolyReference startRef, const float* centre, float radius, const dtAreaFilter* filter,
                               dtPolyReference* refs, dtPolyReference* parents, int* count, int maxResult);
    dtResult CollectPolyWalls(dtPolyReference ref, const dtAreaFilter* filter, float* segments,
                              dtPolyReference* segmentRefs, int* count, int maxSegments) const;

    // Straight paths and rays.
    dtResult BuildStraightPath(const float* startPos, const float* endPos, const dtPolyReference* path, int pathCount,
                               float* points, uint8_t* flags, dtPolyReference* refs, int* count, int maxPoints) const;
    dtResult CastRay(dtPolyReference startRef, const float* startPos, const float* endPos, const dtAreaFilter* filter,
                     float* t, float* hitPos, float* hitNormal, dtPolyReference* visited, int* visitedCount,
                     int maxVisited) const;
    dtResult CastRayWithCost(dtPolyReference startRef, const float* startPos, const float* endPos,
                             const dtAreaFilter* filter, float* t, float* hitNormal, uint32_t* blockingFlags,
                             float* cost, float* endHeight) const;

private:
    // The polygon's point nearest to pos horizontally, at the polygon's height there (tile and poly
    // of a valid reference).
    void ClampToPolyWithHeight(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* closest) const;
    // currentAreaCost: dtAreaCostOfRef of currentRef under the search's filter.
    void ExpandNeighbour(dtPolyReference neighbour, dtPolyReference parentRef, dtPolyReference currentRef,
                         dtSearchNode* current, float currentAreaCost);
    // Reverses the parent links of the chain, although the method is const: the nodes are reached
    // through pointers.
    dtResult WritePathFrom(dtSearchNode* node, dtPolyReference* path, int* count, int maxPath) const;
    void ZeroSearchState();

    const dtRuntimeMesh* m_Mesh = nullptr;
    const dtHeightQuery* m_HeightQuery = nullptr;
    // Cleared with memset, so its members must stay plain data without constructors.
    struct SearchState
    {
        dtResult status;
        // The node closest to the goal so far, or the goal's own node once it has been reached. It
        // points into m_Nodes and goes stale when that table is cleared.
        dtSearchNode* best;
        float bestHeuristic;
        dtPolyReference startRef, goalRef;
        float startPos[3], goalPos[3];
        const dtAreaFilter* filter;
    } m_Search = {};
    // Counts the calls of ContinuePathSearch, so that an estimate kept in a node is reused only
    // within the call that made it (the mesh may change between calls).
    uint32_t m_SearchSlice = 0;
    // Allocated by Init whatever maxNodes is, with 64 nodes in 32 buckets.
    dtNodeTable m_SmallNodes;
    dtNodeTable m_Nodes;
    // Holds pointers into m_Nodes, so BeginPathSearch clears the two together.
    dtOpenHeap m_Open;
};

// Returns null if memory runs out. The result must be given to dtDestroyMeshQuery, which accepts
// null.
dtMeshQuery* dtCreateMeshQuery(const dtRuntimeMesh* mesh, int maxNodes);
void dtDestroyMeshQuery(dtMeshQuery* query);

float dtAreaCostOfRef(const dtRuntimeMesh* mesh, const dtAreaFilter* filter, dtPolyReference ref);
