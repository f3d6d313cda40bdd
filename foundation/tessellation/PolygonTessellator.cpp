// The tessellator's interface: contours in, projection, the interior, and the output arrays.
#include "foundation/tessellation/PolygonTessellator.h"

#include "foundation/tessellation/TessInternal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Contours beyond this magnitude would overflow the sweep's single-precision products.
    constexpr float kMaxCoordinate = 1e18f;

    // Index of the component with the largest magnitude. Strict comparisons leave ties with the
    // lower index: (1, -3, 3) gives 1, and a zero vector gives 0.
    int LongAxis(const float v[3])
    {
        int i = 0;
        if (std::fabs(v[1]) > std::fabs(v[0]))
            i = 1;
        if (std::fabs(v[2]) > std::fabs(v[i]))
            i = 2;
        return i;
    }

    // Finds a normal from the vertices alone: the two extremes along the widest axis form one
    // side, and the vertex making the largest triangle with them supplies the cross product. The
    // result need not be unit length and its sign is arbitrary, which CheckOrientation settles
    // later. The mesh must hold at least one vertex, since the first one is read without a check.
    void ComputeNormal(PolygonTessellatorState* tess, float norm[3])
    {
        TessVertex* vHead = &tess->mesh->vHead;
        TessVertex* v = vHead->next;
        float minVal[3], maxVal[3];
        TessVertex* minVert[3];
        TessVertex* maxVert[3];
        for (int i = 0; i < 3; ++i)
        {
            minVal[i] = maxVal[i] = v->coords[i];
            minVert[i] = maxVert[i] = v;
        }
        for (v = vHead->next; v != vHead; v = v->next)
        {
            for (int i = 0; i < 3; ++i)
            {
                float c = v->coords[i];
                if (c < minVal[i])
                {
                    minVal[i] = c;
                    minVert[i] = v;
                }
                if (c > maxVal[i])
                {
                    maxVal[i] = c;
                    maxVert[i] = v;
                }
            }
        }
        int i = 0;
        if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0])
            i = 1;
        if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i])
            i = 2;
        if (minVal[i] >= maxVal[i])
        {
            // All vertices are the same: any normal does.
            norm[0] = 0;
            norm[1] = 0;
            norm[2] = 1;
            return;
        }
        // The third vertex that makes the largest triangle with the two extremes.
        float maxLen2 = 0;
        TessVertex* v1 = minVert[i];
        TessVertex* v2 = maxVert[i];
        float d1[3] = {v1->coords[0] - v2->coords[0], v1->coords[1] - v2->coords[1], v1->coords[2] - v2->coords[2]};
        for (v = vHead->next; v != vHead; v = v->next)
        {
            float d2[3] = {v->coords[0] - v2->coords[0], v->coords[1] - v2->coords[1], v->coords[2] - v2->coords[2]};
            float tNorm[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
            // The cross product's squared length is four times the squared area, so comparing it
            // ranks the triangles without a square root.
            float tLen2 = tNorm[0] * tNorm[0] + tNorm[1] * tNorm[1] + tNorm[2] * tNorm[2];
            if (tLen2 > maxLen2)
            {
                maxLen2 = tLen2;
                norm[0] = tNorm[0];
                norm[1] = tNorm[1];
                norm[2] = tNorm[2];
            }
        }
        if (maxLen2 <= 0)
        {
            // All points on one line.
            norm[0] = norm[1] = norm[2] = 0;
            norm[LongAxis(d1)] = 1;
        }
    }

    // With a computed normal the contours' signed area is made non-negative.
    void CheckOrientation(PolygonTessellatorState* tess)
    {
        TessFace* fHead = &tess->mesh->fHead;
        float area = 0;
        for (TessFace* f = fHead->next; f != fHead; f = f->next)
        {
            TessHalfEdge* e = f->anEdge;
            // A contour's loop borders a face on either side. AddContour gives +1 to one direction
            // and -1 to the other, so this test counts the contour once, from its positive side.
            if (e->winding <= 0)
                continue;
            do
            {
                // Summed round the loop this is twice the signed area, positive for a
                // counter-clockwise loop. The unit square gives (1 - 0) · (1 + 1) = 2 from its top
                // edge and 0 from the other three.
                area += (e->Org->s - e->Dst()->s) * (e->Org->t + e->Dst()->t);
                e = e->Lnext;
            } while (e != f->anEdge);
        }
        // Mirrors t in the vertices and in tUnit together, so the stored axes still describe the
        // projection.
        if (area < 0)
        {
            TessVertex* vHead = &tess->mesh->vHead;
            for (TessVertex* v = vHead->next; v != vHead; v = v->next)
                v->t = -v->t;
            tess->tUnit[0] = -tess->tUnit[0];
            tess->tUnit[1] = -tess->tUnit[1];
            tess->tUnit[2] = -tess->tUnit[2];
        }
    }

    // Gives the vertices their s and t in the sweep plane and sets bmin and bmax around them. A
    // normal of zero asks for a computed one.
    void ProjectPolygon(PolygonTessellatorState* tess)
    {
        // Works on a copy: a computed normal is not written back to tess->normal, so a later
        // polygon computes its own.
        float norm[3] = {tess->normal[0], tess->normal[1], tess->normal[2]};
        bool computedNormal = false;
        if (norm[0] == 0 && norm[1] == 0 && norm[2] == 0)
        {
            ComputeNormal(tess, norm);
            computedNormal = true;
        }
        float* sUnit = tess->sUnit;
        float* tUnit = tess->tUnit;
        int i = LongAxis(norm);
        // Project along a coordinate axis: better numerically.
        sUnit[i] = 0;
        // With z dominant, i is 2: s follows x and t follows y, or -y for a normal pointing down
        // z. Dropping one axis keeps the coordinates exact instead of rounding them through a
        // skewed basis.
        sUnit[(i + 1) % 3] = 1;
        sUnit[(i + 2) % 3] = 0;
        tUnit[i] = 0;
        tUnit[(i + 1) % 3] = 0;
        tUnit[(i + 2) % 3] = norm[i] > 0 ? 1.0f : -1.0f;

        TessVertex* vHead = &tess->mesh->vHead;
        for (TessVertex* v = vHead->next; v != vHead; v = v->next)
        {
            v->s = v->coords[0] * sUnit[0] + v->coords[1] * sUnit[1] + v->coords[2] * sUnit[2];
            v->t = v->coords[0] * tUnit[0] + v->coords[1] * tUnit[1] + v->coords[2] * tUnit[2];
        }
        // A caller's normal is taken as given, so its contours keep their orientation. The flip
        // has to come before the bounds, which are taken from t.
        if (computedNormal)
            CheckOrientation(tess);

        bool first = true;
        for (TessVertex* v = vHead->next; v != vHead; v = v->next)
        {
            if (first)
            {
                tess->bmin[0] = tess->bmax[0] = v->s;
                tess->bmin[1] = tess->bmax[1] = v->t;
                first = false;
                continue;
            }
            tess->bmin[0] = std::fmin(tess->bmin[0], v->s);
            tess->bmax[0] = std::fmax(tess->bmax[0], v->s);
            tess->bmin[1] = std::fmin(tess->bmin[1], v->t);
            tess->bmax[1] = std::fmax(tess->bmax[1], v->t);
        }
    }

    // Index of the face across the edge, or kTessUndefined at the border of the interior. It reads
    // the number that OutputPolygons assigns, so the numbering has to be complete before the first
    // call.
    int NeighbourFace(TessHalfEdge* edge)
    {
        TessFace* r = edge->Rface();
        if (!r || !r->inside)
            return kTessUndefined;
        return r->n;
    }

    // Allocates count items of size bytes; null for a count that does not fit.
    void* AllocateArray(PolygonTessellatorState* tess, size_t count, size_t size)
    {
        // An empty request still allocates one item, so that null can mean failure alone.
        if (count == 0)
            count = 1;
        // Dividing the limit avoids the overflow that count · size could cause; the further
        // halving leaves room above the product.
        if (count > std::numeric_limits<size_t>::max() / size / 2)
            return nullptr;
        return TessAllocate(&tess->alloc, count * size);
    }

    // The output arrays: element slots and vertices. A failure sets the out-of-memory flag.
    bool AllocateOutput(PolygonTessellatorState* tess, size_t slots, int elementCount, int vertexCount, int vertexSize)
    {
        // If the second allocation fails, the first stays in tess->elements, where FreeOutput
        // finds it. The counts are set on success alone.
        tess->elements = static_cast<int*>(AllocateArray(tess, slots, sizeof(int)));
        tess->vertices = tess->elements ? static_cast<float*>(AllocateArray(tess, size_t(vertexCount) * size_t(vertexSize), sizeof(float))) : nullptr;
        if (!tess->elements || !tess->vertices)
        {
            tess->outOfMemory = true;
            return false;
        }
        tess->elementCount = elementCount;
        tess->vertexCount = vertexCount;
        return true;
    }

    // Works in two passes over the inside faces: the first numbers vertices and faces, which gives
    // the array sizes, and the second writes them. Both passes follow the same face order, so a
    // face's number is also its position in the element array.
    void OutputPolygons(PolygonTessellatorState* tess, int elementType, int polySize, int vertexSize)
    {
        TessMesh* mesh = tess->mesh;
        if (polySize > 3 && !TessMeshMergeConvexFaces(mesh, polySize))
        {
            tess->outOfMemory = true;
            return;
        }
        // Vertices that still hold kTessUndefined after the numbering touch no inside face and are
        // left out of the output.
        for (TessVertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
            v->n = kTessUndefined;

        int faceCount = 0;
        int vertexCount = 0;
        for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
        {
            f->n = kTessUndefined;
            if (!f->inside)
                continue;
            TessHalfEdge* edge = f->anEdge;
            do
            {
                TessVertex* v = edge->Org;
                if (v->n == kTessUndefined)
                    v->n = vertexCount++;
                edge = edge->Lnext;
            } while (edge != f->anEdge);
            f->n = faceCount++;
        }

        // Connected polygons take a second block of polySize slots per face for the neighbours:
        // three faces of size 4 need 3 · 4 · 2 = 24.
        size_t slots = size_t(faceCount) * size_t(polySize) * (elementType == kTessConnectedPolygons ? 2 : 1);
        if (!AllocateOutput(tess, slots, faceCount, vertexCount, vertexSize))
            return;

        for (TessVertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        {
            if (v->n == kTessUndefined)
                continue;
            float* out = &tess->vertices[size_t(v->n) * size_t(vertexSize)];
            out[0] = v->coords[0];
            out[1] = v->coords[1];
            if (vertexSize > 2)
                out[2] = v->coords[2];
        }

        int* elements = tess->elements;
        for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
        {
            if (!f->inside)
                continue;
            // A face never has more sides than the polygon size after triangulation and merging;
            // the count keeps the writes inside the face's slots all the same.
            int written = 0;
            TessHalfEdge* edge = f->anEdge;
            do
            {
                if (written < polySize)
                    elements[written++] = edge->Org->n;
                edge = edge->Lnext;
            } while (edge != f->anEdge);
            // Unused slots are marked: a triangle among polygons of size 4 becomes three vertex
            // indices and one kTessUndefined.
            for (int i = written; i < polySize; ++i)
                elements[i] = kTessUndefined;
            elements += polySize;

            if (elementType == kTessConnectedPolygons)
            {
                written = 0;
                // Starts from the same edge as the vertex loop, so neighbour k lies across the
                // edge from vertex k to the next one.
                edge = f->anEdge;
                do
                {
                    if (written < polySize)
                        elements[written++] = NeighbourFace(edge);
                    edge = edge->Lnext;
                } while (edge != f->anEdge);
                for (int i = written; i < polySize; ++i)
                    elements[i] = kTessUndefined;
                elements += polySize;
            }
        }
    }

    // Unlike the polygon output, vertices are not shared: a point on two contours is written
    // twice, and each contour owns one unbroken run of the vertex array.
    void OutputContours(PolygonTessellatorState* tess, int vertexSize)
    {
        TessMesh* mesh = tess->mesh;
        int vertexCount = 0;
        int contourCount = 0;
        for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
        {
            if (!f->inside)
                continue;
            TessHalfEdge* edge = f->anEdge;
            do
            {
                ++vertexCount;
                edge = edge->Lnext;
            } while (edge != f->anEdge);
            ++contourCount;
        }
        if (!AllocateOutput(tess, size_t(contourCount) * 2, contourCount, vertexCount, vertexSize))
            return;

        float* verts = tess->vertices;
        int* elements = tess->elements;
        int startVertex = 0;
        for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
        {
            if (!f->inside)
                continue;
            int count = 0;
            TessHalfEdge* edge = f->anEdge;
            do
            {
                *verts++ = edge->Org->coords[0];
                *verts++ = edge->Org->coords[1];
                if (vertexSize > 2)
                    *verts++ = edge->Org->coords[2];
                ++count;
                edge = edge->Lnext;
            } while (edge != f->anEdge);
            // Start and length of the run: contours of 4 and 3 points give (0, 4) and (4, 3).
            elements[0] = startVertex;
            elements[1] = count;
            elements += 2;
            startVertex += count;
        }
    }

    void FreeOutput(PolygonTessellatorState* tess)
    {
        if (tess->vertices)
            TessRelease(&tess->alloc, tess->vertices);
        if (tess->elements)
            TessRelease(&tess->alloc, tess->elements);
        tess->vertices = nullptr;
        tess->elements = nullptr;
        tess->vertexCount = 0;
        tess->elementCount = 0;
    }

    // Everything a tessellation (or a failed one) left behind: the sweep's structures and the mesh.
    void FreeWork(PolygonTessellatorState* tess)
    {
        DestroyEdgeDict(tess);
        DestroyPriorityQueue(tess);
        DestroyTessMesh(&tess->alloc, tess->mesh);
        tess->mesh = nullptr;
    }
}

namespace PolygonTessellator
{
    PolygonTessellatorState* Create(const PolygonTessellatorAlloc* alloc)
    {
        // A local copy, because the state that will hold the allocator has yet to be allocated
        // with it. Without a caller's record the fields take their default values.
        PolygonTessellatorAlloc record = alloc ? *alloc : PolygonTessellatorAlloc{};
        PolygonTessellatorState* tess = static_cast<PolygonTessellatorState*>(TessAllocate(&record, sizeof(PolygonTessellatorState)));
        if (!tess)
            return nullptr;
        // Has to come before the fields below are set. It gives the null pointers and zero counts
        // that the other functions test for.
        std::memset(static_cast<void*>(tess), 0, sizeof(*tess));
        tess->alloc = record;
        tess->alloc.meshEdgeBucketSize = ClampBucketSize(record.meshEdgeBucketSize, 512);
        tess->alloc.meshVertexBucketSize = ClampBucketSize(record.meshVertexBucketSize, 512);
        tess->alloc.meshFaceBucketSize = ClampBucketSize(record.meshFaceBucketSize, 256);
        tess->alloc.dictNodeBucketSize = ClampBucketSize(record.dictNodeBucketSize, 512);
        tess->alloc.regionBucketSize = ClampBucketSize(record.regionBucketSize, 256);
        tess->windingRule = kTessWindingOdd;
        tess->regionPool = CreateBucketPool(&tess->alloc, "Regions", sizeof(SweepRegion), unsigned(tess->alloc.regionBucketSize));
        if (!tess->regionPool)
        {
            TessRelease(&record, tess);
            return nullptr;
        }
        return tess;
    }

    void Destroy(PolygonTessellatorState* tess)
    {
        if (!tess)
            return;
        // The allocator record sits inside the block being released, so it is copied out for the
        // last call.
        PolygonTessellatorAlloc record = tess->alloc;
        FreeWork(tess);
        DestroyBucketPool(tess->regionPool);
        FreeOutput(tess);
        TessRelease(&record, tess);
    }

    // Copies one closed contour into the mesh; the caller's array is not kept. size is the number
    // of floats per vertex, with less than 2 read as 2 and extras beyond 3 ignored, and stride is
    // the distance between vertices in bytes. Contours accumulate until Tessellate consumes them.
    void AddContour(PolygonTessellatorState* tess, int size, const void* vertices, int stride, int count)
    {
        if (count <= 0 || !vertices)
            return;
        if (size < 2)
            size = 2;
        const int used = size > 3 ? 3 : size;
        const unsigned char* src = static_cast<const unsigned char*>(vertices);

        // A contour with a coordinate the sweep cannot take is left out whole.
        for (int i = 0; i < count; ++i)
        {
            float c[3];
            // Copying by bytes puts no alignment demand on the source. The check runs over the
            // whole contour before the mesh is touched, so a rejected one leaves no trace.
            std::memcpy(c, src + ptrdiff_t(i) * stride, sizeof(float) * size_t(used));
            for (int k = 0; k < used; ++k)
                if (!std::isfinite(c[k]) || std::fabs(c[k]) > kMaxCoordinate)
                    return;
        }

        if (!tess->mesh)
            tess->mesh = CreateTessMesh(&tess->alloc);
        if (!tess->mesh)
        {
            tess->outOfMemory = true;
            return;
        }
        TessHalfEdge* e = nullptr;
        for (int i = 0; i < count; ++i)
        {
            float c[3] = {0, 0, 0};
            std::memcpy(c, src + ptrdiff_t(i) * stride, sizeof(float) * size_t(used));
            if (!e)
            {
                // The first vertex: a loop of one edge whose two ends are one vertex.
                e = TessMeshMakeEdge(tess->mesh);
                if (!e || !TessMeshSplice(tess->mesh, e, e->Sym))
                {
                    tess->outOfMemory = true;
                    return;
                }
            }
            else
            {
                // Splitting puts a new vertex at the end of e, and e->Lnext starts there. The loop
                // thus grows by one edge per point and stays closed, and e->Org below is the
                // vertex just added.
                if (!TessMeshSplitEdge(tess->mesh, e))
                {
                    tess->outOfMemory = true;
                    return;
                }
                e = e->Lnext;
            }
            e->Org->coords[0] = c[0];
            e->Org->coords[1] = c[1];
            e->Org->coords[2] = used >= 3 ? c[2] : 0;
            // A counter-clockwise contour adds +1 inside.
            e->winding = 1;
            // The two directions need opposite windings, so that crossing the edge back undoes the
            // change.
            e->Sym->winding = -1;
        }
    }

    // Consumes the contours and returns 1 with the output arrays filled, or 0. The mesh is
    // released on success and failure alike, so contours have to be added again for another call.
    // polySize does not matter for boundary contours, and vertexSize is clamped to 2 or 3.
    int Tessellate(PolygonTessellatorState* tess, int windingRule, int elementType, int polySize, int vertexSize, const float* normal)
    {
        FreeOutput(tess);
        // A null normal keeps the one from an earlier call, at first zero, which means it is
        // computed. Components that are not finite count as 0.
        if (normal)
        {
            tess->normal[0] = std::isfinite(normal[0]) ? normal[0] : 0;
            tess->normal[1] = std::isfinite(normal[1]) ? normal[1] : 0;
            tess->normal[2] = std::isfinite(normal[2]) ? normal[2] : 0;
        }
        tess->windingRule = windingRule;
        if (vertexSize < 2)
            vertexSize = 2;
        if (vertexSize > 3)
            vertexSize = 3;
        if (!tess->mesh)
            return 0;
        bool polygons = elementType == kTessPolygons || elementType == kTessConnectedPolygons;
        if ((!polygons && elementType != kTessBoundaryContours) || (polygons && polySize < 3))
        {
            FreeWork(tess);
            return 0;
        }

        try
        {
            // The order is fixed: the projection supplies s and t, the sweep works out the regions
            // from them, and the interior is then marked or triangulated on the resulting faces.
            ProjectPolygon(tess);
            if (!ComputeRegions(tess))
                throw TessOutOfMemory();
            int ok = elementType == kTessBoundaryContours ? TessMeshMarkBoundaryEdges(tess->mesh, 1, true)
                                                          : TessMeshTriangulateInterior(tess->mesh);
            if (!ok)
                throw TessOutOfMemory();
        }
        catch (const TessSweepBroken&)
        {
            FreeWork(tess);
            return 0;
        }
        catch (const TessOutOfMemory&)
        {
            // The half-built mesh and sweep are released at once: a later call starts clean.
            tess->outOfMemory = true;
            FreeWork(tess);
            return 0;
        }

        if (elementType == kTessBoundaryContours)
            OutputContours(tess, vertexSize);
        else
            OutputPolygons(tess, elementType, polySize, vertexSize);
        FreeWork(tess);
        // The output functions report failure through this flag alone. It may also come from
        // AddContour, where a contour was cut short, and then the result is withdrawn as well.
        if (tess->outOfMemory)
        {
            FreeOutput(tess);
            return 0;
        }
        return 1;
    }

    // The arrays belong to the tessellator and last until the next Tessellate or Destroy. Before a
    // successful call, and after a failed one, they are null.
    const float* GetVertices(const PolygonTessellatorState* tess) { return tess->vertices; }
    int GetVertexCount(const PolygonTessellatorState* tess) { return tess->vertexCount; }
    const int* GetElements(const PolygonTessellatorState* tess) { return tess->elements; }
    // Counts faces or contours, not integers: an element takes polySize entries, twice that for
    // connected polygons, and 2 for contours.
    int GetElementCount(const PolygonTessellatorState* tess) { return tess->elementCount; }
}
