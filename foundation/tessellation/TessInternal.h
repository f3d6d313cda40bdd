#pragma once
// The tessellator's records: bucket pools, the half-edge mesh, the sweep's dictionary and priority
// queue. Used only by the files of this folder.
#include "foundation/tessellation/PolygonTessellator.h"

#include <cstdint>

struct TessHalfEdge;
struct SweepRegion;

// Thrown on any allocation failure inside a tessellation (and, as TessSweepBroken, when the sweep
// cannot go on); caught by PolygonTessellator::Tessellate.
// Everything it leaves behind lives in pools and records the tessellator frees itself.
struct TessOutOfMemory
{
};

// Thrown when rounding has left the dictionary in an order the sweep cannot continue from (a walk
// past a sentinel): the tessellation fails instead of reading past the dictionary's ends.
struct TessSweepBroken : TessOutOfMemory
{
};

// ---- bucket pools ----

struct TessBucket
{
    TessBucket* previous;
};

struct TessBucketPool
{
    const char* name;
    void* freeList;
    TessBucket* buckets;
    unsigned itemSize;
    unsigned itemsPerBucket;
    const PolygonTessellatorAlloc* alloc;
};

void* TessAllocate(const PolygonTessellatorAlloc* alloc, size_t size);
void* TessReallocate(const PolygonTessellatorAlloc* alloc, void* pointer, size_t size);
void TessRelease(const PolygonTessellatorAlloc* alloc, void* pointer);

int ClampBucketSize(int size, int fallback);
TessBucketPool* CreateBucketPool(const PolygonTessellatorAlloc* alloc, const char* name, unsigned itemSize, unsigned itemsPerBucket);
void* TakePoolItem(TessBucketPool* pool);
void ReturnPoolItem(TessBucketPool* pool, void* item);
void DestroyBucketPool(TessBucketPool* pool);

// ---- the half-edge mesh ----

struct TessVertex
{
    TessVertex* next;
    TessVertex* prev;
    TessHalfEdge* anEdge;
    float coords[3];
    float s, t;
    int pqHandle;
    int n;
};

struct TessFace
{
    TessFace* next;
    TessFace* prev;
    TessHalfEdge* anEdge;
    TessFace* trail;
    int n;
    uint8_t marked;
    uint8_t inside;
};

struct TessHalfEdge
{
    TessHalfEdge* next;   // the edge list holds the first half of each pair
    TessHalfEdge* Sym;
    TessHalfEdge* Onext;
    TessHalfEdge* Lnext;
    TessVertex* Org;
    TessFace* Lface;
    SweepRegion* activeRegion;
    int winding;

    TessVertex*& Dst() { return Sym->Org; }
    TessFace*& Rface() { return Sym->Lface; }
    TessHalfEdge* Oprev() const { return Sym->Lnext; }
    TessHalfEdge* Lprev() const { return Onext->Sym; }
    TessHalfEdge* Rprev() const { return Sym->Onext; }
    TessHalfEdge* Dnext() const { return Rprev()->Sym; }
};

// One pool item holds both halves; the first half lies at the lower address.
struct TessEdgePair
{
    TessHalfEdge e;
    TessHalfEdge eSym;
};

struct TessMesh
{
    TessVertex vHead;
    TessFace fHead;
    TessEdgePair eHeads;
    TessBucketPool* edgePool;
    TessBucketPool* vertexPool;
    TessBucketPool* facePool;

    TessHalfEdge& eHead() { return eHeads.e; }
};

TessMesh* CreateTessMesh(const PolygonTessellatorAlloc* alloc);
void DestroyTessMesh(const PolygonTessellatorAlloc* alloc, TessMesh* mesh);

// Each returns null (or 0) on allocation failure.
TessHalfEdge* TessMeshMakeEdge(TessMesh* mesh);
int TessMeshSplice(TessMesh* mesh, TessHalfEdge* a, TessHalfEdge* b);
int TessMeshDeleteEdge(TessMesh* mesh, TessHalfEdge* e);
TessHalfEdge* TessMeshExtendEdge(TessMesh* mesh, TessHalfEdge* e);
TessHalfEdge* TessMeshSplitEdge(TessMesh* mesh, TessHalfEdge* e);
TessHalfEdge* TessMeshConnect(TessMesh* mesh, TessHalfEdge* a, TessHalfEdge* b);
int TessMeshMergeConvexFaces(TessMesh* mesh, int maxVertices);
int TessMeshMarkBoundaryEdges(TessMesh* mesh, int value, bool keepOnlyBoundary);
int TessMeshTriangulateMonotoneFace(TessMesh* mesh, TessFace* face);
int TessMeshTriangulateInterior(TessMesh* mesh);

// ---- sweep order and geometry (on s and t) ----

inline bool VertexEq(const TessVertex* u, const TessVertex* v) { return u->s == v->s && u->t == v->t; }
inline bool VertexLeq(const TessVertex* u, const TessVertex* v) { return u->s < v->s || (u->s == v->s && u->t <= v->t); }
inline bool VertexLeqT(const TessVertex* u, const TessVertex* v) { return u->t < v->t || (u->t == v->t && u->s <= v->s); }
inline bool EdgeGoesLeft(TessHalfEdge* e) { return VertexLeq(e->Dst(), e->Org); }
inline bool EdgeGoesRight(TessHalfEdge* e) { return VertexLeq(e->Org, e->Dst()); }

double EdgeDistance(const TessVertex* u, const TessVertex* v, const TessVertex* w);
double EdgeSide(const TessVertex* u, const TessVertex* v, const TessVertex* w);
double EdgeDistanceT(const TessVertex* u, const TessVertex* v, const TessVertex* w);
double EdgeSideT(const TessVertex* u, const TessVertex* v, const TessVertex* w);
bool IsCounterClockwise(const TessVertex* u, const TessVertex* v, const TessVertex* w);
void EdgeIntersection(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2, TessVertex* v);

// ---- the sweep's records ----

// The dictionary is a doubly linked list (next/prev) with skip links above it, so that a search
// from the head takes logarithmic time; the order itself is kept by the list alone.
constexpr int kTessDictLevels = 12;

struct TessDictNode
{
    SweepRegion* key;
    TessDictNode* next;
    TessDictNode* prev;
    int levels;                                   // skip levels this node takes part in (0..)
    TessDictNode* skipNext[kTessDictLevels];
    TessDictNode* skipPrev[kTessDictLevels];
};

struct TessEdgeDict
{
    TessDictNode head;
    TessBucketPool* nodePool;
    uint32_t seed;
};

struct SweepRegion
{
    TessHalfEdge* eUp;
    TessDictNode* nodeUp;
    int windingNumber;
    bool inside;
    bool sentinel;
    bool dirty;
    bool fixUpperEdge;
};

constexpr int kTessInvalidHandle = 0x0fffffff;

struct TessHeapNode
{
    int handle;
};

struct TessHeapHandle
{
    TessVertex* key;
    int node;
};

struct TessHeap
{
    TessHeapNode* nodes;
    TessHeapHandle* handles;
    int size;
    int max;
    int freeList;
    bool initialized;
};

struct TessPriorityQueue
{
    TessHeap heap;
    TessVertex** keys;
    TessVertex*** order;
    int size;
    int max;
    bool initialized;
};

// The tessellator record.
struct PolygonTessellatorState
{
    TessMesh* mesh;
    bool outOfMemory;
    float normal[3];
    float sUnit[3];
    float tUnit[3];
    float bmin[2];
    float bmax[2];
    int windingRule;
    TessEdgeDict* dict;
    TessPriorityQueue* pq;
    TessVertex* event;
    TessBucketPool* regionPool;
    float* vertices;
    int vertexCount;
    int* elements;
    int elementCount;
    PolygonTessellatorAlloc alloc;
};

// The sweep (TessSweep.cpp): computes every region's inside flag. False on an allocation failure
// of the priority queue; other failures throw TessOutOfMemory.
bool ComputeRegions(PolygonTessellatorState* tess);
void DestroyEdgeDict(PolygonTessellatorState* tess);
void DestroyPriorityQueue(PolygonTessellatorState* tess);
