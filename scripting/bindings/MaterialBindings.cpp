// Natives of QuarnEngine.Material: shader, colour and texture properties by property ID, texture
// placement by name, render queue, creation and copying.
#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/PropertyNames.h"

namespace
{
// Gives scripts access to a native Material through its managed handle. The natives resolve the
// handle first and, when it gives no material, do nothing or return null or zero. Colours and
// textures are addressed by an integer property ID from the script, while texture offset and scale
// arrive with a property name that is turned into an ID here. The two create calls go the other
// way: they make a native material and bind it to the managed object that asked for it.
// ScriptingVector2 is the layout in which offset and scale arrive by pointer.
struct ScriptingVector2
{
    float x, y;
};

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    Material* material = ScriptingObjectToObject<Material>(self);
    return material ? GetOrCreateScriptingWrapper(material->GetShader()) : nullptr;
}

void Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // A null shader is not refused here; SetShader receives the result of the lookup as it is.
    if (Material* material = ScriptingObjectToObject<Material>(self))
        material->SetShader(ScriptingObjectToObjectLenient<Shader>(shader));
}

// The material converts to linear space itself when that space is active.
void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int id, const ColorRGBAf* value)
{
    if (Material* material = ScriptingObjectToObject<Material>(self))
        material->SetColor(FastPropertyName(id), *value);
}

ColorRGBAf Material_GetColor(ScriptingObjectPtr self, int id)
{
    Material* material = ScriptingObjectToObject<Material>(self);
    // Without a material the script gets transparent black, which cannot be told apart from a
    // property holding that colour.
    return material ? material->GetColor(FastPropertyName(id)) : ColorRGBAf(0, 0, 0, 0);
}

void Material_SetTexture(ScriptingObjectPtr self, int id, ScriptingObjectPtr texture)
{
    // A null texture is passed on too, which lets a script assign null to the property.
    if (Material* material = ScriptingObjectToObject<Material>(self))
        material->SetTexture(FastPropertyName(id), ScriptingObjectToObjectLenient<Texture>(texture));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int id)
{
    Material* material = ScriptingObjectToObject<Material>(self);
    return material ? GetOrCreateScriptingWrapper(material->GetTexture(FastPropertyName(id))) : nullptr;
}

void Material_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name,
                                             const ScriptingVector2* offset)
{
    // The name is resolved on each call, unlike in SetTexture, where the script supplies the ID.
    if (Material* material = ScriptingObjectToObject<Material>(self))
        material->SetTextureOffset(FastPropertyName(ScriptingStringToPropertyName(name)), offset->x, offset->y);
}

void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name,
                                            const ScriptingVector2* scale)
{
    // Scale and offset are set by separate calls, so changing one does not require knowing the
    // other.
    if (Material* material = ScriptingObjectToObject<Material>(self))
        material->SetTextureScale(FastPropertyName(ScriptingStringToPropertyName(name)), scale->x, scale->y);
}

int Material_get_renderQueue(ScriptingObjectPtr self)
{
    Material* material = ScriptingObjectToObject<Material>(self);
    return material ? material->GetRenderQueue() : 0;
}

void Material_Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shaderHandle)
{
    // Without a shader nothing is created, and the managed object stays without a native material.
    Shader* shader = ScriptingObjectToObject<Shader>(shaderHandle);
    if (shader == nullptr)
        return;
    // Binding happens only after a successful creation, so self is never tied to a null material.
    if (Material* material = Material::CreateMaterial(shader, 0))
        BindScriptingWrapper(self, material);
}

void Material_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr sourceHandle)
{
    Material* source = ScriptingObjectToObject<Material>(sourceHandle);
    if (source == nullptr)
        return;
    // The copy is a native object of its own, so the two managed materials lead to different
    // natives afterwards.
    if (Material* material = Material::CreateMaterialCopy(*source, 0))
        BindScriptingWrapper(self, material);
}

void Material_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    // The target is resolved before the source, so without a target the message about a null
    // source is not logged.
    Material* material = ScriptingObjectToObject<Material>(self);
    if (material == nullptr)
        return;
    // Looked up leniently and tested here, so that a null source gives this particular message and
    // leaves the target's properties unchanged.
    Material* source = ScriptingObjectToObjectLenient<Material>(other);
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material->CopyPropertiesFromMaterial(*source);
}
}

void RegisterMaterialBindings()
{
    // The strings have to match the managed class and method names exactly, as they are what ties
    // a script call to its function.
    RegisterInternalCall("QuarnEngine.Material::get_shader", &Material_get_shader);
    RegisterInternalCall("QuarnEngine.Material::set_shader", &Material_set_shader);
    RegisterInternalCall("QuarnEngine.Material::INTERNAL_CALL_SetColor", &Material_INTERNAL_CALL_SetColor);
    RegisterInternalCall("QuarnEngine.Material::GetColor", &Material_GetColor);
    RegisterInternalCall("QuarnEngine.Material::SetTexture", &Material_SetTexture);
    RegisterInternalCall("QuarnEngine.Material::GetTexture", &Material_GetTexture);
    RegisterInternalCall("QuarnEngine.Material::INTERNAL_CALL_SetTextureOffset",
                         &Material_INTERNAL_CALL_SetTextureOffset);
    RegisterInternalCall("QuarnEngine.Material::INTERNAL_CALL_SetTextureScale", &Material_INTERNAL_CALL_SetTextureScale);
    RegisterInternalCall("QuarnEngine.Material::get_renderQueue", &Material_get_renderQueue);
    RegisterInternalCall("QuarnEngine.Material::Internal_CreateWithShader", &Material_Internal_CreateWithShader);
    RegisterInternalCall("QuarnEngine.Material::Internal_CreateWithMaterial", &Material_Internal_CreateWithMaterial);
    RegisterInternalCall("QuarnEngine.Material::CopyPropertiesFromMaterial", &Material_CopyPropertiesFromMaterial);
}
