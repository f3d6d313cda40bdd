#include "navigation/carving/NavMeshCarving.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/math/AABB.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Matrix4x4.h"
#include "navigation/NavMesh.h"
#include "navigation/NavMeshSettings.h"
#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
struct Vec3
{
    float x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool Same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Coordinates of the working polygons are kept on a 0.01 grid: floor(v × 100 + 0.5) / 100, the
// grid step divided by 100. Coordinates are relative to a tile centre, far inside the int range.
int GridStep(float v)
{
    float t = v * 100.0f + 0.5f;
    // Corners of a damaged block may lie anywhere (or be NaN): they are held inside a range the
    // conversion and the step below keep within int.
    if (!(t >= -1e9f))
        t = -1e9f;
    else if (t > 1e9f)
        t = 1e9f;
    const int i = (int)t;
    return (float)i > t ? i - 1 : i;
}
float Min(float a, float b) { return b < a ? b : a; }
float Max(float a, float b) { return a < b ? b : a; }

// Twice the signed horizontal area of the triangle (a, b, c): positive for the winding of baked
// polygons.
float Turn(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

bool IsDegenerate(const Vec3* v, int n)
{
    if (n < 3)
        return true;
    float area = 0.0f, reach = 0.0f;
    for (int k = 1; k + 1 < n; ++k)
        area += Turn(v[0], v[k], v[k + 1]);
    for (int k = 1; k < n; ++k)
    {
        const Vec3 d = Sub(v[k], v[0]);
        reach = std::max(reach, Dot(d, d));
    }
    return !(area > 0.0f) || area * area <= 1e-8f * reach;
}

// IsDegenerate of the triangle (a, b, c), the same sums in the same order.
inline bool IsDegenerateTriangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const float area = 0.0f + Turn(a, b, c);
    const Vec3 db = Sub(b, a), dc = Sub(c, a);
    const float reach = std::max(std::max(0.0f, Dot(db, db)), Dot(dc, dc));
    return !(area > 0.0f) || area * area <= 1e-8f * reach;
}

struct CarvePlane
{
    Vec3 n;
    float d;  // inside: n·p + d <= 0
};

constexpr int kMaxVolumePlanes = 12;
struct CarveVolume
{
    CarvePlane planes[kMaxVolumePlanes];
    int count;
    // A box holding the volume (only for box axes at right angles), so polygons beyond it are
    // passed over without clipping.
    bool bounded;
    float bmin[3], bmax[3];
};

// A clipped ring: a polygon of at most 6 corners cut by at most 12 planes.
constexpr int kMaxRing = kDtMaxPolyVerts + kMaxVolumePlanes + 2;
struct Ring
{
    Vec3 v[kMaxRing];
    int n;
};

// A piece's corners are corners of the cut polygon or of its hole: `id` names which (see Corners).
struct Piece
{
    Vec3 v[kDtMaxPolyVerts];
    uint8_t id[kDtMaxPolyVerts];
    int n;
    bool checked;  // passed the degenerate tests as it stands (a triangle not merged since)
};
constexpr int kMaxPieces = 2 * kMaxRing + 2 * kDtMaxPolyVerts;

// The corner the carve volume grows to along a plane normal: the agent radius sideways, the agent
// height downwards.
Vec3 GrowOffset(const Vec3& n, float r, float h)
{
    return {n.x < 0.0f ? -r : r, n.y < 0.0f ? -h : 0.0f, n.z < 0.0f ? -r : r};
}

void AddPlane(CarveVolume& volume, const Vec3& n, const Vec3& through)
{
    CarvePlane& p = volume.planes[volume.count++];
    p.n = n;
    p.d = -Dot(n, through);
}

// The volume of one carver relative to the tile centre c; false when a box axis has no length.
bool BuildVolume(const CarverRecord& record, const Vec3& c, float r, float h, CarveVolume& volume)
{
    const float* m = record.shape.matrix;
    Vec3 axes[3], units[3];
    for (int k = 0; k < 3; ++k)
    {
        axes[k] = {m[4 * k], m[4 * k + 1], m[4 * k + 2]};
        const float lengthSq = Dot(axes[k], axes[k]);
        if (lengthSq < 1e-8f)
            return false;
        units[k] = Scale(axes[k], 1.0f / std::sqrt(lengthSq));
    }
    const Vec3 t = Sub(Vec3{m[12], m[13], m[14]}, c);
    volume.count = 0;
    for (int k = 0; k < 3; ++k)
    {
        const Vec3 reach = Scale(axes[k], record.shape.extents[k]);
        const Vec3 down = Scale(units[k], -1.0f);
        AddPlane(volume, down, Add(Sub(t, reach), GrowOffset(down, r, h)));
        AddPlane(volume, units[k], Add(Add(t, reach), GrowOffset(units[k], r, h)));
    }
    // World axes no box axis lies near get the planes of the carver's grown world bounds.
    const float cw[3] = {c.x, c.y, c.z};
    for (int w = 0; w < 3; ++w)
    {
        bool aligned = false;
        for (int k = 0; k < 3; ++k)
        {
            const float along = w == 0 ? units[k].x : (w == 1 ? units[k].y : units[k].z);
            aligned = aligned || std::fabs(along) > 0.9848077f;
        }
        if (aligned)
            continue;
        const float lo = record.bounds.bmin[w] - cw[w] - (w == 1 ? h : r);
        const float hi = record.bounds.bmax[w] - cw[w] + (w == 1 ? 0.0f : r);
        Vec3 n = {0, 0, 0};
        (w == 0 ? n.x : (w == 1 ? n.y : n.z)) = -1.0f;
        CarvePlane& low = volume.planes[volume.count++];
        low.n = n;
        low.d = lo;
        (w == 0 ? n.x : (w == 1 ? n.y : n.z)) = 1.0f;
        CarvePlane& high = volume.planes[volume.count++];
        high.n = n;
        high.d = -hi;
    }
    volume.bounded = std::fabs(Dot(units[0], units[1])) < 1e-4f && std::fabs(Dot(units[0], units[2])) < 1e-4f &&
                     std::fabs(Dot(units[1], units[2])) < 1e-4f;
    if (volume.bounded)
    {
        // Along box axis k the volume spans [lo, hi] (its two planes); the world box of that.
        for (int w = 0; w < 3; ++w)
            volume.bmin[w] = volume.bmax[w] = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float lo = volume.planes[2 * k].d, hi = -volume.planes[2 * k + 1].d;
            const float u[3] = {units[k].x, units[k].y, units[k].z};
            for (int w = 0; w < 3; ++w)
            {
                volume.bmin[w] += Min(u[w] * lo, u[w] * hi);
                volume.bmax[w] += Max(u[w] * lo, u[w] * hi);
            }
        }
        for (int p = 6; p < volume.count; ++p)
        {
            const CarvePlane& plane = volume.planes[p];
            const int w = plane.n.x != 0.0f ? 0 : (plane.n.y != 0.0f ? 1 : 2);
            if ((w == 0 ? plane.n.x : (w == 1 ? plane.n.y : plane.n.z)) < 0.0f)
                volume.bmin[w] = Max(volume.bmin[w], plane.d);
            else
                volume.bmax[w] = Min(volume.bmax[w], -plane.d);
        }
        for (int w = 0; w < 3; ++w)
        {
            volume.bmin[w] -= 1e-3f;
            volume.bmax[w] += 1e-3f;
        }
    }
    return true;
}

bool OutsideBounds(const CarveVolume& volume, const float* lo, const float* hi)
{
    if (!volume.bounded)
        return false;
    for (int w = 0; w < 3; ++w)
        if (hi[w] < volume.bmin[w] || lo[w] > volume.bmax[w])
            return true;
    return false;
}

// Sutherland–Hodgman: the part of the ring inside every plane; n = 0 when nothing is left.
void ClipByVolume(const Vec3* in, int n, const CarveVolume& volume, Ring& out)
{
    Ring buffers[2];
    int next = 0;  // the buffer the next pass writes
    const Vec3* src = in;
    int count = n;
    // After a pass the ring has no corner equal to the one before it (nor the last to the first),
    // so a pass with every corner inside its plane would give the ring back unchanged.
    bool clean = false;
    for (int p = 0; p < volume.count; ++p)
    {
        const CarvePlane& plane = volume.planes[p];
        // Each corner's distance once; a ring wholly outside one plane leaves nothing.
        float dist[kMaxRing];
        bool inside = false, outside = false;
        for (int i = 0; i < count; ++i)
        {
            dist[i] = Dot(plane.n, src[i]) + plane.d;
            inside = inside || dist[i] <= 0.0f;
            outside = outside || dist[i] > 0.0f;
        }
        if (!inside)
        {
            out.n = 0;
            return;
        }
        if (!outside && clean)
            continue;
        Ring& dst = buffers[next];
        int w = 0;
        // Appends a corner unless it repeats the one before.
        auto push = [&dst, &w](const Vec3& v) {
            if (w < kMaxRing && (w == 0 || !Same(dst.v[w - 1], v)))
                dst.v[w++] = v;
        };
        for (int i = 0; i < count; ++i)
        {
            const int j = i + 1 == count ? 0 : i + 1;
            const Vec3& a = src[i];
            const Vec3& b = src[j];
            const float da = dist[i];
            const float db = dist[j];
            if (da <= 0.0f)
                push(a);
            // A corner on the plane is kept as itself: a hole that only touches the polygon is a
            // single point, not repeated ones.
            if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
                push(Add(a, Scale(Sub(b, a), da / (da - db))));
        }
        while (w > 1 && Same(dst.v[w - 1], dst.v[0]))
            --w;
        if (w == 0)
        {
            out.n = 0;
            return;
        }
        dst.n = w;
        src = dst.v;
        count = w;
        next ^= 1;
        clean = true;
    }
    out.n = count;
    std::memcpy(out.v, src, sizeof(Vec3) * count);
}

// The corners pieces are made of: the polygon's (ids 0 to n - 1), then the hole's; each corner's
// rounded form and set vertex are found once, on first use.
struct Corners
{
    static constexpr int kMax = kDtMaxPolyVerts + kMaxRing;
    Vec3 v[kMax];
    Vec3 rounded[kMax];
    int key[kMax][3];  // grid steps
    int vertex[kMax];
    bool hasKey[kMax];
    bool hasRounded[kMax];
    int count;

    void Load(const Vec3* P, int n, const Ring& H)
    {
        count = 0;
        for (int k = 0; k < n; ++k)
            v[count++] = P[k];
        for (int k = 0; k < H.n; ++k)
            v[count++] = H.v[k];
        for (int k = 0; k < count; ++k)
        {
            hasKey[k] = hasRounded[k] = false;
            vertex[k] = -1;
        }
    }
    const int* Key(int id)
    {
        if (!hasKey[id])
        {
            key[id][0] = GridStep(v[id].x);
            key[id][1] = GridStep(v[id].y);
            key[id][2] = GridStep(v[id].z);
            hasKey[id] = true;
        }
        return key[id];
    }
    // A corner that is set vertex `index`, whose grid steps are `setKey`: when its own grid steps
    // are those, it rounds to itself and the set gives it that vertex.
    void Known(int id, int index, const int* setKey)
    {
        const int* k = Key(id);
        if (k[0] == setKey[0] && k[1] == setKey[1] && k[2] == setKey[2])
        {
            vertex[id] = index;
            rounded[id] = v[id];
            hasRounded[id] = true;
        }
    }
    const Vec3& Rounded(int id)
    {
        if (!hasRounded[id])
        {
            const int* k = Key(id);
            rounded[id] = Vec3{(float)k[0] / 100.0f, (float)k[1] / 100.0f, (float)k[2] / 100.0f};
            hasRounded[id] = true;
        }
        return rounded[id];
    }
};

struct PieceList
{
    Piece items[kMaxPieces];
    int n = 0;

    // Appends the triangle of corners a, b, c when it survives: not degenerate as given nor with
    // its corners rounded.
    bool Triangle(Corners& corners, int a, int b, int c)
    {
        const Vec3 v[3] = {corners.v[a], corners.v[b], corners.v[c]};
        if (IsDegenerateTriangle(v[0], v[1], v[2]) ||
            IsDegenerateTriangle(corners.Rounded(a), corners.Rounded(b), corners.Rounded(c)))
            return false;
        if (n < kMaxPieces)
        {
            Piece& p = items[n++];
            p.v[0] = v[0], p.v[1] = v[1], p.v[2] = v[2];
            p.id[0] = (uint8_t)a, p.id[1] = (uint8_t)b, p.id[2] = (uint8_t)c;
            p.n = 3;
            p.checked = true;
        }
        return true;
    }
};

// Triangles covering polygon P minus its convex part H (the corners hold P, then H).
void PiecesAroundHole(const Vec3* P, int n, const Ring& H, Corners& corners, PieceList& pieces)
{
    const int m = H.n;
    if (m == 1)
    {
        for (int k = 0; k < n; ++k)
            pieces.Triangle(corners, k, k + 1 == n ? 0 : k + 1, n);
        return;
    }
    int far[kMaxRing], farNext[kMaxRing];
    for (int i = 0; i < m; ++i)
        far[i] = farNext[i] = -1;
    // Each hole edge (H[i-1], H[i]) with the polygon corner farthest out on its outer side.
    for (int i = 0; i < m; ++i)
    {
        const int before = i == 0 ? m - 1 : i - 1;
        const Vec3& a = H.v[i];
        const Vec3& prev = H.v[before];
        int best = -1;
        float bestValue = 0.0f;
        for (int p = 0; p < n; ++p)
        {
            const float value = (prev.z - a.z) * (P[p].x - a.x) - (prev.x - a.x) * (P[p].z - a.z);
            if (value > bestValue)
            {
                best = p;
                bestValue = value;
            }
        }
        if (best < 0)
            continue;
        far[i] = best;
        farNext[before] = best;
        pieces.Triangle(corners, n + i, n + before, best);
    }
    // The polygon edges between those corners, fanned from the hole corner they face.
    bool used[kDtMaxPolyVerts] = {};
    for (int d = 0; d < m; ++d)
    {
        if (far[d] >= 0)
            for (int k = far[d], steps = 0; k != farNext[d] && steps < n; k = k + 1 == n ? 0 : k + 1, ++steps)
            {
                if (used[k])
                    continue;
                if (!pieces.Triangle(corners, k, k + 1 == n ? 0 : k + 1, n + d))
                    break;
                used[k] = true;
            }
        if (farNext[d] >= 0)
            for (int k = farNext[d], steps = 0; k != far[d] && steps < n; k = k == 0 ? n - 1 : k - 1, ++steps)
            {
                const int e = k == 0 ? n - 1 : k - 1;
                if (used[e])
                    continue;
                if (!pieces.Triangle(corners, e, k, n + d))
                    break;
                used[e] = true;
            }
    }
}

// Joins pieces i and j across an edge they share in opposite directions when the ring stays
// strictly convex with at most 6 corners.
bool TryMerge(const Piece& a, const Piece& b, Piece& merged)
{
    const int count = a.n + b.n - 2;
    if (count > kDtMaxPolyVerts)
        return false;
    for (int ea = 0; ea < a.n; ++ea)
    {
        const int eaNext = ea + 1 == a.n ? 0 : ea + 1;
        for (int eb = 0; eb < b.n; ++eb)
        {
            const int ebNext = eb + 1 == b.n ? 0 : eb + 1;
            if (!Same(a.v[ea], b.v[ebNext]) || !Same(a.v[eaNext], b.v[eb]))
                continue;
            merged.n = 0;
            for (int k = 1, at = eaNext; k <= a.n; ++k, at = at + 1 == a.n ? 0 : at + 1)
            {
                merged.v[merged.n] = a.v[at];
                merged.id[merged.n++] = a.id[at];
            }
            for (int k = 2, at = ebNext + 1 == b.n ? 0 : ebNext + 1; k < b.n; ++k, at = at + 1 == b.n ? 0 : at + 1)
            {
                merged.v[merged.n] = b.v[at];
                merged.id[merged.n++] = b.id[at];
            }
            merged.checked = false;
            for (int k = 0; k < count; ++k)
                if (!(Turn(merged.v[k == 0 ? count - 1 : k - 1], merged.v[k], merged.v[k + 1 == count ? 0 : k + 1]) > 0.0f))
                    return false;
            return true;
        }
    }
    return false;
}

void MergePieces(PieceList& pieces)
{
    for (int i = 0; i < pieces.n; ++i)
        for (int j = pieces.n - 1; j > i; --j)
        {
            Piece merged;
            if (!TryMerge(pieces.items[i], pieces.items[j], merged))
                continue;
            pieces.items[i] = merged;
            for (int k = j; k + 1 < pieces.n; ++k)
                pieces.items[k] = pieces.items[k + 1];
            --pieces.n;
        }
}

// An edge between a lower and a higher set vertex: the first two polygons and edge indices on it
// ((polygon << 3) | edge, -1 none) and the next edge record of the same lower vertex.
struct EdgeRecord
{
    uint16_t hi;
    int next;
    int first;
    int second;
};

struct CarvePoly
{
    uint16_t neis[kDtMaxPolyVerts];  // 0 none, k: polygon k - 1 of the set
    uint16_t verts[kDtMaxPolyVerts];
    int count;
    int carved;  // 0 copied from the tile, 1 made by carving
    float bmin[3], bmax[3];  // the bounds of its corners
};

// The working copy of one tile's ground polygons, vertices relative to the tile centre on the
// 0.01 grid (equal grid points share one vertex).
struct CarvePolygonSet
{
    dynamic_array<CarvePoly> polys{kMemNavigation};
    dynamic_array<Vec3> verts{kMemNavigation};
    dynamic_array<int> source{kMemNavigation};
    dynamic_array<int> keys{kMemNavigation};   // three grid steps per vertex
    dynamic_array<int> table{kMemNavigation};  // open addressing: vertex index or -1
    dynamic_array<int> remap{kMemNavigation};  // tile vertex -> set vertex, while loading
    dynamic_array<int> vertexEdges{kMemNavigation};        // vertex -> its first edge record or -1
    dynamic_array<EdgeRecord> edgeRecords{kMemNavigation};  // while linking neighbours

    // Empty, keeping the memory for the next tile of the update.
    void Clear()
    {
        polys.clear();
        verts.clear();
        source.clear();
        keys.clear();
    }

    static uint32_t Hash(int x, int y, int z)
    {
        return (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)z * 83492791u;
    }
    void Rehash(size_t size)
    {
        table.resize_initialized(size, -1);
        for (int& slot : table)
            slot = -1;
        for (size_t i = 0; i < verts.size(); ++i)
        {
            size_t at = Hash(keys[i * 3], keys[i * 3 + 1], keys[i * 3 + 2]) & (size - 1);
            while (table[at] >= 0)
                at = (at + 1) & (size - 1);
            table[at] = (int)i;
        }
    }
    int AddVertex(const Vec3& v) { return AddGridVertex(GridStep(v.x), GridStep(v.y), GridStep(v.z)); }
    // The vertex of the grid point (x, y, z) / 100.
    int AddGridVertex(int x, int y, int z)
    {
        if ((verts.size() + 1) * 2 > table.size())
            Rehash(std::max<size_t>(64, table.size() * 2));
        const size_t mask = table.size() - 1;
        size_t at = Hash(x, y, z) & mask;
        for (; table[at] >= 0; at = (at + 1) & mask)
        {
            const int* k = &keys[(size_t)table[at] * 3];
            if (k[0] == x && k[1] == y && k[2] == z)
                return table[at];
        }
        table[at] = (int)verts.size();
        keys.push_back(x);
        keys.push_back(y);
        keys.push_back(z);
        verts.push_back(Vec3{(float)x / 100.0f, (float)y / 100.0f, (float)z / 100.0f});
        return (int)verts.size() - 1;
    }
    // The polygon's bounds from its corners.
    void Bound(CarvePoly& p) const
    {
        const Vec3& first = verts[p.verts[0]];
        float lo[3] = {first.x, first.y, first.z}, hi[3] = {first.x, first.y, first.z};
        for (int k = 1; k < p.count; ++k)
        {
            const Vec3& corner = verts[p.verts[k]];
            const float v[3] = {corner.x, corner.y, corner.z};
            for (int w = 0; w < 3; ++w)
            {
                lo[w] = Min(lo[w], v[w]);
                hi[w] = Max(hi[w], v[w]);
            }
        }
        for (int w = 0; w < 3; ++w)
        {
            p.bmin[w] = lo[w];
            p.bmax[w] = hi[w];
        }
    }
    int RingOf(int poly, Vec3* out) const
    {
        const CarvePoly& p = polys[poly];
        for (int k = 0; k < p.count; ++k)
            out[k] = verts[p.verts[k]];
        return p.count;
    }
};

// False when the tile has ground polygons but no ground vertices (every vertex is an off-mesh
// connection's): such a block is not carved.
bool LoadTile(const dtTileSlot& tile, const Vec3& c, CarvePolygonSet& set)
{
    const dtTileHeader& h = *tile.header;
    const int groundVerts = std::max(0, h.vertCount - 2 * h.offMeshCount);
    set.Clear();
    // Room for the pieces of several holes, so that the arrays seldom grow within the update.
    const size_t polyRoom = (size_t)h.polyCount * 4 + 32, vertRoom = (size_t)h.vertCount * 4 + 32;
    set.polys.reserve(polyRoom);
    set.source.reserve(polyRoom);
    set.verts.reserve(vertRoom);
    set.keys.reserve(vertRoom * 3);
    dynamic_array<int>& remap = set.remap;
    remap.resize_uninitialized(h.vertCount);
    set.Rehash(std::max<size_t>(64, set.table.size()));
    for (int i = 0; i < groundVerts; ++i)
    {
        const float* v = &tile.verts[i * 3];
        remap[i] = set.AddVertex(Vec3{v[0] - c.x, v[1] - c.y, v[2] - c.z});
    }
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtMeshPoly& poly = tile.polys[i];
        if (poly.GetType() == kDtPolyTypeOffMesh)
            continue;
        CarvePoly p = {};
        p.count = poly.vertCount;
        for (int k = 0; k < poly.vertCount; ++k)
            p.verts[k] = (uint16_t)(poly.verts[k] < groundVerts ? remap[poly.verts[k]] : 0);
        if (groundVerts == 0)
            return false;
        set.Bound(p);
        set.polys.push_back(p);
        set.source.push_back(i);
    }
    return true;
}

// Subtracts one volume from every polygon that existed before it; true when any was cut. The
// polygons left whole keep their order and the pieces follow, in the order of the polygons cut.
bool SubtractVolume(CarvePolygonSet& set, const CarveVolume& volume)
{
    bool cut = false;
    const int end = (int)set.polys.size();
    int kept = 0;
    PieceList pieces;
    Corners corners;
    for (int i = 0; i < end; ++i)
    {
        Vec3 P[kDtMaxPolyVerts];
        int n = 0;
        Ring H;
        H.n = 0;
        if (!OutsideBounds(volume, set.polys[i].bmin, set.polys[i].bmax))
        {
            n = set.RingOf(i, P);
            ClipByVolume(P, n, volume, H);
        }
        if (H.n == 0)
        {
            if (kept != i)
            {
                set.polys[kept] = set.polys[i];
                set.source[kept] = set.source[i];
            }
            ++kept;
            continue;
        }
        cut = true;
        pieces.n = 0;
        corners.Load(P, n, H);
        for (int k = 0; k < n; ++k)
        {
            const int index = set.polys[i].verts[k];
            corners.Known(k, index, &set.keys[(size_t)index * 3]);
        }
        PiecesAroundHole(P, n, H, corners, pieces);
        MergePieces(pieces);
        const int src = set.source[i];
        for (int k = 0; k < pieces.n; ++k)
        {
            const Piece& piece = pieces.items[k];
            if (!piece.checked)
            {
                Vec3 rounded[kDtMaxPolyVerts];
                for (int v = 0; v < piece.n; ++v)
                    rounded[v] = corners.Rounded(piece.id[v]);
                if (IsDegenerate(piece.v, piece.n) || IsDegenerate(rounded, piece.n))
                    continue;
            }
            CarvePoly p = {};
            p.count = piece.n;
            p.carved = 1;
            for (int v = 0; v < piece.n; ++v)
            {
                int& vertex = corners.vertex[piece.id[v]];
                if (vertex < 0)
                {
                    const int* key = corners.Key(piece.id[v]);
                    vertex = set.AddGridVertex(key[0], key[1], key[2]);
                }
                p.verts[v] = (uint16_t)vertex;
            }
            set.Bound(p);
            set.polys.push_back(p);
            set.source.push_back(src);
        }
    }
    // The pieces move down over the places of the polygons cut.
    const size_t total = set.polys.size();
    if (kept != end)
    {
        for (size_t k = (size_t)end; k < total; ++k)
        {
            set.polys[kept + k - end] = set.polys[k];
            set.source[kept + k - end] = set.source[k];
        }
        set.polys.resize_uninitialized(total - (end - kept));
        set.source.resize_uninitialized(total - (end - kept));
    }
    return cut;
}

void RemoveDegenerate(CarvePolygonSet& set)
{
    size_t kept = 0;
    for (size_t i = 0; i < set.polys.size(); ++i)
    {
        // Pieces were kept only when their rounded corners, which are their set vertices, make
        // no degenerate ring: only polygons copied from the tile are tested.
        if (!set.polys[i].carved)
        {
            Vec3 ring[kDtMaxPolyVerts];
            const int n = set.RingOf((int)i, ring);
            if (IsDegenerate(ring, n))
                continue;
        }
        set.polys[kept] = set.polys[i];
        set.source[kept] = set.source[i];
        ++kept;
    }
    set.polys.resize_uninitialized(kept);
    set.source.resize_uninitialized(kept);
}

// Polygons with an edge on the same two vertices point at each other; a third is left out.
void LinkNeighbours(CarvePolygonSet& set)
{
    // Each edge met, in polygon and edge order, is looked for among the edges kept under its
    // lower vertex: the first two polygons on an edge are paired, later ones are not.
    dynamic_array<int>& heads = set.vertexEdges;
    dynamic_array<EdgeRecord>& records = set.edgeRecords;
    heads.resize_uninitialized(set.verts.size());
    for (int& head : heads)
        head = -1;
    records.clear();
    for (size_t i = 0; i < set.polys.size(); ++i)
    {
        CarvePoly& p = set.polys[i];
        for (int k = 0; k < p.count; ++k)
        {
            p.neis[k] = 0;
            const uint16_t a = p.verts[k], b = p.verts[k + 1 == p.count ? 0 : k + 1];
            const uint16_t lo = a < b ? a : b, hi = a < b ? b : a;
            const int code = ((int)i << 3) | k;
            int at = heads[lo];
            while (at >= 0 && records[at].hi != hi)
                at = records[at].next;
            if (at < 0)
            {
                records.push_back(EdgeRecord{hi, heads[lo], code, -1});
                heads[lo] = (int)records.size() - 1;
            }
            else if (records[at].second < 0)
                records[at].second = code;
        }
    }
    for (const EdgeRecord& r : records)
    {
        if (r.second < 0)
            continue;
        const int pa = r.first >> 3, ea = r.first & 7, pb = r.second >> 3, eb = r.second & 7;
        if (pa != pb)
        {
            set.polys[pa].neis[ea] = (uint16_t)(pb + 1);
            set.polys[pb].neis[eb] = (uint16_t)(pa + 1);
        }
    }
}

template <class T>
T* Take(unsigned char*& p, int count)
{
    T* at = (T*)p;
    p += sizeof(T) * (size_t)count;
    return at;
}

// The open edge's border side when both ends lie on a face of the tile's bounds, else 0.
uint16_t BorderCode(const float* a, const float* b, const dtTileHeader& h)
{
    const float tol = 0.01f;
    auto on = [tol](float u, float v, float plane) { return std::fabs(u - plane) <= tol && std::fabs(v - plane) <= tol; };
    if (on(a[0], b[0], h.bmax[0]))
        return kDtExternalLink | 0;
    if (on(a[2], b[2], h.bmax[2]))
        return kDtExternalLink | 2;
    if (on(a[0], b[0], h.bmin[0]))
        return kDtExternalLink | 4;
    if (on(a[2], b[2], h.bmin[2]))
        return kDtExternalLink | 6;
    return 0;
}

// The rebuilt tile block (dtAllocate), or null when memory runs out.
unsigned char* BuildTileData(const dtTileSlot& tile, const CarvePolygonSet& set, const Vec3& c, int& outSize)
{
    const dtTileHeader& src = *tile.header;
    const int P = (int)set.polys.size();
    const int F = src.offMeshCount;
    const int V = (int)set.verts.size();
    const bool heightMesh = (src.flags & kDtTileFlagHeightMesh) != 0;

    int linkCapacity = 4 * F, detailVerts = 0, detailTris = 0;
    for (int i = 0; i < P; ++i)
    {
        const CarvePoly& p = set.polys[i];
        const dtMeshPoly& sp = tile.polys[set.source[i]];
        const dtDetailRange& range = tile.detailRanges[set.source[i]];
        linkCapacity += p.count;
        if (!p.carved)
        {
            detailVerts += range.vertCount;
            detailTris += range.triCount;
        }
        else if (!heightMesh)
            detailTris += p.count - 2;
        else
        {
            // Corners of the source polygon its triangles name become detail vertices.
            detailVerts += range.vertCount + sp.vertCount;
            detailTris += range.triCount;
        }
    }
    const int vertCount = V + 2 * F;
    const int polyCount = P + F;
    const size_t size = sizeof(dtTileHeader) + (size_t)vertCount * 12 + (size_t)polyCount * sizeof(dtMeshPoly) +
                        (size_t)linkCapacity * sizeof(dtPolyLink) + (size_t)polyCount * sizeof(dtDetailRange) +
                        (size_t)detailVerts * 12 + (size_t)detailTris * 8 + (size_t)F * sizeof(dtOffMeshRecord);
    unsigned char* data = (unsigned char*)dtAllocate(size);
    if (!data)
        return nullptr;
    std::memset(data, 0, size);
    unsigned char* p = data;
    dtTileHeader* h = Take<dtTileHeader>(p, 1);
    *h = src;
    h->offMeshBase = P;
    h->polyCount = polyCount;
    h->vertCount = vertCount;
    h->linkCapacity = linkCapacity;
    // One range per polygon, the off-mesh polygons' empty, as every tile has.
    h->detailRangeCount = polyCount;
    h->detailVertCount = detailVerts;
    h->detailTriCount = detailTris;
    h->treeNodeCount = 0;
    h->offMeshCount = F;

    float* verts = Take<float>(p, vertCount * 3);
    for (int i = 0; i < V; ++i)
    {
        verts[i * 3] = set.verts[i].x + c.x;
        verts[i * 3 + 1] = set.verts[i].y + c.y;
        verts[i * 3 + 2] = set.verts[i].z + c.z;
    }
    std::memcpy(&verts[V * 3], &tile.verts[(src.vertCount - 2 * F) * 3], sizeof(float) * 6 * F);

    dtMeshPoly* polys = Take<dtMeshPoly>(p, polyCount);
    for (int i = 0; i < P; ++i)
    {
        const CarvePoly& cp = set.polys[i];
        dtMeshPoly& mp = polys[i];
        mp.firstLink = kDtNullLink;
        for (int k = 0; k < cp.count; ++k)
        {
            mp.verts[k] = cp.verts[k];
            if (cp.neis[k])
                mp.neis[k] = cp.neis[k];
            else
                mp.neis[k] = BorderCode(&verts[cp.verts[k] * 3], &verts[cp.verts[(k + 1) % cp.count] * 3], src);
        }
        const uint8_t area = tile.polys[set.source[i]].GetArea();
        mp.flags = dtAreaFlag(area);
        mp.vertCount = (uint8_t)cp.count;
        mp.areaAndType = area;
    }
    for (int j = 0; j < F; ++j)
    {
        dtMeshPoly& mp = polys[P + j];
        mp = tile.polys[src.offMeshBase + j];
        mp.firstLink = kDtNullLink;
        mp.verts[0] = (uint16_t)(V + 2 * j);
        mp.verts[1] = (uint16_t)(V + 2 * j + 1);
    }
    Take<dtPolyLink>(p, linkCapacity);

    dtDetailRange* ranges = Take<dtDetailRange>(p, polyCount);
    float* dverts = Take<float>(p, detailVerts * 3);
    uint16_t* dtris = Take<uint16_t>(p, detailTris * 4);
    uint32_t vertAt = 0, triAt = 0;
    for (int i = 0; i < P; ++i)
    {
        const CarvePoly& cp = set.polys[i];
        const dtMeshPoly& sp = tile.polys[set.source[i]];
        const dtDetailRange& sr = tile.detailRanges[set.source[i]];
        dtDetailRange& r = ranges[i];
        r.vertBase = vertAt;
        r.triBase = triAt;
        if (cp.carved && !heightMesh)
        {
            r.vertCount = 0;
            r.triCount = (uint16_t)(cp.count - 2);
            for (int k = 0; k + 2 < cp.count; ++k)
            {
                uint16_t* t = &dtris[(triAt + k) * 4];
                t[0] = 0;
                t[1] = (uint16_t)(k + 1);
                t[2] = (uint16_t)(k + 2);
                t[3] = (uint16_t)(4 | (k == 0 ? 1 : 0) | (k + 3 == cp.count ? 16 : 0));
            }
            triAt += r.triCount;
            continue;
        }
        const bool shifted = cp.carved != 0;
        const int extra = shifted ? sp.vertCount : 0;
        r.vertCount = (uint16_t)(sr.vertCount + extra);
        r.triCount = sr.triCount;
        std::memcpy(&dverts[vertAt * 3], &tile.detailVerts[sr.vertBase * 3], sizeof(float) * 3 * sr.vertCount);
        for (int k = 0; k < extra; ++k)
            std::memcpy(&dverts[(vertAt + sr.vertCount + k) * 3], &tile.verts[sp.verts[k] * 3], sizeof(float) * 3);
        for (int t = 0; t < sr.triCount; ++t)
        {
            const uint16_t* from = &tile.detailTris[(sr.triBase + t) * 4];
            uint16_t* to = &dtris[(triAt + t) * 4];
            for (int k = 0; k < 3; ++k)
            {
                if (!shifted)
                    to[k] = from[k];
                else if (from[k] < sp.vertCount)
                    to[k] = (uint16_t)(cp.count + sr.vertCount + from[k]);
                else
                    to[k] = (uint16_t)(from[k] - sp.vertCount + cp.count);
            }
            to[3] = from[3];
        }
        vertAt += r.vertCount;
        triAt += r.triCount;
    }
    dtOffMeshRecord* records = Take<dtOffMeshRecord>(p, F);
    for (int j = 0; j < F; ++j)
    {
        records[j] = tile.offMeshRecords[j];
        records[j].poly = (uint16_t)(P + j);
    }
    outSize = (int)size;
    return data;
}

}  // namespace

void CalculateCarveBounds(const CarveShape& shape, CarveBox& bounds)
{
    const AABB local(Vector3f(0, 0, 0), Vector3f(shape.extents[0], shape.extents[1], shape.extents[2]));
    AABB world;
    TransformAABBByCorners(local, Matrix4x4f(shape.matrix), world);
    const Vector3f lo = world.GetMin(), hi = world.GetMax();
    for (int a = 0; a < 3; ++a)
    {
        bounds.bmin[a] = lo[a];
        bounds.bmax[a] = hi[a];
    }
}

namespace
{
// The rebuilt block of a tile (dtAllocate), or null when nothing was subtracted, when it would not
// fit references of polyBits polygon bits or 16-bit vertex indices, or when memory runs out.
unsigned char* BuildCarvedTile(const dtTileSlot& tile, int polyBits, const CarverRecord* const* carvers,
                               int carverCount, CarvePolygonSet& set, int& size)
{
    const dtTileHeader& h = *tile.header;
    // The off-mesh connections' vertices are the block's last ones; a block without room for them
    // is not carved.
    if (h.vertCount < 2 * (int64_t)h.offMeshCount)
        return nullptr;
    const Vec3 c = {(h.bmin[0] + h.bmax[0]) * 0.5f, (h.bmin[1] + h.bmax[1]) * 0.5f, (h.bmin[2] + h.bmax[2]) * 0.5f};
    bool loaded = false, cut = false;
    for (int i = 0; i < carverCount; ++i)
    {
        CarveVolume volume;
        if (!BuildVolume(*carvers[i], c, h.agentRadius, h.agentHeight, volume))
            continue;
        if (!loaded)
        {
            if (!LoadTile(tile, c, set))
                return nullptr;
            loaded = true;
        }
        cut = SubtractVolume(set, volume) || cut;
    }
    if (!cut)
        return nullptr;
    RemoveDegenerate(set);
    // References name at most 2^P polygons of a tile and vertex indices are 16-bit: a tile that
    // outgrows either keeps its uncarved form rather than alias other polygons.
    const int64_t polyCount = (int64_t)set.polys.size() + h.offMeshCount;
    const int64_t vertCount = (int64_t)set.verts.size() + 2 * (int64_t)h.offMeshCount;
    if (polyCount > ((int64_t)1 << polyBits) || polyCount > 0x7FFF || vertCount > 0x10000)
        return nullptr;
    LinkNeighbours(set);
    return BuildTileData(tile, set, c, size);
}

// The array pointers of a tile block, as the mesh sets them on insertion (no links are read).
void ViewTile(const unsigned char* block, dtTileSlot& view)
{
    // The view is only read (the slot's pointers are not const).
    unsigned char* data = const_cast<unsigned char*>(block);
    std::memset(&view, 0, sizeof(view));
    const dtTileHeader* h = (const dtTileHeader*)data;
    unsigned char* p = data + sizeof(dtTileHeader);
    view.header = (dtTileHeader*)data;
    view.verts = Take<float>(p, h->vertCount * 3);
    view.polys = Take<dtMeshPoly>(p, h->polyCount);
    view.links = Take<dtPolyLink>(p, h->linkCapacity);
    view.detailRanges = Take<dtDetailRange>(p, h->detailRangeCount);
    view.detailVerts = Take<float>(p, h->detailVertCount * 3);
    view.detailTris = Take<uint16_t>(p, h->detailTriCount * 4);
    view.treeNodes = h->treeNodeCount ? Take<dtTreeNode>(p, h->treeNodeCount) : nullptr;
    view.offMeshRecords = Take<dtOffMeshRecord>(p, h->offMeshCount);
    view.data = data;
}

// The tile-set entry of a slot, in place in the blob, or null when it is missing or unusable.
const unsigned char* FindTileSetEntry(const unsigned char* blob, int size, int slot, int& dataSize)
{
    if (!blob || size < 40 || slot < 0)
        return nullptr;
    int32_t header[3];
    std::memcpy(header, blob, sizeof(header));
    if ((uint32_t)header[0] != kDtTileSetMagic || header[1] != kDtTileSetVersion || slot >= header[2])
        return nullptr;
    int64_t at = 40;
    for (int i = 0; i <= slot; ++i)
    {
        if (at + 8 > size)
            return nullptr;
        uint32_t ref;
        int32_t length;
        std::memcpy(&ref, blob + at, 4);
        std::memcpy(&length, blob + at + 4, 4);
        if (length < 0 || at + 8 + length > size)
            return nullptr;
        if (i == slot)
        {
            if (ref == 0 || length == 0 || dtFailed(dtValidateTileData(blob + at + 8, length)))
                return nullptr;
            dataSize = length;
            return blob + at + 8;
        }
        at += 8 + length;
    }
    return nullptr;
}

// A copy of a block the mesh may own (dtAllocate), or null.
unsigned char* CopyBlock(const unsigned char* data, int size)
{
    unsigned char* copy = (unsigned char*)dtAllocate((size_t)size);
    if (copy)
        std::memcpy(copy, data, (size_t)size);
    return copy;
}

AABB CenterExtentBox(const CarveBox& b)
{
    return AABB(MinMaxAABB(Vector3f(b.bmin[0], b.bmin[1], b.bmin[2]), Vector3f(b.bmax[0], b.bmax[1], b.bmax[2])));
}
}  // namespace

bool CarveTile(dtRuntimeMesh& mesh, int slotIndex, const CarverRecord* const* carvers, int carverCount)
{
    if (slotIndex < 0 || slotIndex >= mesh.GetMaxTiles())
        return false;
    dtTileSlot* tile = mesh.GetTileByIndex(slotIndex);
    if (!tile->header)
        return false;
    int size = 0;
    CarvePolygonSet set;
    unsigned char* data = BuildCarvedTile(*tile, mesh.GetPolyBits(), carvers, carverCount, set, size);
    if (!data)
        return false;
    // Checked before the tile is taken out: a block the mesh refuses leaves the tile as it was.
    if (dtFailed(dtValidateTileData(data, size)))
    {
        dtFree(data);
        return false;
    }
    const dtPolyReference base = mesh.GetTileBaseRef(tile);
    mesh.RemoveTileData(base, nullptr, nullptr);
    if (dtFailed(mesh.AddTileData(data, size, kDtTileOwnsData, base, nullptr)))
        dtFree(data);
    return true;
}

NavMeshCarving::NavMeshCarving() : m_Carvers(kMemNavigation), m_DirtyBoxes(kMemNavigation) {}

void NavMeshCarving::AddCarver(NavMeshCarver& carver)
{
    CarverRecord record;
    std::memset(&record, 0, sizeof(record));
    record.carver = &carver;
    carver.SetCarverSlot((int)m_Carvers.size());
    m_Carvers.push_back(record);
}

void NavMeshCarving::RemoveCarver(int slot)
{
    if (slot < 0 || slot >= (int)m_Carvers.size())
        return;
    CarverRecord& record = m_Carvers[slot];
    // A record that never had a shape covered no tile.
    if (record.shaped)
        m_DirtyBoxes.push_back(record.bounds);
    NavMeshCarver* carver = record.carver;
    const int last = (int)m_Carvers.size() - 1;
    if (slot != last)
    {
        m_Carvers[slot] = m_Carvers[last];
        m_Carvers[slot].carver->SetCarverSlot(slot);
    }
    m_Carvers.pop_back();
    carver->SetCarverSlot(-1);
}

bool NavMeshCarving::Update()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    NavMesh* navMesh = settings ? (NavMesh*)settings->GetNavMesh() : nullptr;
    dtRuntimeMesh* mesh = navMesh ? navMesh->GetRuntimeMesh() : nullptr;
    if (!mesh)
        return false;
    dynamic_array<uint8_t>& blob = navMesh->GetMeshData();
    return Update(*mesh, blob.data(), (int)blob.size());
}

bool NavMeshCarving::Update(dtRuntimeMesh& mesh, const unsigned char* tileSet, int tileSetSize)
{
    bool changed = false;
    for (CarverRecord& record : m_Carvers)
    {
        if (!record.carver->NeedsCarve())
            continue;
        if (record.shaped)
            m_DirtyBoxes.push_back(record.bounds);
        record.carver->GetCarveShape(record.shape);
        CalculateCarveBounds(record.shape, record.bounds);
        record.shaped = 1;
        record.changed = 1;
        changed = true;
    }
    if (!changed && m_DirtyBoxes.empty())
        return false;
    return RebuildTiles(mesh, tileSet, tileSetSize);
}

bool NavMeshCarving::RebuildTiles(dtRuntimeMesh& mesh, const unsigned char* tileSet, int tileSetSize)
{
    bool rebuilt = false;
    dynamic_array<const CarverRecord*> overlapping(kMemNavigation);
    // The carvers' and dirty boxes' bounds in the form the overlap test takes, once per update.
    dynamic_array<AABB> carverBoxes(kMemNavigation), dirtyBoxes(kMemNavigation);
    carverBoxes.reserve(m_Carvers.size());
    for (const CarverRecord& record : m_Carvers)
        carverBoxes.push_back(CenterExtentBox(record.bounds));
    dirtyBoxes.reserve(m_DirtyBoxes.size());
    for (const CarveBox& dirty : m_DirtyBoxes)
        dirtyBoxes.push_back(CenterExtentBox(dirty));
    CarvePolygonSet set;  // shared by the update's tiles
    for (int s = 0; s < mesh.GetMaxTiles(); ++s)
    {
        const dtTileSlot* tile = mesh.GetTileByIndex(s);
        if (!tile->header)
            continue;
        const dtTileHeader& h = *tile->header;
        const float r = h.agentRadius;
        const AABB box = CenterExtentBox({{h.bmin[0] - r, h.bmin[1], h.bmin[2] - r}, {h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r}});
        overlapping.clear();
        // Only tiles a changed carver covers now or covered before are rebuilt.
        bool affected = false;
        for (size_t i = 0; i < m_Carvers.size(); ++i)
            if (m_Carvers[i].shaped && IntersectAABBAABB(carverBoxes[i], box))
            {
                overlapping.push_back(&m_Carvers[i]);
                affected = affected || m_Carvers[i].changed;
            }
        for (size_t i = 0; i < dirtyBoxes.size() && !affected; ++i)
            affected = IntersectAABBAABB(dirtyBoxes[i], box);
        if (!affected)
            continue;
        // The reload takes the tile out first: the slot changed even when the entry is unusable.
        rebuilt = true;
        int size = 0;
        const unsigned char* entry = overlapping.empty() ? nullptr : FindTileSetEntry(tileSet, tileSetSize, s, size);
        if (!entry)
        {
            mesh.ReloadTileFromSet(tileSet, tileSetSize, s);
            continue;
        }
        // Reloading and then replacing the tile in one step: the tile is carved from the asset's
        // entry and takes the slot with the salt the reload would give it, linked once.
        dtTileSlot view;
        ViewTile(entry, view);
        int carvedSize = 0;
        unsigned char* carved =
            BuildCarvedTile(view, mesh.GetPolyBits(), overlapping.data(), (int)overlapping.size(), set, carvedSize);
        dtTileSlot* slot = mesh.GetTileByIndex(s);
        mesh.RemoveTileData(mesh.GetTileBaseRef(slot), nullptr, nullptr);
        // A carved block the mesh refuses leaves the reloaded tile.
        if (carved && dtSucceeded(mesh.AddTileData(carved, carvedSize, kDtTileOwnsData, mesh.GetTileBaseRef(slot), nullptr)))
            continue;
        dtFree(carved);
        unsigned char* copy = CopyBlock(entry, size);
        if (copy && dtFailed(mesh.AddTileData(copy, size, kDtTileOwnsData, 0, nullptr)))
            dtFree(copy);
    }
    m_DirtyBoxes.clear();
    for (CarverRecord& record : m_Carvers)
        record.changed = 0;
    return rebuilt;
}
