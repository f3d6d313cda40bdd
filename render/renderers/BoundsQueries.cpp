/*
 * Finds a game object's box in its own space, preferring the renderer and falling back to the
 * mesh.
 */
#include "render/renderers/BoundsQueries.h"

#include "core/ClassIDs.h"
#include "core/Transform.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"

bool CalculateLocalAABB(Quarn::GameObject& gameObject, AABB& out)
{
    // Set first, so that each path returning false leaves the empty box.
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Renderer* renderer = static_cast<Renderer*>(Quarn::FindComponentOfClass(gameObject, kRendererClassID));
    Transform* transform = gameObject.QueryTransform();
    if (renderer != nullptr && transform != nullptr && renderer->ShouldBeInScene())
    {
        if (renderer->IsTransformOrBoundsDirty())
        {
            // UpdateTransformInfo is called directly, so the flags must be cleared by hand, as
            // GetWorldAABB would do.
            renderer->UpdateTransformInfo();
            renderer->ClearTransformDirty();
        }
        // The renderer's box in its own drawing space, brought into the game object's space (the
        // identity when the renderer draws through the game object's own transform).
        Matrix4x4f toLocal = transform->GetWorldToLocalMatrix();
        // The product applies the renderer's matrix first and the inverse object transform second:
        // a shift of 5 in both cancels out.
        toLocal.MultiplyInPlace(renderer->GetTransformInfo().worldMatrix);
        TransformAABB(renderer->GetTransformInfo().localAABB, toLocal, out);
        return true;
    }
    MeshFilter* filter = static_cast<MeshFilter*>(Quarn::FindComponentOfClass(gameObject, kMeshFilterClassID));
    if (filter != nullptr)
    {
        if (Mesh* mesh = filter->GetSharedMesh().Dereference())
        {
            // Mesh bounds are already in the object's local space, so no transform is applied.
            out = mesh->GetBounds();
            return true;
        }
    }
    return false;
}
