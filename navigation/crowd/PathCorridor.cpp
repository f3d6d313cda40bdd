/*
 * Keeps a member's polygon path joined up while its two ends move. A slide, ray cast or short
 * search yields a list of visited polygons, and one of three merge functions splices that list
 * into the path at a polygon both share; if none is shared, the path stays unchanged. Init has to
 * run before Allocate, because Allocate first releases whatever m_Path holds. The array belongs to
 * the corridor until Release and does not grow during merges, so entries beyond its capacity are
 * dropped. A failed slide clears the valid flag, whereas a failed ray cast or search leaves the
 * corridor as it was.
 */
#include "navigation/crowd/PathCorridor.h"

#include <cstring>

#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
int FirstIndexOf(const dtPolyReference* refs, int n, dtPolyReference ref)
{
    for (int j = 0; j < n; ++j)
        if (refs[j] == ref)
            return j;
    return -1;
}

inline int MinInt(int a, int b) { return a < b ? a : b; }
}  // namespace

// Reattaches the path to a moved start. The last path polygon also found in visited is the
// junction, and everything up to it gives way to visited read backwards from its newest entry.
// Path A B C D with visited A X becomes X A B C D; with visited A B it becomes B C D.
int dtMergeCorridorStart(dtPolyReference* path, int count, int capacity, const dtPolyReference* visited, int n)
{
    int i = -1, j = -1;
    for (int k = count - 1; k >= 0 && i < 0; --k)
        if ((j = FirstIndexOf(visited, n, path[k])) >= 0)
            i = k;
    if (i < 0)
        return count;
    const int req = MinInt(n - j, capacity);
    const int orig = i + 1;
    int size = count - orig;
    if (size < 0)
        size = 0;
    // Surplus falls off the target end: at capacity 4, A B C D with visited A X keeps X A B C.
    if (req + size > capacity)
        size = capacity - req;
    // The tail moves before the new head is written, since a longer head would overwrite polygons
    // the tail still needs.
    if (size > 0)
        std::memmove(path + req, path + orig, sizeof(dtPolyReference) * size);
    for (int k = 0; k < req; ++k)
        path[k] = visited[n - 1 - k];
    return req + size;
}

// Here the scan runs from the front, so the path is cut at its earliest polygon found in visited
// and continues with the entries after it. Path A B C with visited C B X becomes A B X.
int dtMergeCorridorEnd(dtPolyReference* path, int count, int capacity, const dtPolyReference* visited, int n)
{
    int i = -1, j = -1;
    for (int k = 0; k < count && i < 0; ++k)
        if ((j = FirstIndexOf(visited, n, path[k])) >= 0)
            i = k;
    if (i < 0)
        return count;
    const int ppos = i + 1;
    const int vpos = j + 1;
    int add = MinInt(n - vpos, capacity - ppos);
    if (add < 0)
        add = 0;
    if (add > 0)
        std::memcpy(path + ppos, visited + vpos, sizeof(dtPolyReference) * add);
    return ppos + add;
}

// Replaces the stretch before the junction with visited in its own order: path A B C D with
// visited A X D becomes A X D. A junction at visited[0] has nothing to put in front, so the path
// is kept.
int dtMergeCorridorShortcut(dtPolyReference* path, int count, int capacity, const dtPolyReference* visited, int n)
{
    int i = -1, j = -1;
    for (int k = count - 1; k >= 0 && i < 0; --k)
        if ((j = FirstIndexOf(visited, n, path[k])) >= 0)
            i = k;
    if (i < 0 || j <= 0)
        return count;
    const int req = MinInt(j, capacity);
    int size = count - i;
    if (req + size > capacity)
        size = capacity - req;
    if (size > 0)
        std::memmove(path + req, path + i, sizeof(dtPolyReference) * size);
    std::memcpy(path, visited, sizeof(dtPolyReference) * req);
    return req + (size > 0 ? size : 0);
}

void dtRouteCorridor::Init()
{
    for (int i = 0; i < 3; ++i)
        m_Pos[i] = m_Target[i] = 0.0f;
    m_Mesh = nullptr;
    m_Path = nullptr;
    m_Count = m_Capacity = 0;
    m_Flags = 0;
    m_Stamp = 0;
}

int dtRouteCorridor::Allocate(const dtRuntimeMesh* mesh, int capacity)
{
    Release();
    m_Mesh = mesh;
    m_Path = (dtPolyReference*)dtAllocate(sizeof(dtPolyReference) * capacity);
    if (!m_Path)
        return 0;
    m_Capacity = capacity;
    m_Count = 0;
    m_Flags = kValid;
    m_Stamp = mesh ? mesh->GetChangeCounter() : 0;
    return 1;
}

void dtRouteCorridor::Release()
{
    dtFree(m_Path);
    m_Path = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

void dtRouteCorridor::Reset(dtPolyReference ref, const float* pos)
{
    std::memcpy(m_Pos, pos, sizeof(m_Pos));
    std::memcpy(m_Target, pos, sizeof(m_Target));
    m_Count = 0;
    if (m_Capacity > 0)
    {
        m_Path[0] = ref;
        m_Count = 1;
    }
    m_Flags = kValid;
    m_Stamp = m_Mesh ? m_Mesh->GetChangeCounter() : 0;
}

// Leaves position and stamp alone, so a caller that installs a fresh path sets the stamp itself.
// An empty path makes the corridor invalid.
void dtRouteCorridor::SetCorridor(const float* target, const dtPolyReference* path, int count, bool partial)
{
    std::memcpy(m_Target, target, sizeof(m_Target));
    if (count > m_Capacity)
        count = m_Capacity;
    // The source may overlap m_Path, which memmove tolerates.
    if (count > 0 && path != m_Path)
        std::memmove(m_Path, path, sizeof(dtPolyReference) * count);
    m_Count = count > 0 ? count : 0;
    m_Flags = (uint8_t)((m_Count > 0 ? kValid : 0) | (partial ? kPartial : 0));
}

void dtRouteCorridor::CollapseToTarget()
{
    std::memcpy(m_Pos, m_Target, sizeof(m_Pos));
    if (m_Count > 1)
    {
        m_Path[0] = m_Path[m_Count - 1];
        m_Count = 1;
    }
}

// Without a mesh the stamp becomes 0, which IsStale reports as stale.
void dtRouteCorridor::SetStamp(bool stale) { m_Stamp = stale || !m_Mesh ? 0 : m_Mesh->GetChangeCounter(); }

bool dtRouteCorridor::IsStale() const { return m_Stamp == 0 || !m_Mesh || m_Stamp != m_Mesh->GetChangeCounter(); }

dtResult dtRouteCorridor::FindCorners(const dtMeshQuery* query, float* points, uint8_t* flags, dtPolyReference* refs,
                                      int* count, int maxCorners) const
{
    *count = 0;
    int n = 0;
    const dtResult r = query->BuildStraightPath(m_Pos, m_Target, m_Path, m_Count, points, flags, refs, &n, maxCorners);
    if (dtFailed(r))
        return r;
    // Points at the position itself are dropped, but never an off-mesh one.
    int first = 0;
    // The limit is a squared distance, so corners within 0.01 units are dropped. This can leave no
    // corners at all and still succeed.
    while (first < n && !(flags[first] & 4) && dtVdist2DSq(&points[first * 3], m_Pos) <= 0.0001f)
        ++first;
    if (first > 0)
    {
        n -= first;
        std::memmove(points, points + first * 3, sizeof(float) * 3 * n);
        std::memmove(flags, flags + first, (size_t)n);
        std::memmove(refs, refs + first, sizeof(dtPolyReference) * n);
    }
    // Flag 4 marks an off-mesh corner. The list ends with it, because the link must be crossed
    // before later corners matter.
    for (int i = 0; i < n; ++i)
        if (flags[i] & 4)
        {
            n = i + 1;
            break;
        }
    *count = n;
    return kDtSuccess | (r & kDtPartialResult);
}

void dtRouteCorridor::MovePosition(const float* pos, dtMeshQuery* query, const dtAreaFilter* filter)
{
    // Height is not compared, so a purely vertical change does nothing.
    if (pos[0] == m_Pos[0] && pos[2] == m_Pos[2])
        return;
    float result[3];
    dtPolyReference visited[16];
    int n = 0;
    if (m_Count < 1 || dtFailed(query->SlideAlongSurface(m_Path[0], m_Pos, pos, filter, result, visited, &n, 16)))
    {
        SetValid(false);
        return;
    }
    // The merge comes before the height lookup because it puts the polygon where the slide ended
    // at m_Path[0].
    m_Count = dtMergeCorridorStart(m_Path, m_Count, m_Capacity, visited, n);
    float h;
    if (m_Count > 0 && dtSucceeded(query->PolyHeightAt(m_Path[0], result, &h)))
        result[1] = h;
    else
        result[1] = m_Pos[1];
    std::memcpy(m_Pos, result, sizeof(m_Pos));
}

void dtRouteCorridor::MoveTarget(const float* pos, dtMeshQuery* query, const dtAreaFilter* filter)
{
    float result[3];
    dtPolyReference visited[16];
    int n = 0;
    if (m_Count < 1 ||
        dtFailed(query->SlideAlongSurface(m_Path[m_Count - 1], m_Target, pos, filter, result, visited, &n, 16)))
    {
        SetValid(false);
        return;
    }
    // After this merge the last entry is the polygon the target slid to, which the height lookup
    // below relies on.
    m_Count = dtMergeCorridorEnd(m_Path, m_Count, m_Capacity, visited, n);
    float h;
    if (m_Count > 0 && dtSucceeded(query->PolyHeightAt(m_Path[m_Count - 1], result, &h)))
        result[1] = h;
    else
        result[1] = m_Target[1];
    std::memcpy(m_Target, result, sizeof(m_Target));
}

void dtRouteCorridor::OptimizeVisibility(const float* next, const dtMeshQuery* query, const dtAreaFilter* filter)
{
    if (m_Count < 1)
        return;
    float t = 0, hitPos[3], normal[3];
    dtPolyReference visited[32];
    int n = 0;
    if (dtFailed(query->CastRay(m_Path[0], m_Pos, next, filter, &t, hitPos, normal, visited, &n, 32)))
        return;
    // Only a ray that gets practically all the way to next may shorten the path. With a single
    // visited polygon there is nothing to cut.
    if (n > 1 && t > 0.99f)
        m_Count = dtMergeCorridorShortcut(m_Path, m_Count, m_Capacity, visited, n);
}

// Returns 1 once a search result was merged, even if the path comes out the same, as it does for a
// one-polygon result.
int dtRouteCorridor::OptimizeTopology(dtMeshQuery* query, const dtAreaFilter* filter)
{
    if (m_Count <= 2)
        return 0;
    if (dtFailed(query->BeginPathSearch(m_Path[0], m_Path[m_Count - 1], m_Pos, m_Target, filter)))
        return 0;
    if (!dtSucceeded(query->ContinuePathSearch(8, nullptr)))
        return 0;
    dtPolyReference res[8];
    int n = 0;
    if (!dtSucceeded(query->EndPathSearchNear(m_Path, m_Count, res, &n, 8)) || n < 1)
        return 0;
    m_Count = dtMergeCorridorShortcut(m_Path, m_Count, m_Capacity, res, n);
    return 1;
}

int dtRouteCorridor::MoveOverLink(dtPolyReference link, float* start, float* end, const dtMeshQuery* query)
{
    const int at = FirstIndexOf(m_Path, m_Count, link);
    // A link at the end of the path has no polygon after it to land on.
    if (at < 0 || at == m_Count - 1)
        return 0;
    // The end points are looked up before anything changes, so a failure leaves path and position
    // intact.
    const dtPolyReference prev = at > 0 ? m_Path[at - 1] : 0;
    if (!query->GetMesh() || dtFailed(query->GetMesh()->GetOffMeshEndPoints(prev, link, start, end)))
        return 0;
    if (at > 0)
    {
        // Drops the link and all before it: A B L C with the link at index 2 goes from 4 entries
        // to 1, leaving C. The reduced count is also the number of entries to move.
        m_Count -= at + 1;
        std::memmove(m_Path, m_Path + at + 1, sizeof(dtPolyReference) * m_Count);
    }
    std::memcpy(m_Pos, end, sizeof(m_Pos));
    return 1;
}
