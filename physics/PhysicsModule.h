#pragma once

#include <cstdint>
#include <vector>

#include "player/IPhysics.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector3.h"
#include "platform/physics/PhysicsLibrary.h"

class Mesh;

// The in-memory stream cooking writes and mesh creation reads: it either owns its buffer
// (allocated under the "File" label, grown as bytes are stored) or wraps bytes it does not own.
// Reads never pass the bytes written (a wrapped buffer counts as fully written); a read past them
// copies nothing. A wrapped buffer that must grow is copied into an owned one, never freed.
class MemoryStream : public NxStream
{
public:
    // With data: wraps the bytes (size bytes, all readable). Without: an empty owned stream of the
    // given capacity.
    MemoryStream(const uint8_t* data, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 b) override;
    NxStream& storeWord(NxU16 w) override;
    NxStream& storeDword(NxU32 d) override;
    NxStream& storeFloat(NxReal f) override;
    NxStream& storeDouble(double f) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;
    NxU32 remaining() const override { return m_Size - m_ReadPosition; }

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }
    void Rewind() const { m_ReadPosition = 0; }

private:
    bool m_OwnsBuffer;
    mutable uint32_t m_ReadPosition = 0;
    uint32_t m_Size = 0;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// Scale flags of the cooking calls: the Transform's scale kind (bit 2: mirroring).
enum
{
    kCookScaleUniform = 1,
    kCookScaleNonUniform = 2,
    kCookScaleMirrored = 4,
};

// Merges vertices whose positions are bit-for-bit equal: hashes the position bits, keeps the first
// vertex of each position in first-seen order, shrinks the positions and rewrites the indices
// through the remap (remap[old] = new). False, changing nothing but the remap, when every vertex
// is distinct. Indices must be below the vertex count.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices, std::vector<int>& remap);

// The positions and triangle-list indices (32-bit) of a mesh for collision, welded. False (with a
// message naming the failure) for a mesh without vertices, a non-readable mesh or a sub-mesh that
// is neither triangles nor a strip.
bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint32_t>& indices);
// The same, with the welded vertex of every mesh vertex.
bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint32_t>& indices,
                          std::vector<int>* weldedVertexOf);

// Cooks the mesh (positions transformed by the matrix when scaleFlags is not 0) into the stream.
bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleFlags, NxStream& stream);
// Cooks and creates the library mesh (NxConvexMesh* or NxTriangleMesh*); null on failure.
void* CookMeshForCollider(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleFlags);
// A new owned stream holding the unscaled cooked mesh; null when cooking failed.
MemoryStream* CookMeshToStream(Mesh& mesh, bool convex);
// The SDK's convex or triangle mesh read from the stream; null on failure.
void* CreateMeshFromStream(bool convex, const NxStream& stream);

// Installs the module's IPhysics, IRaycast and the maker of the managed Collision of the collision
// messages (scripting/MessageArgumentMakers.h); removes them. The physics class's initialisation
// and clean-up call these.
void InstallPhysicsModule();
void RemovePhysicsModule();
// Between the two: the internal calls (bindings/) answer as if there were no physics outside that
// time (no rigid bodies, no hits, no gravity, settings unchanged).
bool IsPhysicsModuleInstalled();
