/*
 * Finds a game object's world box, preferring the renderer and falling back to the mesh bounds
 * moved by the transform.
 */
#include "render/renderers/GameObjectBounds.h"

#include "core/ClassIDs.h"
#include "core/Transform.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"

bool GetGameObjectWorldBounds(Quarn::GameObject& gameObject, AABB& out)
{
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Renderer* renderer = static_cast<Renderer*>(Quarn::FindComponentOfClass(gameObject, kRendererClassID));
    if (renderer != nullptr && renderer->ShouldBeInScene())
    {
        // GetWorldAABB refreshes a dirty box itself, so no flag handling is needed here.
        out = renderer->GetWorldAABB();
        return true;
    }
    MeshFilter* filter = static_cast<MeshFilter*>(Quarn::FindComponentOfClass(gameObject, kMeshFilterClassID));
    Transform* transform = gameObject.QueryTransform();
    // A renderer that should not be in the scene also ends up here, so a disabled one can still
    // yield its mesh's box.
    if (filter != nullptr && transform != nullptr)
    {
        if (Mesh* mesh = filter->GetSharedMesh().Dereference())
        {
            Matrix4x4f toWorld;
            transform->ComputeLocalToWorldMatrix(toWorld);
            TransformAABB(mesh->GetBounds(), toWorld, out);
            return true;
        }
    }
    return false;
}
