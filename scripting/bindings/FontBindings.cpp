// Natives of QuarnEngine.Font: creation, material, fallback names, the character table, glyph
// requests and glyph queries; and the font-texture rebuild callback into the scripts.
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "text/fonts/Font.h"
#include "text/layout/TextLayout.h"

namespace
{
// The managed CharacterInfo's layout.
struct ManagedCharacterInfo
{
    // Array elements are read and written in place through this struct, so the order and size of
    // the fields must equal the managed side's. A change here without the same change there would
    // misplace the fields after it.
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    // Held as a byte: written as exactly 0 or 1, and read with any non-zero value counting as
    // true.
    uint8_t flipped;
};

// Common entry of the font natives that act on an existing font. When no native font is behind the
// object it raises the exception and gives null, and the caller returns null, false or nothing.
Font* ThisFont(ScriptingObjectPtr self)
{
    Font* font = ScriptingObjectToObjectLenient<Font>(self);
    if (font == nullptr)
        RaiseNullExceptionNoMessage();
    return font;
}

void Font_Internal_CreateFont(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object* object = CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault);
    if (object == nullptr)
        return;
    // The defaults are set before OnAfterLoad so that it runs on initialised fields. The wrapper
    // is bound last, once the object is complete.
    object->ResetDefaults();
    object->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // A null name becomes an empty one. The temporary string lives until the end of this
    // statement, so its c_str pointer is valid during SetName.
    object->SetName(name != nullptr ? ScriptingStringToEngineString(name).c_str() : "");
    if (self != nullptr)
        BindScriptingWrapper(self, object);
}

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    Font* font = ThisFont(self);
    return font != nullptr ? GetOrCreateScriptingWrapper(font->m_DefaultMaterial.Dereference()) : nullptr;
}

// Only the instance ID is stored, not a pointer. A null material stores ID 0, which refers to no
// object.
void Font_set_material(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (Font* font = ThisFont(self))
        font->m_DefaultMaterial = PPtr<Material>(value != nullptr ? GetScriptingObjectInstanceID(value) : 0);
}

bool Font_HasCharacter(ScriptingObjectPtr self, uint16_t c)
{
    Font* font = ThisFont(self);
    return font != nullptr && font->IsGlyphAvailable(c, 0, 0);
}

ScriptingArrayPtr Font_get_fontNames(ScriptingObjectPtr self)
{
    Font* font = ThisFont(self);
    if (font == nullptr)
        return nullptr;
    // The array gets its length once, from the name list, and the loop runs over the same list, so
    // each slot is filled.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, font->m_FontNames.size());
    for (size_t i = 0; i < font->m_FontNames.size(); ++i)
        SetScriptingArrayElement(array, i, (ScriptingObjectPtr)CreateScriptingStringFromEngineString(font->m_FontNames[i]));
    return array;
}

void Font_set_fontNames(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Font* font = ThisFont(self);
    if (font == nullptr)
        return;
    // A null array is not an error: it yields an empty list, which is passed on like any other.
    // The names are gathered first and handed over in one call.
    std::vector<EngineString> names;
    const size_t count = value != nullptr ? GetScriptingArraySize(value) : 0;
    for (size_t i = 0; i < count; ++i)
        names.push_back(ScriptingStringToEngineString((ScriptingStringPtr)GetScriptingArrayElement(value, i)));
    font->SetFamilyNames(names);
}

ScriptingArrayPtr Font_get_characterInfo(ScriptingObjectPtr self)
{
    Font* font = ThisFont(self);
    if (font == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetEngineClassByName("CharacterInfo");
    ScriptingArrayPtr array = CreateScriptingArray(klass, font->m_CharacterRects.size());
    for (size_t i = 0; i < font->m_CharacterRects.size(); ++i)
    {
        const CharacterInfo& info = font->m_CharacterRects[i];
        // The elements are structs stored inline in the managed array, so the address of the slot
        // is taken and written directly, with no boxing.
        ManagedCharacterInfo* out = GetScriptingArrayElementPtr<ManagedCharacterInfo>(array, i);
        *out = ManagedCharacterInfo{(int32_t)info.index, info.uv, info.vert, info.width, info.size, info.style,
                                    (uint8_t)(info.flipped ? 1 : 0)};
    }
    return array;
}

void Font_set_characterInfo(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Font* font = ThisFont(self);
    if (font == nullptr)
        return;
    // The whole table is built aside and handed over in one call, so the font does not see a
    // half-converted one. A null array gives an empty table.
    dynamic_array<CharacterInfo> rects;
    const size_t count = value != nullptr ? GetScriptingArraySize(value) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        // For incoming indices -1, 65, -1 the table gets 0, 65, 2: a replaced index is the loop
        // position, not the next unused number.
        const ManagedCharacterInfo& in = *GetScriptingArrayElementPtr<ManagedCharacterInfo>(value, i);
        CharacterInfo info;
        // An index of -1 takes the entry's place in the table.
        info.index = in.index == -1 ? (uint32_t)i : (uint32_t)in.index;
        info.uv = in.uv;
        info.vert = in.vert;
        info.width = in.width;
        info.size = in.size;
        info.style = in.style;
        info.flipped = in.flipped != 0;
        rects.push_back(info);
    }
    font->SetCharacterRects(rects);
}

void Font_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int size, int style)
{
    Font* font = ThisFont(self);
    if (font == nullptr)
        return;
    // Must stay a named local, because EnsureGlyphsForText receives a pointer into it. The length
    // counts UTF-16 units, so a surrogate pair counts as two.
    const Utf16Text text(ScriptingStringToEngineString(characters).c_str());
    font->EnsureGlyphsForText(text.Units(), text.Length(), size, style);
}

bool Font_GetCharacterInfo(ScriptingObjectPtr self, uint16_t ch, ManagedCharacterInfo* info, int size, int style)
{
    Font* font = ThisFont(self);
    if (font == nullptr)
        return false;
    // For a font that is not dynamic, size 0 and the font's own size both count as no override.
    // With a font size of 16, a request for 16 and style 0 passes quietly, while 20, or any
    // non-zero style, is logged.
    if (!font->IsDynamic() && ((size != 0 && size != font->m_FontSize) || style != 0))
    {
        LogMessage("Font size and style overrides are only supported for dynamic fonts.", 0, "", __LINE__,
                   kLogModeError, 0, 0);
        // The query goes on with the font's own glyphs instead of failing. The reset values are
        // also what the caller gets back in info, so its size then reads 0 and not the requested
        // one.
        size = 0;
        style = 0;
    }
    CharacterInfo found;
    // When the glyph is not found, info is left unwritten; callers must check the result before
    // using it.
    if (!font->GetCharacterInfo(ch, size, style, found))
        return false;
    *info = ManagedCharacterInfo{(int32_t)ch, found.uv, found.vert, found.width, size, style,
                                 (uint8_t)(found.flipped ? 1 : 0)};
    return true;
}

// After a glyph-texture rebuild: the font's managed handle (when it has one) runs its callbacks.
void InvokeFontTextureRebuildCallback(Font& font)
{
    // Only an already existing managed object is used. None is created for the callback, so a font
    // without one is skipped.
    ScriptingObjectPtr handle = font.GetCachedScriptingObject();
    ScriptingMethod* method = GetScriptingManager().GetCommonClasses().font_InvokeFontTextureRebuildCallback_Internal;
    if (handle == nullptr || method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = handle;
    // Ties whatever the invocation logs to this font.
    invocation.logContext = font.GetInstanceID();
    invocation.InvokeChecked();
}
}

void RegisterFontBindings()
{
    // A static hook, one for all fonts. Rebuilds that happen before this registration do not reach
    // the scripts through it.
    Font::s_TextureRebuiltHook = &InvokeFontTextureRebuildCallback;
    RegisterInternalCall("QuarnEngine.Font::Internal_CreateFont", &Font_Internal_CreateFont);
    RegisterInternalCall("QuarnEngine.Font::get_material", &Font_get_material);
    RegisterInternalCall("QuarnEngine.Font::set_material", &Font_set_material);
    RegisterInternalCall("QuarnEngine.Font::HasCharacter", &Font_HasCharacter);
    RegisterInternalCall("QuarnEngine.Font::get_fontNames", &Font_get_fontNames);
    RegisterInternalCall("QuarnEngine.Font::set_fontNames", &Font_set_fontNames);
    RegisterInternalCall("QuarnEngine.Font::get_characterInfo", &Font_get_characterInfo);
    RegisterInternalCall("QuarnEngine.Font::set_characterInfo", &Font_set_characterInfo);
    RegisterInternalCall("QuarnEngine.Font::RequestCharactersInTexture", &Font_RequestCharactersInTexture);
    RegisterInternalCall("QuarnEngine.Font::GetCharacterInfo", &Font_GetCharacterInfo);
}
