// Natives of QuarnEngine.GUIText, QuarnEngine.GUITexture, QuarnEngine.GUILayer (the hit test) and
// QuarnEngine.Graphics (the textured screen rectangle of the GUI texture drawing).
#include "gfx/material/Material.h"
#include "textures/Texture.h"
#include "gui/GUILayer.h"
#include "gui/GUIText.h"
#include "gui/GUITexture.h"
#include "player/BuiltinResourceRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The managed InternalDrawTextureArguments' layout.
struct DrawTextureArguments
{
    // DrawTexture reads these fields in place through a pointer, so reordering, resizing or
    // inserting a field here without the same change on the managed side would make each later
    // field read the wrong bytes.
    Rectf screenRect;
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int32_t leftBorder, rightBorder, topBorder, bottomBorder;
    PackedColorRGBA color;
    ScriptingObjectPtr material;
};

void GUIText_set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // A null managed string is set as empty text. The converted string is a temporary that lives
    // until the end of this statement, so its characters stay valid while SetText runs but not
    // afterwards.
    if (GUIText* text = ScriptingObjectToObject<GUIText>(self))
        text->SetText(value != nullptr ? ScriptingStringToEngineString(value).c_str() : "");
}

// The element's own instance of its material (the built-in "Font.mat" when it resolves none).
ScriptingObjectPtr GUIText_get_material(ScriptingObjectPtr self)
{
    GUIText* text = ScriptingObjectToObject<GUIText>(self);
    if (text == nullptr)
        return nullptr;
    // Reading the material can change the element: when the instancing call returns a different
    // object, that instance is stored back on the text. When it returns the material it was given,
    // nothing is written.
    Material* material = text->GetMaterial();
    if (material == nullptr)
        material = GetBuiltinResource<Material>("Font.mat");
    Material* instance = Material::GetInstantiatedMaterial(material, *text, false);
    if (instance != material)
        text->SetMaterial(instance);
    return GetOrCreateScriptingWrapper(instance);
}

void GUITexture_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* out)
{
    // If the element does not resolve, the output is left untouched, so it keeps whatever the
    // caller had put there.
    if (GUITexture* texture = ScriptingObjectToObject<GUITexture>(self))
        *out = texture->GetColor();
}

void GUITexture_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    if (GUITexture* texture = ScriptingObjectToObject<GUITexture>(self))
        texture->SetColor(*value);
}

void GUITexture_set_texture(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // The conversion's result is passed on without a test, so a null texture reaches SetTexture as
    // null.
    if (GUITexture* texture = ScriptingObjectToObject<GUITexture>(self))
        texture->SetTexture(ScriptingObjectToObjectLenient<Texture>(value));
}

// The element the layer's camera shows at the screen position's x and y (z is not used), or null.
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition)
{
    GUILayer* layer = ScriptingObjectToObject<GUILayer>(self);
    if (layer == nullptr)
        return nullptr;
    GUIElement* element = layer->HitTest(Vector2f(screenPosition->x, screenPosition->y));
    // Hitting nothing is a normal result: null is returned directly and the wrapper call is made
    // only for a real element.
    return element != nullptr ? GetOrCreateScriptingWrapper(element) : nullptr;
}

void Graphics_DrawTexture(const DrawTextureArguments* args)
{
    // Texture and material are resolved just before the draw, and neither is checked here, so
    // DrawGUITexture receives null for one that does not resolve. The borders go in the order
    // left, right, top, bottom, as in the struct.
    DrawGUITexture(args->screenRect, ScriptingObjectToObjectLenient<Texture>(args->texture), args->sourceRect,
                   args->leftBorder, args->rightBorder, args->topBorder, args->bottomBorder, args->color,
                   ScriptingObjectToObjectLenient<Material>(args->material));
}
}

void RegisterGUIElementBindings()
{
    // Each name must match the managed class and method exactly, and each function's parameters
    // must match that method's declaration; a change on one side needs the same change on the
    // other.
    RegisterInternalCall("QuarnEngine.GUIText::set_text", &GUIText_set_text);
    RegisterInternalCall("QuarnEngine.GUIText::get_material", &GUIText_get_material);
    RegisterInternalCall("QuarnEngine.GUITexture::INTERNAL_get_color", &GUITexture_INTERNAL_get_color);
    RegisterInternalCall("QuarnEngine.GUITexture::INTERNAL_set_color", &GUITexture_INTERNAL_set_color);
    RegisterInternalCall("QuarnEngine.GUITexture::set_texture", &GUITexture_set_texture);
    RegisterInternalCall("QuarnEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_INTERNAL_CALL_HitTest);
    RegisterInternalCall("QuarnEngine.Graphics::DrawTexture", &Graphics_DrawTexture);
}
