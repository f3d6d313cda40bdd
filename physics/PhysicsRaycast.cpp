// The physics module's IRaycast: single rays and batches of segments for engine code that does not
// know the physics library.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "foundation/DynamicArray.h"
#include "foundation/Semaphore.h"
#include "foundation/math/Ray.h"
#include "physics/Collider.h"
#include "physics/PhysicsManager.h"
#include "player/ModuleInterfaces.h"

namespace
{
constexpr int kMaxBatchShapes = 256;
constexpr float kBoundsPadding = 1e-5f;

int RigidbodyIDOf(const Collider& collider)
{
    const Object* body = collider.GetRigidbodyObject();
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}

// A ray's entry into a box within [0, limit]: false when it misses.
struct SlabRay
{
    float origin[3];
    float inverse[3];

    bool Enters(const Vector3f& lo, const Vector3f& hi, float limit, float& enter) const
    {
        float t0 = 0, t1 = limit;
        const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
        for (int i = 0; i < 3; ++i)
        {
            float a = (l[i] - origin[i]) * inverse[i], b = (h[i] - origin[i]) * inverse[i];
            if (std::isnan(a) || std::isnan(b))
            {
                // Parallel to the slab: inside it or not at all.
                if (origin[i] < l[i] || origin[i] > h[i])
                    return false;
                continue;
            }
            if (a > b)
                std::swap(a, b);
            t0 = a > t0 ? a : t0;
            t1 = b < t1 ? b : t1;
            if (t0 > t1)
                return false;
        }
        enter = t0;
        return true;
    }
};

// A bounding-box tree over the batch's candidate shapes, built once per batch so that each segment
// visits the few boxes near it, nearest first.
class CandidateTree
{
public:
    struct Node
    {
        Vector3f lo, hi;
        int first, count;  // leaf: a range of order[]; inner: first = left child, count = 0
    };

    void Build(const dynamic_array<Vector3f>& los, const dynamic_array<Vector3f>& his)
    {
        m_Los = &los;
        m_His = &his;
        m_Order.resize_uninitialized(los.size());
        for (size_t i = 0; i < los.size(); ++i)
            m_Order[i] = (int)i;
        m_Nodes.clear();
        if (!los.empty())
            BuildNode(0, (int)los.size());
    }

    // Calls visit(shapeIndex, limit) -> new limit for every box the ray enters before the limit.
    template <class Visit>
    void Traverse(const SlabRay& ray, float limit, Visit&& visit) const
    {
        if (m_Nodes.empty())
            return;
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top > 0)
        {
            const Node& node = m_Nodes[stack[--top]];
            float enter;
            if (!ray.Enters(node.lo, node.hi, limit, enter))
                continue;
            if (node.count > 0)
            {
                for (int i = node.first; i < node.first + node.count; ++i)
                {
                    const int shape = m_Order[i];
                    if (ray.Enters((*m_Los)[shape], (*m_His)[shape], limit, enter))
                        limit = visit(shape, limit);
                }
                continue;
            }
            // The nearer child last on the stack, so it is visited first.
            const Node& left = m_Nodes[node.first];
            const Node& right = m_Nodes[node.first + 1];
            float enterLeft = INFINITY, enterRight = INFINITY;
            const bool hitLeft = ray.Enters(left.lo, left.hi, limit, enterLeft);
            const bool hitRight = ray.Enters(right.lo, right.hi, limit, enterRight);
            if (hitLeft && hitRight && top + 2 <= 64)
            {
                stack[top++] = enterLeft <= enterRight ? node.first + 1 : node.first;
                stack[top++] = enterLeft <= enterRight ? node.first : node.first + 1;
            }
            else if (hitLeft && top < 64)
                stack[top++] = node.first;
            else if (hitRight && top < 64)
                stack[top++] = node.first + 1;
        }
    }

private:
    int BuildNode(int first, int count)
    {
        const int index = (int)m_Nodes.size();
        m_Nodes.push_back(Node());
        Vector3f lo = (*m_Los)[m_Order[first]], hi = (*m_His)[m_Order[first]];
        Vector3f centreLo = ((*m_Los)[m_Order[first]] + (*m_His)[m_Order[first]]) * 0.5f, centreHi = centreLo;
        for (int i = first; i < first + count; ++i)
        {
            const Vector3f& l = (*m_Los)[m_Order[i]];
            const Vector3f& h = (*m_His)[m_Order[i]];
            lo = Vector3f(std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z));
            hi = Vector3f(std::max(hi.x, h.x), std::max(hi.y, h.y), std::max(hi.z, h.z));
            const Vector3f c = (l + h) * 0.5f;
            centreLo = Vector3f(std::min(centreLo.x, c.x), std::min(centreLo.y, c.y), std::min(centreLo.z, c.z));
            centreHi = Vector3f(std::max(centreHi.x, c.x), std::max(centreHi.y, c.y), std::max(centreHi.z, c.z));
        }
        if (count <= 4)
        {
            m_Nodes[index] = Node{lo, hi, first, count};
            return index;
        }
        const Vector3f span = centreHi - centreLo;
        const int axis = span.x >= span.y && span.x >= span.z ? 0 : span.y >= span.z ? 1 : 2;
        auto centre = [this, axis](int shape) {
            const Vector3f c = ((*m_Los)[shape] + (*m_His)[shape]) * 0.5f;
            return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
        };
        const int half = count / 2;
        std::nth_element(m_Order.begin() + first, m_Order.begin() + first + half, m_Order.begin() + first + count,
                         [&](int a, int b) { return centre(a) < centre(b); });
        m_Nodes[index] = Node{lo, hi, 0, 0};
        // Children are placed side by side.
        const int left = (int)m_Nodes.size();
        m_Nodes.push_back(Node());
        m_Nodes.push_back(Node());
        FillChild(left, first, half);
        FillChild(left + 1, first + half, count - half);
        m_Nodes[index].first = left;
        return index;
    }

    void FillChild(int slot, int first, int count)
    {
        const int built = BuildNode(first, count);
        m_Nodes[slot] = m_Nodes[built];
        // The subtree's root was appended at `built`; its copy in `slot` keeps the same children.
    }

    const dynamic_array<Vector3f>* m_Los = nullptr;
    const dynamic_array<Vector3f>* m_His = nullptr;
    dynamic_array<int> m_Order{kMemTempAlloc};
    std::vector<Node> m_Nodes;
};

class SceneRaycast : public IRaycast
{
public:
    int RaycastBatch(const RaycastSegment* segments, int count, std::vector<RaycastSegmentHit>& hits, int layerMask,
                     bool staticOnly) override
    {
        NxScene* scene = PhysicsManager::GetScene();
        if (scene == nullptr || count <= 0)
            return 0;
        const RaycastBounds bounds = RaycastBatchBounds(segments, count);
        const Vector3f pad(kBoundsPadding, kBoundsPadding, kBoundsPadding);
        const NxBounds3 query{{bounds.min.x - pad.x, bounds.min.y - pad.y, bounds.min.z - pad.z},
                              {bounds.max.x + pad.x, bounds.max.y + pad.y, bounds.max.z + pad.z}};

        dynamic_array<NxShape*> shapes(kMemTempAlloc);
        shapes.resize_uninitialized(kMaxBatchShapes);
        const NxU32 found = scene->overlapAABBShapes(query, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES, kMaxBatchShapes,
                                                     shapes.data(), (NxU32)layerMask);
        // The batch never reports triggers: they are left out of the candidates.
        NxU32 kept = 0;
        for (NxU32 i = 0; i < found; ++i)
        {
            const Collider* collider = static_cast<const Collider*>(shapes[i]->userData);
            if (collider != nullptr && !collider->GetIsTrigger())
                shapes[kept++] = shapes[i];
        }
        shapes.resize_uninitialized(kept);
        dynamic_array<Vector3f> los(kMemTempAlloc), his(kMemTempAlloc);
        los.resize_uninitialized(kept);
        his.resize_uninitialized(kept);
        for (NxU32 i = 0; i < kept; ++i)
        {
            NxBounds3 b;
            shapes[i]->getWorldBounds(b);
            los[i] = Vector3f(b.min.x, b.min.y, b.min.z) - pad;
            his[i] = Vector3f(b.max.x, b.max.y, b.max.z) + pad;
        }
        CandidateTree tree;
        tree.Build(los, his);

        int appended = 0;
        // One hold of the lock for the batch's shape ray casts: taking it per cast cost more than
        // the casts.
        Lock();
        for (int s = 0; s < count; ++s)
        {
            // A segment whose box meets no candidate box finds nothing in the tree either, so
            // the tree alone does the rejection.
            const RaycastSegment& segment = segments[s];
            const Vector3f delta = segment.end - segment.start;
            const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
            if (length <= 1e-6f)
                continue;
            const Vector3f direction = delta / length;
            const NxRay ray{{segment.start.x, segment.start.y, segment.start.z}, {direction.x, direction.y, direction.z}};
            SlabRay slab{{segment.start.x, segment.start.y, segment.start.z},
                         {1 / direction.x, 1 / direction.y, 1 / direction.z}};
            bool haveBest = false;
            NxRaycastHit best;
            // Boxes are visited nearest first and only while they start before the best hit, so
            // the winner is the hit nearest to the start.
            tree.Traverse(slab, length, [&](int i, float limit) {
                NxRaycastHit hit;
                const bool hitShape = shapes[i]->raycast(ray, limit, NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL, hit, false);
                if (!hitShape || (haveBest && hit.distance >= best.distance))
                    return limit;
                haveBest = true;
                best = hit;
                return hit.distance;
            });
            if (!haveBest)
                continue;
            const Collider& collider = *static_cast<const Collider*>(best.shape->userData);
            hits.push_back(RaycastSegmentHit{s, Vector3f(best.worldImpact.x, best.worldImpact.y, best.worldImpact.z),
                                             Vector3f(best.worldNormal.x, best.worldNormal.y, best.worldNormal.z),
                                             collider.GetInstanceID(), RigidbodyIDOf(collider)});
            ++appended;
        }
        Unlock();
        return appended;
    }

    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask,
                 RaycastSegmentHit& out) override
    {
        RaycastHit hit;
        if (!PhysicsManager::Raycast(Ray(origin, direction), maxDistance, hit, layerMask))
            return false;
        const Collider& collider = *static_cast<const Collider*>(hit.collider);
        out = RaycastSegmentHit{0, hit.point, hit.normal, collider.GetInstanceID(), RigidbodyIDOf(collider)};
        return true;
    }

private:
    // A counting lock: the first caller goes on, later ones wait on the semaphore.
    void Lock()
    {
        if (m_Waiting.fetch_add(1, std::memory_order_acquire) != 0)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_Waiting.fetch_sub(1, std::memory_order_release) != 1)
            m_Semaphore.Signal();
    }

    std::atomic<int> m_Waiting{0};
    Semaphore m_Semaphore;
};

SceneRaycast* g_Raycast = nullptr;
}  // namespace

void InstallPhysicsRaycast()
{
    if (g_Raycast == nullptr)
        g_Raycast = new SceneRaycast();
    SetIRaycast(g_Raycast);
}

void RemovePhysicsRaycast()
{
    if (GetIRaycast() == g_Raycast)
        SetIRaycast(nullptr);
    delete g_Raycast;
    g_Raycast = nullptr;
}
