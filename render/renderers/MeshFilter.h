#pragma once

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"

class Mesh;

// Holds the game object's mesh (class 33) and hands it to the mesh renderer of the same game
// object: on load, when a component is added, and on every set. Main thread.
class MeshFilter : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(MeshFilter, Quarn::Component)

    MeshFilter(MemoryLabel label, ObjectCreationMode mode);
    ~MeshFilter() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(MeshFilter)

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The filter's own copy of its mesh (made once).
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    void AssignMeshToRenderer();

    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};
