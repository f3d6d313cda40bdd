// Natives of QuarnEngine.SkinnedMeshRenderer: bones, root bone, quality, the shared mesh,
// update-when-off-screen, the local bounds, baking and the blend-shape weights.
#include "core/PPtr.h"
#include "core/Transform.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// Builds a new managed array on each call, in the renderer's bone order. Changing an element of
// the result does not touch the renderer; the script has to assign the array back through
// set_bones.
ScriptingArrayPtr SkinnedMeshRenderer_get_bones(ScriptingObjectPtr self)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    if (renderer == nullptr)
        return nullptr;
    const dynamic_array<PPtr<Transform>>& bones = renderer->GetBones();
    ScriptingArrayPtr array = CreateScriptingArray(GetEngineClassByName("Transform"), bones.size());
    // Each handle is resolved here, at read time, whereas set_bones stores bare instance IDs.
    // Array index and bone index stay equal because no entry is skipped, even one that does not
    // resolve.
    for (size_t i = 0; i < bones.size(); ++i)
        SetScriptingArrayElement(array, i, GetOrCreateScriptingWrapper(bones[i].Dereference()));
    return array;
}

// A null array is an empty list; elements keep the instance ID of their handle (0 for null),
// unresolved.
void SkinnedMeshRenderer_set_bones(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    // A temporary list for this call only: it is filled completely from the managed array and then
    // handed to SetBones in one go.
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    const size_t count = value != nullptr ? GetScriptingArraySize(value) : 0;
    bones.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = GetScriptingArrayElement(value, i);
        // A null element still takes a place in the list, as ID 0. Dropping it would shift the
        // later bones: {A, null, C} must stay three entries so that C keeps index 2.
        bones.push_back(PPtr<Transform>(element != nullptr ? GetScriptingObjectInstanceID(element) : 0));
    }
    // The renderer is looked up after the list is built, and a failed lookup simply lets the list
    // go with nothing applied.
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetBones(bones);
}

// Resolves the stored root bone handle at the call and wraps the result, as get_bones does for
// each bone.
ScriptingObjectPtr SkinnedMeshRenderer_get_rootBone(ScriptingObjectPtr self)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    return renderer != nullptr ? GetOrCreateScriptingWrapper(renderer->GetRootBone().Dereference()) : nullptr;
}

// Two lookups with different strictness: a null or dead renderer raises, while a null or dead
// value is accepted and leaves the renderer with an empty root bone handle. Unlike set_bones, the
// value is resolved to its object first.
void SkinnedMeshRenderer_set_rootBone(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetRootBone(PPtr<Transform>(ScriptingObjectToObjectLenient<Transform>(value)));
}

// Gives 0 when the lookup of the renderer fails; the exception is already raised by then, so the 0
// is only a filler.
int SkinnedMeshRenderer_get_quality(ScriptingObjectPtr self)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    return renderer != nullptr ? renderer->GetQuality() : 0;
}

// The number goes to the renderer as it came from the script; no range is checked on this side.
void SkinnedMeshRenderer_set_quality(ScriptingObjectPtr self, int value)
{
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetQuality(value);
}

// Hands out the wrapper of the mesh the renderer itself uses, not of a copy, so edits a script
// makes to it reach the shared object.
ScriptingObjectPtr SkinnedMeshRenderer_get_sharedMesh(ScriptingObjectPtr self)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    return renderer != nullptr ? GetOrCreateScriptingWrapper(renderer->GetMesh()) : nullptr;
}

void SkinnedMeshRenderer_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // The lenient lookup lets a script assign null to take the mesh away; the strict one would
    // raise instead.
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetMesh(ScriptingObjectToObjectLenient<Mesh>(value));
}

bool SkinnedMeshRenderer_get_updateWhenOffscreen(ScriptingObjectPtr self)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    // The null test must come first: the short circuit keeps the call off a missing renderer.
    return renderer != nullptr && renderer->GetUpdateWhenOffscreen();
}

void SkinnedMeshRenderer_set_updateWhenOffscreen(ScriptingObjectPtr self, bool value)
{
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetUpdateWhenOffscreen(value);
}

// The managed Bounds is the centre then the extents, as the engine's box.
void SkinnedMeshRenderer_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* out)
{
    // When the lookup fails the caller's box is left as it was, so the managed side should not
    // count on it being zeroed.
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        *out = renderer->GetLocalAABB();
}

void SkinnedMeshRenderer_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* value)
{
    // The box is copied straight from the caller's memory, which works only while the managed
    // struct has the same layout as AABB.
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetLocalAABB(*value);
}

// Writes the renderer's baked result into a mesh the script supplies; no mesh is created here.
// Both arguments go through the strict lookup, the renderer first, so a null target raises rather
// than being ignored.
void SkinnedMeshRenderer_BakeMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    if (renderer == nullptr)
        return;
    if (Mesh* target = ScriptingObjectToObject<Mesh>(mesh))
        renderer->BakeMesh(*target);
}

float SkinnedMeshRenderer_GetBlendShapeWeight(ScriptingObjectPtr self, int index)
{
    SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self);
    // The managed index is signed and the engine's is unsigned, so a negative one arrives as a
    // very large number: -1 becomes 4294967295.
    return renderer != nullptr ? renderer->GetBlendShapeWeight((uint32_t)index) : 0.0f;
}

// Converts the index in the same way as the getter, so both address the same shape for the same
// number. The weight is passed on unchanged.
void SkinnedMeshRenderer_SetBlendShapeWeight(ScriptingObjectPtr self, int index, float value)
{
    if (SkinnedMeshRenderer* renderer = ScriptingObjectToObject<SkinnedMeshRenderer>(self))
        renderer->SetBlendShapeWeight((uint32_t)index, value);
}
}  // namespace

void RegisterSkinnedMeshRendererBindings()
{
// One argument yields both names: REGISTER(get_bones) registers
// "QuarnEngine.SkinnedMeshRenderer::get_bones" with &SkinnedMeshRenderer_get_bones. A native's
// name after the prefix must therefore equal the managed member's name exactly, including any
// INTERNAL_ part.
#define REGISTER(member) RegisterInternalCall("QuarnEngine.SkinnedMeshRenderer::" #member, &SkinnedMeshRenderer_##member)
    REGISTER(get_bones);
    REGISTER(set_bones);
    REGISTER(get_rootBone);
    REGISTER(set_rootBone);
    REGISTER(get_quality);
    REGISTER(set_quality);
    REGISTER(get_sharedMesh);
    REGISTER(set_sharedMesh);
    REGISTER(get_updateWhenOffscreen);
    REGISTER(set_updateWhenOffscreen);
    REGISTER(INTERNAL_get_localBounds);
    REGISTER(INTERNAL_set_localBounds);
    REGISTER(BakeMesh);
    REGISTER(GetBlendShapeWeight);
    REGISTER(SetBlendShapeWeight);
#undef REGISTER
}
