/*
 * Turns render meshes into physics-library collision meshes and answers the engine's IPhysics
 * calls by forwarding them to the physics classes. A mesh passes through extraction and welding,
 * an optional transform, cooking into a MemoryStream, and creation by the SDK from that stream;
 * the stream can also be handed out as an opaque cooked mesh and read again later. g_Module is the
 * shared state: installing creates and publishes it together with the raycast interface and the
 * collision argument maker, and removal withdraws those before destroying it.
 */
#include "physics/PhysicsModule.h"

#include <cstring>
#include <vector>

#include "core/ClassIDs.h"
#include "physics/Collider.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "physics/PhysicsReports.h"
#include "physics/Rigidbody.h"
#include "physics/colliders/MeshCollider.h"
#include "core/ClassRegistry.h"
#include "core/EngineMessages.h"
#include "scripting/bindings/PhysicsCollision.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/ModuleTable.h"
#include "physics/PhysicsManager.h"
#include "physics/bindings/PhysicsBindings.h"
#include "physics/cloth/SkinnedCloth.h"
#include "render/mesh/Mesh.h"
#include "scripting/MessageArgumentMakers.h"

// ---- MemoryStream --------------------------------------------------------------------------------

MemoryStream::MemoryStream(const uint8_t* data, uint32_t size) : m_OwnsBuffer(data == nullptr), m_Capacity(size)
{
    if (data != nullptr)
    {
        // Casting const away does not expose the wrapped bytes to writes: size and capacity start
        // equal, so the first store fails the room check in storeBuffer and moves to an owned copy
        // before writing.
        m_Buffer = const_cast<uint8_t*>(data);
        m_Size = size;
    }
    else
        m_Buffer = size != 0 ? static_cast<uint8_t*>(AllocateWithLabel(size, 16, kMemFile, 0, "", __LINE__)) : nullptr;
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, kMemFile);
}

// All or nothing: with 3 bytes left, a 4-byte read copies nothing and leaves the position where it
// was. The position moves only past bytes that exist, so it stays at or below m_Size and the
// unsigned subtraction cannot wrap.
void MemoryStream::readBuffer(void* buffer, NxU32 size) const
{
    // Bounded by the bytes written, not by the capacity behind them.
    if (size > m_Size - m_ReadPosition)
        return;
    if (size != 0)
        std::memcpy(buffer, m_Buffer + m_ReadPosition, size);
    // The position is mutable because the library's reading interface is const; two readers of one
    // stream therefore share and move the same position.
    m_ReadPosition += size;
}

NxU8 MemoryStream::readByte() const
{
    // The zero matters: readBuffer leaves its target untouched on a short read, so a value read
    // past the end comes back as 0. The wider reads below rely on the same.
    NxU8 value = 0;
    readBuffer(&value, sizeof value);
    return value;
}

NxU16 MemoryStream::readWord() const
{
    // The bytes are copied as they lie in memory, with no byte swapping, and the copy puts no
    // alignment demand on the read position.
    NxU16 value = 0;
    readBuffer(&value, sizeof value);
    return value;
}

NxU32 MemoryStream::readDword() const
{
    NxU32 value = 0;
    readBuffer(&value, sizeof value);
    return value;
}

float MemoryStream::readFloat() const
{
    float value = 0;
    readBuffer(&value, sizeof value);
    return value;
}

double MemoryStream::readDouble() const
{
    double value = 0;
    readBuffer(&value, sizeof value);
    return value;
}

NxStream& MemoryStream::storeBuffer(const void* buffer, NxU32 size)
{
    // Summed in 64 bits so that a nearly full 32-bit size cannot wrap and pass for free room. The
    // comparison is strict: a write that would fill the buffer exactly also grows it.
    if (!((uint64_t)m_Size + size < m_Capacity))
    {
        // One step is enough for any write, since the growth is at least as large as the size
        // being stored. From capacity 4096, storing 5000 bytes gives 4096 + 10000 = 14096. A
        // result beyond 32 bits leaves the stream unchanged.
        const uint64_t grown = (uint64_t)m_Capacity + (size <= 4096 ? 4096 : 2 * (uint64_t)size);
        if (grown > 0xFFFFFFFFu)
            return *this;
        uint8_t* bigger = static_cast<uint8_t*>(AllocateWithLabel((size_t)grown, 16, kMemFile, 0, "", __LINE__));
        if (m_Size != 0)
            std::memcpy(bigger, m_Buffer, m_Size);
        // Wrapped bytes stay their owner's: only an owned buffer is freed.
        if (m_OwnsBuffer)
            FreeWithLabel(m_Buffer, kMemFile);
        // Growing replaces the buffer, so a pointer taken earlier from GetData no longer refers to
        // the stream's bytes.
        m_Buffer = bigger;
        m_Capacity = (uint32_t)grown;
        m_OwnsBuffer = true;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_Size, buffer, size);
    m_Size += size;
    return *this;
}

NxStream& MemoryStream::storeByte(NxU8 b)
{
    return storeBuffer(&b, sizeof b);
}

NxStream& MemoryStream::storeWord(NxU16 w)
{
    return storeBuffer(&w, sizeof w);
}

NxStream& MemoryStream::storeDword(NxU32 d)
{
    return storeBuffer(&d, sizeof d);
}

NxStream& MemoryStream::storeFloat(NxReal f)
{
    return storeBuffer(&f, sizeof f);
}

NxStream& MemoryStream::storeDouble(double f)
{
    return storeBuffer(&f, sizeof f);
}

// ---- Collision data ------------------------------------------------------------------------------

bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices, std::vector<int>& remap)
{
    // The bucket count is the smallest power of two not below n, so a mask can stand in for a
    // modulo: 5 vertices give 8 buckets. Chains are linked through arrays of indices, which needs
    // no allocation per vertex.
    const size_t n = positions.size();
    size_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    std::vector<int> heads(buckets, -1), next(n, -1);
    remap.assign(n, -1);
    size_t k = 0;
    for (size_t j = 0; j < n; ++j)
    {
        // A copy, because the kept vertices are packed into the front of the same array. Since k
        // never exceeds j, writing slot k cannot overwrite a vertex still to be visited.
        const Vector3f p = positions[j];
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        // The multipliers are odd, so a sign bit in any coordinate can change only the top bit of
        // the sum, which the mask removes. Hence 0.0 and -0.0, which the comparison below treats
        // as equal, land in the same bucket.
        const uint32_t h = (bits[0] + 11u * bits[1] - 17u * bits[2]) & 0x7FFFFFFFu;
        const size_t bucket = (h ^ (h >> 22) ^ (h >> 12)) & (buckets - 1);
        int found = -1;
        // The chains hold new indices, so positions[at] is an already packed vertex. A position
        // with a NaN coordinate equals nothing, itself included, and is kept as a separate vertex.
        for (int at = heads[bucket]; at != -1; at = next[at])
            if (positions[at].x == p.x && positions[at].y == p.y && positions[at].z == p.z)
            {
                found = at;
                break;
            }
        if (found != -1)
        {
            remap[j] = found;
            continue;
        }
        // For positions A, B, A, C the remap becomes 0, 1, 0, 2 and three vertices remain; a
        // triangle index of 3 is later rewritten to 2.
        remap[j] = (int)k;
        positions[k] = p;
        next[k] = heads[bucket];
        heads[bucket] = (int)k;
        ++k;
    }
    // With no duplicates the remap is the identity and each position was written back onto itself,
    // so the indices are already right.
    if (k == n)
        return false;
    positions.resize(k);
    for (uint32_t& index : indices)
        index = (uint32_t)remap[index];
    return true;
}

bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint32_t>& indices)
{
    return ExtractCollisionData(mesh, positions, indices, nullptr);
}

bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint32_t>& indices,
                          std::vector<int>* weldedVertexOf)
{
    const int vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        LogMessage("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", 0, "",
                   __LINE__, kLogModeError, mesh.GetInstanceID(), 0);
        return false;
    }
    // From here on the caller's vectors are overwritten, so a later false can leave them partly
    // filled; their contents count only when the result is true.
    positions.resize(vertexCount);
    mesh.GetVertices(positions.data());
    indices.clear();
    std::vector<uint32_t> triangles;
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const int topology = mesh.GetSubMesh(s).topology;
        if (topology != kPrimitiveTriangles && topology != kPrimitiveTriangleStrip)
        {
            LogMessage("Failed to extract collision data: non-triangle mesh.", 0, "", __LINE__, kLogModeError,
                       mesh.GetInstanceID(), 0);
            return false;
        }
        mesh.GetSubMeshTriangles(triangles, s);
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }
    // Must come before welding, which uses each index to look up the remap without a bounds check.
    // This failure logs no message.
    for (uint32_t index : indices)
        if (index >= (uint32_t)vertexCount)
            return false;
    std::vector<int> remap;
    WeldVertices(positions, indices, remap);
    // Swapping hands the table over without copying. It is filled even when nothing was merged,
    // and then maps every vertex to itself.
    if (weldedVertexOf != nullptr)
        weldedVertexOf->swap(remap);
    return true;
}

bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleFlags, NxStream& stream)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    if (!ExtractCollisionData(mesh, positions, indices))
        return false;
    // With flags of 0 the matrix is not looked at, which is why unscaled callers can pass an
    // identity. Welding has already happened, so vertices that the matrix makes coincide stay
    // separate.
    if (scaleFlags != 0)
        for (Vector3f& p : positions)
            p = matrix.MultiplyPoint3(p);
    // One triangle alone is cooked twice over.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    // The convex path passes points alone and lets the library compute the hull, so the triangle
    // indices, doubled or not, play no part in it.
    if (convex)
    {
        NxConvexMeshDesc desc;
        desc.numVertices = (NxU32)positions.size();
        desc.pointStrideBytes = 12;
        desc.points = positions.data();
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return NxCookConvexMesh(desc, stream);
    }
    NxTriangleMeshDesc desc;
    desc.numVertices = (NxU32)positions.size();
    desc.numTriangles = (NxU32)(indices.size() / 3);
    // Both strides are 12 bytes: three 4-byte floats per point, and three 32-bit indices per
    // triangle. The descriptor points into the local vectors, which must stay alive until cooking
    // returns.
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = positions.data();
    desc.triangles = indices.data();
    // Mirroring reverses the winding of each triangle, so the normals have to be flipped to face
    // outwards again.
    desc.flags = (scaleFlags & kCookScaleMirrored) ? NX_MF_FLIPNORMALS : 0;
    desc.heightFieldVerticalAxis = 255;
    desc.convexEdgeThreshold = 0.001f;
    return NxCookTriangleMesh(desc, stream);
}

// The pointer carries no record of its kind. Whoever keeps it must remember whether it was convex,
// in order to release it through the matching call.
void* CreateMeshFromStream(bool convex, const NxStream& stream)
{
    NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr)
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

void* CookMeshForCollider(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleFlags)
{
    // Storing does not move the read position, so the freshly cooked stream can be read from its
    // start without a rewind. Its buffer is freed on return.
    MemoryStream stream(nullptr, 0);
    if (!CookMesh(mesh, convex, matrix, scaleFlags, stream))
        return nullptr;
    return CreateMeshFromStream(convex, stream);
}

// The caller owns the result. Through the module it travels as a PhysicsCookedMesh and is deleted
// by ReleaseCookedData.
MemoryStream* CookMeshToStream(Mesh& mesh, bool convex)
{
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    if (CookMesh(mesh, convex, identity, 0, *stream))
        return stream;
    delete stream;
    return nullptr;
}

// ---- The module ----------------------------------------------------------------------------------

namespace
{
// The record as its current receiver sees it: side 0 (not flipped) gets side 1 as the other party
// and the velocity of side 1 minus its own; side 1 the reverse, with the normals negated.
void* ConvertCollision(const CollisionRecord& record)
{
    // A recorded velocity of (2, 0, 0) reaches side 0 as (-2, 0, 0) and side 1 unchanged, while
    // the contact normals are negated for side 1 instead. Each contact's own collider pair is
    // swapped along with them.
    const bool flipped = record.flipped;
    std::vector<ManagedContactPointData> points;
    points.reserve(record.points.size());
    for (const ContactPointRecord& point : record.points)
        points.push_back(ManagedContactPointData{point.point, flipped ? -point.normal : point.normal,
                                                 flipped ? point.collider1 : point.collider0,
                                                 flipped ? point.collider0 : point.collider1});
    ManagedCollisionData data;
    data.relativeVelocity = flipped ? record.relativeVelocity : -record.relativeVelocity;
    data.rigidbody = flipped ? (Object*)record.body0 : (Object*)record.body1;
    data.collider = flipped ? (Object*)record.collider0 : (Object*)record.collider1;
    // Points into the local vector, so it is taken after the last push_back and holds only until
    // this function returns.
    data.points = points.data();
    data.pointCount = points.size();
    return CreateManagedCollision(data);
}

// The managed Collision of a collision message's record (a CollisionRecord), as its current
// receiver sees it; the maker the module installs for its collision messages.
ScriptingObjectPtr MakeManagedCollision(void* record)
{
    return record != nullptr ? static_cast<ScriptingObjectPtr>(ConvertCollision(*static_cast<CollisionRecord*>(record)))
                             : nullptr;
}

// Null for any object that is not a rigid body, which turns the setters below into no-ops and
// makes the getters return default or zero values.
Rigidbody* AsRigidbody(Object& object)
{
    return IsDerivedFrom(object.GetClassID(), Rigidbody::kClassID) ? static_cast<Rigidbody*>(&object) : nullptr;
}

class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Object& object, const RigidbodyState& state) override
    {
        if (Rigidbody* body = AsRigidbody(object))
        {
            body->SetPosition(state.position);
            body->SetRotation(state.rotation);
            body->SetVelocity(state.velocity);
            body->SetAngularVelocity(state.angularVelocity);
        }
    }
    RigidbodyState GetRigidbodyState(Object& object) override
    {
        RigidbodyState state;
        if (Rigidbody* body = AsRigidbody(object))
        {
            state.position = body->GetPosition();
            state.rotation = body->GetRotation();
            state.velocity = body->GetVelocity();
            state.angularVelocity = body->GetAngularVelocity();
        }
        return state;
    }
    Vector3f GetRigidbodyVelocity(Object& object) override
    {
        Rigidbody* body = AsRigidbody(object);
        return body != nullptr ? body->GetVelocity() : Vector3f(0, 0, 0);
    }
    int GetColliderMaterial(Object& object) override
    {
        // 0 stands for "no such object" here, so callers can pass any object without checking its
        // class first.
        if (!IsDerivedFrom(object.GetClassID(), Collider::kClassID))
            return 0;
        return static_cast<Collider&>(object).GetMaterial().GetInstanceID();
    }
    int GetMeshColliderSharedMesh(Object& object) override
    {
        if (!IsDerivedFrom(object.GetClassID(), MeshCollider::kClassID))
            return 0;
        return static_cast<MeshCollider&>(object).GetSharedMesh().GetInstanceID();
    }
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh* mesh, CollisionMeshKind kind) override
    {
        if (mesh == nullptr)
            return nullptr;
        Matrix4x4f identity;
        identity.SetIdentity();
        return static_cast<PhysicsCollisionMesh*>(CookMeshForCollider(*mesh, kind == kCollisionMeshConvex, identity, 0));
    }
    PhysicsCookedMesh* CookCollisionMesh(Mesh* mesh, CollisionMeshKind kind) override
    {
        return mesh != nullptr ? reinterpret_cast<PhysicsCookedMesh*>(CookMeshToStream(*mesh, kind == kCollisionMeshConvex))
                               : nullptr;
    }
    PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind kind, PhysicsCookedMesh* cooked) override
    {
        if (cooked == nullptr)
            return nullptr;
        const MemoryStream& stream = *reinterpret_cast<MemoryStream*>(cooked);
        // An earlier creation may have left the position at the end; rewinding lets one cooked
        // mesh serve any number of creations.
        stream.Rewind();
        return static_cast<PhysicsCollisionMesh*>(CreateMeshFromStream(kind == kCollisionMeshConvex, stream));
    }
    void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) override
    {
        // The SDK can be gone before its meshes' holders are; a release after that does nothing.
        if (mesh != nullptr && PhysicsManager::GetSDK() != nullptr)
            PhysicsManager::GetSDK()->releaseTriangleMesh(*reinterpret_cast<NxTriangleMesh*>(mesh));
    }
    void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) override
    {
        if (mesh != nullptr && PhysicsManager::GetSDK() != nullptr)
            PhysicsManager::GetSDK()->releaseConvexMesh(*reinterpret_cast<NxConvexMesh*>(mesh));
    }
    void ReleaseCookedData(PhysicsCookedMesh* cooked) override { delete reinterpret_cast<MemoryStream*>(cooked); }
    PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override
    {
        NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
        // Negative counts are refused because the descriptor's fields are unsigned: -1 rows would
        // turn into 4294967295.
        if (sdk == nullptr || desc.rows < 0 || desc.columns < 0)
            return nullptr;
        return reinterpret_cast<PhysicsHeightField*>(sdk->createHeightField(ToNxHeightFieldDesc(desc)));
    }
    bool ReloadHeightField(PhysicsHeightField* field, const PhysicsHeightFieldDesc& desc) override
    {
        if (field == nullptr || PhysicsManager::GetSDK() == nullptr || desc.rows < 0 || desc.columns < 0)
            return false;
        return reinterpret_cast<NxHeightField*>(field)->loadFromDesc(ToNxHeightFieldDesc(desc));
    }
    void ReleaseHeightField(PhysicsHeightField* field) override
    {
        if (field != nullptr && PhysicsManager::GetSDK() != nullptr)
            PhysicsManager::GetSDK()->releaseHeightField(*reinterpret_cast<NxHeightField*>(field));
    }

    static NxHeightFieldDesc ToNxHeightFieldDesc(const PhysicsHeightFieldDesc& desc)
    {
        NxHeightFieldDesc out;
        out.nbRows = (NxU32)desc.rows;
        out.nbColumns = (NxU32)desc.columns;
        out.format = (NxU32)desc.sampleFormat;
        out.sampleStride = (NxU32)desc.sampleStride;
        // The pointer is passed on, not the samples, so the caller's sample memory must stay valid
        // while the library reads the descriptor.
        out.samples = desc.samples;
        out.verticalExtent = desc.verticalExtent;
        out.thickness = desc.thickness;
        out.convexEdgeThreshold = desc.convexEdgeThreshold;
        out.flags = desc.flags;
        return out;
    }
    Vector3f GetGravity() override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        // Without a manager the answer is ordinary downward gravity rather than zero.
        return manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    }
    void SetCapsuleColliderHeight(Object& collider, float height) override
    {
        // An exact class match, unlike the derived-class tests above; other colliders are left as
        // they are.
        if (collider.GetClassID() == CapsuleCollider::kClassID)
            static_cast<CapsuleCollider&>(collider).SetHeight(height);
    }
    // The renderer holds its skinned cloth as the component.
    void UpdateSkinnedCloth(void* cloth, const void* positions, const void* normals, const void* tangents,
                            int stride) override
    {
        // A cast from void* adjusts nothing, so the pointer must have been stored as a
        // Quarn::Component*; passing one of another type would make the class test read the wrong
        // memory.
        Quarn::Component* component = static_cast<Quarn::Component*>(cloth);
        if (component != nullptr && component->GetClassID() == Quarn::SkinnedCloth::kClassID)
            static_cast<Quarn::SkinnedCloth*>(component)->SetSkinnedVertices(positions, normals, tangents, stride);
    }
};

PhysicsModule* g_Module = nullptr;

void RegisterPhysicsModule()
{
    // The classes come in through the engine class table; the binding step registers the internal
    // calls of the managed physics components (bindings/).
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &RegisterPhysicsBindings});
}

// Runs while the program's static objects are initialised. It only puts the registration function
// in the module table; the PhysicsModule object is created later by InstallPhysicsModule.
const int s_PhysicsModuleInstalled = [] {
    InstallModuleRegistration(kModulePhysics, &RegisterPhysicsModule);
    return 1;
}();
}  // namespace

// Defined in physics/PhysicsRaycast.cpp; these declarations must keep matching the definitions
// there.
void InstallPhysicsRaycast();
void RemovePhysicsRaycast();

void InstallPhysicsModule()
{
    // Repeating the install keeps the existing object and just publishes the interfaces again.
    if (g_Module == nullptr)
        g_Module = new (AllocateWithLabel(sizeof(PhysicsModule), 16, kMemPhysics, 0, "", __LINE__)) PhysicsModule();
    SetIPhysics(g_Module);
    InstallPhysicsRaycast();
    SetManagedArgumentMaker(kCollisionMessageParameter, &MakeManagedCollision);
}

bool IsPhysicsModuleInstalled()
{
    return g_Module != nullptr;
}

void RemovePhysicsModule()
{
    // Each slot is cleared only if it still holds this module's entry, so a replacement installed
    // by someone else survives.
    if (GetManagedArgumentMaker(kCollisionMessageParameter) == &MakeManagedCollision)
        SetManagedArgumentMaker(kCollisionMessageParameter, nullptr);
    RemovePhysicsRaycast();
    if (GetIPhysics() == g_Module)
        SetIPhysics(nullptr);
    if (g_Module != nullptr)
    {
        // The object was built by placement new in labelled memory, so it needs an explicit
        // destructor call and a free under the same label; plain delete would not match. By now
        // the interface slot no longer points to it.
        g_Module->~PhysicsModule();
        FreeWithLabel(g_Module, kMemPhysics);
        g_Module = nullptr;
    }
}
