// Neighbours, nearby walls and the neighbour grid of the crowd.
#include <cmath>
#include <cstring>
#include <new>

#include "navigation/crowd/CrowdTypes.h"
#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"

namespace
{
// Gathers what a crowd member has to steer around: other members and obstacles it could meet
// within two time units, and the wall segments close to it. Boxes go into a hashed grid of cells
// after Clear, and the neighbour search queries that grid with a rectangle swept along the
// member's velocity, so the grid must be filled before the per-slice update runs. Neighbours and
// walls are both kept as short sorted lists that drop their worst entry when full. Walls are
// cached around the position they were collected at and renewed only after enough movement.
constexpr uint16_t kNone = 0xffff;
}  // namespace

// ----- Nearby walls

void dtNearbyWalls::Reset()
{
    // A centre this far away makes the next distance test in dtUpdateNeighboursAndWalls collect
    // the walls again.
    centre[0] = centre[1] = centre[2] = kDtLargestFloat;
    count = 0;
}

// Keeps the segments in ascending order of squared distance, equal ones in order of arrival. With
// 1, 4, 9 stored, a new 4 lands at index 2 and the 9 moves to index 3.
void dtNearbyWalls::Insert(float distSq, const float* segment)
{
    int at;
    if (count == 0)
        at = 0;
    else if (distSq >= segments[count - 1].distSq)
    {
        if (count >= kMaxSegments)
            return;
        at = count;
    }
    else
    {
        at = 0;
        while (at < count && segments[at].distSq <= distSq)
            ++at;
        // When the list is full, one entry fewer is moved, so the farthest segment is overwritten
        // instead of pushed past the array.
        const int moved = (count < kMaxSegments ? count : kMaxSegments - 1) - at;
        if (moved > 0)
            std::memmove(&segments[at + 1], &segments[at], sizeof(Segment) * moved);
    }
    Segment& s = segments[at];
    std::memcpy(s.start, segment, sizeof(float) * 3);
    std::memcpy(s.end, segment + 3, sizeof(float) * 3);
    s.distSq = distSq;
    if (count < kMaxSegments)
        ++count;
}

void dtNearbyWalls::Update(dtPolyReference ref, const float* pos, float range, const dtMeshQuery* query,
                           const dtAreaFilter* filter)
{
    if (ref == 0)
    {
        Reset();
        return;
    }
    std::memcpy(centre, pos, sizeof(centre));
    count = 0;
    dtPolyReference polys[16];
    int n = 0;
    // The local collection only reads the small node table, which belongs to this query alone.
    const_cast<dtMeshQuery*>(query)->CollectLocalPolys(ref, pos, range, filter, polys, nullptr, &n, 16);
    float segs[18 * 6];
    dtPolyReference segRefs[18];
    for (int i = 0; i < n; ++i)
    {
        int ns = 0;
        query->CollectPolyWalls(polys[i], filter, segs, segRefs, &ns, 18);
        for (int k = 0; k < ns; ++k)
        {
            // An edge leading to a polygon this member may enter is no wall; an edge whose
            // neighbour the filter rejects is.
            if (segRefs[k] != 0 && query->PassesFilter(segRefs[k], filter))
                continue;
            float t;
            const float d = dtPointSegmentDistSq2D(pos, &segs[k * 6], &segs[k * 6 + 3], t);
            if (d <= range * range)
                Insert(d, &segs[k * 6]);
        }
    }
}

// ----- Neighbour grid

dtNeighbourGrid::dtNeighbourGrid() : m_MinX(65535), m_MinY(65535), m_MaxX(-65535), m_MaxY(-65535) {}

dtNeighbourGrid::~dtNeighbourGrid() { Release(); }

void dtNeighbourGrid::Release()
{
    dtFree(m_Pool);
    dtFree(m_Buckets);
    m_Pool = nullptr;
    m_Buckets = nullptr;
    m_Capacity = m_Count = m_BucketCount = 0;
}

int dtNeighbourGrid::Init(int maxItems)
{
    Release();
    // With at most 65535 items the highest pool index is 65534, so kNone can never be a real
    // index.
    if (maxItems > 65535)
        maxItems = 65535;
    if (maxItems < 1)
        maxItems = 1;
    // Rounds the bucket count up to a power of two: 100 items give 128 buckets.
    int buckets = 1;
    while (buckets < maxItems)
        buckets <<= 1;
    m_Pool = (Item*)dtAllocate(sizeof(Item) * maxItems);
    m_Buckets = (uint16_t*)dtAllocate(sizeof(uint16_t) * buckets);
    if (!m_Pool || !m_Buckets)
    {
        Release();
        return 0;
    }
    // Both sizes must be set before Clear, which writes m_BucketCount entries.
    m_Capacity = maxItems;
    m_BucketCount = buckets;
    Clear(1.0f, 1.0f);
    return 1;
}

// Empties the grid and sets the cell size used by both AddItem and QueryItems, so items must be
// added again after it.
void dtNeighbourGrid::Clear(float cellSizeX, float cellSizeZ)
{
    m_InvX = cellSizeX > 0 ? 1.0f / cellSizeX : 1.0f;
    m_InvZ = cellSizeZ > 0 ? 1.0f / cellSizeZ : 1.0f;
    m_Count = 0;
    for (int i = 0; i < m_BucketCount; ++i)
        m_Buckets[i] = kNone;
    // The inverted bounds make every query return nothing until an item is added.
    m_MinX = m_MinY = 65535;
    m_MaxX = m_MaxY = -65535;
}

void dtNeighbourGrid::AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    // floor keeps negative coordinates in their own cells: with cell size 2, x from -1 to 3 covers
    // cells -1 to 1, where a plain cast would start at 0.
    const int ix0 = (int)std::floor(minX * m_InvX), ix1 = (int)std::floor(maxX * m_InvX);
    const int iy0 = (int)std::floor(minZ * m_InvZ), iy1 = (int)std::floor(maxZ * m_InvZ);
    m_MinX = ix0 < m_MinX ? ix0 : m_MinX;
    m_MinY = iy0 < m_MinY ? iy0 : m_MinY;
    m_MaxX = ix1 > m_MaxX ? ix1 : m_MaxX;
    m_MaxY = iy1 > m_MaxY ? iy1 : m_MaxY;
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x)
        {
            // Each covered cell takes one pool entry. When the pool runs out, the item stays
            // listed only in the cells reached so far.
            if (m_Count >= m_Capacity)
                return;
            const int index = m_Count++;
            Item& item = m_Pool[index];
            item.id = id;
            item.x = (int16_t)x;
            item.y = (int16_t)y;
            const int b = Bucket(x, y);
            item.next = m_Buckets[b];
            m_Buckets[b] = (uint16_t)index;
        }
}

int dtNeighbourGrid::QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds,
                                int flags) const
{
    int ix0 = (int)std::floor(minX * m_InvX), ix1 = (int)std::floor(maxX * m_InvX);
    int iy0 = (int)std::floor(minZ * m_InvZ), iy1 = (int)std::floor(maxZ * m_InvZ);
    // Clamping to the occupied cells keeps a large rectangle from walking empty ones.
    ix0 = ix0 < m_MinX ? m_MinX : ix0;
    iy0 = iy0 < m_MinY ? m_MinY : iy0;
    ix1 = ix1 > m_MaxX ? m_MaxX : ix1;
    iy1 = iy1 > m_MaxY ? m_MaxY : iy1;
    int n = 0;
    if (ix0 > ix1 || iy0 > iy1 || maxIds <= 0)
        return 0;
    if (ix0 == ix1 && iy0 == iy1)
    {
        // Different cells can share a bucket, so the stored coordinates are compared. One cell
        // needs no duplicate test, since AddItem enters an item once per cell.
        for (uint16_t i = m_Buckets[Bucket(ix0, iy0)]; i != kNone && n < maxIds; i = m_Pool[i].next)
            if (m_Pool[i].x == ix0 && m_Pool[i].y == iy0)
                ids[n++] = m_Pool[i].id;
        return n;
    }
    const int rows = iy1 - iy0 + 1, cols = ix1 - ix0 + 1;
    for (int r = 0; r < rows; ++r)
    {
        // Flag 2 walks the rows from the high end and flag 1 the columns; the order decides which
        // ids survive when maxIds is reached.
        const int y = (flags & 2) ? iy1 - r : iy0 + r;
        for (int c = 0; c < cols; ++c)
        {
            const int x = (flags & 1) ? ix1 - c : ix0 + c;
            for (uint16_t i = m_Buckets[Bucket(x, y)]; i != kNone; i = m_Pool[i].next)
            {
                const Item& item = m_Pool[i];
                if (item.x != x || item.y != y)
                    continue;
                // An item spanning several cells is met once in each, but reported once.
                bool seen = false;
                for (int k = 0; k < n && !seen; ++k)
                    seen = ids[k] == item.id;
                if (seen)
                    continue;
                ids[n++] = item.id;
                if (n >= maxIds)
                    return n;
            }
        }
    }
    return n;
}

dtNeighbourGrid* dtCreateNeighbourGrid()
{
    void* mem = dtAllocate(sizeof(dtNeighbourGrid));
    return mem ? new (mem) dtNeighbourGrid() : nullptr;
}

void dtDestroyNeighbourGrid(dtNeighbourGrid* grid)
{
    if (!grid)
        return;
    // The memory came from dtAllocate with placement new, so the destructor is called by hand and
    // delete must not be used.
    grid->~dtNeighbourGrid();
    dtFree(grid);
}

// Bounds the path over the next two time units, widened by the radius, as min x, min z, max x, max
// z. At x 10 with velocity -3 and radius 0.5, x runs from 3.5 to 10.5.
void dtMotionBounds(const float* pos, const float* velocity, float radius, float* rect)
{
    const float x1 = pos[0] + 2 * velocity[0], z1 = pos[2] + 2 * velocity[2];
    rect[0] = (pos[0] < x1 ? pos[0] : x1) - radius;
    rect[1] = (pos[2] < z1 ? pos[2] : z1) - radius;
    rect[2] = (pos[0] > x1 ? pos[0] : x1) + radius;
    rect[3] = (pos[2] > z1 ? pos[2] : z1) + radius;
}

// ----- Neighbours

void dtFindMemberNeighbours(dtCrowdMember& member, int selfIndex, const dtCrowdJobContext& ctx)
{
    float rect[4];
    dtMotionBounds(member.pos, member.velocity, member.params.radius, rect);
    uint16_t ids[64];
    // A member moving towards negative x or z starts the search at the high end, its own side, so
    // the nearer cells fill the 64 ids first.
    const int flags = (member.velocity[0] < 0 ? 1 : 0) | (member.velocity[2] < 0 ? 2 : 0);
    const int n = ctx.grid->QueryItems(rect[0], rect[1], rect[2], rect[3], ids, 64, flags);
    member.neighbourCount = 0;
    for (int i = 0; i < n; ++i)
    {
        const int id = ids[i];
        const float* pos;
        const float* vel;
        float radius, height;
        // Ids below activeMemberCount are positions in the active list, not slots; the rest are
        // active obstacles, offset by that count.
        if (id < ctx.activeMemberCount)
        {
            if (id == selfIndex)
                continue;
            const dtCrowdMember& other = ctx.members[ctx.activeMembers[id]];
            // Members with a lower priority value are ignored; equal ones consider each other.
            if (other.params.priority < member.params.priority)
                continue;
            pos = other.pos;
            vel = other.velocity;
            radius = other.params.radius;
            height = other.params.height;
        }
        else
        {
            const dtMovingObstacle& o = ctx.obstacles[ctx.activeObstacles[id - ctx.activeMemberCount]];
            pos = o.pos;
            vel = o.velocity;
            radius = o.radius;
            height = o.height;
        }
        // Skips anything whose height span does not overlap the member's.
        if (pos[1] > member.pos[1] + member.params.height || member.pos[1] > pos[1] + height)
            continue;
        const float dist = dtVdist2D(member.pos, pos);
        const float gap = dist - member.params.radius - radius;
        // Touching or overlapping bodies keep key 0 and sort first, whatever their velocities.
        float key = 0.0f;
        if (gap > 0.00001f)
        {
            const float dvx = member.velocity[0] - vel[0], dvz = member.velocity[2] - vel[2];
            const float dot = dvx * (pos[0] - member.pos[0]) + dvz * (pos[2] - member.pos[2]);
            // The dot product is closing speed times distance, so this is the time until contact:
            // gap 3, distance 4 and closing speed 2 give 12 / 8 = 1.5. Moving apart makes it
            // negative and no closing speed makes it infinite; both fail the range test below.
            key = gap * dist / dot;
            if (!(key >= 0.0f && key <= 2.0f))
                continue;
        }
        // Insert sorted, keeping the eight smallest keys.
        int at = member.neighbourCount;
        while (at > 0 && member.neighbours[at - 1].time > key)
            --at;
        if (at >= dtCrowdMember::kMaxNeighbours)
            continue;
        // When full, shifting starts at the last slot, so the neighbour with the largest key falls
        // out.
        const int last = member.neighbourCount < dtCrowdMember::kMaxNeighbours ? member.neighbourCount
                                                                                : dtCrowdMember::kMaxNeighbours - 1;
        for (int k = last; k > at; --k)
            member.neighbours[k] = member.neighbours[k - 1];
        member.neighbours[at].index = id;
        member.neighbours[at].time = key;
        if (member.neighbourCount < dtCrowdMember::kMaxNeighbours)
            ++member.neighbourCount;
    }
}

void dtUpdateNeighboursAndWalls(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtMeshQuery* query)
{
    // The slice must point into ctx.activeMembers: base + i is then the member's grid id, by which
    // it recognises itself.
    const int base = (int)(slice.active - ctx.activeMembers);
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdMember& m = slice.members[slice.active[i]];
        if (m.state == kDtMemberOnLink || !(m.params.updateFlags & kDtMemberAvoidance))
            m.neighbourCount = 0;
        else
            dtFindMemberNeighbours(m, base + i, ctx);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.active[i];
        dtCrowdMember& m = slice.members[slot];
        const dtRouteCorridor& c = m.corridor;
        // No walls are kept without a path, when the path starts and ends in one polygon, or when
        // the next corner is the end or an off-mesh link.
        if (c.GetPathCount() == 0 || c.GetFirstPoly() == c.GetLastPoly() ||
            (m.cornerCount > 0 && (m.cornerFlags[0] & (kDtCornerEnd | kDtCornerOffMesh))))
        {
            m.walls.Reset();
            continue;
        }
        const float speed = std::sqrt(m.velocity[0] * m.velocity[0] + m.velocity[1] * m.velocity[1] +
                                      m.velocity[2] * m.velocity[2]);
        const float range = 2 * speed + m.params.radius;
        // Walls are collected again only after moving a quarter of the range: speed 3 and radius
        // 0.5 give range 6.5, so after 1.625 units.
        if (dtVdist2D(m.walls.centre, m.pos) >= range * 0.25f)
            m.walls.Update(c.GetFirstPoly(), m.pos, range, query, &ctx.filters[slot]);
    }
}
