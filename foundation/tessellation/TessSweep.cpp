// The tessellator's sweep: a left-to-right sweep line over the vertices that splits the plane into
// monotone regions, resolving intersections, coincidences and degeneracies on the way, and marks
// each region inside or outside by its winding number.
#include "foundation/tessellation/TessInternal.h"

#include <algorithm>
#include <cmath>

// ---- geometry ----

// The predicates work in double: the product of two small single-precision gaps underflows to
// zero in single precision, and a side test that says 0 for points that are not on the line
// breaks the sweep's ordering. Products of two floats are exact in double.
double EdgeDistance(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    double gapL = double(v->s) - u->s;
    double gapR = double(w->s) - v->s;
    if (gapL + gapR > 0)
    {
        if (gapL < gapR)
            return (double(v->t) - u->t) + (double(u->t) - w->t) * (gapL / (gapL + gapR));
        return (double(v->t) - w->t) + (double(w->t) - u->t) * (gapR / (gapL + gapR));
    }
    return 0;
}

double EdgeSide(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    double gapL = double(v->s) - u->s;
    double gapR = double(w->s) - v->s;
    if (gapL + gapR > 0)
        return (double(v->t) - w->t) * gapL + (double(v->t) - u->t) * gapR;
    return 0;
}

double EdgeDistanceT(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    double gapL = double(v->t) - u->t;
    double gapR = double(w->t) - v->t;
    if (gapL + gapR > 0)
    {
        if (gapL < gapR)
            return (double(v->s) - u->s) + (double(u->s) - w->s) * (gapL / (gapL + gapR));
        return (double(v->s) - w->s) + (double(w->s) - u->s) * (gapR / (gapL + gapR));
    }
    return 0;
}

double EdgeSideT(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    double gapL = double(v->t) - u->t;
    double gapR = double(w->t) - v->t;
    if (gapL + gapR > 0)
        return (double(v->s) - w->s) * gapL + (double(v->s) - u->s) * gapR;
    return 0;
}

bool IsCounterClockwise(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    return double(u->s) * (double(v->t) - w->t) + double(v->s) * (double(w->t) - u->t) + double(w->s) * (double(u->t) - v->t) >= 0;
}

static float Interpolate(double a, double x, double b, double y)
{
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    if (a <= b)
        return float(b == 0 ? (x + y) / 2 : x + (y - x) * (a / (a + b)));
    return float(y + (x - y) * (b / (a + b)));
}

void EdgeIntersection(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2, TessVertex* v)
{
    double z1, z2;
    if (!VertexLeq(o1, d1))
        std::swap(o1, d1);
    if (!VertexLeq(o2, d2))
        std::swap(o2, d2);
    if (!VertexLeq(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }
    if (!VertexLeq(o2, d1))
    {
        // No real intersection: the nearest guess.
        v->s = float((double(o2->s) + d1->s) / 2);
    }
    else if (VertexLeq(d1, d2))
    {
        z1 = EdgeDistance(o1, o2, d1);
        z2 = EdgeDistance(o2, d1, d2);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = Interpolate(z1, o2->s, z2, d1->s);
    }
    else
    {
        z1 = EdgeSide(o1, o2, d1);
        z2 = -EdgeSide(o1, d2, d1);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = Interpolate(z1, o2->s, z2, d2->s);
    }

    if (!VertexLeqT(o1, d1))
        std::swap(o1, d1);
    if (!VertexLeqT(o2, d2))
        std::swap(o2, d2);
    if (!VertexLeqT(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }
    if (!VertexLeqT(o2, d1))
    {
        v->t = float((double(o2->t) + d1->t) / 2);
    }
    else if (VertexLeqT(d1, d2))
    {
        z1 = EdgeDistanceT(o1, o2, d1);
        z2 = EdgeDistanceT(o2, d1, d2);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = Interpolate(z1, o2->t, z2, d1->t);
    }
    else
    {
        z1 = EdgeSideT(o1, o2, d1);
        z2 = -EdgeSideT(o1, d2, d1);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = Interpolate(z1, o2->t, z2, d2->t);
    }
}

// ---- failure ----

template <typename T>
static T* Need(T* pointer)
{
    if (!pointer)
        throw TessOutOfMemory();
    return pointer;
}

static void Need(int ok)
{
    if (!ok)
        throw TessOutOfMemory();
}

// ---- priority queue: a sorted array of the initial vertices plus a heap for later ones ----

static void HeapFloatDown(TessHeap* pq, int curr)
{
    TessHeapNode* n = pq->nodes;
    TessHeapHandle* h = pq->handles;
    int hCurr = n[curr].handle;
    for (;;)
    {
        int child = curr << 1;
        if (child < pq->size && VertexLeq(h[n[child + 1].handle].key, h[n[child].handle].key))
            ++child;
        int hChild = n[child].handle;
        if (child > pq->size || VertexLeq(h[hCurr].key, h[hChild].key))
        {
            n[curr].handle = hCurr;
            h[hCurr].node = curr;
            break;
        }
        n[curr].handle = hChild;
        h[hChild].node = curr;
        curr = child;
    }
}

static void HeapFloatUp(TessHeap* pq, int curr)
{
    TessHeapNode* n = pq->nodes;
    TessHeapHandle* h = pq->handles;
    int hCurr = n[curr].handle;
    for (;;)
    {
        int parent = curr >> 1;
        int hParent = n[parent].handle;
        if (parent == 0 || VertexLeq(h[hParent].key, h[hCurr].key))
        {
            n[curr].handle = hCurr;
            h[hCurr].node = curr;
            break;
        }
        n[curr].handle = hParent;
        h[hParent].node = curr;
        curr = parent;
    }
}

static int HeapInsert(const PolygonTessellatorAlloc* alloc, TessHeap* pq, TessVertex* key)
{
    int curr = pq->size + 1;
    if (curr * 2 > pq->max)
    {
        if (!alloc->reallocate && alloc->allocate)
            return kTessInvalidHandle;
        int newMax = pq->max << 1;
        void* nodes = TessReallocate(alloc, pq->nodes, size_t(newMax + 1) * sizeof(TessHeapNode));
        if (!nodes)
            return kTessInvalidHandle;
        pq->nodes = static_cast<TessHeapNode*>(nodes);
        void* handles = TessReallocate(alloc, pq->handles, size_t(newMax + 1) * sizeof(TessHeapHandle));
        if (!handles)
            return kTessInvalidHandle;
        pq->handles = static_cast<TessHeapHandle*>(handles);
        for (int i = pq->max + 1; i <= newMax; ++i)
            pq->handles[i] = TessHeapHandle{};
        pq->max = newMax;
    }
    pq->size = curr;
    int freeHandle;
    if (pq->freeList == 0)
    {
        freeHandle = curr;
    }
    else
    {
        freeHandle = pq->freeList;
        pq->freeList = pq->handles[freeHandle].node;
    }
    pq->nodes[curr].handle = freeHandle;
    pq->handles[freeHandle].node = curr;
    pq->handles[freeHandle].key = key;
    if (pq->initialized)
        HeapFloatUp(pq, curr);
    return freeHandle;
}

static TessVertex* HeapMinimum(const TessHeap* pq) { return pq->handles[pq->nodes[1].handle].key; }

static TessVertex* HeapExtractMin(TessHeap* pq)
{
    TessHeapNode* n = pq->nodes;
    TessHeapHandle* h = pq->handles;
    int hMin = n[1].handle;
    TessVertex* min = h[hMin].key;
    if (pq->size > 0)
    {
        n[1].handle = n[pq->size].handle;
        h[n[1].handle].node = 1;
        h[hMin].key = nullptr;
        h[hMin].node = pq->freeList;
        pq->freeList = hMin;
        if (--pq->size > 0)
            HeapFloatDown(pq, 1);
    }
    return min;
}

static void HeapDelete(TessHeap* pq, int hCurr)
{
    TessHeapNode* n = pq->nodes;
    TessHeapHandle* h = pq->handles;
    int curr = h[hCurr].node;
    n[curr].handle = n[pq->size].handle;
    h[n[curr].handle].node = curr;
    if (curr <= --pq->size)
    {
        if (curr <= 1 || VertexLeq(h[n[curr >> 1].handle].key, h[n[curr].handle].key))
            HeapFloatDown(pq, curr);
        else
            HeapFloatUp(pq, curr);
    }
    h[hCurr].key = nullptr;
    h[hCurr].node = pq->freeList;
    pq->freeList = hCurr;
}

void DestroyPriorityQueue(PolygonTessellatorState* tess)
{
    TessPriorityQueue* pq = tess->pq;
    if (!pq)
        return;
    TessRelease(&tess->alloc, pq->heap.nodes);
    TessRelease(&tess->alloc, pq->heap.handles);
    TessRelease(&tess->alloc, pq->keys);
    TessRelease(&tess->alloc, pq->order);
    TessRelease(&tess->alloc, pq);
    tess->pq = nullptr;
}

static bool CreatePriorityQueue(PolygonTessellatorState* tess, int capacity)
{
    TessPriorityQueue* pq = static_cast<TessPriorityQueue*>(TessAllocate(&tess->alloc, sizeof(TessPriorityQueue)));
    if (!pq)
        return false;
    *pq = TessPriorityQueue{};
    tess->pq = pq;
    pq->heap.max = capacity;
    pq->heap.nodes = static_cast<TessHeapNode*>(TessAllocate(&tess->alloc, size_t(capacity + 1) * sizeof(TessHeapNode)));
    pq->heap.handles = static_cast<TessHeapHandle*>(TessAllocate(&tess->alloc, size_t(capacity + 1) * sizeof(TessHeapHandle)));
    pq->keys = static_cast<TessVertex**>(TessAllocate(&tess->alloc, size_t(capacity) * sizeof(TessVertex*)));
    if (!pq->heap.nodes || !pq->heap.handles || !pq->keys)
        return false;
    // Every handle starts empty (QueueHolds reads any); entry 1's empty key makes the minimum of
    // an empty heap none.
    for (int i = 0; i <= capacity; ++i)
        pq->heap.handles[i] = TessHeapHandle{};
    pq->heap.nodes[1].handle = 1;
    pq->max = capacity;
    return true;
}

static int QueueInsert(PolygonTessellatorState* tess, TessVertex* key)
{
    TessPriorityQueue* pq = tess->pq;
    if (pq->initialized)
        return HeapInsert(&tess->alloc, &pq->heap, key);
    int curr = pq->size;
    if (curr + 1 >= pq->max)
    {
        if (!tess->alloc.reallocate && tess->alloc.allocate)
            return kTessInvalidHandle;
        int newMax = pq->max << 1;
        void* keys = TessReallocate(&tess->alloc, pq->keys, size_t(newMax) * sizeof(TessVertex*));
        if (!keys)
            return kTessInvalidHandle;
        pq->keys = static_cast<TessVertex**>(keys);
        pq->max = newMax;
    }
    pq->size = curr + 1;
    pq->keys[curr] = key;
    // Negative handles index the sorted array.
    return -(curr + 1);
}

// Sorts the keys in decreasing order (the minimum at the end) by a randomised quicksort with an
// explicit stack, then builds the heap.
static bool QueueSort(PolygonTessellatorState* tess)
{
    TessPriorityQueue* pq = tess->pq;
    pq->order = static_cast<TessVertex***>(TessAllocate(&tess->alloc, size_t(pq->size + 1) * sizeof(TessVertex**)));
    if (!pq->order)
        return false;

    auto greater = [](TessVertex* x, TessVertex* y) { return !VertexLeq(x, y); };
    auto less = [](TessVertex* x, TessVertex* y) { return !VertexLeq(y, x); };

    struct Range
    {
        TessVertex*** p;
        TessVertex*** r;
    };
    Range stack[64];
    Range* top = stack;
    unsigned seed = 2016473283u;

    TessVertex*** p = pq->order;
    TessVertex*** r = p + pq->size - 1;
    TessVertex** key = pq->keys;
    for (TessVertex*** i = p; i <= r; ++key, ++i)
        *i = key;

    top->p = p;
    top->r = r;
    ++top;
    while (--top >= stack)
    {
        p = top->p;
        r = top->r;
        while (r > p + 10)
        {
            seed = seed * 1539415821u + 1u;
            TessVertex*** i = p + seed % unsigned(r - p + 1);
            TessVertex** pivot = *i;
            *i = *p;
            *p = pivot;
            i = p - 1;
            TessVertex*** j = r + 1;
            do
            {
                do
                    ++i;
                while (greater(**i, *pivot));
                do
                    --j;
                while (less(**j, *pivot));
                std::swap(*i, *j);
            } while (i < j);
            std::swap(*i, *j);  // undo the last swap
            if (i - p < r - j)
            {
                top->p = j + 1;
                top->r = r;
                ++top;
                r = i - 1;
            }
            else
            {
                top->p = p;
                top->r = i - 1;
                ++top;
                p = j + 1;
            }
        }
        // Insertion sort of the small ranges.
        for (TessVertex*** i = p + 1; i <= r; ++i)
        {
            TessVertex** pivot = *i;
            TessVertex*** j;
            for (j = i; j > p && less(**(j - 1), *pivot); --j)
                *j = *(j - 1);
            *j = pivot;
        }
    }
    pq->max = pq->size;
    pq->initialized = true;
    for (int i = pq->heap.size; i >= 1; --i)
        HeapFloatDown(&pq->heap, i);
    pq->heap.initialized = true;
    return true;
}

static TessVertex* QueueExtractMin(TessPriorityQueue* pq)
{
    if (pq->size == 0)
        return HeapExtractMin(&pq->heap);
    TessVertex* sortMin = *(pq->order[pq->size - 1]);
    if (pq->heap.size != 0)
    {
        TessVertex* heapMin = HeapMinimum(&pq->heap);
        if (VertexLeq(heapMin, sortMin))
            return HeapExtractMin(&pq->heap);
    }
    do
        --pq->size;
    while (pq->size > 0 && *(pq->order[pq->size - 1]) == nullptr);
    return sortMin;
}

static TessVertex* QueueMinimum(TessPriorityQueue* pq)
{
    if (pq->size == 0)
        return HeapMinimum(&pq->heap);
    TessVertex* sortMin = *(pq->order[pq->size - 1]);
    if (pq->heap.size != 0)
    {
        TessVertex* heapMin = HeapMinimum(&pq->heap);
        if (VertexLeq(heapMin, sortMin))
            return heapMin;
    }
    return sortMin;
}

// Whether the vertex still waits in the queue under its handle. Heap handles start at 1 and a
// swept or deleted one holds no key; the sorted part's handles are negative.
static bool QueueHolds(const TessPriorityQueue* pq, const TessVertex* vertex)
{
    const int handle = vertex->pqHandle;
    if (handle > 0)
        return handle <= pq->heap.max && pq->heap.handles[handle].key == vertex;
    if (handle < 0)
    {
        const int curr = -(handle + 1);
        return curr < pq->max && pq->keys[curr] == vertex;
    }
    return false;
}

static void QueueDelete(TessPriorityQueue* pq, int handle)
{
    if (handle >= 0)
    {
        HeapDelete(&pq->heap, handle);
        return;
    }
    int curr = -(handle + 1);
    pq->keys[curr] = nullptr;
    while (pq->size > 0 && *(pq->order[pq->size - 1]) == nullptr)
        --pq->size;
}

// ---- edge dictionary ----

static bool EdgeOrderLeq(PolygonTessellatorState* tess, SweepRegion* reg1, SweepRegion* reg2)
{
    TessVertex* event = tess->event;
    TessHalfEdge* e1 = reg1->eUp;
    TessHalfEdge* e2 = reg2->eUp;
    if (e1->Dst() == event)
    {
        if (e2->Dst() == event)
        {
            // Both edges end at the event: sort them by slope.
            if (VertexLeq(e1->Org, e2->Org))
                return EdgeSide(e2->Dst(), e1->Org, e2->Org) <= 0;
            return EdgeSide(e1->Dst(), e2->Org, e1->Org) >= 0;
        }
        return EdgeSide(e2->Dst(), event, e2->Org) <= 0;
    }
    if (e2->Dst() == event)
        return EdgeSide(e1->Dst(), event, e1->Org) >= 0;
    double t1 = EdgeDistance(e1->Dst(), event, e1->Org);
    double t2 = EdgeDistance(e2->Dst(), event, e2->Org);
    return t1 >= t2;
}

static TessEdgeDict* CreateEdgeDict(PolygonTessellatorState* tess)
{
    TessEdgeDict* dict = static_cast<TessEdgeDict*>(TessAllocate(&tess->alloc, sizeof(TessEdgeDict)));
    if (!dict)
        return nullptr;
    dict->head.key = nullptr;
    dict->head.next = &dict->head;
    dict->head.prev = &dict->head;
    dict->head.levels = kTessDictLevels;
    for (int i = 0; i < kTessDictLevels; i++)
        dict->head.skipNext[i] = dict->head.skipPrev[i] = &dict->head;
    dict->seed = 2463534242u;
    dict->nodePool = CreateBucketPool(&tess->alloc, "Dict", sizeof(TessDictNode), unsigned(ClampBucketSize(tess->alloc.dictNodeBucketSize, 512)));
    if (!dict->nodePool)
    {
        TessRelease(&tess->alloc, dict);
        return nullptr;
    }
    return dict;
}

void DestroyEdgeDict(PolygonTessellatorState* tess)
{
    if (!tess->dict)
        return;
    DestroyBucketPool(tess->dict->nodePool);
    TessRelease(&tess->alloc, tess->dict);
    tess->dict = nullptr;
}

static TessDictNode* DictInsertBefore(PolygonTessellatorState* tess, TessDictNode* node, SweepRegion* key)
{
    TessEdgeDict* dict = tess->dict;
    TessDictNode* head = &dict->head;
    do
        node = node->prev;
    while (node->key != nullptr && !EdgeOrderLeq(tess, node->key, key));

    TessDictNode* newNode = Need(static_cast<TessDictNode*>(TakePoolItem(dict->nodePool)));
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;

    // Skip levels: each further level with odds 1/2 (xorshift). The nearest node before the new
    // one that takes part in a level is found by walking back the list.
    uint32_t x = dict->seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    dict->seed = x;
    int levels = 0;
    while (levels < kTessDictLevels && (x & (1u << levels)))
        levels++;
    newNode->levels = levels;
    TessDictNode* before = node;
    for (int level = 0; level < levels; level++)
    {
        while (before != head && before->levels <= level)
            before = before->prev;
        TessDictNode* after = before->skipNext[level];
        newNode->skipNext[level] = after;
        newNode->skipPrev[level] = before;
        before->skipNext[level] = newNode;
        after->skipPrev[level] = newNode;
    }
    return newNode;
}

// The first node (from the head) whose region the searched one is ordered before or equal to, or
// the head.
static TessDictNode* DictSearch(PolygonTessellatorState* tess, SweepRegion* key)
{
    TessDictNode* head = &tess->dict->head;
    TessDictNode* node = head;
    for (int level = kTessDictLevels - 1; level >= 0; level--)
    {
        for (;;)
        {
            TessDictNode* next = node->skipNext[level];
            if (next == head || EdgeOrderLeq(tess, key, next->key))
                break;
            node = next;
        }
    }
    do
        node = node->next;
    while (node->key != nullptr && !EdgeOrderLeq(tess, key, node->key));
    return node;
}

static void DictDelete(PolygonTessellatorState* tess, TessDictNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    for (int level = 0; level < node->levels; level++)
    {
        node->skipPrev[level]->skipNext[level] = node->skipNext[level];
        node->skipNext[level]->skipPrev[level] = node->skipPrev[level];
    }
    ReturnPoolItem(tess->dict->nodePool, node);
}

static SweepRegion* RegionBelowOrNone(SweepRegion* r) { return r->nodeUp->prev->key; }
static SweepRegion* RegionAboveOrNone(SweepRegion* r) { return r->nodeUp->next->key; }
static SweepRegion* RegionBelow(SweepRegion* r)
{
    SweepRegion* below = r->nodeUp->prev->key;
    if (!below)
        throw TessSweepBroken();
    return below;
}
static SweepRegion* RegionAbove(SweepRegion* r)
{
    SweepRegion* above = r->nodeUp->next->key;
    if (!above)
        throw TessSweepBroken();
    return above;
}

// ---- the sweep ----

static void ProcessEvent(PolygonTessellatorState* tess, TessVertex* vEvent);

static void AddWinding(TessHalfEdge* eDst, TessHalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->Sym->winding += eSrc->Sym->winding;
}

static bool IsWindingInside(const PolygonTessellatorState* tess, int n)
{
    switch (tess->windingRule)
    {
        case kTessWindingOdd: return (n & 1) != 0;
        case kTessWindingNonZero: return n != 0;
        case kTessWindingPositive: return n > 0;
        case kTessWindingNegative: return n < 0;
        case kTessWindingAbsGeqTwo: return n >= 2 || n <= -2;
        default: return false;
    }
}

static void SpliceMergeVertices(PolygonTessellatorState* tess, TessHalfEdge* e1, TessHalfEdge* e2)
{
    Need(TessMeshSplice(tess->mesh, e1, e2));
}

static void DeleteRegion(PolygonTessellatorState* tess, SweepRegion* reg)
{
    reg->eUp->activeRegion = nullptr;
    DictDelete(tess, reg->nodeUp);
    ReturnPoolItem(tess->regionPool, reg);
}

// Replaces a region's temporary upper edge by newEdge.
static void FixUpperEdge(PolygonTessellatorState* tess, SweepRegion* reg, TessHalfEdge* newEdge)
{
    Need(TessMeshDeleteEdge(tess->mesh, reg->eUp));
    reg->fixUpperEdge = false;
    reg->eUp = newEdge;
    newEdge->activeRegion = reg;
}

static SweepRegion* TopLeftRegion(PolygonTessellatorState* tess, SweepRegion* reg)
{
    TessVertex* org = reg->eUp->Org;
    do
        reg = RegionAbove(reg);
    while (reg->eUp->Org == org);
    // A temporary edge is replaced now: the vertex it was made for has real edges by now.
    if (reg->fixUpperEdge)
    {
        TessHalfEdge* e = Need(TessMeshConnect(tess->mesh, RegionBelow(reg)->eUp->Sym, reg->eUp->Lnext));
        FixUpperEdge(tess, reg, e);
        reg = RegionAbove(reg);
    }
    return reg;
}

static SweepRegion* TopRightRegion(SweepRegion* reg)
{
    TessVertex* dst = reg->eUp->Dst();
    do
        reg = RegionAbove(reg);
    while (reg->eUp->Dst() == dst);
    return reg;
}

// A region of winding 0, outside, below the upper edge eUp, entered in the dictionary before `node`.
static SweepRegion* NewRegion(PolygonTessellatorState* tess, TessDictNode* node, TessHalfEdge* eUp, bool sentinel)
{
    SweepRegion* reg = Need(static_cast<SweepRegion*>(TakePoolItem(tess->regionPool)));
    reg->eUp = eUp;
    reg->windingNumber = 0;
    reg->inside = false;
    reg->fixUpperEdge = false;
    reg->sentinel = sentinel;
    reg->dirty = false;
    reg->nodeUp = nullptr;
    reg->nodeUp = DictInsertBefore(tess, node, reg);
    return reg;
}

static SweepRegion* AddRegionBelow(PolygonTessellatorState* tess, SweepRegion* regAbove, TessHalfEdge* eNewUp)
{
    SweepRegion* regNew = NewRegion(tess, regAbove->nodeUp, eNewUp, false);
    eNewUp->activeRegion = regNew;
    return regNew;
}

static void ComputeWinding(PolygonTessellatorState* tess, SweepRegion* reg)
{
    reg->windingNumber = RegionAbove(reg)->windingNumber + reg->eUp->winding;
    reg->inside = IsWindingInside(tess, reg->windingNumber);
}

static void FinishRegion(PolygonTessellatorState* tess, SweepRegion* reg)
{
    TessHalfEdge* e = reg->eUp;
    TessFace* f = e->Lface;
    f->inside = reg->inside;
    f->anEdge = e;  // the triangulation starts here
    DeleteRegion(tess, reg);
}

// Finishes the regions from regFirst down to regLast (or as far as the edges share an origin);
// returns the last edge reached.
static TessHalfEdge* FinishLeftRegions(PolygonTessellatorState* tess, SweepRegion* regFirst, SweepRegion* regLast)
{
    SweepRegion* regPrev = regFirst;
    TessHalfEdge* ePrev = regFirst->eUp;
    while (regPrev != regLast)
    {
        regPrev->fixUpperEdge = false;
        SweepRegion* reg = RegionBelow(regPrev);
        TessHalfEdge* e = reg->eUp;
        if (e->Org != ePrev->Org)
        {
            if (!reg->fixUpperEdge)
            {
                FinishRegion(tess, regPrev);
                break;
            }
            // The lower region's temporary edge is replaced by one that joins the two.
            e = Need(TessMeshConnect(tess->mesh, ePrev->Lprev(), e->Sym));
            FixUpperEdge(tess, reg, e);
        }
        // ePrev's Onext becomes e.
        if (ePrev->Onext != e)
        {
            SpliceMergeVertices(tess, e->Oprev(), e);
            SpliceMergeVertices(tess, ePrev, e);
        }
        FinishRegion(tess, regPrev);
        ePrev = reg->eUp;
        regPrev = reg;
    }
    return ePrev;
}

static bool CheckForRightSplice(PolygonTessellatorState* tess, SweepRegion* regUp);
static void WalkDirtyRegions(PolygonTessellatorState* tess, SweepRegion* regUp);

// Adds a region below regUp for every right-going edge from eFirst to eLast (counter-clockwise,
// eLast excluded), fixes their windings, and walks the dirty regions when cleanUp is set.
static void AddRightEdges(PolygonTessellatorState* tess, SweepRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast,
                          TessHalfEdge* eTopLeft, bool cleanUp)
{
    TessHalfEdge* e = eFirst;
    do
    {
        AddRegionBelow(tess, regUp, e->Sym);
        e = e->Onext;
    } while (e != eLast);

    if (!eTopLeft)
        eTopLeft = RegionBelow(regUp)->eUp->Rprev();
    SweepRegion* regPrev = regUp;
    TessHalfEdge* ePrev = eTopLeft;
    bool firstTime = true;
    for (;;)
    {
        SweepRegion* reg = RegionBelow(regPrev);
        e = reg->eUp->Sym;
        if (e->Org != ePrev->Org)
            break;
        if (e->Onext != ePrev)
        {
            // Unlink e from its place and link it again below ePrev.
            SpliceMergeVertices(tess, e->Oprev(), e);
            SpliceMergeVertices(tess, ePrev->Oprev(), e);
        }
        reg->windingNumber = regPrev->windingNumber - e->winding;
        reg->inside = IsWindingInside(tess, reg->windingNumber);
        regPrev->dirty = true;
        if (!firstTime && CheckForRightSplice(tess, regPrev))
        {
            AddWinding(e, ePrev);
            DeleteRegion(tess, regPrev);
            Need(TessMeshDeleteEdge(tess->mesh, ePrev));
        }
        firstTime = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->dirty = true;
    if (cleanUp)
        WalkDirtyRegions(tess, regPrev);
}

static void IntersectionCoordinates(TessVertex* isect, TessVertex* orgUp, TessVertex* dstUp, TessVertex* orgLo, TessVertex* dstLo)
{
    isect->coords[0] = isect->coords[1] = isect->coords[2] = 0;
    TessVertex* ends[2][2] = {{orgUp, dstUp}, {orgLo, dstLo}};
    for (auto& edge : ends)
    {
        TessVertex* org = edge[0];
        TessVertex* dst = edge[1];
        float d1 = std::fabs(org->s - isect->s) + std::fabs(org->t - isect->t);
        float d2 = std::fabs(dst->s - isect->s) + std::fabs(dst->t - isect->t);
        float sum = d1 + d2;
        // An edge of no length: both ends weigh the same.
        float w0 = sum > 0 ? 0.5f * d2 / sum : 0.25f;
        float w1 = sum > 0 ? 0.5f * d1 / sum : 0.25f;
        for (int i = 0; i < 3; i++)
            isect->coords[i] += w0 * org->coords[i] + w1 * dst->coords[i];
    }
}

static bool CheckForRightSplice(PolygonTessellatorState* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    if (VertexLeq(eUp->Org, eLo->Org))
    {
        if (EdgeSide(eLo->Dst(), eUp->Org, eLo->Org) > 0)
            return false;
        // eUp's origin lies below eLo.
        if (!VertexEq(eUp->Org, eLo->Org))
        {
            Need(TessMeshSplitEdge(tess->mesh, eLo->Sym));
            SpliceMergeVertices(tess, eUp, eLo->Oprev());
            regUp->dirty = regLo->dirty = true;
        }
        else if (eUp->Org != eLo->Org)
        {
            // The same position: merge the vertices, dropping eUp's origin (from the queue too,
            // when it is still there: a vertex that an edge split made, or one already swept, is
            // not, and deleting its handle would take another vertex's place).
            if (QueueHolds(tess->pq, eUp->Org))
                QueueDelete(tess->pq, eUp->Org->pqHandle);
            SpliceMergeVertices(tess, eLo->Oprev(), eUp);
        }
    }
    else
    {
        if (EdgeSide(eUp->Dst(), eLo->Org, eUp->Org) < 0)
            return false;
        // eLo's origin lies above eUp: splice it into eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = true;
        Need(TessMeshSplitEdge(tess->mesh, eUp->Sym));
        SpliceMergeVertices(tess, eLo->Oprev(), eUp);
    }
    return true;
}

static bool CheckForLeftSplice(PolygonTessellatorState* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    if (VertexLeq(eUp->Dst(), eLo->Dst()))
    {
        if (EdgeSide(eUp->Dst(), eLo->Dst(), eUp->Org) < 0)
            return false;
        // eLo's destination lies above eUp: splice it into eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = true;
        TessHalfEdge* e = Need(TessMeshSplitEdge(tess->mesh, eUp));
        SpliceMergeVertices(tess, eLo->Sym, e);
        e->Lface->inside = regUp->inside;
    }
    else
    {
        if (EdgeSide(eLo->Dst(), eUp->Dst(), eLo->Org) > 0)
            return false;
        // eUp's destination lies below eLo: splice it into eLo.
        regUp->dirty = regLo->dirty = true;
        TessHalfEdge* e = Need(TessMeshSplitEdge(tess->mesh, eLo));
        SpliceMergeVertices(tess, eUp->Lnext, eLo->Sym);
        e->Rface()->inside = regUp->inside;
    }
    return true;
}

// Checks the upper and lower edges of regUp for an intersection and resolves it. True when the
// processing was restarted (recursively).
static bool ResolveIntersection(PolygonTessellatorState* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    TessVertex* orgUp = eUp->Org;
    TessVertex* orgLo = eLo->Org;
    TessVertex* dstUp = eUp->Dst();
    TessVertex* dstLo = eLo->Dst();

    if (orgUp == orgLo)
        return false;  // the right ends are the same
    float tMinUp = std::min(orgUp->t, dstUp->t);
    float tMaxLo = std::max(orgLo->t, dstLo->t);
    if (tMinUp > tMaxLo)
        return false;  // the t ranges do not overlap
    if (VertexLeq(orgUp, orgLo))
    {
        if (EdgeSide(dstLo, orgUp, orgLo) > 0)
            return false;
    }
    else
    {
        if (EdgeSide(dstUp, orgLo, orgUp) < 0)
            return false;
    }

    // The edges intersect, at least marginally.
    TessVertex isect{};
    EdgeIntersection(dstUp, orgUp, dstLo, orgLo, &isect);
    // Keep the point inside the sweep's reach: not left of the event, not right of the nearer
    // right end.
    if (VertexLeq(&isect, tess->event))
    {
        isect.s = tess->event->s;
        isect.t = tess->event->t;
    }
    TessVertex* orgMin = VertexLeq(orgUp, orgLo) ? orgUp : orgLo;
    if (VertexLeq(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }

    if (VertexEq(&isect, orgUp) || VertexEq(&isect, orgLo))
    {
        // At one of the right ends.
        CheckForRightSplice(tess, regUp);
        return false;
    }

    if ((!VertexEq(dstUp, tess->event) && EdgeSide(dstUp, tess->event, &isect) >= 0) ||
        (!VertexEq(dstLo, tess->event) && EdgeSide(dstLo, tess->event, &isect) <= 0))
    {
        // Rounding put the new upper or lower edge on the wrong side of the event, or through it.
        if (dstLo == tess->event)
        {
            // Splice dstLo into eUp and process the new regions.
            Need(TessMeshSplitEdge(tess->mesh, eUp->Sym));
            SpliceMergeVertices(tess, eLo->Sym, eUp);
            regUp = TopLeftRegion(tess, regUp);
            eUp = RegionBelow(regUp)->eUp;
            FinishLeftRegions(tess, RegionBelow(regUp), regLo);
            AddRightEdges(tess, regUp, eUp->Oprev(), eUp, eUp, true);
            return true;
        }
        if (dstUp == tess->event)
        {
            // Splice dstUp into eLo and process the new regions.
            Need(TessMeshSplitEdge(tess->mesh, eLo->Sym));
            SpliceMergeVertices(tess, eUp->Lnext, eLo->Oprev());
            regLo = regUp;
            regUp = TopRightRegion(regUp);
            TessHalfEdge* e = RegionBelow(regUp)->eUp->Rprev();
            regLo->eUp = eLo->Oprev();
            eLo = FinishLeftRegions(tess, regLo, nullptr);
            AddRightEdges(tess, regUp, eLo->Onext, eUp->Rprev(), e, true);
            return true;
        }
        // Split whichever edge passes on the wrong side of the event; connecting the right
        // vertex splices it in.
        if (EdgeSide(dstUp, tess->event, &isect) >= 0)
        {
            RegionAbove(regUp)->dirty = regUp->dirty = true;
            Need(TessMeshSplitEdge(tess->mesh, eUp->Sym));
            eUp->Org->s = tess->event->s;
            eUp->Org->t = tess->event->t;
        }
        if (EdgeSide(dstLo, tess->event, &isect) <= 0)
        {
            regUp->dirty = regLo->dirty = true;
            Need(TessMeshSplitEdge(tess->mesh, eLo->Sym));
            eLo->Org->s = tess->event->s;
            eLo->Org->t = tess->event->t;
        }
        return false;
    }

    // General case: split both edges and splice them into one new vertex.
    Need(TessMeshSplitEdge(tess->mesh, eUp->Sym));
    Need(TessMeshSplitEdge(tess->mesh, eLo->Sym));
    SpliceMergeVertices(tess, eLo->Oprev(), eUp);
    eUp->Org->s = isect.s;
    eUp->Org->t = isect.t;
    eUp->Org->pqHandle = QueueInsert(tess, eUp->Org);
    if (eUp->Org->pqHandle == kTessInvalidHandle)
    {
        DestroyPriorityQueue(tess);
        throw TessOutOfMemory();
    }
    IntersectionCoordinates(eUp->Org, orgUp, dstUp, orgLo, dstLo);
    RegionAbove(regUp)->dirty = regUp->dirty = regLo->dirty = true;
    return false;
}

static void WalkDirtyRegions(PolygonTessellatorState* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(regUp);
    for (;;)
    {
        // Find the lowest dirty region (the walk goes bottom up).
        while (regLo->dirty)
        {
            regUp = regLo;
            regLo = RegionBelow(regLo);
        }
        if (!regUp->dirty)
        {
            regLo = regUp;
            regUp = RegionAboveOrNone(regUp);
            if (regUp == nullptr || !regUp->dirty)
                return;
        }
        regUp->dirty = false;
        TessHalfEdge* eUp = regUp->eUp;
        TessHalfEdge* eLo = regLo->eUp;

        if (eUp->Dst() != eLo->Dst())
        {
            // The edge order must hold at the destinations.
            if (CheckForLeftSplice(tess, regUp))
            {
                // A temporary edge is no longer needed once its vertex got a real one.
                if (regLo->fixUpperEdge)
                {
                    DeleteRegion(tess, regLo);
                    Need(TessMeshDeleteEdge(tess->mesh, eLo));
                    regLo = RegionBelow(regUp);
                    eLo = regLo->eUp;
                }
                else if (regUp->fixUpperEdge)
                {
                    DeleteRegion(tess, regUp);
                    Need(TessMeshDeleteEdge(tess->mesh, eUp));
                    regUp = RegionAbove(regLo);
                    eUp = regUp->eUp;
                }
            }
        }
        if (eUp->Org != eLo->Org)
        {
            if (eUp->Dst() != eLo->Dst() && !regUp->fixUpperEdge && !regLo->fixUpperEdge &&
                (eUp->Dst() == tess->event || eLo->Dst() == tess->event))
            {
                if (ResolveIntersection(tess, regUp))
                    return;
            }
            else
            {
                CheckForRightSplice(tess, regUp);
            }
        }
        if (eUp->Org == eLo->Org && eUp->Dst() == eLo->Dst())
        {
            // A loop of two edges: drop it.
            AddWinding(eLo, eUp);
            DeleteRegion(tess, regUp);
            Need(TessMeshDeleteEdge(tess->mesh, eUp));
            regUp = RegionAbove(regLo);
        }
    }
}

// The event has only left-going edges: it closes regions.
static void ConnectRightVertex(PolygonTessellatorState* tess, SweepRegion* regUp, TessHalfEdge* eBottomLeft)
{
    TessHalfEdge* eTopLeft = eBottomLeft->Onext;
    SweepRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    bool degenerate = false;

    if (eUp->Dst() != eLo->Dst())
        ResolveIntersection(tess, regUp);

    // The upper or lower edge may pass through the event now, or meet the new intersection.
    if (VertexEq(eUp->Org, tess->event))
    {
        SpliceMergeVertices(tess, eTopLeft->Oprev(), eUp);
        regUp = TopLeftRegion(tess, regUp);
        eTopLeft = RegionBelow(regUp)->eUp;
        FinishLeftRegions(tess, RegionBelow(regUp), regLo);
        degenerate = true;
    }
    if (VertexEq(eLo->Org, tess->event))
    {
        SpliceMergeVertices(tess, eBottomLeft, eLo->Oprev());
        eBottomLeft = FinishLeftRegions(tess, regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        AddRightEdges(tess, regUp, eBottomLeft->Onext, eTopLeft, eTopLeft, true);
        return;
    }

    // A temporary edge to the nearer of the two right ends.
    TessHalfEdge* eNew = VertexLeq(eLo->Org, eUp->Org) ? eLo->Oprev() : eUp;
    eNew = Need(TessMeshConnect(tess->mesh, eBottomLeft->Lprev(), eNew));
    // No clean-up yet: the new edge must be marked temporary first.
    AddRightEdges(tess, regUp, eNew, eNew->Onext, eNew->Onext, false);
    eNew->Sym->activeRegion->fixUpperEdge = true;
    WalkDirtyRegions(tess, regUp);
}

// The event lies on the upper edge of regUp.
static void ConnectDegenerate(PolygonTessellatorState* tess, SweepRegion* regUp, TessVertex* vEvent)
{
    TessHalfEdge* e = regUp->eUp;
    if (VertexEq(e->Org, vEvent))
    {
        // An unprocessed vertex: merge and wait for it to leave the queue.
        SpliceMergeVertices(tess, e, vEvent->anEdge);
        return;
    }
    if (!VertexEq(e->Dst(), vEvent))
    {
        // Splice the event into the edge that passes through it.
        Need(TessMeshSplitEdge(tess->mesh, e->Sym));
        if (regUp->fixUpperEdge)
        {
            // The rest of the temporary edge is not needed.
            Need(TessMeshDeleteEdge(tess->mesh, e->Onext));
            regUp->fixUpperEdge = false;
        }
        SpliceMergeVertices(tess, vEvent->anEdge, e);
        ProcessEvent(tess, vEvent);
        return;
    }

    // The event equals the already processed destination: add its right-going edges.
    regUp = TopRightRegion(regUp);
    SweepRegion* reg = RegionBelow(regUp);
    TessHalfEdge* eTopRight = reg->eUp->Sym;
    TessHalfEdge* eTopLeft = eTopRight->Onext;
    TessHalfEdge* eLast = eTopLeft;
    if (reg->fixUpperEdge)
    {
        // Its only right-going edge was temporary: real ones replace it.
        DeleteRegion(tess, reg);
        Need(TessMeshDeleteEdge(tess->mesh, eTopRight));
        eTopRight = eTopLeft->Oprev();
    }
    SpliceMergeVertices(tess, vEvent->anEdge, eTopRight);
    if (!EdgeGoesLeft(eTopLeft))
        eTopLeft = nullptr;  // no left-going edges
    AddRightEdges(tess, regUp, eTopRight->Onext, eLast, eTopLeft, true);
}

// Of two edges leaving v to the right: whether e turns clockwise from f (lies below it).
static bool IsStrictlyBelow(const TessVertex* v, TessHalfEdge* e, TessHalfEdge* f)
{
    const TessVertex* a = e->Dst();
    const TessVertex* b = f->Dst();
    double cross = (double(a->s) - v->s) * (double(b->t) - v->t) - (double(a->t) - v->t) * (double(b->s) - v->s);
    return cross > 0;
}

// The event has only right-going edges.
static void ConnectLeftVertex(PolygonTessellatorState* tess, TessVertex* vEvent)
{
    SweepRegion tmp{};
    tmp.eUp = vEvent->anEdge->Sym;
    SweepRegion* regUp = DictSearch(tess, &tmp)->key;
    if (!regUp)
        return;
    SweepRegion* regLo = RegionBelowOrNone(regUp);
    if (!regLo)
        return;  // all input on one line
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;

    if (EdgeSide(eUp->Dst(), vEvent, eUp->Org) == 0)
    {
        ConnectDegenerate(tess, regUp, vEvent);
        return;
    }

    // Connect to the nearer of the two left ends.
    SweepRegion* reg = VertexLeq(eLo->Dst(), eUp->Dst()) ? regUp : regLo;
    if (regUp->inside || reg->fixUpperEdge)
    {
        // The new edge goes left: it belongs in the wedge between v's topmost and bottommost
        // right-going edges. Entering it there keeps v's ring in the order the dictionary will
        // have, so that adding the right-going edges need not reorder the ring (each reordering
        // joins and splits the large faces on both sides).
        TessHalfEdge* bottom = vEvent->anEdge;
        TessHalfEdge* top = vEvent->anEdge;
        for (TessHalfEdge* e = vEvent->anEdge->Onext; e != vEvent->anEdge; e = e->Onext)
        {
            if (IsStrictlyBelow(vEvent, e, bottom))
                bottom = e;
            if (IsStrictlyBelow(vEvent, top, e))
                top = e;
        }
        TessHalfEdge* eNew;
        if (reg == regUp)
            eNew = Need(TessMeshConnect(tess->mesh, bottom->Sym, eUp->Lnext));
        else
            eNew = Need(TessMeshConnect(tess->mesh, eLo->Dnext(), top))->Sym;
        if (reg->fixUpperEdge)
            FixUpperEdge(tess, reg, eNew);
        else
            ComputeWinding(tess, AddRegionBelow(tess, regUp, eNew));
        ProcessEvent(tess, vEvent);
    }
    else
    {
        // The vertex lies outside: it needs no connection to the rest.
        AddRightEdges(tess, regUp, vEvent->anEdge, vEvent->anEdge, nullptr, true);
    }
}

static void ProcessEvent(PolygonTessellatorState* tess, TessVertex* vEvent)
{
    tess->event = vEvent;

    // A left-going edge already in the dictionary saves the search.
    TessHalfEdge* e = vEvent->anEdge;
    while (e->activeRegion == nullptr)
    {
        e = e->Onext;
        if (e == vEvent->anEdge)
        {
            ConnectLeftVertex(tess, vEvent);
            return;
        }
    }

    // Finish the regions that close at the event, then add its right-going edges.
    SweepRegion* regUp = TopLeftRegion(tess, e->activeRegion);
    SweepRegion* reg = RegionBelow(regUp);
    TessHalfEdge* eTopLeft = reg->eUp;
    TessHalfEdge* eBottomLeft = FinishLeftRegions(tess, reg, nullptr);

    if (eBottomLeft->Onext == eTopLeft)
        ConnectRightVertex(tess, regUp, eBottomLeft);
    else
        AddRightEdges(tess, regUp, eBottomLeft->Onext, eTopLeft, eTopLeft, true);
}

static void AddSentinel(PolygonTessellatorState* tess, float smin, float smax, float t)
{
    TessHalfEdge* e = Need(TessMeshMakeEdge(tess->mesh));
    e->Org->s = smax;
    e->Org->t = t;
    e->Dst()->s = smin;
    e->Dst()->t = t;
    tess->event = e->Dst();
    NewRegion(tess, &tess->dict->head, e, true);
}

static void RemoveDegenerateEdges(PolygonTessellatorState* tess)
{
    TessHalfEdge* eHead = &tess->mesh->eHead();
    TessHalfEdge* eNext;
    for (TessHalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        TessHalfEdge* eLnext = e->Lnext;
        if (VertexEq(e->Org, e->Dst()) && e->Lnext->Lnext != e)
        {
            // An edge of no length in a contour of three or more edges.
            SpliceMergeVertices(tess, eLnext, e);
            Need(TessMeshDeleteEdge(tess->mesh, e));
            e = eLnext;
            eLnext = e->Lnext;
        }
        if (eLnext->Lnext == e)
        {
            // A contour of one or two edges.
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->Sym)
                    eNext = eNext->next;
                Need(TessMeshDeleteEdge(tess->mesh, eLnext));
            }
            if (e == eNext || e == eNext->Sym)
                eNext = eNext->next;
            Need(TessMeshDeleteEdge(tess->mesh, e));
        }
    }
}

static void RemoveDegenerateFaces(PolygonTessellatorState* tess)
{
    TessMesh* mesh = tess->mesh;
    TessFace* fNext;
    for (TessFace* f = mesh->fHead.next; f != &mesh->fHead; f = fNext)
    {
        fNext = f->next;
        TessHalfEdge* e = f->anEdge;
        if (e->Lnext->Lnext == e)
        {
            // A face of two edges.
            AddWinding(e->Onext, e);
            Need(TessMeshDeleteEdge(mesh, e));
        }
    }
}

bool ComputeRegions(PolygonTessellatorState* tess)
{
    RemoveDegenerateEdges(tess);

    int vertexCount = 0;
    TessVertex* vHead = &tess->mesh->vHead;
    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
        vertexCount++;
    vertexCount += std::max(8, tess->alloc.extraVertices);
    if (!CreatePriorityQueue(tess, vertexCount))
    {
        DestroyPriorityQueue(tess);
        return false;
    }
    TessVertex* v;
    for (v = vHead->next; v != vHead; v = v->next)
    {
        v->pqHandle = QueueInsert(tess, v);
        if (v->pqHandle == kTessInvalidHandle)
            break;
    }
    if (v != vHead || !QueueSort(tess))
    {
        DestroyPriorityQueue(tess);
        return false;
    }

    tess->dict = Need(CreateEdgeDict(tess));
    // The sentinels lie beyond the input by its extent on each side. An input of no width or no
    // height (all on one line) would put them on its own vertices, where the sweep splices into
    // them and walks off the dictionary: they keep a distance of the input's magnitude then.
    float w = tess->bmax[0] - tess->bmin[0];
    float h = tess->bmax[1] - tess->bmin[1];
    if (!(w > 0))
        w = std::max(0.01f, std::max(std::fabs(tess->bmin[0]), std::fabs(tess->bmax[0])));
    if (!(h > 0))
        h = std::max(0.01f, std::max(std::fabs(tess->bmin[1]), std::fabs(tess->bmax[1])));
    float smin = tess->bmin[0] - w;
    float smax = tess->bmax[0] + w;
    AddSentinel(tess, smin, smax, tess->bmin[1] - h);
    AddSentinel(tess, smin, smax, tess->bmax[1] + h);

    while ((v = QueueExtractMin(tess->pq)) != nullptr)
    {
        for (;;)
        {
            TessVertex* vNext = QueueMinimum(tess->pq);
            if (vNext == nullptr || !VertexEq(vNext, v))
                break;
            // Coincident vertices become one.
            vNext = QueueExtractMin(tess->pq);
            SpliceMergeVertices(tess, v->anEdge, vNext->anEdge);
        }
        ProcessEvent(tess, v);
    }

    tess->event = tess->dict->head.next->key->eUp->Org;
    SweepRegion* reg;
    while ((reg = tess->dict->head.next->key) != nullptr)
        DeleteRegion(tess, reg);
    DestroyEdgeDict(tess);
    DestroyPriorityQueue(tess);

    RemoveDegenerateFaces(tess);
    return true;
}
