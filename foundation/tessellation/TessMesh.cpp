// The tessellator's memory (allocator record, bucket pools) and its half-edge mesh.
#include "foundation/tessellation/TessInternal.h"

#include <cstdlib>
#include <utility>

void* TessAllocate(const PolygonTessellatorAlloc* alloc, size_t size)
{
    return alloc->allocate ? alloc->allocate(alloc->userData, size) : std::malloc(size);
}

void* TessReallocate(const PolygonTessellatorAlloc* alloc, void* pointer, size_t size)
{
    return alloc->reallocate ? alloc->reallocate(alloc->userData, pointer, size) : std::realloc(pointer, size);
}

void TessRelease(const PolygonTessellatorAlloc* alloc, void* pointer)
{
    if (alloc->release)
        alloc->release(alloc->userData, pointer);
    else
        std::free(pointer);
}

int ClampBucketSize(int size, int fallback)
{
    if (size == 0)
        size = fallback;
    if (size < 16)
        size = 16;
    if (size > 4096)
        size = 4096;
    return size;
}

// ---- bucket pools ----

static bool AddBucket(TessBucketPool* pool)
{
    size_t size = sizeof(TessBucket) + size_t(pool->itemSize) * pool->itemsPerBucket;
    TessBucket* bucket = static_cast<TessBucket*>(TessAllocate(pool->alloc, size));
    if (!bucket)
        return false;
    bucket->previous = pool->buckets;
    pool->buckets = bucket;
    // Push the items back to front so that the bucket's first item is handed out first.
    unsigned char* first = reinterpret_cast<unsigned char*>(bucket) + sizeof(TessBucket);
    unsigned char* item = first + size_t(pool->itemSize) * pool->itemsPerBucket;
    void* freeList = pool->freeList;
    do
    {
        item -= pool->itemSize;
        *reinterpret_cast<void**>(item) = freeList;
        freeList = item;
    } while (item != first);
    pool->freeList = freeList;
    return true;
}

TessBucketPool* CreateBucketPool(const PolygonTessellatorAlloc* alloc, const char* name, unsigned itemSize, unsigned itemsPerBucket)
{
    TessBucketPool* pool = static_cast<TessBucketPool*>(TessAllocate(alloc, sizeof(TessBucketPool)));
    if (!pool)
        return nullptr;
    pool->name = name;
    pool->alloc = alloc;
    pool->itemSize = itemSize < sizeof(void*) ? unsigned(sizeof(void*)) : itemSize;
    // Items stay pointer-aligned one after the other.
    pool->itemSize = (pool->itemSize + unsigned(alignof(void*)) - 1) & ~unsigned(alignof(void*) - 1);
    pool->itemsPerBucket = itemsPerBucket;
    pool->freeList = nullptr;
    pool->buckets = nullptr;
    if (!AddBucket(pool))
    {
        TessRelease(alloc, pool);
        return nullptr;
    }
    return pool;
}

void* TakePoolItem(TessBucketPool* pool)
{
    // A new bucket before the list runs dry (empty, or holding one item).
    if (!pool->freeList || !*static_cast<void**>(pool->freeList))
    {
        if (!AddBucket(pool))
            return nullptr;
    }
    void* item = pool->freeList;
    pool->freeList = *static_cast<void**>(item);
    return item;
}

void ReturnPoolItem(TessBucketPool* pool, void* item)
{
    *static_cast<void**>(item) = pool->freeList;
    pool->freeList = item;
}

void DestroyBucketPool(TessBucketPool* pool)
{
    if (!pool)
        return;
    TessBucket* bucket = pool->buckets;
    while (bucket)
    {
        TessBucket* previous = bucket->previous;
        TessRelease(pool->alloc, bucket);
        bucket = previous;
    }
    TessRelease(pool->alloc, pool);
}

// ---- mesh records ----

TessMesh* CreateTessMesh(const PolygonTessellatorAlloc* alloc)
{
    TessMesh* mesh = static_cast<TessMesh*>(TessAllocate(alloc, sizeof(TessMesh)));
    if (!mesh)
        return nullptr;
    mesh->edgePool = CreateBucketPool(alloc, "Mesh Edges", sizeof(TessEdgePair), unsigned(ClampBucketSize(alloc->meshEdgeBucketSize, 512)));
    mesh->vertexPool = CreateBucketPool(alloc, "Mesh Vertices", sizeof(TessVertex), unsigned(ClampBucketSize(alloc->meshVertexBucketSize, 512)));
    mesh->facePool = CreateBucketPool(alloc, "Mesh Faces", sizeof(TessFace), unsigned(ClampBucketSize(alloc->meshFaceBucketSize, 256)));
    if (!mesh->edgePool || !mesh->vertexPool || !mesh->facePool)
    {
        DestroyBucketPool(mesh->edgePool);
        DestroyBucketPool(mesh->vertexPool);
        DestroyBucketPool(mesh->facePool);
        TessRelease(alloc, mesh);
        return nullptr;
    }
    TessVertex* v = &mesh->vHead;
    TessFace* f = &mesh->fHead;
    TessHalfEdge* e = &mesh->eHeads.e;
    TessHalfEdge* eSym = &mesh->eHeads.eSym;

    v->next = v->prev = v;
    v->anEdge = nullptr;

    f->next = f->prev = f;
    f->anEdge = nullptr;
    f->trail = nullptr;
    f->marked = 0;
    f->inside = 0;

    e->next = e;
    e->Sym = eSym;
    e->Onext = e->Lnext = nullptr;
    e->Org = nullptr;
    e->Lface = nullptr;
    e->winding = 0;
    e->activeRegion = nullptr;

    eSym->next = eSym;
    eSym->Sym = e;
    eSym->Onext = eSym->Lnext = nullptr;
    eSym->Org = nullptr;
    eSym->Lface = nullptr;
    eSym->winding = 0;
    eSym->activeRegion = nullptr;
    return mesh;
}

void DestroyTessMesh(const PolygonTessellatorAlloc* alloc, TessMesh* mesh)
{
    if (!mesh)
        return;
    DestroyBucketPool(mesh->edgePool);
    DestroyBucketPool(mesh->vertexPool);
    DestroyBucketPool(mesh->facePool);
    TessRelease(alloc, mesh);
}

// A new edge pair, inserted in the edge list before eNext; a loop with no vertices or faces yet.
static TessHalfEdge* MakeEdgePair(TessMesh* mesh, TessHalfEdge* eNext)
{
    TessEdgePair* pair = static_cast<TessEdgePair*>(TakePoolItem(mesh->edgePool));
    if (!pair)
        return nullptr;
    TessHalfEdge* e = &pair->e;
    TessHalfEdge* eSym = &pair->eSym;

    if (eNext->Sym < eNext)
        eNext = eNext->Sym;
    // The previous edge of the list is kept in Sym->next.
    TessHalfEdge* ePrev = eNext->Sym->next;
    eSym->next = ePrev;
    ePrev->Sym->next = e;
    e->next = eNext;
    eNext->Sym->next = eSym;

    e->Sym = eSym;
    e->Onext = e;
    e->Lnext = eSym;
    e->Org = nullptr;
    e->Lface = nullptr;
    e->winding = 0;
    e->activeRegion = nullptr;

    eSym->Sym = e;
    eSym->Onext = eSym;
    eSym->Lnext = e;
    eSym->Org = nullptr;
    eSym->Lface = nullptr;
    eSym->winding = 0;
    eSym->activeRegion = nullptr;
    return e;
}

// Exchanges a's and b's origin rings (and so their left-face rings).
static void SpliceRings(TessHalfEdge* a, TessHalfEdge* b)
{
    TessHalfEdge* aOnext = a->Onext;
    TessHalfEdge* bOnext = b->Onext;
    aOnext->Sym->Lnext = b;
    bOnext->Sym->Lnext = a;
    a->Onext = bOnext;
    b->Onext = aOnext;
}

// Makes vNew the origin of every edge of eOrig's ring, inserted in the vertex list before vNext.
static void MakeVertex(TessVertex* vNew, TessHalfEdge* eOrig, TessVertex* vNext)
{
    TessVertex* vPrev = vNext->prev;
    vNew->prev = vPrev;
    vPrev->next = vNew;
    vNew->next = vNext;
    vNext->prev = vNew;
    vNew->anEdge = eOrig;
    vNew->pqHandle = 0;
    vNew->n = kTessUndefined;
    vNew->s = vNew->t = 0;
    TessHalfEdge* e = eOrig;
    do
    {
        e->Org = vNew;
        e = e->Onext;
    } while (e != eOrig);
}

// Makes fNew the left face of every edge of eOrig's loop, inserted before fNext.
static void MakeFace(TessFace* fNew, TessHalfEdge* eOrig, TessFace* fNext)
{
    TessFace* fPrev = fNext->prev;
    fNew->prev = fPrev;
    fPrev->next = fNew;
    fNew->next = fNext;
    fNext->prev = fNew;
    fNew->anEdge = eOrig;
    fNew->trail = nullptr;
    fNew->n = kTessUndefined;
    fNew->marked = 0;
    fNew->inside = fNext->inside;
    TessHalfEdge* e = eOrig;
    do
    {
        e->Lface = fNew;
        e = e->Lnext;
    } while (e != eOrig);
}

static void KillEdge(TessMesh* mesh, TessHalfEdge* eDel)
{
    if (eDel->Sym < eDel)
        eDel = eDel->Sym;
    TessHalfEdge* eNext = eDel->next;
    TessHalfEdge* ePrev = eDel->Sym->next;
    eNext->Sym->next = ePrev;
    ePrev->Sym->next = eNext;
    ReturnPoolItem(mesh->edgePool, eDel);
}

static void KillVertex(TessMesh* mesh, TessVertex* vDel, TessVertex* newOrg)
{
    TessHalfEdge* eStart = vDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->Org = newOrg;
        e = e->Onext;
    } while (e != eStart);
    TessVertex* vPrev = vDel->prev;
    TessVertex* vNext = vDel->next;
    vNext->prev = vPrev;
    vPrev->next = vNext;
    ReturnPoolItem(mesh->vertexPool, vDel);
}

static void KillFace(TessMesh* mesh, TessFace* fDel, TessFace* newLface)
{
    TessHalfEdge* eStart = fDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->Lface = newLface;
        e = e->Lnext;
    } while (e != eStart);
    TessFace* fPrev = fDel->prev;
    TessFace* fNext = fDel->next;
    fNext->prev = fPrev;
    fPrev->next = fNext;
    ReturnPoolItem(mesh->facePool, fDel);
}

// A loop was split in two: the loops of a and b both still name face `old`. The smaller loop
// becomes newFace (found by walking both loops in step, so a split costs the smaller side only:
// cutting a large unprocessed face many times stays near linear overall); the other keeps `old`.
static void SplitFaceLoops(TessFace* newFace, TessFace* old, TessHalfEdge* a, TessHalfEdge* b)
{
    TessHalfEdge* ea = a;
    TessHalfEdge* eb = b;
    TessHalfEdge* smaller;
    TessHalfEdge* larger;
    for (;;)
    {
        ea = ea->Lnext;
        if (ea == a)
        {
            smaller = a;
            larger = b;
            break;
        }
        eb = eb->Lnext;
        if (eb == b)
        {
            smaller = b;
            larger = a;
            break;
        }
    }
    old->anEdge = larger;
    MakeFace(newFace, smaller, old);
}

// Two loops join: one face goes. When the faces cannot be told apart (same flags) the smaller
// loop's face goes, found by walking both loops in step, so that joining a small loop to a large
// one costs the small side only; otherwise `doomed` goes.
static void JoinFaceLoops(TessMesh* mesh, TessFace* doomed, TessFace* kept)
{
    if (doomed->inside == kept->inside && doomed->marked == kept->marked && !doomed->trail && !kept->trail)
    {
        TessHalfEdge* a = doomed->anEdge;
        TessHalfEdge* b = kept->anEdge;
        TessHalfEdge* ea = a;
        TessHalfEdge* eb = b;
        for (;;)
        {
            ea = ea->Lnext;
            if (ea == a)
                break;
            eb = eb->Lnext;
            if (eb == b)
            {
                std::swap(doomed, kept);
                break;
            }
        }
    }
    KillFace(mesh, doomed, kept);
}

// ---- mesh operations ----

TessHalfEdge* TessMeshMakeEdge(TessMesh* mesh)
{
    TessVertex* v1 = static_cast<TessVertex*>(TakePoolItem(mesh->vertexPool));
    TessVertex* v2 = static_cast<TessVertex*>(TakePoolItem(mesh->vertexPool));
    TessFace* f = static_cast<TessFace*>(TakePoolItem(mesh->facePool));
    TessHalfEdge* e = (v1 && v2 && f) ? MakeEdgePair(mesh, &mesh->eHead()) : nullptr;
    if (!e)
    {
        if (v1)
            ReturnPoolItem(mesh->vertexPool, v1);
        if (v2)
            ReturnPoolItem(mesh->vertexPool, v2);
        if (f)
            ReturnPoolItem(mesh->facePool, f);
        return nullptr;
    }
    MakeVertex(v1, e, &mesh->vHead);
    MakeVertex(v2, e->Sym, &mesh->vHead);
    MakeFace(f, e, &mesh->fHead);
    return e;
}

int TessMeshSplice(TessMesh* mesh, TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    if (eOrg == eDst)
        return 1;
    bool joiningVertices = eDst->Org != eOrg->Org;
    bool joiningLoops = eDst->Lface != eOrg->Lface;
    // Everything the splice needs is taken before the mesh changes.
    TessVertex* newVertex = nullptr;
    TessFace* newFace = nullptr;
    if (!joiningVertices && !(newVertex = static_cast<TessVertex*>(TakePoolItem(mesh->vertexPool))))
        return 0;
    if (!joiningLoops && !(newFace = static_cast<TessFace*>(TakePoolItem(mesh->facePool))))
    {
        if (newVertex)
            ReturnPoolItem(mesh->vertexPool, newVertex);
        return 0;
    }
    if (joiningVertices)
        KillVertex(mesh, eDst->Org, eOrg->Org);
    if (joiningLoops)
        JoinFaceLoops(mesh, eDst->Lface, eOrg->Lface);

    SpliceRings(eDst, eOrg);

    if (!joiningVertices)
    {
        MakeVertex(newVertex, eDst, eOrg->Org);
        eOrg->Org->anEdge = eOrg;
    }
    if (!joiningLoops)
        SplitFaceLoops(newFace, eOrg->Lface, eDst, eOrg);
    return 1;
}

int TessMeshDeleteEdge(TessMesh* mesh, TessHalfEdge* eDel)
{
    TessHalfEdge* eDelSym = eDel->Sym;
    bool joiningLoops = eDel->Lface != eDel->Rface();
    TessFace* newFace = nullptr;
    if (!joiningLoops && eDel->Onext != eDel)
    {
        newFace = static_cast<TessFace*>(TakePoolItem(mesh->facePool));
        if (!newFace)
            return 0;
    }

    if (joiningLoops)
        KillFace(mesh, eDel->Lface, eDel->Rface());

    if (eDel->Onext == eDel)
    {
        KillVertex(mesh, eDel->Org, nullptr);
    }
    else
    {
        eDel->Rface()->anEdge = eDel->Oprev();
        eDel->Org->anEdge = eDel->Onext;
        SpliceRings(eDel, eDel->Oprev());
        if (!joiningLoops)
            MakeFace(newFace, eDel, eDel->Lface);
    }

    if (eDelSym->Onext == eDelSym)
    {
        KillVertex(mesh, eDelSym->Org, nullptr);
        KillFace(mesh, eDelSym->Lface, nullptr);
    }
    else
    {
        eDel->Lface->anEdge = eDelSym->Oprev();
        eDelSym->Org->anEdge = eDelSym->Onext;
        SpliceRings(eDelSym, eDelSym->Oprev());
    }
    KillEdge(mesh, eDel);
    return 1;
}

TessHalfEdge* TessMeshExtendEdge(TessMesh* mesh, TessHalfEdge* eOrg)
{
    TessVertex* newVertex = static_cast<TessVertex*>(TakePoolItem(mesh->vertexPool));
    if (!newVertex)
        return nullptr;
    TessHalfEdge* eNew = MakeEdgePair(mesh, eOrg);
    if (!eNew)
    {
        ReturnPoolItem(mesh->vertexPool, newVertex);
        return nullptr;
    }
    TessHalfEdge* eNewSym = eNew->Sym;
    SpliceRings(eNew, eOrg->Lnext);
    eNew->Org = eOrg->Dst();
    MakeVertex(newVertex, eNewSym, eNew->Org);
    eNew->Lface = eNewSym->Lface = eOrg->Lface;
    return eNew;
}

TessHalfEdge* TessMeshSplitEdge(TessMesh* mesh, TessHalfEdge* eOrg)
{
    TessHalfEdge* temp = TessMeshExtendEdge(mesh, eOrg);
    if (!temp)
        return nullptr;
    TessHalfEdge* eNew = temp->Sym;
    // Disconnect eOrg from its destination and connect it to the new vertex.
    SpliceRings(eOrg->Sym, eOrg->Sym->Oprev());
    SpliceRings(eOrg->Sym, eNew);
    eOrg->Dst() = eNew->Org;
    eNew->Dst()->anEdge = eNew->Sym;
    eNew->Rface() = eOrg->Rface();
    eNew->winding = eOrg->winding;
    eNew->Sym->winding = eOrg->Sym->winding;
    return eNew;
}

TessHalfEdge* TessMeshConnect(TessMesh* mesh, TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    bool joiningLoops = eDst->Lface != eOrg->Lface;
    TessFace* newFace = nullptr;
    if (!joiningLoops && !(newFace = static_cast<TessFace*>(TakePoolItem(mesh->facePool))))
        return nullptr;
    TessHalfEdge* eNew = MakeEdgePair(mesh, eOrg);
    if (!eNew)
    {
        if (newFace)
            ReturnPoolItem(mesh->facePool, newFace);
        return nullptr;
    }
    TessHalfEdge* eNewSym = eNew->Sym;
    if (joiningLoops)
        JoinFaceLoops(mesh, eDst->Lface, eOrg->Lface);

    SpliceRings(eNew, eOrg->Lnext);
    SpliceRings(eNewSym, eDst);

    eNew->Org = eOrg->Dst();
    eNewSym->Org = eDst->Org;
    eNew->Lface = eNewSym->Lface = eOrg->Lface;

    // Make sure the old face points to a valid half-edge.
    eOrg->Lface->anEdge = eNewSym;
    if (!joiningLoops)
        SplitFaceLoops(newFace, eOrg->Lface, eNew, eNewSym);
    return eNew;
}

static int CountFaceVertices(TessFace* f)
{
    TessHalfEdge* eCur = f->anEdge;
    int n = 0;
    do
    {
        n++;
        eCur = eCur->Lnext;
    } while (eCur != f->anEdge);
    return n;
}

int TessMeshMergeConvexFaces(TessMesh* mesh, int maxVertices)
{
    for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TessHalfEdge* eCur = f->anEdge;
        TessVertex* vStart = eCur->Org;
        for (;;)
        {
            TessHalfEdge* eNext = eCur->Lnext;
            TessHalfEdge* eSym = eCur->Sym;
            bool merged = false;
            // An edge with f on both sides is no merge: deleting it would split f.
            if (eSym->Lface && eSym->Lface != f && eSym->Lface->inside)
            {
                int curCount = CountFaceVertices(f);
                int symCount = CountFaceVertices(eSym->Lface);
                if (curCount + symCount - 2 <= maxVertices &&
                    IsCounterClockwise(eCur->Lprev()->Org, eCur->Org, eSym->Lnext->Lnext->Org) &&
                    IsCounterClockwise(eSym->Lprev()->Org, eSym->Org, eCur->Lnext->Lnext->Org))
                {
                    eNext = eSym->Lnext;
                    if (!TessMeshDeleteEdge(mesh, eSym))
                        return 0;
                    merged = true;
                }
            }
            if (!merged && eCur->Lnext->Org == vStart)
                break;
            eCur = eNext;
        }
    }
    return 1;
}

int TessMeshMarkBoundaryEdges(TessMesh* mesh, int value, bool keepOnlyBoundary)
{
    TessHalfEdge* eNext;
    for (TessHalfEdge* e = mesh->eHead().next; e != &mesh->eHead(); e = eNext)
    {
        eNext = e->next;
        if (e->Rface()->inside != e->Lface->inside)
        {
            e->winding = e->Lface->inside ? value : -value;
        }
        else if (!keepOnlyBoundary)
        {
            e->winding = 0;
        }
        else if (!TessMeshDeleteEdge(mesh, e))
        {
            return 0;
        }
    }
    return 1;
}

int TessMeshTriangulateMonotoneFace(TessMesh* mesh, TessFace* face)
{
    TessHalfEdge* up = face->anEdge;
    // A face of fewer than three edges has nothing to cut.
    if (up->Lnext == up || up->Lnext->Lnext == up)
        return 1;
    // Find the half-edge whose origin is the rightmost vertex. The walks are bounded by the face's
    // size so that a face of coincident vertices cannot turn them round forever.
    int size = CountFaceVertices(face);
    for (int i = 0; i < size && VertexLeq(up->Dst(), up->Org); i++)
        up = up->Lprev();
    for (int i = 0; i < size && VertexLeq(up->Org, up->Dst()); i++)
        up = up->Lnext;
    TessHalfEdge* lo = up->Lprev();

    while (up->Lnext != lo)
    {
        if (VertexLeq(up->Dst(), lo->Org))
        {
            // up's destination is on the left: triangles from lo's origin are safe.
            while (lo->Lnext != up && (EdgeGoesLeft(lo->Lnext) || EdgeSide(lo->Org, lo->Dst(), lo->Lnext->Dst()) <= 0))
            {
                TessHalfEdge* temp = TessMeshConnect(mesh, lo->Lnext, lo);
                if (!temp)
                    return 0;
                lo = temp->Sym;
            }
            lo = lo->Lprev();
        }
        else
        {
            // lo's origin is on the left: counter-clockwise triangles from up's destination.
            while (lo->Lnext != up && (EdgeGoesRight(up->Lprev()) || EdgeSide(up->Dst(), up->Org, up->Lprev()->Org) >= 0))
            {
                TessHalfEdge* temp = TessMeshConnect(mesh, up, up->Lprev());
                if (!temp)
                    return 0;
                up = temp->Sym;
            }
            up = up->Lnext;
        }
    }

    // lo's origin is the leftmost vertex: fan the rest from it.
    while (lo->Lnext->Lnext != up)
    {
        TessHalfEdge* temp = TessMeshConnect(mesh, lo->Lnext, lo);
        if (!temp)
            return 0;
        lo = temp->Sym;
    }
    return 1;
}

int TessMeshTriangulateInterior(TessMesh* mesh)
{
    TessFace* next;
    for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = next)
    {
        // Faces made meanwhile go before f in the list: they are not revisited.
        next = f->next;
        if (f->inside && !TessMeshTriangulateMonotoneFace(mesh, f))
            return 0;
    }
    return 1;
}
