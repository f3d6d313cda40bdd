/*
 * Finds polygon paths over a runtime navigation mesh with an A* search that can be spread over
 * several calls. BeginPathSearch checks the references and seeds the open heap, ContinuePathSearch
 * pops the cheapest node and passes its links to ExpandNeighbour, and EndPathSearch or
 * EndPathSearchNear turns the parent chain into a list of references. Nodes live in a hash table
 * with fixed storage, so the heap and the search state can hold plain pointers to them. Polygons
 * stored in a tile and dynamic off-mesh connections are both searched, and much of the branching
 * below tells the two apart.
 */
#include "navigation/runtime/MeshQuery.h"

#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Mixes the bits with wrapping unsigned arithmetic so that high bits of the reference also affect
// the low ones. Callers keep just the low bits as the bucket number, and without the mixing,
// references differing in their high bits would share a chain.
uint32_t HashRef(dtPolyReference ref)
{
    uint32_t a = ref;
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

// Doubles p until it reaches v: 25 gives 32, 32 stays 32, and anything up to 1 gives 1.
int SmallestPow2AtLeast(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Node table and open heap.

bool dtNodeTable::Init(int capacity, int buckets)
{
    // Releasing first lets Init be called again on a table already in use without leaking its
    // arrays.
    Release();
    // Node indices are 16 bits wide and 0xFFFF marks the end of a chain, so the largest usable
    // index is 0xFFFE. The bucket count must also be a power of two, because lookups mask the hash
    // with m_Buckets - 1.
    if (capacity <= 0 || capacity > 0xFFFF || buckets <= 0)
        return false;
    m_Nodes = (dtSearchNode*)dtAllocate(sizeof(dtSearchNode) * capacity);
    m_Next = (uint16_t*)dtAllocate(sizeof(uint16_t) * capacity);
    m_First = (uint16_t*)dtAllocate(sizeof(uint16_t) * buckets);
    if (!m_Nodes || !m_Next || !m_First)
    {
        Release();
        return false;
    }
    std::memset(m_Nodes, 0, sizeof(dtSearchNode) * capacity);
    // Filling the bytes with 0xFF makes each 16-bit entry 0xFFFF, the end-of-chain marker.
    std::memset(m_Next, 0xFF, sizeof(uint16_t) * capacity);
    m_Capacity = capacity;
    m_Buckets = buckets;
    // The bucket heads are still uninitialised memory here; Clear needs m_Buckets, so it comes
    // after that is set.
    Clear();
    return true;
}

void dtNodeTable::Release()
{
    dtFree(m_Nodes);
    dtFree(m_Next);
    dtFree(m_First);
    m_Nodes = nullptr;
    m_Next = m_First = nullptr;
    m_Capacity = m_Buckets = m_Count = 0;
}

// Forgets the nodes by resetting the bucket heads and the count. Old m_Next entries and node
// contents stay behind, but Acquire overwrites the link when it hands a slot out again. Pointers
// obtained earlier then refer to slots that will be reused.
void dtNodeTable::Clear()
{
    if (m_First)
        std::memset(m_First, 0xFF, sizeof(uint16_t) * m_Buckets);
    m_Count = 0;
}

dtSearchNode* dtNodeTable::Find(dtPolyReference ref) const
{
    if (!m_First)
        return nullptr;
    // Walks one bucket's chain. With 32 buckets the mask is 31, so a hash of 70 lands in bucket 6.
    for (uint16_t i = m_First[HashRef(ref) & (m_Buckets - 1)]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == ref)
            return &m_Nodes[i];
    return nullptr;
}

// Returns the existing node for ref untouched, or takes the next unused slot for it. Null means
// the table is full or was not initialised. Nodes are not removed one by one, so a node's address
// and index hold until Clear or Release.
dtSearchNode* dtNodeTable::Acquire(dtPolyReference ref)
{
    if (!m_First)
        return nullptr;
    const uint32_t bucket = HashRef(ref) & (m_Buckets - 1);
    for (uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == ref)
            return &m_Nodes[i];
    if (m_Count >= m_Capacity)
        return nullptr;
    const uint16_t i = (uint16_t)m_Count++;
    dtSearchNode& node = m_Nodes[i];
    node.cost = 0.0f;
    node.total = 0.0f;
    // Zero means no parent and neither open nor closed, which is how ExpandNeighbour recognises a
    // node whose position still has to be computed. pos is left as it was for that reason.
    node.parentWord = 0;
    node.id = ref;
    node.heuristicSlice = 0;
    // The new node goes to the head of its chain: it must take over the old head before the bucket
    // is pointed at it, or the rest of the chain would be lost.
    m_Next[i] = m_First[bucket];
    m_First[bucket] = i;
    return &node;
}

bool dtOpenHeap::Init(int capacity)
{
    Release();
    m_Heap = (dtSearchNode**)dtAllocate(sizeof(dtSearchNode*) * (capacity + 1));
    if (!m_Heap)
        return false;
    m_Capacity = capacity;
    m_Size = 0;
    return true;
}

void dtOpenHeap::Release()
{
    dtFree(m_Heap);
    m_Heap = nullptr;
    m_Capacity = m_Size = 0;
}

// Places node at slot i or higher, moving larger parents down into the gap instead of swapping.
// The parent of slot 4 is (4 - 1) / 2 = 1. Slot i itself is treated as empty, so its former
// content must already be saved or be node.
void dtOpenHeap::BubbleUp(int i, dtSearchNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_Heap[parent]->total > node->total)
    {
        m_Heap[i] = m_Heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_Heap[i] = node;
}

// Moves the gap at i down to a leaf, pulling up the cheaper child at each level, then lets
// BubbleUp find the node's place from there. The children of slot 1 are 3 and 4; the check of
// child + 1 covers a last parent with a single child.
void dtOpenHeap::TrickleDown(int i, dtSearchNode* node)
{
    int child = i * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = i * 2 + 1;
    }
    BubbleUp(i, node);
}

void dtOpenHeap::Push(dtSearchNode* node)
{
    if (m_Size >= m_Capacity + 1)
        return;  // every node has a place: the table is no larger than the heap
    // The size grows first so that the gap for the new node is the last slot, m_Size - 1.
    ++m_Size;
    BubbleUp(m_Size - 1, node);
}

// Removes and returns the node with the smallest total. The heap must not be empty, since slot 0
// is read without a check; ContinuePathSearch tests Empty first.
dtSearchNode* dtOpenHeap::Pop()
{
    dtSearchNode* top = m_Heap[0];
    --m_Size;
    // The last element refills the gap at the root. When the size drops to 0, the removed node was
    // the last one and nothing needs moving.
    if (m_Size > 0)
        TrickleDown(0, m_Heap[m_Size]);
    return top;
}

// Restores the order after a node's total has gone down. It moves the node towards the root only,
// so a raised total would leave the heap out of order. The node is found by a linear scan, and one
// that is not in the heap is ignored.
void dtOpenHeap::Modify(dtSearchNode* node)
{
    for (int i = 0; i < m_Size; ++i)
        if (m_Heap[i] == node)
        {
            BubbleUp(i, node);
            return;
        }
}

// ---------------------------------------------------------------------------------------------

dtMeshQuery* dtCreateMeshQuery(const dtRuntimeMesh* mesh, int maxNodes)
{
    void* mem = dtAllocate(sizeof(dtMeshQuery));
    if (!mem)
        return nullptr;
    // The object is built in memory from dtAllocate, so it has to be taken apart by
    // dtDestroyMeshQuery and not by delete.
    dtMeshQuery* query = new (mem) dtMeshQuery();
    if (dtFailed(query->Init(mesh, maxNodes)))
    {
        // Init may have failed with some arrays already allocated; destroying the query frees
        // those along with the object.
        dtDestroyMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtDestroyMeshQuery(dtMeshQuery* query)
{
    if (!query)
        return;
    // The arrays are freed by Release, then the destructor is called by hand because placement new
    // has no matching delete, and the raw memory goes last.
    query->Release();
    query->~dtMeshQuery();
    dtFree(query);
}

// Keeps the mesh pointer without taking ownership. With maxNodes of 0 or less the main table and
// heap stay empty, and BeginPathSearch then refuses a search between two different polygons.
dtResult dtMeshQuery::Init(const dtRuntimeMesh* mesh, int maxNodes)
{
    m_Mesh = mesh;
    if (!m_SmallNodes.Init(64, 32))
        return kDtFailure | kDtOutOfMemory;
    if (maxNodes > 0)
    {
        // A table below 4 nodes gets one bucket.
        const int buckets = maxNodes >= 4 ? SmallestPow2AtLeast(maxNodes / 4) : 1;
        // About four nodes share a bucket, rounded to the power of two the table needs: 2048 nodes
        // give 512 buckets, and 100 nodes give 25, rounded up to 32. The heap gets the same
        // capacity because a node sits in it at most once.
        if (!m_Nodes.Init(maxNodes, buckets) || !m_Open.Init(maxNodes))
            return kDtFailure | kDtOutOfMemory;
    }
    return kDtSuccess;
}

void dtMeshQuery::Release()
{
    m_SmallNodes.Release();
    m_Nodes.Release();
    m_Open.Release();
}

void dtMeshQuery::ZeroSearchState() { std::memset(&m_Search, 0, sizeof(m_Search)); }

// Cost per unit of distance for crossing ref. A static or dynamic off-mesh connection may carry
// its own cost, where -1 means that the filter's cost for its area applies. A reference that
// resolves to nothing costs the largest float, which makes a route through it as unattractive as
// possible.
float dtAreaCostOfRef(const dtRuntimeMesh* mesh, const dtAreaFilter* filter, dtPolyReference ref)
{
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (mesh->ResolveRef(ref, &tile, &poly) == kDtSuccess)
    {
        if (poly->GetType() == kDtPolyTypeOffMesh)
        {
            const dtOffMeshRecord* record;
            if (mesh->FindStaticOffMesh(ref, &record, nullptr) && record->cost != -1.0f)
                return record->cost;
        }
        return filter->CostOf(poly->GetArea());
    }
    if (const dtDynamicOffMeshLink* con = mesh->FindDynamicOffMesh(ref))
        return con->cost != -1.0f ? con->cost : filter->CostOf(con->area);
    return kDtLargestFloat;
}

// Returns nonzero if the search may enter ref. Dynamic connections have no stored polygon flags,
// so their area is turned into a flag, and they also need at least one link. A reference that
// resolves to neither kind is rejected.
int dtMeshQuery::PassesFilter(dtPolyReference ref, const dtAreaFilter* filter) const
{
    if (const dtDynamicOffMeshLink* con = m_Mesh->FindDynamicOffMesh(ref))
        return (filter->includeMask & dtAreaFlag(con->area)) != 0 && con->firstLink != -1;
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (m_Mesh->ResolveRef(ref, &tile, &poly) != kDtSuccess)
        return 0;
    return (poly->flags & filter->includeMask) != 0;
}

// Resolves both references and hands them to GetPortalBetween. A reference that is not a stored
// polygon but whose tile is loaded is taken as a dynamic connection: its type is reported as
// off-mesh and its polygon pointer stays null, which is the signal GetPortalBetween relies on.
// Either type output may be null.
dtResult dtMeshQuery::GetPortal(dtPolyReference from, dtPolyReference to, float* left, float* right,
                                uint8_t* fromType, uint8_t* toType) const
{
    const dtTileSlot* fromTile = nullptr;
    const dtTileSlot* toTile = nullptr;
    const dtMeshPoly* fromPoly = nullptr;
    const dtMeshPoly* toPoly = nullptr;
    uint8_t ft = kDtPolyTypeOffMesh, tt = kDtPolyTypeOffMesh;
    if (m_Mesh->ResolveRef(from, &fromTile, &fromPoly) == kDtSuccess)
        ft = fromPoly->GetType() == kDtPolyTypeOffMesh ? kDtPolyTypeOffMesh : kDtPolyTypeGround;
    else if (!(fromTile = m_Mesh->GetTileForRef(from)) || !fromTile->header)
        return kDtFailure | kDtInvalidParam;
    else
        fromPoly = nullptr;
    if (m_Mesh->ResolveRef(to, &toTile, &toPoly) == kDtSuccess)
        tt = toPoly->GetType() == kDtPolyTypeOffMesh ? kDtPolyTypeOffMesh : kDtPolyTypeGround;
    else if (!(toTile = m_Mesh->GetTileForRef(to)) || !toTile->header)
        return kDtFailure | kDtInvalidParam;
    else
        toPoly = nullptr;
    if (fromType)
        *fromType = ft;
    if (toType)
        *toType = tt;
    return GetPortalBetween(from, fromTile, fromPoly, to, toTile, toPoly, left, right);
}

// Writes the two ends of the opening between neighbouring polygons. Off-mesh connections have no
// width, so left and right become the same point there. Fails if no link leads from one to the
// other.
dtResult dtMeshQuery::GetPortalBetween(dtPolyReference from, const dtTileSlot* fromTile, const dtMeshPoly* fromPoly,
                                       dtPolyReference to, const dtTileSlot* toTile, const dtMeshPoly* toPoly,
                                       float* left, float* right) const
{
    if (fromPoly && toPoly)
    {
        const dtPolyLink* link = nullptr;
        for (int32_t i = (int32_t)fromPoly->firstLink; i != -1; i = fromTile->links[i].next)
            if (fromTile->links[i].ref == to)
            {
                link = &fromTile->links[i];
                break;
            }
        if (!link)
            return kDtFailure | kDtInvalidParam;
        if (fromPoly->GetType() == kDtPolyTypeOffMesh)
        {
            // The link's edge number picks which end of the connection touches the target; a
            // number beyond the vertex count falls back to the first vertex.
            const float* v = &fromTile->verts[fromPoly->verts[link->edge < fromPoly->vertCount ? link->edge : 0] * 3];
            dtVcopy(left, v);
            dtVcopy(right, v);
            return kDtSuccess;
        }
        if (toPoly->GetType() == kDtPolyTypeOffMesh)
        {
            // The link from the ground side does not tell which end of the connection it meets, so
            // the vertex is taken from the connection's own link back to the ground polygon.
            for (int32_t i = (int32_t)toPoly->firstLink; i != -1; i = toTile->links[i].next)
            {
                const dtPolyLink& back = toTile->links[i];
                if (back.ref != from)
                    continue;
                const float* v = &toTile->verts[toPoly->verts[back.edge < toPoly->vertCount ? back.edge : 0] * 3];
                dtVcopy(left, v);
                dtVcopy(right, v);
                return kDtSuccess;
            }
            return kDtFailure | kDtInvalidParam;
        }
        if (link->edge >= fromPoly->vertCount)
            return kDtFailure | kDtInvalidParam;
        const float* a = &fromTile->verts[fromPoly->verts[link->edge] * 3];
        // The modulo closes the polygon: with 5 vertices, edge 4 runs from vertex 4 back to vertex
        // 0.
        const float* b = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
        dtVcopy(left, a);
        dtVcopy(right, b);
        // Across a tile border the neighbour may touch just part of the edge. bmin and bmax give
        // that part in steps of 1/255: 51 and 204 narrow the portal to the stretch from 0.2 to 0.8
        // of the edge. A full range keeps the exact vertices copied above.
        if (link->side != kDtInsideTile && !(link->bmin == 0 && link->bmax == 255))
        {
            const float s = 0.003921569f;
            float tmin = link->bmin * s, tmax = link->bmax * s;
            if (tmin < 0.0f)
                tmin = 0.0f;
            if (tmax > 1.0f)
                tmax = 1.0f;
            dtVlerp(left, a, b, tmin);
            dtVlerp(right, a, b, tmax);
        }
        return kDtSuccess;
    }
    // A dynamic connection on either side: its given end point.
    const dtDynamicLink* link = nullptr;
    for (const dtDynamicLink* l = m_Mesh->FirstDynamicLink(fromTile, from); l; l = m_Mesh->NextDynamicLink(fromTile, l))
        if (l->ref == to)
        {
            link = l;
            break;
        }
    if (!link)
        return kDtFailure;
    // If from is a stored polygon, the dynamic connection must be to; otherwise it is from.
    const dtDynamicOffMeshLink* con = m_Mesh->FindDynamicOffMesh(fromPoly ? to : from);
    if (!con || link->edge > 1)
        return kDtFailure;
    // pos holds two points of three floats, so edge 0 reads floats 0 to 2 and edge 1 reads floats
    // 3 to 5.
    dtVcopy(left, &con->pos[link->edge * 3]);
    dtVcopy(right, &con->pos[link->edge * 3]);
    return kDtSuccess;
}

// ---------------------------------------------------------------------------------------------
// Path search.

dtResult dtMeshQuery::BeginPathSearch(dtPolyReference startRef, dtPolyReference goalRef, const float* startPos,
                                      const float* goalPos, const dtAreaFilter* filter)
{
    ZeroSearchState();
    // Failure is the state until the checks have passed, so an early return below leaves a search
    // that ContinuePathSearch will not run and the End methods report as failed.
    m_Search.status = kDtFailure;
    m_Search.startRef = startRef;
    m_Search.goalRef = goalRef;
    dtVcopy(m_Search.startPos, startPos);
    dtVcopy(m_Search.goalPos, goalPos);
    // The filter is kept by pointer and must outlive the search; the positions are copied.
    m_Search.filter = filter;
    if (!startRef || !goalRef || !m_Mesh->IsValidRef(startRef) || !m_Mesh->IsValidRef(goalRef))
        return kDtFailure | kDtInvalidParam;
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    m_Mesh->ResolveRefUnchecked(startRef, &tile, &poly);
    if (!(poly->flags & filter->includeMask))
        return kDtFailure;
    if (startRef == goalRef)
    {
        // Start and goal in one polygon need no nodes at all; the End methods write that single
        // reference.
        m_Search.status = kDtSuccess;
        return kDtSuccess;
    }
    if (!m_Nodes.Capacity())
        return kDtFailure | kDtOutOfMemory;
    m_Nodes.Clear();
    m_Open.Clear();
    float p[3];
    ClosestPointOnPolyOrEdge(startRef, goalPos, p);
    // The factor keeps the estimate slightly below the straight distance. It is measured from the
    // polygon's nearest point to the goal, not from the node's position: 10 units give 9.99.
    const float h = 0.999f * dtVdist(goalPos, p);
    dtSearchNode* node = m_Nodes.Acquire(startRef);
    dtVcopy(node->pos, startPos);
    node->cost = 0.0f;
    node->total = h;
    node->parentWord = kDtNodeOpen;
    node->id = startRef;
    m_Open.Push(node);
    // The start is the first best node, so a search that gets no closer to the goal still has a
    // path to return.
    m_Search.best = node;
    m_Search.bestHeuristic = h;
    m_Search.status = kDtInProgress;
    return kDtInProgress;
}

// Expands up to maxIterations nodes and can be called again while the result is in progress. A
// search already finished or failed returns its status at once and leaves iterationsDone
// unwritten.
dtResult dtMeshQuery::ContinuePathSearch(int maxIterations, int* iterationsDone)
{
    if (!(m_Search.status & kDtInProgress))
        return m_Search.status;
    int iterations = 0;
    auto finish = [&](dtResult r) {
        if (iterationsDone)
            *iterationsDone = iterations;
        return r;
    };
    // Both ends are checked again on each call, because tiles may have been replaced since the
    // previous one.
    if (!m_Mesh->IsValidRef(m_Search.startRef) || !m_Mesh->IsValidRef(m_Search.goalRef))
    {
        m_Search.status = kDtFailure;
        return finish(kDtFailure);
    }
    // Slice 0 marks a node without an estimate, so the counter skips it when it wraps around.
    if (++m_SearchSlice == 0)
        m_SearchSlice = 1;
    while (iterations < maxIterations && !m_Open.Empty())
    {
        dtSearchNode* best = m_Open.Pop();
        best->parentWord = (best->parentWord & ~kDtNodeOpen) | kDtNodeClosed;
        ++iterations;
        // The goal counts as reached when it is popped, not when it is first seen, so a cheaper
        // route found in between can still replace its parent.
        if (best->id == m_Search.goalRef)
        {
            m_Search.best = best;
            // The detail bits are carried over so that running out of nodes is still reported with
            // a success.
            m_Search.status = kDtSuccess | (m_Search.status & kDtDetailMask);
            return finish(m_Search.status);
        }
        const dtTileSlot* tile = nullptr;
        const dtMeshPoly* poly = nullptr;
        const bool isStatic = m_Mesh->ResolveRef(best->id, &tile, &poly) == kDtSuccess;
        // A dynamic connection has no polygon in the tile, but its links are looked up through the
        // tile its reference names.
        if (!isStatic)
            tile = m_Mesh->GetTileForRef(best->id);
        if (!tile || !tile->header)
        {
            m_Search.status = kDtFailure;
            return finish(kDtFailure);
        }
        dtPolyReference parentRef = 0;
        const uint32_t parentIndex = best->parentWord & kDtNodeParentMask;
        // The stored value is the index plus 1, so 5 means node 4 and 0 means the start node,
        // which has no parent.
        if (parentIndex)
        {
            parentRef = m_Nodes.NodeAt((int)parentIndex - 1)->id;
            const dtTileSlot* parentTile = m_Mesh->GetTileForRef(parentRef);
            if (!parentTile || !parentTile->header ||
                (!m_Mesh->FindDynamicOffMesh(parentRef) && !m_Mesh->IsValidRef(parentRef)))
            {
                m_Search.status = kDtFailure;
                return finish(kDtFailure);
            }
        }
        // The cost of crossing this polygon is the same for every neighbour: looked up once.
        const float areaCost = dtAreaCostOfRef(m_Mesh, m_Search.filter, best->id);
        // Stored polygons can have dynamic links as well as static ones, so this loop runs for
        // both kinds and the static links follow for polygons alone.
        for (const dtDynamicLink* l = m_Mesh->FirstDynamicLink(tile, best->id); l; l = m_Mesh->NextDynamicLink(tile, l))
            ExpandNeighbour(l->ref, parentRef, best->id, best, areaCost);
        if (isStatic)
            for (int32_t i = (int32_t)poly->firstLink; i != -1; i = tile->links[i].next)
                ExpandNeighbour(tile->links[i].ref, parentRef, best->id, best, areaCost);
    }
    // With nothing left to expand, the search ends successfully even without the goal;
    // EndPathSearch then marks the path to the closest polygon as partial.
    if (m_Open.Empty())
        m_Search.status = kDtSuccess | (m_Search.status & kDtDetailMask);
    return finish(m_Search.status);
}

void dtMeshQuery::ExpandNeighbour(dtPolyReference n, dtPolyReference parentRef, dtPolyReference currentRef,
                                  dtSearchNode* current, float currentAreaCost)
{
    // Skips empty links and the step straight back to where the current node was reached from.
    if (!n || n == parentRef)
        return;
    const dtAreaFilter* filter = m_Search.filter;
    if (!PassesFilter(n, filter))
        return;
    dtSearchNode* node = m_Nodes.Acquire(n);
    if (!node)
    {
        // A full table does not stop the search: nodes already held are still expanded and
        // improved, and the status records that some polygons were left out.
        m_Search.status |= kDtOutOfNodes;
        return;
    }
    // The position is fixed when a polygon is first reached, and later routes to it reuse that
    // point. If the portal fails, the node stays unflagged and another neighbour may try again.
    if (!(node->parentWord & (kDtNodeOpen | kDtNodeClosed)))
    {
        float left[3], right[3];
        if (dtFailed(GetPortal(currentRef, n, left, right, nullptr, nullptr)))
            return;
        float d[3], w[3];
        dtVsub(d, right, left);
        const float len2 = dtVdot(d, d);
        if (len2 > 0.0001f)
        {
            dtVsub(w, current->pos, left);
            float t = dtVdot(d, w) / len2;
            // Takes the point on the portal nearest to the current position, kept 5% away from the
            // ends. For a portal from x = 0 to x = 10 and a current x of 12, t is 120 / 100 = 1.2,
            // which is cut to 0.95 and gives x = 9.5.
            t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
            dtVlerp(node->pos, left, right, t);
        }
        else
            dtVcopy(node->pos, left);
    }
    // The step crosses the current polygon, so its area cost applies, not the neighbour's: 4 units
    // at cost 2 add 8.
    float cost = current->cost + dtVdist(node->pos, current->pos) * currentAreaCost;
    float heuristic;
    if (n == m_Search.goalRef)
    {
        // The last leg to the goal position lies inside the goal polygon and is charged at that
        // polygon's cost. The total is then a full path cost, with nothing left to estimate.
        cost += dtVdist(m_Search.goalPos, node->pos) * dtAreaCostOfRef(m_Mesh, filter, n);
        heuristic = 0.0f;
    }
    else if (node->heuristicSlice == m_SearchSlice)
    {
        // A polygon reached again from another neighbour: its estimate depends on the polygon and
        // the goal only.
        heuristic = node->heuristic;
    }
    else
    {
        float p[3];
        if (dtSucceeded(ClosestPointOnPolyOrEdge(n, m_Search.goalPos, p)))
            heuristic = 0.999f * dtVdist(m_Search.goalPos, p);
        else if (const dtDynamicOffMeshLink* con = m_Mesh->FindDynamicOffMesh(n))
        {
            // A connection has no surface to measure from, so the nearer of its two ends is used.
            const float a = dtVdist(m_Search.goalPos, &con->pos[0]);
            const float b = dtVdist(m_Search.goalPos, &con->pos[3]);
            heuristic = a < b ? a : b;
        }
        else
            heuristic = 0.0f;
        node->heuristic = heuristic;
        node->heuristicSlice = m_SearchSlice;
    }
    // Remembers the node closest to the goal by estimate, whatever its cost, for use when the goal
    // is not reached. On a tie the earlier node stays.
    if (heuristic < m_Search.bestHeuristic)
    {
        m_Search.bestHeuristic = heuristic;
        m_Search.best = node;
    }
    const float total = cost + heuristic;
    // A node already open or closed is changed only by a strictly cheaper route. One without flags
    // is new, and its zero total must not be compared.
    if ((node->parentWord & (kDtNodeOpen | kDtNodeClosed)) && total >= node->total)
        return;
    const bool wasOpen = (node->parentWord & kDtNodeOpen) != 0;
    // Rebuilding the word drops the closed bit, so a closed node with a cheaper route is opened
    // and expanded again.
    node->parentWord = ((uint32_t)(m_Nodes.IndexOf(current) + 1) & kDtNodeParentMask) | (wasOpen ? kDtNodeOpen : 0u);
    node->id = n;
    node->cost = cost;
    node->total = total;
    // The new total must be stored before this point, since the heap orders by it. A node already
    // in the heap is moved; pushing it again would store it twice.
    if (wasOpen)
        m_Open.Modify(node);
    else
    {
        node->parentWord |= kDtNodeOpen;
        m_Open.Push(node);
    }
}

// Writes the references from the start to node. The chain C to B to A is turned into A to B to C
// and then copied in that order, so a short buffer keeps the polygons nearest the start. Reversing
// changes the parent links in the table, so the search cannot be continued afterwards.
dtResult dtMeshQuery::WritePathFrom(dtSearchNode* node, dtPolyReference* path, int* count, int maxPath) const
{
    // Reverse the parent chain in place, then walk it from the start.
    dtSearchNode* prev = nullptr;
    dtSearchNode* cur = node;
    do
    {
        const uint32_t pi = cur->parentWord & kDtNodeParentMask;
        dtSearchNode* next = pi ? m_Nodes.NodeAt((int)pi - 1) : nullptr;
        // Only the parent bits are replaced; the open and closed flags stay.
        cur->parentWord = (cur->parentWord & ~kDtNodeParentMask) | (prev ? (uint32_t)(m_Nodes.IndexOf(prev) + 1) : 0u);
        prev = cur;
        cur = next;
    } while (cur);
    dtResult detail = 0;
    int n = 0;
    cur = prev;
    while (cur)
    {
        // Catches a maxPath of 0 before anything is written.
        if (n >= maxPath)
        {
            detail |= kDtBufferTooSmall;
            break;
        }
        path[n++] = cur->id;
        if (n == maxPath)
        {
            detail |= kDtBufferTooSmall;
            break;
        }
        const uint32_t pi = cur->parentWord & kDtNodeParentMask;
        cur = pi ? m_Nodes.NodeAt((int)pi - 1) : nullptr;
    }
    *count = n;
    return detail;
}

// Finishes the search and writes its path. It may be called while the search is still in progress,
// and then gives the path to the closest polygon found so far, marked as partial. The state is
// zeroed, so a result can be fetched once.
dtResult dtMeshQuery::EndPathSearch(dtPolyReference* path, int* count, int maxPath)
{
    *count = 0;
    if (m_Search.status & kDtFailure)
    {
        ZeroSearchState();
        return kDtFailure;
    }
    dtResult detail = m_Search.status & kDtDetailMask;
    if (m_Search.startRef == m_Search.goalRef)
    {
        if (maxPath > 0)
        {
            path[0] = m_Search.startRef;
            *count = 1;
        }
    }
    else if (m_Search.best)
    {
        if (m_Search.best->id != m_Search.goalRef)
            detail |= kDtPartialResult;
        detail |= WritePathFrom(m_Search.best, path, count, maxPath);
    }
    ZeroSearchState();
    return kDtSuccess | detail;
}

// Ends the search with a path to the polygon furthest along an existing path that the search has a
// node for, which keeps the new path joined to the old one.
dtResult dtMeshQuery::EndPathSearchNear(const dtPolyReference* existing, int existingCount, dtPolyReference* path,
                                        int* count, int maxPath)
{
    *count = 0;
    if (existingCount == 0)
        return kDtFailure;
    if (m_Search.status & kDtFailure)
    {
        ZeroSearchState();
        return kDtFailure;
    }
    dtResult detail = m_Search.status & kDtDetailMask;
    if (m_Search.startRef == m_Search.goalRef)
    {
        if (maxPath > 0)
        {
            path[0] = m_Search.startRef;
            *count = 1;
        }
    }
    else
    {
        dtSearchNode* node = nullptr;
        // Runs from the end of the existing path: for A, B, C, D with nodes for A and B, the
        // result leads to B.
        for (int i = existingCount - 1; i >= 0 && !node; --i)
            node = m_Nodes.Find(existing[i]);
        if (!node)
            return kDtFailure;
        detail |= WritePathFrom(node, path, count, maxPath);
    }
    ZeroSearchState();
    return kDtSuccess | detail;
}
