/*
 * Keeps a mesh reference and pushes it into the MeshRenderer found on the same game object. A set
 * pushes at once, while loading and the added-component message go through AssignMeshToRenderer,
 * which compares first. The renderer is looked up for each push and no pointer to it is kept, so
 * the two components may arrive in either order.
 */
#include "render/renderers/MeshFilter.h"

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/serialize/ConversionRegistry.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshRenderer.h"

QUARN_IMPLEMENT_ENGINE_CLASS(MeshFilter, &MeshFilter::InitializeClass, nullptr, nullptr);

namespace
{
void OnDidAddComponentHandler(void* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(static_cast<Quarn::Component*>(receiver))->AssignMeshToRenderer();
}

MeshRenderer* FindMeshRenderer(GameObject& go)
{
    return static_cast<MeshRenderer*>(FindComponentWithExactClassID(go, MeshRenderer::kClassID));
}
}  // namespace

MeshFilter::MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

MeshFilter::~MeshFilter() {}

void MeshFilter::InitializeClass()
{
    // Older files call the field "m_LodMesh" of type "PPtr<LodMesh>".
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterAllowedTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    RegisterMessageHandler(kClassID, kDidAddComponent, &OnDidAddComponentHandler, 0);
}

void MeshFilter::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (GameObject* go = GetGameObjectPtr())
        if (MeshRenderer* renderer = FindMeshRenderer(*go))
            renderer->SetSharedMesh(m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* result = InstantiateMeshForOwner(m_Mesh.Dereference(), *this);
    // Comparing instance IDs skips the push when the filter already holds the returned mesh;
    // otherwise the new one replaces the reference here and in the renderer.
    if (PPtr<Mesh>(result).GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(result));
    return result;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MeshRenderer* renderer = FindMeshRenderer(*go);
    // A renderer that already refers to this mesh is left alone, so a repeated message costs only
    // the lookup.
    if (renderer != nullptr && renderer->GetSharedMesh().GetInstanceID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The name must stay equal to the target of the field conversion in InitializeClass, or older
    // data no longer finds this field.
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}

QUARN_IMPLEMENT_SERIALIZE(MeshFilter)
