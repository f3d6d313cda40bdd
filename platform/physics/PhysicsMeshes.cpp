// The physics library's meshes and their cooking (see PhysicsLibrary.h).
#include "platform/physics/detail/LibraryObjects.h"

// ---- Meshes -------------------------------------------------------------------------------------

NxU32 NxTriangleMesh::getNbVertices() const
{
    return (NxU32)m_Impl->vertices.size();
}
NxU32 NxTriangleMesh::getNbTriangles() const
{
    // Three indices make one triangle, so 36 stored indices give 12.
    return (NxU32)m_Impl->indices.size() / 3;
}
const NxVec3* NxTriangleMesh::getVertices() const
{
    // Points into the mesh's own storage, so the pointer lasts only as long as the mesh and its
    // vertex array stay unchanged.
    return m_Impl->vertices.data();
}
const NxU32* NxTriangleMesh::getTriangles() const
{
    return m_Impl->indices.data();
}
NxU32 NxConvexMesh::getNbVertices() const
{
    return (NxU32)m_Impl->vertices.size();
}
const NxVec3* NxConvexMesh::getVertices() const
{
    return m_Impl->vertices.data();
}
NxU32 NxConvexMesh::getNbPlanes() const
{
    return (NxU32)m_Impl->planes.size();
}

namespace nxdetail
{
// The hull of the points: its vertices and its face planes (outward normals). False when the
// points span no hull with at least two faces.
bool ComputeHull(const float* points, int stride, int count, std::vector<NxVec3>& vertices, std::vector<RayPlane>& planes)
{
    // The outputs are cleared only once Bullet has found a hull, so the two early refusals leave
    // the caller's arrays untouched. The last check comes after both were filled.
    if (count < 3)
        return false;
    btConvexHullComputer hull;
    hull.compute(points, stride, count, 0, 0);
    if (hull.vertices.size() < 3 || hull.faces.size() < 2)
        return false;
    vertices.clear();
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back(FromBt(hull.vertices[i]));
    planes.clear();
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Newell's normal over the face loop.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        // Each face is a closed ring of edges, so the walk ends on returning to its first edge.
        // The cap of 1 << 20 corners ends a ring that never closes.
        const btConvexHullComputer::Edge* edge = first;
        double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
        int corners = 0;
        do
        {
            const btVector3& a = hull.vertices[edge->getSourceVertex()];
            const btVector3& b = hull.vertices[edge->getTargetVertex()];
            // Summing over the edges needs no choice of three good corners. For the square (0,0),
            // (1,0), (1,1), (0,1) at z = 0 only the third edge adds to n[2]: (1 - 0) * (1 + 1) =
            // 2, twice the area, which the division below turns into (0, 0, 1).
            n[0] += ((double)a.y() - b.y()) * ((double)a.z() + b.z());
            n[1] += ((double)a.z() - b.z()) * ((double)a.x() + b.x());
            n[2] += ((double)a.x() - b.x()) * ((double)a.y() + b.y());
            c[0] += a.x();
            c[1] += a.y();
            c[2] += a.z();
            ++corners;
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && corners < 1 << 20);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A face without area has no direction and is dropped; written this way the test drops a
        // NaN length too. The count is therefore checked again at the end.
        if (!(length > 0))
            continue;
        RayPlane plane;
        for (int i = 0; i < 3; ++i)
            plane.n[i] = n[i] / length;
        // The plane is n.p = d, with d taken at the mean of the corners, so rounding in a single
        // corner shifts it little.
        plane.d = (plane.n[0] * c[0] + plane.n[1] * c[1] + plane.n[2] * c[2]) / corners;
        planes.push_back(plane);
    }
    return planes.size() >= 2;
}

// Consumes the two dwords that both cooking functions store first. A stream shorter than 8 bytes
// is refused before anything is read from it.
bool ReadHeader(const NxStream& stream, NxU32 magic)
{
    if (stream.remaining() < 8)
        return false;
    const NxU32 readMagic = stream.readDword();
    const NxU32 version = stream.readDword();
    return readMagic == magic && version == kMeshFormatVersion;
}

bool ReadVertices(const NxStream& stream, NxU32 count, std::vector<NxVec3>& out)
{
    // The product is taken in 64 bits, before any memory is reserved. A count of 400000000 needs
    // 4800000000 bytes, which in 32 bits would wrap to 505032704 and could pass for a short
    // stream.
    if ((uint64_t)count * 12 > stream.remaining())
        return false;
    out.resize(count);
    if (count != 0)
        stream.readBuffer(out.data(), count * 12);
    for (const NxVec3& v : out)
        if (!IsFinite(v))
            return false;
    return true;
}
}  // namespace nxdetail

// ---- Cooking -------------------------------------------------------------------------------------

bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* outputStream)
{
    // The output stream is kept by pointer, not copied, so it has to outlive the cooking calls up
    // to NxCloseCooking.
    g_CookingOutput = outputStream;
    g_CookingReady = true;
    return true;
}

// After this both cooking functions return false at once, without a message, until NxInitCooking
// is called again.
void NxCloseCooking()
{
    g_CookingOutput = nullptr;
    g_CookingReady = false;
}

namespace
{
// Packs points that may sit inside larger vertices into a tight array. With a stride of 32, point
// 2 is read from byte 64. The stride must cover the three floats, and one non-finite point refuses
// the whole set.
bool GatherPoints(const void* points, NxU32 count, NxU32 stride, std::vector<NxVec3>& out)
{
    if (points == nullptr || stride < 12)
        return false;
    out.resize(count);
    const NxU8* bytes = static_cast<const NxU8*>(points);
    for (NxU32 i = 0; i < count; ++i)
    {
        // Copied bytewise, so the source needs no float alignment.
        std::memcpy(&out[i], bytes + (size_t)i * stride, 12);
        if (!IsFinite(out[i]))
            return false;
    }
    return true;
}
}  // namespace

// Everything is checked before the first dword is stored, so a refused mesh leaves the stream
// without a partial header.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    if (!g_CookingReady)
        return false;
    std::vector<NxVec3> vertices;
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.triangles == nullptr ||
        !GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, vertices))
    {
        Report(g_CookingOutput, "Cooking a triangle mesh failed: no vertices, no triangles or a non-finite vertex.");
        return false;
    }
    const bool sixteenBit = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    const NxU32 indexSize = sixteenBit ? 2 : 4;
    // One triangle takes 6 bytes with 16-bit indices and 12 with 32-bit ones; a smaller stride
    // would make neighbouring triangles overlap.
    if (desc.triangleStrideBytes < indexSize * 3)
    {
        Report(g_CookingOutput, "Cooking a triangle mesh failed: the triangle stride is too small.");
        return false;
    }
    std::vector<NxU32> indices((size_t)desc.numTriangles * 3);
    const NxU8* bytes = static_cast<const NxU8*>(desc.triangles);
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            // With 16-bit indices and a stride of 16, corner 1 of triangle 2 lies at 2 * 16 + 1 *
            // 2 = byte 34.
            const NxU8* at = bytes + (size_t)t * desc.triangleStrideBytes + k * indexSize;
            NxU32 index;
            if (sixteenBit)
            {
                NxU16 narrow;
                std::memcpy(&narrow, at, 2);
                index = narrow;
            }
            else
                std::memcpy(&index, at, 4);
            if (index >= desc.numVertices)
            {
                Report(g_CookingOutput, "Cooking a triangle mesh failed: an index is outside the vertex range.");
                return false;
            }
            indices[(size_t)t * 3 + k] = index;
        }
    // Swapping two corners reverses the winding, and with it the side the normal points to: (0, 1,
    // 2) becomes (0, 2, 1). The flag itself is not stored, since the cooked order already holds
    // its effect.
    if (desc.flags & NX_MF_FLIPNORMALS)
        for (size_t t = 0; t < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);

    // Indices are written as 32 bits whatever the source width. Four vertices and two triangles
    // make 16 bytes of header and counts, 48 of vertices and 24 of indices, 88 in all.
    stream.storeDword(kTriangleMeshMagic).storeDword(kMeshFormatVersion);
    stream.storeDword(desc.numVertices).storeDword(desc.numTriangles);
    stream.storeBuffer(vertices.data(), (NxU32)(vertices.size() * 12));
    stream.storeBuffer(indices.data(), (NxU32)(indices.size() * 4));
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (!g_CookingReady)
        return false;
    std::vector<NxVec3> points, hull;
    std::vector<RayPlane> planes;
    if (desc.numVertices == 0 || !GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        Report(g_CookingOutput, "Cooking a convex mesh failed: no vertices or a non-finite vertex.");
        return false;
    }
    // The planes serve here only to prove that the points span a hull. They are not stored, and
    // input points that are not hull vertices are left out of the stream.
    if (!ComputeHull(reinterpret_cast<const float*>(points.data()), 12, (int)points.size(), hull, planes))
    {
        Report(g_CookingOutput, "Cooking a convex mesh failed: the vertices span no hull.");
        return false;
    }
    stream.storeDword(kConvexMeshMagic).storeDword(kMeshFormatVersion);
    stream.storeDword((NxU32)hull.size());
    stream.storeBuffer(hull.data(), (NxU32)(hull.size() * 12));
    return true;
}
