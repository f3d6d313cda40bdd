// Cloth of the physics library stand-in over Bullet's soft body (see PhysicsCloth.h).
#include "platform/physics/PhysicsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "platform/physics/detail/ClothAccess.h"
#include "platform/physics/detail/SceneAccess.h"

using nxdetail::Delete;
using nxdetail::New;

namespace
{
constexpr NxU32 kClothMeshMagic = 0x544C4351;  // "QCLT"
// createClothMesh refuses every other value, so this has to change along with the layout that
// NxCookClothMesh writes.
constexpr NxU32 kClothMeshVersion = 1;
// Bullet's distance fields index collider-local coordinates by voxel (a quarter unit) as 32-bit
// integers, so a node they test must lie within about 5e8 of its collider, and they test the nodes
// within the soft body's margin of a collider's bounds. The margin (the cloth's thickness) is
// kept to this, far inside that reach: a larger one made a step read outside Bullet's cells.
constexpr btScalar kLargestMargin = 1e6f;
// Meshes created and not yet released by the caller, counted over the whole process rather than
// per SDK object. A released mesh that cloths still hold is no longer included.
NxU32 g_ClothMeshes = 0;

btVector3 ClothToBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

bool AllFinite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

btTransform ClothToBt(const NxMat34& m)
{
    btMatrix3x3 basis(m.M[0], m.M[1], m.M[2], m.M[3], m.M[4], m.M[5], m.M[6], m.M[7], m.M[8]);
    return btTransform(basis, ClothToBt(m.t));
}

// Tells the cooking output why a mesh was refused. Without an output set the refusal is silent,
// and the caller learns of it only from the return value.
void Refuse(const char* message)
{
    NxUserOutputStream* output = nxdetail::CookingOutput();
    if (output != nullptr)
        output->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
}

// Both comparisons are false for NaN, so it is refused like a value out of range.
bool In01(NxReal v)
{
    return v >= 0 && v <= 1;
}

void ReportToCooking(NxUserOutputStream* output, const char* message)
{
    if (output != nullptr)
        output->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
}

// Whether every edge of the triangles joins exactly two of them: only such a mesh encloses a
// volume for pressure to act on.
bool Closed(const std::vector<int>& triangles)
{
    std::vector<std::pair<int, int>> edges;
    edges.reserve(triangles.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (size_t c = 0; c < 3; ++c)
        {
            const int a = triangles[t + c], b = triangles[t + (c + 1) % 3];
            // The smaller index goes first, so the edge 2-5 of one triangle and 5-2 of its
            // neighbour become the same pair and end up side by side after sorting.
            edges.emplace_back(std::min(a, b), std::max(a, b));
        }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();)
    {
        size_t j = i;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        // The length of a run of equal pairs is the number of triangles on that edge. A
        // tetrahedron gives 12 pairs in 6 runs of 2 and is closed; a single triangle gives 3 runs
        // of 1, and three sheets sharing an edge give a run of 3, so both of these are open.
        if (j - i != 2)
            return false;
        i = j;
    }
    // A mesh without triangles has no edge that breaks the rule, so it is ruled out here.
    return !edges.empty();
}

// With a mask of 0 the broadphase filter makes no pairs for the cloth. createCloth and ApplyConfig
// both use this, so the mask agrees with the flags from the start and after a change.
int CollisionMask(NxU32 clothFlags)
{
    return (clothFlags & NX_CLF_DISABLE_COLLISION) != 0 ? 0 : (int)btBroadphaseProxy::AllFilter;
}

// Reads n vectors that lie stride bytes apart. The copy goes through memcpy, so the caller's
// buffer needs no particular alignment, but it must reach to the last of the n entries.
void SetArray(std::vector<btVector3>& out, const void* buffer, NxU32 stride, int n)
{
    out.resize((size_t)n);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    for (int i = 0; i < n; ++i)
    {
        float p[3];
        std::memcpy(p, bytes + (size_t)i * stride, sizeof p);
        out[(size_t)i] = btVector3(p[0], p[1], p[2]);
    }
}
}  // namespace

// ---- Meshes ----------------------------------------------------------------------------------------

struct NxClothMesh::Impl
{
    std::vector<btScalar> points;  // x, y, z per vertex
    std::vector<int> triangles;
    NxU32 flags = 0;
    // Cloths that use the mesh: createCloth adds one, DeleteCloth takes it away.
    NxU32 references = 0;
    // The memory goes only when the mesh is both released and unreferenced, so whichever of
    // releaseClothMesh and the last DeleteCloth comes later does the deleting.
    bool released = false;
    // The public handle lives inside its own implementation, so a pointer to it is valid exactly
    // as long as the Impl.
    NxClothMesh mesh{this};
};

NxU32 NxClothMesh::getNbVertices() const
{
    return (NxU32)(m_Impl->points.size() / 3);
}
NxU32 NxClothMesh::getNbTriangles() const
{
    return (NxU32)(m_Impl->triangles.size() / 3);
}
NxU32 NxClothMesh::getFlags() const
{
    return m_Impl->flags;
}
NxU32 NxClothMesh::getReferenceCount() const
{
    return m_Impl->references;
}

// Checks the whole description before writing anything, so a refused mesh leaves the stream
// untouched. The output is five dwords (magic, version, flags, two counts), then 12 bytes per
// vertex and 12 per triangle: 4 vertices and 2 triangles make 20 + 48 + 24 = 92 bytes.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream)
{
    if (!nxdetail::CookingReady())
        return false;
    const bool small = (desc.flags & NX_CLOTH_MESH_16_BIT_INDICES) != 0;
    const NxU32 indexSize = small ? 2 : 4;
    // A triangle takes three indices, so its stride must be at least 6 bytes with 16-bit indices
    // and 12 with 32-bit ones. A point takes three floats, 12 bytes.
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.points == nullptr || desc.triangles == nullptr ||
        desc.pointStrideBytes < 12 || desc.triangleStrideBytes < 3 * indexSize)
    {
        Refuse("cloth mesh: no vertices or triangles, or a stride too small");
        return false;
    }
    const uint8_t* points = static_cast<const uint8_t*>(desc.points);
    for (NxU32 i = 0; i < desc.numVertices; ++i)
    {
        float p[3];
        std::memcpy(p, points + (size_t)i * desc.pointStrideBytes, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        {
            Refuse("cloth mesh: a point is not finite");
            return false;
        }
    }
    const uint8_t* triangles = static_cast<const uint8_t*>(desc.triangles);
    std::vector<NxU32> indices((size_t)desc.numTriangles * 3);
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
        {
            const uint8_t* at = triangles + (size_t)t * desc.triangleStrideBytes + c * indexSize;
            NxU32 index = 0;
            if (small)
            {
                NxU16 v;
                std::memcpy(&v, at, 2);
                index = v;
            }
            else
                std::memcpy(&index, at, 4);
            // Checked here because Bullet uses these numbers directly as array indices later on.
            if (index >= desc.numVertices)
            {
                Refuse("cloth mesh: an index is outside the vertex range");
                return false;
            }
            indices[(size_t)t * 3 + c] = index;
        }
    // The flags are stored as given, but the indices below are written as 32-bit values even when
    // the 16-bit flag is set, so a reader must not choose the index size from them.
    stream.storeDword(kClothMeshMagic).storeDword(kClothMeshVersion).storeDword(desc.flags);
    stream.storeDword(desc.numVertices).storeDword(desc.numTriangles);
    for (NxU32 i = 0; i < desc.numVertices; ++i)
        stream.storeBuffer(points + (size_t)i * desc.pointStrideBytes, 12);
    stream.storeBuffer(indices.data(), (NxU32)(indices.size() * 4));
    return true;
}

NxClothMesh* NxPhysicsSDK::createClothMesh(const NxStream& stream)
{
    // The header is five dwords, 20 bytes. The test for length comes first, and the reads in this
    // condition run from left to right, so they take the magic and then the version in stream
    // order.
    if (stream.remaining() < 20 || stream.readDword() != kClothMeshMagic || stream.readDword() != kClothMeshVersion)
    {
        ReportToCooking(m_Output, "createClothMesh: not a cloth mesh stream");
        return nullptr;
    }
    const NxU32 flags = stream.readDword();
    const NxU32 vertexCount = stream.readDword();
    const NxU32 triangleCount = stream.readDword();
    // Computed in 64 bits because the counts come from the stream: 0x20000000 vertices x 12 would
    // wrap to 0x80000000 in 32 bits and pass for a smaller size.
    const uint64_t bytes = (uint64_t)vertexCount * 12 + (uint64_t)triangleCount * 12;
    if (vertexCount == 0 || triangleCount == 0 || bytes > stream.remaining())
    {
        ReportToCooking(m_Output, "createClothMesh: the stream is cut short");
        return nullptr;
    }
    NxClothMesh::Impl* impl = New<NxClothMesh::Impl>();
    impl->flags = flags;
    // The resize comes after the size check, so a wrong count cannot ask for more memory than the
    // stream has data for.
    impl->points.resize((size_t)vertexCount * 3);
    // The bytes go straight into btScalar, which relies on Bullet using single-precision scalars
    // of 4 bytes each.
    stream.readBuffer(impl->points.data(), vertexCount * 12);
    impl->triangles.resize((size_t)triangleCount * 3);
    stream.readBuffer(impl->triangles.data(), triangleCount * 12);
    bool ok = true;
    for (size_t i = 0; i < impl->points.size(); ++i)
        ok = ok && std::isfinite(impl->points[i]);
    // The indices were written unsigned and are read as int, so a very large one shows up as
    // negative; both ends of the range are therefore tested.
    for (int index : impl->triangles)
        ok = ok && index >= 0 && (NxU32)index < vertexCount;
    if (!ok)
    {
        ReportToCooking(m_Output, "createClothMesh: bad points or indices");
        Delete(impl);
        return nullptr;
    }
    ++g_ClothMeshes;
    return &impl->mesh;
}

// Gives up the caller's hold on the mesh; cloths made from it keep working. A repeated call while
// cloths still hold it does nothing, but once the last hold is gone the handle is dangling.
void NxPhysicsSDK::releaseClothMesh(NxClothMesh& mesh)
{
    NxClothMesh::Impl* impl = mesh.impl();
    if (impl->released)
        return;
    impl->released = true;
    --g_ClothMeshes;
    if (impl->references == 0)
        Delete(impl);
}

NxU32 NxPhysicsSDK::getNbClothMeshes() const
{
    return g_ClothMeshes;
}

// ---- Descriptor -------------------------------------------------------------------------------------

bool NxClothDesc::isValid() const
{
    // The numeric checks below are written as negated comparisons, so that NaN, for which every
    // comparison is false, is refused too.
    if (clothMesh == nullptr || !globalPose.IsFinite())
        return false;
    if (!(thickness > 0) || !(density > 0) || !(stretchingStiffness > 0) || !In01(stretchingStiffness) ||
        !In01(bendingStiffness) || !In01(dampingCoefficient) || !In01(friction) ||
        !In01(collisionResponseCoefficient) || !In01(attachmentResponseCoefficient) || !(pressure >= 0) ||
        !(tearFactor >= 1) || !(attachmentTearFactor >= 1) || solverIterations < 1 || !std::isfinite(selfCollisionThickness))
        return false;
    const NxU32 vertices = clothMesh->getNbVertices();
    const NxU32 indices = clothMesh->getNbTriangles() * 3;
    // The buffers must hold at least the untorn mesh. Whatever maxVertices allows beyond that is
    // the room createCloth reserves for nodes added by tearing.
    if (meshData.verticesPosBegin == nullptr || meshData.verticesPosByteStride < 12 || meshData.maxVertices < vertices)
        return false;
    if (meshData.verticesNormalBegin != nullptr && meshData.verticesNormalByteStride < 12)
        return false;
    const NxU32 indexSize = (meshData.flags & NX_MDF_16_BIT_INDICES) != 0 ? 2 : 4;
    if (meshData.indicesBegin == nullptr || meshData.indicesByteStride < indexSize || meshData.maxIndices < indices)
        return false;
    if (meshData.parentIndicesBegin != nullptr && meshData.parentIndicesByteStride < indexSize)
        return false;
    return std::isfinite(externalAcceleration.x) && std::isfinite(externalAcceleration.y) &&
           std::isfinite(externalAcceleration.z);
}

// ---- The live cloth ----------------------------------------------------------------------------------

struct NxClothImpl
{
    NxCloth cloth{this};
    NxScene* scene = nullptr;
    NxClothMesh* mesh = nullptr;
    btSoftBody* body = nullptr;
    btSoftBody::Material* bending = nullptr;
    // The setters change this copy and ApplyConfig carries it over to Bullet, so the getters
    // return what the caller set even where Bullet gets a limited value.
    NxClothDesc desc;  // the current values (flags and coefficients as set)
    NxU32 originalNodes = 0;
    // Also the length of parents, and the node count at which Tear stops splitting.
    NxU32 capacity = 0;  // nodes the receive buffer holds
    // For each node, the node it was split from; a node that was not split off holds its own
    // index.
    std::vector<NxU32> parents;
    NxReal wakeCounter = 0.4f;
    bool sleeping = false;
    // Set by the first split and not cleared again; it turns pressure off, as a torn cloth no
    // longer encloses a volume.
    bool torn = false;
    bool closed = false;  // the mesh encloses a volume (see Closed)
    NxReal lastStep = 0;

    // Nodes held in a shape's frame (static and kinematic shapes, one-way attachments).
    struct Pin
    {
        int node;
        // The shape's pose is read through this pointer around each step, so the shape has to
        // outlive a held pin.
        const NxShape* shape;
        btVector3 local;  // in the shape's frame
        // A pinned node has inverse mass 0 so that the solver does not move it; this is what it
        // gets back when the pin lets go.
        btScalar im;      // the node's inverse mass before it was pinned
        bool tearable;
        // A pin that let go stays in the list with this false, so loops over pins have to test it.
        bool held;
    };
    std::vector<Pin> pins;
    // Entry i belongs to m_anchors[i], so each change to one array must be made to the other in
    // the same way.
    std::vector<uint8_t> anchorTearable;  // per Bullet anchor
    std::vector<btVector3> constrainPositions, constrainNormals;
    std::vector<NxClothConstrainCoefficients> coefficients;

    // A sleeping or static cloth is skipped by BeforeStep and AfterStep, so the receive buffers
    // keep what was last written.
    bool Active() const { return !sleeping && (desc.flags & NX_CLF_STATIC) == 0; }
    void ApplyConfig();
    void BeforeStep(NxReal dt);
    void RefreshConstants();
    void AfterStep(NxReal dt);
    void Tear();
    bool Split(int link);
    void Constrain(NxReal dt);
    void WriteBuffers() const;
    void ReleaseTornAttachments();
};

// Tearable attachments let go: a pinned node when one of its links is stretched beyond the
// attachment tear factor, an anchored node when it is farther than attachment tear factor x
// thickness from its anchor.
void NxClothImpl::ReleaseTornAttachments()
{
    btSoftBody::tNodeArray& nodes = body->m_nodes;
    for (Pin& pin : pins)
    {
        if (!pin.held || !pin.tearable)
            continue;
        const btSoftBody::Node* node = &nodes[pin.node];
        for (int l = 0; l < body->m_links.size(); ++l)
        {
            const btSoftBody::Link& link = body->m_links[l];
            // The limit is relative to the rest length: with rest length 0.5 and factor 1.5, a pin
            // gives way beyond 0.75. One such link is enough, hence the break after the release.
            if ((link.m_n[0] == node || link.m_n[1] == node) && link.m_rl > 0 &&
                (link.m_n[0]->m_x - link.m_n[1]->m_x).length() > desc.attachmentTearFactor * link.m_rl)
            {
                pin.held = false;
                nodes[pin.node].m_im = pin.im;
                break;
            }
        }
    }
    // Runs from the back because a removal moves the last anchor into slot i. That anchor has
    // already been looked at, so none is missed.
    for (int i = body->m_anchors.size() - 1; i >= 0; --i)
    {
        if (!anchorTearable[(size_t)i])
            continue;
        const btSoftBody::Anchor& anchor = body->m_anchors[i];
        // The anchor's point is stored in the body's frame, so it is carried to the world with the
        // body's current transform before the distance is taken. With factor 2 and thickness 0.1,
        // the anchor gives way beyond 0.2.
        const btVector3 pivot = anchor.m_body->getWorldTransform() * anchor.m_local;
        if ((anchor.m_node->m_x - pivot).length() > desc.attachmentTearFactor * desc.thickness)
        {
            const int last = body->m_anchors.size() - 1;
            body->m_anchors.swap(i, last);
            body->m_anchors.pop_back();
            // The flags repeat the swap and pop made on the anchors, which keeps both arrays
            // matched by index.
            anchorTearable[(size_t)i] = anchorTearable[(size_t)last];
            anchorTearable.pop_back();
        }
    }
}

// Carries the whole desc over to Bullet's settings. It runs at creation, after each setter and
// after a tear, so it must give the same result when repeated; the bending links are the one thing
// it adds, and only once.
void NxClothImpl::ApplyConfig()
{
    btSoftBody::Config& cfg = body->m_cfg;
    const NxU32 f = desc.flags;
    cfg.kDP = (f & NX_CLF_DAMPING) != 0 ? desc.dampingCoefficient : 0;
    cfg.kDF = desc.friction;
    // Pressure acts on the volume a closed mesh encloses. An open one encloses none: Bullet would
    // divide by its volume of about 0 and every node would become NaN.
    cfg.kPR = (f & NX_CLF_PRESSURE) != 0 && !torn && closed ? desc.pressure : 0;
    // Kept above 0, so a response coefficient of 0 still leaves anchored nodes with a weak pull
    // towards their body.
    cfg.kAHR = std::max(desc.attachmentResponseCoefficient, 0.01f);
    cfg.piterations = (int)std::max<NxU32>(desc.solverIterations, 1);
    // SDF_RS collides nodes with rigid bodies. VF_SS collides nodes with cloth faces and needs the
    // face tree that RefreshConstants builds only when this bit is set.
    cfg.collisions = 0;
    if ((f & NX_CLF_DISABLE_COLLISION) == 0)
        cfg.collisions = btSoftBody::fCollision::SDF_RS | ((f & NX_CLF_SELFCOLLISION) != 0 ? btSoftBody::fCollision::VF_SS : 0);
    body->m_materials[0]->m_kLST = desc.stretchingStiffness;
    // Bending links are made the first time bending is switched on (never on a tearable cloth).
    if (bending == nullptr && (f & NX_CLF_BENDING) != 0 && (f & NX_CLF_TEARABLE) == 0)
    {
        // Joins nodes two links apart, so a fold shortens these extra links and they push back.
        // They get a material of their own to keep their stiffness apart from that of the stretch
        // links.
        bending = body->appendMaterial();
        body->generateBendingConstraints(2, bending);
    }
    // The links cannot be taken out again, so switching bending off only makes them very weak. The
    // value stays above 0 because Bullet divides by the stiffness when it works out link
    // constants.
    if (bending != nullptr)
        bending->m_kLST = (f & NX_CLF_BENDING) != 0 ? std::max(desc.bendingStiffness, 1e-4f) : 1e-4f;
    body->getCollisionShape()->setMargin(std::min(desc.thickness, kLargestMargin));
    // A cloth without collisions takes no broadphase pairs: overlapping cloths of a cloth scene
    // would otherwise grow the pair cache in the middle of a step.
    if (btBroadphaseProxy* proxy = body->getBroadphaseHandle())
        proxy->m_collisionFilterMask = CollisionMask(f);
}

NxCloth* NxScene::createCloth(const NxClothDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    NxClothMesh::Impl* mesh = desc.clothMesh->impl();
    // A released mesh is kept only for the cloths that already use it; new ones are refused.
    if (mesh->released)
        return nullptr;
    // The downcast relies on the scene's world having been created as Bullet's soft-rigid world.
    btSoftRigidDynamicsWorld& world = static_cast<btSoftRigidDynamicsWorld&>(nxdetail::WorldOf(*this));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    NxVec3 g;
    getGravity(g);
    info.m_gravity = ClothToBt(g);

    const btTransform pose = ClothToBt(desc.globalPose);
    // The mesh is shared between cloths, so the pose is applied to a copy. The nodes thus start in
    // world space, and the pose is not needed again after this.
    std::vector<btScalar> points(mesh->points);
    for (size_t i = 0; i < points.size(); i += 3)
    {
        const btVector3 p = pose * btVector3(points[i], points[i + 1], points[i + 2]);
        points[i] = p.x();
        points[i + 1] = p.y();
        points[i + 2] = p.z();
    }
    NxClothImpl* impl = New<NxClothImpl>();
    impl->scene = this;
    impl->mesh = desc.clothMesh;
    impl->desc = desc;
    impl->closed = Closed(mesh->triangles);
    // The last argument turns off Bullet's shuffling of the links, so that the same mesh gives the
    // same solving order each time.
    impl->body = btSoftBodyHelpers::CreateFromTriMesh(info, points.data(), mesh->triangles.data(),
                                                      (int)(mesh->triangles.size() / 3), false);
    btSoftBody* body = impl->body;
    // Bullet makes nodes up to the highest index the triangles use, so trailing vertices without a
    // triangle get no node and this count can be below the mesh's vertex count.
    impl->originalNodes = (NxU32)body->m_nodes.size();
    impl->capacity = std::max(impl->originalNodes, desc.meshData.maxVertices);
    // Links, faces and the node tree point at the nodes: they move with the array.
    body->pointersToIndices();
    // Reserving the full capacity now means that nodes appended by a tear fit without moving the
    // array, and with it the targets of the node pointers.
    body->m_nodes.reserve((int)impl->capacity);
    body->indicesToPointers();
    // Allows two duplicated links for each node a tear may add. Split checks this capacity and
    // leaves out the duplicate when the room is used up.
    body->m_links.reserve(body->m_links.size() + 2 * (int)(impl->capacity - impl->originalNodes) + 1);
    body->m_anchors.reserve(body->m_nodes.size());
    body->m_rcontacts.reserve(body->m_nodes.size());
    impl->parents.resize(impl->capacity);
    for (NxU32 i = 0; i < impl->capacity; ++i)
        impl->parents[i] = i;
    btScalar area = 0;
    for (int i = 0; i < body->m_faces.size(); ++i)
    {
        const btSoftBody::Face& face = body->m_faces[i];
        // Half the length of the cross product of two sides is the triangle's area, here measured
        // in the world-space pose.
        area += 0.5f * (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x).length();
    }
    // The mass is density x area, at least 1e-6 so that it is not zero: a 2 x 3 sheet of density
    // 0.5 weighs 3. The flag spreads it over the nodes by the area of the faces around them.
    body->setTotalMass(std::max(desc.density * area, 1e-6f), true);
    // Runs before the body is in the world, when there is no broadphase proxy yet, so the mask is
    // passed to addSoftBody separately below.
    impl->ApplyConfig();
    // The kind and the pointer lead from a Bullet collision object back to its cloth.
    body->setUserIndex(nxdetail::kClothObjectKind);
    body->setUserPointer(impl);
    body->setActivationState(DISABLE_DEACTIVATION);
    impl->wakeCounter = desc.wakeUpCounter;
    world.addSoftBody(body, btBroadphaseProxy::DefaultFilter, CollisionMask(desc.flags));
    ++mesh->references;
    nxdetail::ClothsOf(*this).push_back(impl);
    return &impl->cloth;
}

void NxScene::releaseCloth(NxCloth& cloth)
{
    NxClothImpl* impl = cloth.impl();
    std::vector<NxClothImpl*>& cloths = nxdetail::ClothsOf(*this);
    auto at = std::find(cloths.begin(), cloths.end(), impl);
    // A cloth that is not in this scene's list is ignored, so passing one of another scene changes
    // nothing here.
    if (at == cloths.end())
        return;
    cloths.erase(at);
    nxdetail::DeleteCloth(impl);
}

// Frees a cloth but does not take it off the scene's list, which the caller has to do, as
// releaseCloth does. The body leaves the world before it is deleted, as the world would otherwise
// keep a pointer to it.
void nxdetail::DeleteCloth(NxClothImpl* impl)
{
    btSoftRigidDynamicsWorld& world = static_cast<btSoftRigidDynamicsWorld&>(nxdetail::WorldOf(*impl->scene));
    world.removeSoftBody(impl->body);
    delete impl->body;
    NxClothMesh::Impl* mesh = impl->mesh->impl();
    // The last cloth of a mesh that the caller has already released also frees the mesh.
    if (--mesh->references == 0 && mesh->released)
        Delete(mesh);
    Delete(impl);
}

NxU32 NxScene::getNbCloths() const
{
    return (NxU32)nxdetail::ClothsOf(const_cast<NxScene&>(*this)).size();
}

NxCloth* NxScene::getCloth(NxU32 index) const
{
    std::vector<NxClothImpl*>& cloths = nxdetail::ClothsOf(const_cast<NxScene&>(*this));
    return index < cloths.size() ? &cloths[index]->cloth : nullptr;
}

// ---- Steps ----------------------------------------------------------------------------------------

// Once links were appended (the body's own, a tear's, the bending links) Bullet's next step
// refreshes the body's constants and, with node-face collisions on, rebuilds its face tree. The
// layer does that refresh itself before the step, for two reasons:
// - Bullet's refresh also takes every link's length at that moment as its rest length, so after a
//   tear a stretched cloth would keep its stretch; here the rest lengths stay (a link takes its
//   length when it is appended, a torn link the rest length of the one it splits from);
// - Bullet's face-tree builder merges triangles pairwise along shared edges and never ends when
//   they do not all hang together by edges (two separate pieces, two triangles meeting at a
//   corner, a cloth torn in two): the step would run forever. Here the tree is built by inserting
//   each triangle, which takes any mesh.
void NxClothImpl::RefreshConstants()
{
    if (!body->m_bUpdateRtCst)
        return;
    // Cleared first, so that Bullet finds nothing to refresh and does not run its own pass in the
    // coming step.
    body->m_bUpdateRtCst = false;
    // m_c1 is the squared rest length the solver works with. A link duplicated in Split got its
    // rest length after it was appended, so its square has to be recomputed from it here.
    for (int i = 0; i < body->m_links.size(); ++i)
        body->m_links[i].m_c1 = body->m_links[i].m_rl * body->m_links[i].m_rl;
    body->updateLinkConstants();
    body->updateArea();
    // Emptied even when node-face collisions are off, so that no leaves remain from an earlier set
    // of faces.
    body->m_fdbvt.clear();
    if ((body->m_cfg.collisions & btSoftBody::fCollision::VF_SS) == 0)
        return;
    for (int i = 0; i < body->m_faces.size(); ++i)
    {
        btSoftBody::Face& face = body->m_faces[i];
        const btVector3 corners[3] = {face.m_n[0]->m_x, face.m_n[1]->m_x, face.m_n[2]->m_x};
        // The face keeps its leaf because Bullet moves that leaf along with the face in later
        // steps.
        face.m_leaf = body->m_fdbvt.insert(btDbvtVolume::FromPoints(corners, 3), &face);
    }
}

// Prepares a cloth for Bullet's step: refresh the constants, add the accelerations Bullet does not
// know of, and carry pinned nodes to where their shapes are now.
void NxClothImpl::BeforeStep(NxReal dt)
{
    lastStep = dt;
    if (!Active())
        return;
    RefreshConstants();
    btSoftBody::tNodeArray& nodes = body->m_nodes;
    NxVec3 g;
    scene->getGravity(g);
    btVector3 accel = ClothToBt(desc.externalAcceleration);
    // Bullet applies the world's gravity to every soft body, so a cloth without the gravity flag
    // gets the opposite added. With gravity (0, -10, 0) and external (1, 0, 0), the extra is (1,
    // 10, 0) and the sum is (1, 0, 0).
    if ((desc.flags & NX_CLF_GRAVITY) == 0)
        accel -= ClothToBt(g);
    // m_f is a force, so the acceleration is multiplied by the node's mass, which is 1 / m_im.
    // Pinned nodes have m_im 0 and are skipped, which also avoids the division by 0.
    if (!accel.isZero())
        for (int i = 0; i < nodes.size(); ++i)
            if (nodes[i].m_im > 0)
                nodes[i].m_f += accel / nodes[i].m_im;
    for (const Pin& pin : pins)
        if (pin.held)
        {
            btSoftBody::Node& node = nodes[pin.node];
            // The old place goes into m_q, Bullet's position at the start of the step, before m_x
            // jumps to the point fixed in the shape's frame.
            node.m_q = node.m_x;
            node.m_x = ClothToBt(pin.shape->getGlobalPose()) * pin.local;
            node.m_v.setZero();
        }
    if (wakeCounter > 0)
        wakeCounter = std::max(0.0f, wakeCounter - dt);
}

// Cuts the cloth at the second end b of an overstretched link: a new node k takes over the
// triangles on a's side of b, and the links follow their triangles. Returns false and changes
// nothing when b is fixed or all its triangles lie on one side.
bool NxClothImpl::Split(int linkIndex)
{
    btSoftBody::tNodeArray& nodes = body->m_nodes;
    btSoftBody::Link& link = body->m_links[linkIndex];
    const int a = (int)(link.m_n[0] - &nodes[0]);
    const int b = (int)(link.m_n[1] - &nodes[0]);
    if (nodes[b].m_im == 0)
        return false;
    // Points from b to a. It is the normal of the plane through b that decides which triangles
    // move: a triangle moves if its centre lies on a's side.
    const btVector3 side = nodes[a].m_x - nodes[b].m_x;
    // The triangles around b on a's side go to the new node.
    int around = 0, moving = 0;
    for (int f = 0; f < body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = body->m_faces[f];
        for (int c = 0; c < 3; ++c)
            if (face.m_n[c] == &nodes[b])
            {
                ++around;
                const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3;
                if ((centre - nodes[b].m_x).dot(side) > 0)
                    ++moving;
            }
    }
    // With no triangle moving, the new node would have none; with all of them moving, the old one
    // would have none. In both cases nothing would come apart.
    if (moving == 0 || moving == around)
        return false;
    const int k = nodes.size();
    const btVector3 x = nodes[b].m_x;
    // The mass is shared equally. For an inverse mass of 2 the node weighs 0.5, so the new node
    // gets 0.25 and the doubled inverse mass 4 leaves 0.25 with the old one; the total stays the
    // same.
    const btScalar mass = 0.5f / nodes[b].m_im;
    body->appendNode(x, mass);
    // References to the nodes are taken only after the append, which is the step that could move
    // the array.
    btSoftBody::Node& parent = nodes[b];
    btSoftBody::Node& child = nodes[k];
    parent.m_im *= 2;
    child.m_im = parent.m_im;
    child.m_v = parent.m_v;
    child.m_q = parent.m_q;
    child.m_n = parent.m_n;
    // b may itself come from an earlier tear, so parents can form a chain that ends at an original
    // vertex.
    parents[k] = (NxU32)b;
    // Repeats the test used for counting. The new node lies exactly on b, so the centres have not
    // changed and the same triangles are picked.
    for (int f = 0; f < body->m_faces.size(); ++f)
    {
        btSoftBody::Face& face = body->m_faces[f];
        int corner = -1;
        for (int c = 0; c < 3; ++c)
            if (face.m_n[c] == &parent)
                corner = c;
        if (corner < 0)
            continue;
        const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3;
        if ((centre - x).dot(side) > 0)
            face.m_n[corner] = &child;
    }
    // Links of b: kept with b where a triangle still joins them, moved to the new node where only
    // moved triangles do, duplicated where both do.
    const int linkCount = body->m_links.size();
    // The count is fixed before the loop, so links appended inside it are not examined again.
    for (int l = 0; l < linkCount; ++l)
    {
        btSoftBody::Link& edge = body->m_links[l];
        int end = edge.m_n[0] == &parent ? 0 : edge.m_n[1] == &parent ? 1 : -1;
        if (end < 0)
            continue;
        btSoftBody::Node* other = edge.m_n[1 - end];
        bool withParent = false, withChild = false;
        for (int f = 0; f < body->m_faces.size(); ++f)
        {
            const btSoftBody::Face& face = body->m_faces[f];
            const bool hasOther = face.m_n[0] == other || face.m_n[1] == other || face.m_n[2] == other;
            if (!hasOther)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                withParent = withParent || face.m_n[c] == &parent;
                withChild = withChild || face.m_n[c] == &child;
            }
        }
        // Triangles that hold both the other node and the old or new node decide where the link
        // goes. A link without such a triangle stays with the old node.
        if (withChild && !withParent)
            edge.m_n[end] = &child;
        else if (withChild && withParent && body->m_links.size() < body->m_links.capacity())
        {
            const btScalar rest = edge.m_rl;
            btSoftBody::Material* material = edge.m_material;
            // The append measures the current, stretched length, so the rest length of the
            // original link is put back afterwards; otherwise the torn edge would stay longer for
            // good.
            body->appendLink((int)(other - &nodes[0]), k, material, false);
            body->m_links[body->m_links.size() - 1].m_rl = rest;
        }
    }
    torn = true;
    return true;
}

// Splits the links that stretched beyond the tear factor during this step: with factor 1.5 and
// rest length 0.2, those longer than 0.3. The link count is taken once, so links made by these
// splits wait for the next step.
void NxClothImpl::Tear()
{
    const btScalar factor = desc.tearFactor;
    const int linkCount = body->m_links.size();
    // Once the nodes reach the capacity, the loop ends and the cloth can stretch but no longer
    // tear.
    for (int l = 0; l < linkCount && (NxU32)body->m_nodes.size() < capacity; ++l)
    {
        const btSoftBody::Link& link = body->m_links[l];
        const btScalar length = (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
        if (length > factor * link.m_rl && link.m_rl > 0)
            Split(l);
    }
    if (torn)
        ApplyConfig();  // no pressure once torn
}

// Keeps each node within its maximum distance of the given position, then outside its collision
// sphere. It has no effect until both positions and coefficients are set.
void NxClothImpl::Constrain(NxReal dt)
{
    btSoftBody::tNodeArray& nodes = body->m_nodes;
    // The arrays have the length the cloth had when they were set, so nodes that a later tear adds
    // stay unconstrained until the caller sets the arrays again.
    const size_t n = std::min<size_t>(constrainPositions.size(), (size_t)nodes.size());
    if (n == 0 || coefficients.empty())
        return;
    const btScalar inverse = dt > 0 ? 1 / dt : 0;
    for (size_t i = 0; i < n && i < coefficients.size(); ++i)
    {
        btSoftBody::Node& node = nodes[(int)i];
        const btVector3& c = constrainPositions[i];
        const NxClothConstrainCoefficients& k = coefficients[i];
        btVector3 x = node.m_x;
        const btVector3 d = x - c;
        const btScalar length = d.length();
        // A negative maximum distance counts as 0, which holds the node exactly at the given
        // position.
        const btScalar reach = std::max(k.maxDistance, 0.0f);
        // The offset is scaled back to the allowed length: with a maximum of 0.5 and a node 2
        // away, the factor is 0.25 and the node ends up 0.5 away. The direction is kept.
        if (length > reach)
            x = length > 0 ? c + d * (reach / length) : c;
        if (k.collisionSphereRadius > 0 && i < constrainNormals.size())
        {
            // The sphere lies behind the position, against the normal. With distance 1 and radius
            // 0.8, its surface is 0.2 behind the position, so the node can sink in that far. As
            // this comes second, it can push a node back beyond the maximum distance.
            const btVector3 centre = c - constrainNormals[i] * k.collisionSphereDistance;
            const btVector3 e = x - centre;
            const btScalar r = e.length();
            // A node exactly at the centre has no direction to be pushed in and is left there
            // rather than dividing by 0.
            if (r < k.collisionSphereRadius && r > 0)
                x = centre + e * (k.collisionSphereRadius / r);
        }
        if (x != node.m_x)
        {
            node.m_x = x;
            // The velocity is made to match the corrected move from the start of the step. Keeping
            // the old one would carry the node straight out of its limit again.
            node.m_v = (x - node.m_q) * inverse;
        }
    }
}

// Copies the nodes and faces to the caller's buffers, cut to the sizes the caller gave. The
// buffers are the caller's and are written after each active step, so they must outlive the cloth
// or at least its last step.
void NxClothImpl::WriteBuffers() const
{
    const NxMeshData& data = desc.meshData;
    const btSoftBody::tNodeArray& nodes = body->m_nodes;
    const NxU32 n = std::min<NxU32>((NxU32)nodes.size(), data.maxVertices);
    uint8_t* positions = static_cast<uint8_t*>(data.verticesPosBegin);
    uint8_t* normals = static_cast<uint8_t*>(data.verticesNormalBegin);
    for (NxU32 i = 0; i < n; ++i)
    {
        const btVector3& x = nodes[(int)i].m_x;
        const float p[3] = {x.x(), x.y(), x.z()};
        std::memcpy(positions + (size_t)i * data.verticesPosByteStride, p, sizeof p);
        if (normals != nullptr)
        {
            btVector3 v = nodes[(int)i].m_n;
            const btScalar length = v.length();
            // A node without a usable normal gets a zero vector instead of a division by a length
            // near 0.
            v = length > 1e-12f ? v / length : btVector3(0, 0, 0);
            const float q[3] = {v.x(), v.y(), v.z()};
            std::memcpy(normals + (size_t)i * data.verticesNormalByteStride, q, sizeof q);
        }
    }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = n;
    const bool small = (data.flags & NX_MDF_16_BIT_INDICES) != 0;
    uint8_t* indices = static_cast<uint8_t*>(data.indicesBegin);
    const NxU32 indexCount = std::min<NxU32>((NxU32)body->m_faces.size() * 3, data.maxIndices);
    for (NxU32 i = 0; i < indexCount; ++i)
    {
        // The distance from the first node in the array is the vertex index. Running number i is
        // corner i % 3 of face i / 3, so 7 is corner 1 of face 2.
        const NxU32 index = (NxU32)(body->m_faces[(int)(i / 3)].m_n[i % 3] - &nodes[0]);
        if (small)
        {
            const NxU16 v = (NxU16)index;
            std::memcpy(indices + (size_t)i * data.indicesByteStride, &v, 2);
        }
        else
            std::memcpy(indices + (size_t)i * data.indicesByteStride, &index, 4);
    }
    if (data.numIndicesPtr != nullptr)
        *data.numIndicesPtr = indexCount;
    // For a vertex added by tearing, the parent tells the caller which vertex to copy further
    // attributes from; the others name themselves.
    if (data.parentIndicesBegin != nullptr)
    {
        uint8_t* out = static_cast<uint8_t*>(data.parentIndicesBegin);
        const NxU32 count = std::min(n, data.maxParentIndices);
        for (NxU32 i = 0; i < count; ++i)
        {
            if (small)
            {
                const NxU16 v = (NxU16)parents[i];
                std::memcpy(out + (size_t)i * data.parentIndicesByteStride, &v, 2);
            }
            else
                std::memcpy(out + (size_t)i * data.parentIndicesByteStride, &parents[i], 4);
        }
        if (data.numParentIndicesPtr != nullptr)
            *data.numParentIndicesPtr = count;
    }
}

// The order matters: tearing comes first so that the later passes see the new nodes, attachments
// are judged on the constrained positions, pins are then put back on their shapes, and the buffers
// receive the final result.
void NxClothImpl::AfterStep(NxReal dt)
{
    if (!Active())
        return;
    if ((desc.flags & NX_CLF_TEARABLE) != 0)
        Tear();
    Constrain(dt);
    ReleaseTornAttachments();
    // The shape may have moved during the step, and Constrain may have moved the node, so the pin
    // has the last word on where it is.
    for (const Pin& pin : pins)
        if (pin.held)
        {
            btSoftBody::Node& node = body->m_nodes[pin.node];
            node.m_x = ClothToBt(pin.shape->getGlobalPose()) * pin.local;
            node.m_v.setZero();
        }
    WriteBuffers();
}

NxCollisionGroup nxdetail::ClothGroup(const NxClothImpl* cloth)
{
    return cloth->desc.collisionGroup;
}

void nxdetail::ClothsBeforeStep(NxScene& scene, NxReal dt)
{
    std::vector<NxClothImpl*>& cloths = ClothsOf(scene);
    if (cloths.empty())
        return;
    NxVec3 g;
    scene.getGravity(g);
    // Bullet's soft bodies read gravity from this record and not from the scene, so it is brought
    // up to date before each step. BeforeStep relies on both being equal when it cancels gravity.
    static_cast<btSoftRigidDynamicsWorld&>(WorldOf(scene)).getWorldInfo().m_gravity = ClothToBt(g);
    for (NxClothImpl* cloth : cloths)
    {
        cloth->BeforeStep(dt);
        cloth->body->setActivationState(cloth->Active() ? DISABLE_DEACTIVATION : DISABLE_SIMULATION);
    }
}

void nxdetail::ClothsAfterStep(NxScene& scene, NxReal dt)
{
    for (NxClothImpl* cloth : ClothsOf(scene))
        cloth->AfterStep(dt);
}

// ---- Cloth operations -------------------------------------------------------------------------------

NxScene& NxCloth::getScene() const
{
    return *m_Impl->scene;
}
NxClothMesh* NxCloth::getClothMesh() const
{
    return m_Impl->mesh;
}
NxU32 NxCloth::getNumberOfParticles() const
{
    return (NxU32)m_Impl->body->m_nodes.size();
}
NxMeshData NxCloth::getMeshData() const
{
    return m_Impl->desc.meshData;
}
void NxCloth::setFlags(NxU32 flags)
{
    // Tearability is fixed at creation.
    flags = (flags & ~NX_CLF_TEARABLE) | (m_Impl->desc.flags & NX_CLF_TEARABLE);
    m_Impl->desc.flags = flags;
    m_Impl->ApplyConfig();
}
NxU32 NxCloth::getFlags() const
{
    return m_Impl->desc.flags;
}

// Makes a setter and getter for one field of desc. The check is an expression in value; when it
// fails, NaN included, the old value stays without a report. The getter returns the stored value:
// a thickness of 2e6 reads back as 2e6 although the collision margin stops at 1e6.
#define QUARN_CLOTH_VALUE(Name, field, check)              \
    void NxCloth::set##Name(NxReal value)                  \
    {                                                      \
        if (!(check))                                      \
            return;                                        \
        m_Impl->desc.field = value;                        \
        m_Impl->ApplyConfig();                             \
    }                                                      \
    NxReal NxCloth::get##Name() const { return m_Impl->desc.field; }

QUARN_CLOTH_VALUE(Thickness, thickness, value > 0)
QUARN_CLOTH_VALUE(SelfCollisionThickness, selfCollisionThickness, value >= 0)
QUARN_CLOTH_VALUE(BendingStiffness, bendingStiffness, In01(value))
QUARN_CLOTH_VALUE(StretchingStiffness, stretchingStiffness, value > 0 && value <= 1)
QUARN_CLOTH_VALUE(DampingCoefficient, dampingCoefficient, In01(value))
QUARN_CLOTH_VALUE(Friction, friction, In01(value))
QUARN_CLOTH_VALUE(Pressure, pressure, value >= 0)
QUARN_CLOTH_VALUE(CollisionResponseCoefficient, collisionResponseCoefficient, In01(value))
QUARN_CLOTH_VALUE(TearFactor, tearFactor, value >= 1)
QUARN_CLOTH_VALUE(AttachmentTearFactor, attachmentTearFactor, value >= 1)
QUARN_CLOTH_VALUE(AttachmentResponseCoefficient, attachmentResponseCoefficient, In01(value))
#undef QUARN_CLOTH_VALUE

NxReal NxCloth::getDensity() const
{
    return m_Impl->desc.density;
}

// Needs no ApplyConfig, because BeforeStep reads this field anew in each step.
void NxCloth::setExternalAcceleration(const NxVec3& acceleration)
{
    if (std::isfinite(acceleration.x) && std::isfinite(acceleration.y) && std::isfinite(acceleration.z))
        m_Impl->desc.externalAcceleration = acceleration;
}
NxVec3 NxCloth::getExternalAcceleration() const
{
    return m_Impl->desc.externalAcceleration;
}

void NxCloth::wakeUp(NxReal wakeCounterValue)
{
    m_Impl->sleeping = false;
    m_Impl->wakeCounter = wakeCounterValue;
}
void NxCloth::putToSleep()
{
    m_Impl->sleeping = true;
    m_Impl->wakeCounter = 0;
}
bool NxCloth::isSleeping() const
{
    return m_Impl->sleeping;
}
NxReal NxCloth::getSleepWakeCounter() const
{
    return m_Impl->wakeCounter;
}

namespace
{
// Whether a world point lies inside the shape grown by margin.
bool Inside(const NxShape& shape, const btVector3& point, btScalar margin)
{
    const btTransform pose = ClothToBt(shape.getGlobalPose());
    // Testing in the shape's own frame lets the box, sphere and capsule cases ignore position and
    // rotation.
    const btVector3 p = pose.invXform(point);
    switch (shape.getType())
    {
    case NX_SHAPE_BOX:
    {
        const NxVec3 h = shape.getDimensions();
        return std::fabs(p.x()) <= h.x + margin && std::fabs(p.y()) <= h.y + margin && std::fabs(p.z()) <= h.z + margin;
    }
    case NX_SHAPE_SPHERE:
        return p.length() <= shape.getRadius() + margin;
    case NX_SHAPE_CAPSULE:
    {
        const btScalar half = shape.getHeight() * 0.5f;
        // The capsule runs along its local y axis. Clamping y gives the nearest point of its inner
        // segment: with height 2, a point at y = 5 is measured from y = 1, one at y = 0.3 from y =
        // 0.3.
        const btVector3 axis(0, std::max(-half, std::min(half, p.y())), 0);
        return (p - axis).length() <= shape.getRadius() + margin;
    }
    default:
    {
        // Other shapes are tested by their world bounds, so a point in an empty corner of that box
        // counts as inside too.
        NxBounds3 b;
        shape.getWorldBounds(b);
        return point.x() >= b.min.x - margin && point.x() <= b.max.x + margin && point.y() >= b.min.y - margin &&
               point.y() <= b.max.y + margin && point.z() >= b.min.z - margin && point.z() <= b.max.z + margin;
    }
    }
}
}  // namespace

// Attaches each node that lies within the cloth's thickness of the shape and returns how many
// there were. The choice is made once, from the current positions; nodes that come near later are
// not added.
NxU32 NxCloth::attachToShape(const NxShape* shape, NxU32 attachmentFlags)
{
    if (shape == nullptr)
        return 0;
    NxClothImpl* impl = m_Impl;
    btSoftBody* body = impl->body;
    NxActor& actor = shape->getActor();
    // Only a body the solver can move can take forces back from the cloth. For static and
    // kinematic shapes this stays null, and their nodes are pinned even if a two-way attachment
    // was asked for.
    btRigidBody* rigid = actor.isDynamic() && !actor.readBodyFlag(NX_BF_KINEMATIC) ? nxdetail::RigidOf(&actor) : nullptr;
    NxU32 count = 0;
    const btTransform pose = ClothToBt(shape->getGlobalPose());
    for (int i = 0; i < body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = body->m_nodes[i];
        if (!Inside(*shape, node.m_x, impl->desc.thickness))
            continue;
        ++count;
        const bool tearable = (attachmentFlags & NX_CLOTH_ATTACHMENT_TEARABLE) != 0;
        if (rigid != nullptr && (attachmentFlags & NX_CLOTH_ATTACHMENT_TWOWAY) != 0)
        {
            // The point is kept in the rigid body's frame at its centre of mass, which is the
            // frame ReleaseTornAttachments measures from. The true switches off collisions between
            // the cloth and this body.
            body->appendAnchor(i, rigid, rigid->getWorldTransform().invXform(node.m_x), true, 1.0f);
            impl->anchorTearable.push_back(tearable ? 1 : 0);
        }
        else
        {
            // The inverse mass is saved in the pin before the next line clears it, so that a torn
            // attachment can give the node its weight back.
            impl->pins.push_back(NxClothImpl::Pin{i, shape, pose.invXform(node.m_x), node.m_im, tearable, true});
            node.m_im = 0;
        }
    }
    return count;
}

// Counts attachments that still hold. Anchors are removed when they tear, while torn pins stay in
// the list and are left out here.
NxU32 NxCloth::getNbAttachedNodes() const
{
    NxU32 held = (NxU32)m_Impl->body->m_anchors.size();
    for (const NxClothImpl::Pin& pin : m_Impl->pins)
        held += pin.held ? 1 : 0;
    return held;
}

void NxCloth::setPositions(const void* buffer, NxU32 byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    btSoftBody::tNodeArray& nodes = m_Impl->body->m_nodes;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // The buffer needs one entry for each current node. After a tear that is more than the mesh
    // has vertices; getNumberOfParticles gives the number.
    for (int i = 0; i < nodes.size(); ++i)
    {
        float p[3];
        std::memcpy(p, bytes + (size_t)i * byteStride, sizeof p);
        const btVector3 x(p[0], p[1], p[2]);
        // A position that is not finite leaves just that node where it is, and the rest are still
        // set.
        if (!AllFinite(x))
            continue;
        nodes[i].m_x = x;
        // The start-of-step position moves along, so the jump is not taken for motion when a
        // velocity is worked out from the two.
        nodes[i].m_q = x;
    }
}

void NxCloth::setConstrainPositions(const void* buffer, NxU32 byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    // The array takes the current number of nodes, so the buffer must hold that many entries,
    // nodes added by tearing included.
    SetArray(m_Impl->constrainPositions, buffer, byteStride, m_Impl->body->m_nodes.size());
}

void NxCloth::setConstrainNormals(const void* buffer, NxU32 byteStride)
{
    if (buffer == nullptr || byteStride < 12)
        return;
    SetArray(m_Impl->constrainNormals, buffer, byteStride, m_Impl->body->m_nodes.size());
}

void NxCloth::setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride)
{
    // 16 bytes are copied from each record, so a smaller stride would make neighbouring records
    // overlap.
    if (coefficients == nullptr || byteStride < 16)
        return;
    const int n = m_Impl->body->m_nodes.size();
    m_Impl->coefficients.resize((size_t)n);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(coefficients);
    for (int i = 0; i < n; ++i)
        std::memcpy(&m_Impl->coefficients[(size_t)i], bytes + (size_t)i * byteStride, 16);
}

// Returns the number of records written, at most max: 0 for a null buffer or when no coefficients
// were set.
NxU32 NxCloth::getConstrainCoefficients(NxClothConstrainCoefficients* out, NxU32 max) const
{
    const NxU32 n = std::min<NxU32>((NxU32)m_Impl->coefficients.size(), max);
    if (out != nullptr)
        std::copy(m_Impl->coefficients.begin(), m_Impl->coefficients.begin() + n, out);
    return out != nullptr ? n : 0;
}
