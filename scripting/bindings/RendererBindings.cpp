// Natives of QuarnEngine.Renderer: enabling, material slots (shared, or copies of the renderer's
// own), world bounds and the sorting order.
#include "core/PPtr.h"
#include "gfx/material/Material.h"
#include "render/renderers/GameObjectBounds.h"
#include "render/renderers/Renderer.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// Returned by value to managed code from Renderer_get_bounds, so the order and size of these
// fields must agree with the managed struct that receives them.
struct ScriptingBounds
{
    Vector3f center, extents;
};

// The material of the slot owned by this renderer alone: made from the shared one on first use
// and stored in the slot.
Material* InstantiatedMaterial(Renderer& renderer, int slot)
{
    Material* shared = renderer.GetMaterial(slot).Dereference();
    // This can hand back the very material it was given, when that one already belongs to the
    // renderer. The slot is written only when the result differs, so repeated reads keep the same
    // copy.
    Material* own = Material::GetInstantiatedMaterial(shared, renderer, true);
    if (own != shared)
        renderer.SetMaterial(PPtr<Material>(own), slot);
    return own;
}

// Element class of the arrays that MaterialArray builds, looked up by name on each call.
ScriptingClassPtr MaterialClass()
{
    return GetEngineClassByName("Material");
}

// A handle that yields no renderer reads as disabled.
bool Renderer_get_enabled(ScriptingObjectPtr self)
{
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    return renderer != nullptr && renderer->GetEnabled();
}

void Renderer_set_enabled(ScriptingObjectPtr self, bool value)
{
    if (Renderer* renderer = ScriptingObjectToObject<Renderer>(self))
        renderer->SetEnabled(value);
}

// Reading has a side effect: slot 0 ends up holding a copy owned by this renderer, so later
// changes through the handle don't reach other users of the shared material.
ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    // InstantiatedMaterial reads and writes slot 0, so a renderer without slots is given one
    // first.
    if (renderer->GetMaterialCount() == 0)
        renderer->SetMaterialCount(1);
    return GetOrCreateScriptingWrapper(InstantiatedMaterial(*renderer, 0));
}

// Replaces slot 0 only; further slots keep their materials.
void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    if (renderer == nullptr)
        return;
    if (renderer->GetMaterialCount() < 1)
        renderer->SetMaterialCount(1);
    // The slot is set by instance ID, without resolving the material here. A null value becomes ID
    // 0, which empties the slot.
    renderer->SetMaterial(PPtr<Material>(value ? GetScriptingObjectInstanceID(value) : 0), 0);
}

// Neither copies the material nor adds a slot: a renderer with no slots gives null here, where
// get_material would grow it to one.
ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(renderer->GetMaterial(0).Dereference());
}

// One managed material per slot, in slot order, from `slotMaterial`.
template <typename SlotMaterial>
ScriptingArrayPtr MaterialArray(ScriptingObjectPtr self, SlotMaterial slotMaterial)
{
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    // Read once, so the array length and the loop bound agree. Zero slots give an empty array,
    // while a missing renderer gives null.
    const int count = renderer->GetMaterialCount();
    ScriptingArrayPtr array = CreateScriptingArray(MaterialClass(), count);
    for (int i = 0; i < count; ++i)
        SetScriptingArrayElement(array, i, GetOrCreateScriptingWrapper(slotMaterial(*renderer, i)));
    return array;
}

// Hands out the materials as the slots hold them, so a change made through one shows on every
// renderer that shares it.
ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObjectPtr self)
{
    return MaterialArray(self, [](Renderer& renderer, int i) { return renderer.GetMaterial(i).Dereference(); });
}

// Serves both the sharedMaterials and the materials setter. The array decides the slot count as
// well as the contents.
void Renderer_set_sharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    // Checked before the handle, so a null array raises even when the renderer is gone.
    if (value == nullptr)
    {
        RaiseNullException("material array is null");
        return;
    }
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    if (renderer == nullptr)
        return;
    const int count = (int)GetScriptingArraySize(value);
    // Resized before the writes so that each index below has a slot. Two materials given to a
    // renderer with three slots leave two; an empty array leaves none.
    renderer->SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
        renderer->SetMaterial(PPtr<Material>(ScriptingObjectToObjectLenient<Material>(GetScriptingArrayElement(value, i))), i);
}

// Every slot is switched to a copy owned by this renderer, as get_material does for slot 0; use
// sharedMaterials to look without copying.
ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self)
{
    return MaterialArray(self, [](Renderer& renderer, int i) { return InstantiatedMaterial(renderer, i); });
}

// World bounds of what the renderer's game object shows; zero when it shows nothing.
ScriptingBounds Renderer_get_bounds(ScriptingObjectPtr self)
{
    // Zeroed first, because this is also the answer when there is no renderer or it has no game
    // object.
    ScriptingBounds bounds = {};
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    if (renderer != nullptr && renderer->GetGameObjectPtr() != nullptr)
    {
        AABB box;
        GetGameObjectWorldBounds(renderer->GetGameObject(), box);
        bounds.center = box.GetCenter();
        bounds.extents = box.GetExtent();
    }
    return bounds;
}

int Renderer_get_sortingOrder(ScriptingObjectPtr self)
{
    Renderer* renderer = ScriptingObjectToObject<Renderer>(self);
    return renderer ? (int)renderer->GetSortingOrder() : 0;
}

// Only the low 16 bits are kept, as a signed number.
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int value)
{
    // The casts wrap instead of clamping: 40000 is stored as -25536, and 65537 as 1.
    if (Renderer* renderer = ScriptingObjectToObject<Renderer>(self))
        renderer->SetSortingOrder((int16_t)(uint16_t)(uint32_t)value);
}
}

void RegisterRendererBindings()
{
// The member name is used twice, as text and as a function suffix: REGISTER(get_enabled) binds
// "QuarnEngine.Renderer::get_enabled" to Renderer_get_enabled. A function must therefore carry the
// managed name exactly.
#define REGISTER(member) RegisterInternalCall("QuarnEngine.Renderer::" #member, &Renderer_##member)
    REGISTER(get_enabled);
    REGISTER(set_enabled);
    REGISTER(get_material);
    REGISTER(set_material);
    REGISTER(get_sharedMaterial);
    REGISTER(get_sharedMaterials);
    REGISTER(set_sharedMaterials);
    REGISTER(get_materials);
    // Written out because it shares the sharedMaterials setter, which the macro can't express.
    // Assigned materials are stored as given; copies are made when materials is next read.
    RegisterInternalCall("QuarnEngine.Renderer::set_materials", &Renderer_set_sharedMaterials);
    REGISTER(get_bounds);
    REGISTER(get_sortingOrder);
    REGISTER(set_sortingOrder);
#undef REGISTER
}
