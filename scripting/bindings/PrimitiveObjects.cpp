// The factory behind GameObject.CreatePrimitive: a game object with a MeshFilter holding the
// primitive's built-in mesh, the primitive's collider when the physics classes are in the engine,
// and a MeshRenderer drawing the engine's default diffuse material.
#include <vector>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "player/IPhysics.h"
#include "gfx/material/Material.h"
#include "player/BuiltinResourceRegistry.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"
#include "scripting/bindings/GameObjectServices.h"

namespace
{
struct PrimitiveKind
{
    const char* name;
    const char* collider;
    const char* mesh;
};

const PrimitiveKind kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},   {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},       {"Quad", "MeshCollider", "Quad.fbx"},
};

bool CanCreate(const char* className)
{
    const ClassRecord* record = FindObjectClass(ClassNameToID(className));
    return record != nullptr && record->factory != nullptr && !record->isAbstract;
}

Quarn::GameObject* CreatePrimitiveObject(int type)
{
    if (type < 0 || type >= (int)(sizeof(kPrimitives) / sizeof(kPrimitives[0])))
        return nullptr;
    const PrimitiveKind& kind = kPrimitives[type];
    std::vector<const char*> components = {"Transform", "MeshFilter"};
    const bool hasCollider = CanCreate(kind.collider);
    if (hasCollider)
        components.push_back(kind.collider);
    components.push_back("MeshRenderer");
    Quarn::GameObject* gameObject = CreateGameObjectWithComponents(kind.name, components);
    if (gameObject == nullptr)
        return nullptr;

    if (MeshFilter* filter = static_cast<MeshFilter*>(FindComponentWithExactClassID(*gameObject, MeshFilter::kClassID)))
    {
        Mesh* mesh = nullptr;
        if (BuiltinResourceRegistry* registry = GetBuiltinResourceRegistryPtr())
            mesh = static_cast<Mesh*>(registry->GetResource(Mesh::kClassID, kind.mesh));
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    }
    // The capsules stand 2 high; the box and mesh colliders refit themselves to the mesh they now
    // find.
    if (Component* collider = hasCollider ? FindComponentOfClass(*gameObject, kColliderClassID) : nullptr)
    {
        if (type == 1 || type == 2)
        {
            if (IPhysics* physics = GetIPhysics())
                physics->SetCapsuleColliderHeight(*collider, 2.0f);
        }
        else if (type >= 3)
            ResetAndAwake(*collider);
    }
    if (Renderer* renderer = static_cast<Renderer*>(FindComponentOfClass(*gameObject, Renderer::kClassID)))
    {
        if (renderer->GetMaterialCount() < 1)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(Material::GetDefaultMaterial()), 0);
    }
    return gameObject;
}
}

void RegisterPrimitiveObjects()
{
    SetPrimitiveFactory(&CreatePrimitiveObject);
}
