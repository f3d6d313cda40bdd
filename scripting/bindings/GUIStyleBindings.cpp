// Natives of QuarnEngine.GUIStyle, GUIStyleState and RectOffset: the native records behind the
// handles (first field "m_Ptr"), and the style's drawing and measuring calls.
#include <new>

#include "foundation/Log.h"
#include "textures/Texture2D.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/GUIBindingSupport.h"
#include "scripting/detail/Mono.h"
#include "text/fonts/Font.h"

namespace
{
// The address of the handle's first field (the record pointer): the lowest instance-field offset
// over the class and its bases, so that classes derived from the handle classes find it too; null
// for a null handle.
void** RecordSlot(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return nullptr;
    // Only the last class seen is remembered. Repeated calls on one handle class skip the field
    // walk, while a switch, say from GUIStyle to RectOffset, walks again. Class and offset form a
    // pair and must be updated together.
    static MonoClass* cachedClass = nullptr;
    static int cachedOffset = -1;
    MonoClass* klass = mono_object_get_class(reinterpret_cast<MonoObject*>(self));
    if (klass != cachedClass)
    {
        // -1 means that no instance field has been found yet. With instance fields at offsets 16,
        // 24 and 32, met in any order, the walk ends with 16.
        int first = -1;
        // Mono lists only the fields a class declares itself, so the walk has to climb through the
        // parents to reach a field declared in a base.
        for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
        {
            // Mono keeps its position in this iterator, and it must start as null for each class
            // or the enumeration would not begin at the first field.
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(current, &iterator))
            {
                // A static field's offset is relative to the class's static storage, not to the
                // object. Counting it could give a smaller number than the real first field and
                // point the slot at the wrong place.
                if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                    continue;
                // For a reference type this offset already includes the object header, which is
                // why it can be added straight to the object's address below.
                const int offset = (int)mono_field_get_offset(field);
                if (first < 0 || offset < first)
                    first = offset;
            }
        }
        cachedClass = klass;
        cachedOffset = first;
    }
    // A class without instance fields has no slot. That result is cached as well, so the next call
    // for the same class gets here without another walk.
    if (cachedOffset < 0)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + cachedOffset);
}

// Resolves a handle to its native record. A null handle, a class without a slot and a zero record
// pointer all raise the same exception and then give null, so callers test the result and fall
// back to a neutral value. The type is taken on trust from the template argument: naming the wrong
// record type would reinterpret the memory.
template <class Record>
Record* RecordOf(ScriptingObjectPtr self)
{
    void** slot = RecordSlot(self);
    Record* record = slot != nullptr ? static_cast<Record*>(*slot) : nullptr;
    if (record == nullptr)
        RaiseNullExceptionNoMessage();
    return record;
}

// Allocates a value-initialised record and stores it in the handle, which owns it until
// CleanupRecord. The slot's old pointer is overwritten without being freed, so this belongs on a
// new handle.
template <class Record>
void InitRecord(ScriptingObjectPtr self)
{
    if (void** slot = RecordSlot(self))
        *slot = new Record();
}

// Frees the record and zeroes the pointer, so a later use raises instead of reading freed memory.
template <class Record>
void CleanupRecord(ScriptingObjectPtr self)
{
    // Unlike RecordOf this does not raise: a null handle, or one already cleaned up, is simply
    // ignored, so a second cleanup does nothing.
    void** slot = RecordSlot(self);
    if (slot == nullptr || *slot == nullptr)
        return;
    // The cast is needed because the slot holds a void pointer; delete must see the real record
    // type to run its destructor.
    delete static_cast<Record*>(*slot);
    *slot = nullptr;
}

// Argument block that Internal_Draw reads through a pointer, so field order and sizes are part of
// the contract with the caller. The flags are ints, and any nonzero value counts as true.
struct DrawArguments
{
    GUIStyle* target;
    Rectf position;
    int isHover, isActive, on, hasKeyboardFocus;
};

// Argument block of the text selection draw, also read through a pointer. Its order differs from
// that of the native call: here the indices and colours come before the flags, while
// DrawWithTextSelection takes the flags first.
struct DrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    int firstIndex, lastIndex;
    ColorRGBAf cursorColor, selectionColor;
    int isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

// Lets the getters pass on a lookup that found nothing: null stays null and no wrapper is
// requested for it.
ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// ----- GUIStyle

void GUIStyle_CUSTOM_Init(ScriptingObjectPtr self) { InitRecord<GUIStyle>(self); }

// The copy constructor's record: a copy of the other style's (raises for a null one, leaving the
// new handle without a record).
void GUIStyle_CUSTOM_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    // The source is resolved before the new handle is touched, so a failure allocates nothing.
    const GUIStyle* source = RecordOf<GUIStyle>(other);
    if (source == nullptr)
        return;
    // The new handle gets a record of its own rather than the other's pointer. With a shared
    // pointer, cleaning up both handles would delete the same record twice.
    if (void** slot = RecordSlot(self))
        *slot = new GUIStyle(*source);
}
void GUIStyle_CUSTOM_Cleanup(ScriptingObjectPtr self) { CleanupRecord<GUIStyle>(self); }

ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    return s != nullptr ? CreateScriptingString(s->m_Name.c_str()) : nullptr;
}

void GUIStyle_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_Name = ScriptingStringToUTF8(value);
}

// Returns the address of a state inside the style, not a copy, so writes through it change the
// style. It is valid only while the style's record lives, and it must never be given to the
// GUIStyleState cleanup, which would delete memory that was not allocated on its own.
void* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int index)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    if (s == nullptr)
        return nullptr;
    if (index < 0 || index >= GUIStyle::kStateCount)
    {
        // The return after the raise keeps a bad index from reaching the array. The last valid
        // index is kStateCount - 1.
        RaiseOutOfRangeException("%s", "");
        return nullptr;
    }
    return &s->m_States[index];
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingObjectPtr self, int index)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    if (s == nullptr)
        return nullptr;
    // The array order defines the index the caller uses: 0 is border, 1 margin, 2 padding and 3
    // overflow, while -1 or 4 raises. As with the states, the result points into the style and
    // shares its lifetime.
    RectOffset* offsets[4] = {&s->m_Border, &s->m_Margin, &s->m_Padding, &s->m_Overflow};
    if (index < 0 || index > 3)
    {
        RaiseOutOfRangeException("%s", "");
        return nullptr;
    }
    return offsets[index];
}

int GUIStyle_Get_Custom_PropImagePosition(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    return s != nullptr ? s->m_ImagePosition : 0;
}

void GUIStyle_Set_Custom_PropAlignment(ScriptingObjectPtr self, int value)
{
    // The value is stored as given, with no range check.
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_Alignment = value;
}

bool GUIStyle_Get_Custom_PropWordWrap(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    // After a raise for a missing record the short circuit gives false without touching the null
    // pointer.
    return s != nullptr && s->m_WordWrap;
}

void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* value)
{
    // With no record the exception is raised and the output is not written.
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        *value = s->m_ContentOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_ContentOffset = *value;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_ClipOffset = *value;
}

float GUIStyle_Get_Custom_PropFixedWidth(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    return s != nullptr ? s->m_FixedWidth : 0.0f;
}

float GUIStyle_Get_Custom_PropFixedHeight(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    return s != nullptr ? s->m_FixedHeight : 0.0f;
}

bool GUIStyle_Get_Custom_PropStretchWidth(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    return s != nullptr && s->m_StretchWidth;
}

void GUIStyle_Set_Custom_PropStretchWidth(ScriptingObjectPtr self, bool value)
{
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_StretchWidth = value;
}

bool GUIStyle_Get_Custom_PropStretchHeight(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    return s != nullptr && s->m_StretchHeight;
}

void GUIStyle_Set_Custom_PropStretchHeight(ScriptingObjectPtr self, bool value)
{
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_StretchHeight = value;
}

void GUIStyle_Set_Custom_PropFontSize(ScriptingObjectPtr self, int value)
{
    if (GUIStyle* s = RecordOf<GUIStyle>(self))
        s->m_FontSize = value;
}

ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ScriptingObjectPtr self)
{
    GUIStyle* s = RecordOf<GUIStyle>(self);
    // The style keeps its font as an instance ID, and 0 stands for no font, so the lookup is
    // skipped and null returned.
    if (s == nullptr || s->m_Font == 0)
        return nullptr;
    // The ID is resolved on each call. If no object is found for it, WrapperOf turns that into a
    // null result.
    return WrapperOf(PPtr<Font>(s->m_Font).Dereference());
}

void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font)
{
    GUIStyle::SetDefaultFont(ScriptingObjectToObjectLenient<Font>(font));
}

// Static calls take the native style pointer itself; null raises NullReferenceException.
float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    return s != nullptr ? s->GetLineHeight() : 0.0f;
}

void GUIStyle_CUSTOM_Internal_Draw(ScriptingObjectPtr content, DrawArguments* arguments)
{
    // Only the style inside the block is checked for null; the block itself is dereferenced first
    // and so must not be null.
    const GUIStyle* s = NativeStyleOrRaise(arguments->target);
    // The content is converted only once the style is known to be present, so a null style does
    // not also log the null content warning. The converted content is used at once, within the
    // same call.
    if (s != nullptr)
        s->Draw(arguments->position, GUIContentFromScript(content), arguments->isHover != 0,
                arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* target, const Rectf* position, ScriptingObjectPtr content,
                                                  int controlID, bool on)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    if (s != nullptr)
        s->DrawWithControlID(*position, GUIContentFromScript(content), controlID, on);
}

float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    // Returns the manager's last input time as it stands, without subtracting it from the current
    // time. Before a manager exists the result is 0.
    IMGUIManager* manager = GetIMGUIManagerPtr();
    return manager != nullptr ? manager->GetLastInputTime() : 0.0f;
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(void* target, const Rectf* position, ScriptingObjectPtr content,
                                                       int index, const ColorRGBAf* color)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    if (s != nullptr)
        s->DrawCursor(*position, GUIContentFromScript(content), index, *color);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(ScriptingObjectPtr content, DrawWithTextSelectionArguments* a)
{
    const GUIStyle* s = NativeStyleOrRaise(a->target);
    // Arguments are passed by position, and several neighbours share a type, so swapping two
    // flags, the two indices or the two colours would still compile.
    if (s != nullptr)
        s->DrawWithTextSelection(a->position, GUIContentFromScript(content), a->isHover != 0, a->isActive != 0,
                                 a->on != 0, a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0,
                                 a->firstIndex, a->lastIndex, a->cursorColor, a->selectionColor);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position,
                                                                   ScriptingObjectPtr content, int index,
                                                                   Vector2f* result)
{
    // The result is written even when the style is null, so the caller's vector is replaced by a
    // default one.
    const GUIStyle* s = NativeStyleOrRaise(target);
    *result = s != nullptr ? s->GetCursorPixelPosition(*position, GUIContentFromScript(content), index) : Vector2f();
}

int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, const Rectf* position,
                                                                ScriptingObjectPtr content, const Vector2f* point)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    return s != nullptr ? s->GetCursorStringIndex(*position, GUIContentFromScript(content), *point) : 0;
}

void GUIStyle_CUSTOM_Internal_CalcSize(void* target, ScriptingObjectPtr content, Vector2f* size)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    *size = s != nullptr ? s->CalcSize(GUIContentFromScript(content)) : Vector2f();
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, ScriptingObjectPtr content, float width)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    return s != nullptr ? s->CalcHeight(GUIContentFromScript(content), width) : 0.0f;
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, ScriptingObjectPtr content, float* minWidth,
                                              float* maxWidth)
{
    const GUIStyle* s = NativeStyleOrRaise(target);
    *minWidth = *maxWidth = 0;
    // Both outputs were set to 0 beforehand, so a null style leaves defined values behind the
    // exception.
    if (s != nullptr)
        s->CalcMinMaxWidth(GUIContentFromScript(content), minWidth, maxWidth);
}

// ----- GUIStyleState

void GUIStyleState_CUSTOM_Init(ScriptingObjectPtr self) { InitRecord<GUIStyleState>(self); }
// Meant for states created by Init, which are separate allocations. A state obtained through
// GetStyleStatePtr belongs to its style and is freed with it.
void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self) { CleanupRecord<GUIStyleState>(self); }

ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptingObjectPtr self)
{
    GUIStyleState* s = RecordOf<GUIStyleState>(self);
    // As with the style's font, 0 means that no background is set, and an ID that resolves to
    // nothing also ends as null.
    if (s == nullptr || s->background == 0)
        return nullptr;
    return WrapperOf(PPtr<Texture2D>(s->background).Dereference());
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    if (GUIStyleState* s = RecordOf<GUIStyleState>(self))
        s->textColor = *value;
}

// ----- RectOffset

void RectOffset_CUSTOM_Init(ScriptingObjectPtr self) { InitRecord<RectOffset>(self); }
void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self) { CleanupRecord<RectOffset>(self); }

// Generates one getter and setter pair per side. Name is pasted into the function names, so Left
// gives RectOffset_Get_Custom_PropLeft, and member is the field accessed. The getter gives 0 after
// raising for a missing record; the setter accepts any int, negative ones included.
#define QUARN_RECT_OFFSET_FIELD(Name, member)                                     \
    int RectOffset_Get_Custom_Prop##Name(ScriptingObjectPtr self)                 \
    {                                                                             \
        RectOffset* o = RecordOf<RectOffset>(self);                               \
        return o != nullptr ? o->member : 0;                                      \
    }                                                                             \
    void RectOffset_Set_Custom_Prop##Name(ScriptingObjectPtr self, int value)     \
    {                                                                             \
        if (RectOffset* o = RecordOf<RectOffset>(self))                           \
            o->member = value;                                                    \
    }
QUARN_RECT_OFFSET_FIELD(Left, left)
QUARN_RECT_OFFSET_FIELD(Right, right)
QUARN_RECT_OFFSET_FIELD(Top, top)
QUARN_RECT_OFFSET_FIELD(Bottom, bottom)
#undef QUARN_RECT_OFFSET_FIELD

// The sum of two sides as the managed side adds integers: wrapping past the int range (stored
// offsets can hold any value).
static int WrappingSum(int a, int b)
{
    // Signed overflow is undefined in C++, while unsigned addition wraps. For example, 2147483647
    // + 1 becomes 2147483648 as unsigned and -2147483648 after the cast back.
    return (int)((uint32_t)a + (uint32_t)b);
}

int RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self)
{
    RectOffset* o = RecordOf<RectOffset>(self);
    return o != nullptr ? WrappingSum(o->left, o->right) : 0;
}

int RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self)
{
    RectOffset* o = RecordOf<RectOffset>(self);
    return o != nullptr ? WrappingSum(o->top, o->bottom) : 0;
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(ScriptingObjectPtr self, const Rectf* r)
{
    RectOffset* o = RecordOf<RectOffset>(self);
    if (o == nullptr)
        return *r;
    // Grows the rectangle outwards. With left 1, right 2, top 3 and bottom 4, the rectangle (10,
    // 20, 100, 50) becomes (9, 17, 103, 57). The sums run from left to right, starting at the
    // width or height, so two offsets are never added to each other as ints.
    return Rectf(r->x - o->left, r->y - o->top, r->width + o->left + o->right, r->height + o->top + o->bottom);
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* r)
{
    RectOffset* o = RecordOf<RectOffset>(self);
    // After the raise the input rectangle is returned unchanged, as in Add.
    if (o == nullptr)
        return *r;
    // The inverse of Add: with the same offsets, (9, 17, 103, 57) goes back to (10, 20, 100, 50).
    // The size is not clamped, so a width of 2 with left 1 and right 2 gives -1.
    return Rectf(r->x + o->left, r->y + o->top, r->width - o->left - o->right, r->height - o->top - o->bottom);
}

// ----- Content conversion

struct ContentFields
{
    MonoClass* klass = nullptr;
    // Byte offsets from the start of the managed object; -1 marks a field the class does not have.
    int text = -1, image = -1, tooltip = -1;
};

int FieldOffset(MonoClass* klass, const char* name)
{
    // Mono's lookup by name also searches the base classes, so a class derived from the content
    // class still finds the fields.
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field != nullptr ? (int)mono_field_get_offset(field) : -1;
}

template <class T>
T ReadField(ScriptingObjectPtr object, int offset)
{
    // A negative offset skips the copy and leaves the zero value, so a missing field reads as a
    // null reference. The memcpy reads the bytes without treating the object's memory as a T.
    T value{};
    if (offset >= 0)
        std::memcpy(&value, reinterpret_cast<char*>(object) + offset, sizeof(T));
    return value;
}

void ViewString(Utf16Text& target, MonoString* string)
{
    // A null string becomes a null view of length 0. Otherwise the view gets the address of the
    // string's own UTF-16 characters and the length in UTF-16 units, not bytes.
    if (string == nullptr)
        target.View(nullptr, 0);
    else
        target.View(reinterpret_cast<const uint16_t*>(mono_string_chars(string)), mono_string_length(string));
}
}

// Converts managed content into the scratch record and returns a reference to it. Use the result
// before converting other content, and do not keep the reference, since a later conversion may
// refill the same record.
const GUIContent& GUIContentFromScript(ScriptingObjectPtr content)
{
    GUIContent& record = GetScratchGUIContent();
    if (content == nullptr)
    {
        // Null content is tolerated: it logs a warning instead of raising, and the caller goes on
        // with empty content. All three fields are reset so that nothing from an earlier
        // conversion shows through.
        WarningString("GUIContent is null. Use GUIContent.none.");
        record.text.View(nullptr, 0);
        record.tooltip.View(nullptr, 0);
        record.image = 0;
        return record;
    }
    static ContentFields fields;
    MonoClass* klass = mono_object_get_class(reinterpret_cast<MonoObject*>(content));
    // The offsets are looked up again only when the content's class differs from the last one. All
    // three are refreshed together, since offsets from another class could point at unrelated
    // fields.
    if (fields.klass != klass)
    {
        fields.klass = klass;
        fields.text = FieldOffset(klass, "m_Text");
        fields.image = FieldOffset(klass, "m_Image");
        fields.tooltip = FieldOffset(klass, "m_Tooltip");
    }
    ViewString(record.text, ReadField<MonoString*>(content, fields.text));
    ViewString(record.tooltip, ReadField<MonoString*>(content, fields.tooltip));
    ScriptingObjectPtr image = ReadField<ScriptingObjectPtr>(content, fields.image);
    // The managed reference can be set while no native object is found for it; the image ID is
    // then 0, the same as for no image.
    Object* texture = image != nullptr ? ScriptingObjectToObjectLenient<Object>(image) : nullptr;
    record.image = texture != nullptr ? texture->GetInstanceID() : 0;
    return record;
}

const GUIStyle* NativeStyleOrRaise(void* pointer)
{
    // Only null is detected. Any other pointer is taken to be a live GUIStyle, so callers must not
    // pass one whose handle has been cleaned up. Null is still returned after the raise, which is
    // why every caller tests the result.
    if (pointer == nullptr)
        RaiseNullExceptionNoMessage();
    return static_cast<const GUIStyle*>(pointer);
}

// The quiet counterpart of RecordOf: a null handle or one without a record gives null and no
// exception, so the caller must test for it. The handle still owns the record.
GUIStyle* GUIStyleOfScript(ScriptingObjectPtr style)
{
    void** slot = RecordSlot(style);
    return slot != nullptr ? static_cast<GUIStyle*>(*slot) : nullptr;
}

void RegisterGUIStyleBindings()
{
    // Init and InitCopy each fill an empty handle, and Cleanup must pair with whichever was used.
    RegisterInternalCall("QuarnEngine.GUIStyle::Init", &GUIStyle_CUSTOM_Init);
    RegisterInternalCall("QuarnEngine.GUIStyle::InitCopy", &GUIStyle_CUSTOM_InitCopy);
    RegisterInternalCall("QuarnEngine.GUIStyle::Cleanup", &GUIStyle_CUSTOM_Cleanup);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_name", &GUIStyle_Get_Custom_PropName);
    RegisterInternalCall("QuarnEngine.GUIStyle::set_name", &GUIStyle_Set_Custom_PropName);
    RegisterInternalCall("QuarnEngine.GUIStyle::GetStyleStatePtr", &GUIStyle_CUSTOM_GetStyleStatePtr);
    RegisterInternalCall("QuarnEngine.GUIStyle::GetRectOffsetPtr", &GUIStyle_CUSTOM_GetRectOffsetPtr);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_imagePosition", &GUIStyle_Get_Custom_PropImagePosition);
    RegisterInternalCall("QuarnEngine.GUIStyle::set_alignment", &GUIStyle_Set_Custom_PropAlignment);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_wordWrap", &GUIStyle_Get_Custom_PropWordWrap);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_get_contentOffset", &GUIStyle_CUSTOM_INTERNAL_get_contentOffset);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_set_contentOffset", &GUIStyle_CUSTOM_INTERNAL_set_contentOffset);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_set_Internal_clipOffset",
                         &GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_fixedWidth", &GUIStyle_Get_Custom_PropFixedWidth);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_fixedHeight", &GUIStyle_Get_Custom_PropFixedHeight);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_stretchWidth", &GUIStyle_Get_Custom_PropStretchWidth);
    RegisterInternalCall("QuarnEngine.GUIStyle::set_stretchWidth", &GUIStyle_Set_Custom_PropStretchWidth);
    RegisterInternalCall("QuarnEngine.GUIStyle::get_stretchHeight", &GUIStyle_Get_Custom_PropStretchHeight);
    RegisterInternalCall("QuarnEngine.GUIStyle::set_stretchHeight", &GUIStyle_Set_Custom_PropStretchHeight);
    RegisterInternalCall("QuarnEngine.GUIStyle::set_fontSize", &GUIStyle_Set_Custom_PropFontSize);
    RegisterInternalCall("QuarnEngine.GUIStyle::GetFontInternal", &GUIStyle_CUSTOM_GetFontInternal);
    RegisterInternalCall("QuarnEngine.GUIStyle::SetDefaultFont", &GUIStyle_CUSTOM_SetDefaultFont);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_GetLineHeight", &GUIStyle_CUSTOM_Internal_GetLineHeight);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_Draw", &GUIStyle_CUSTOM_Internal_Draw);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_GetCursorFlashOffset",
                         &GUIStyle_CUSTOM_Internal_GetCursorFlashOffset);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_DrawWithTextSelection",
                         &GUIStyle_CUSTOM_Internal_DrawWithTextSelection);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition);
    RegisterInternalCall("QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_CalcSize", &GUIStyle_CUSTOM_Internal_CalcSize);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_CalcHeight", &GUIStyle_CUSTOM_Internal_CalcHeight);
    RegisterInternalCall("QuarnEngine.GUIStyle::Internal_CalcMinMaxWidth", &GUIStyle_CUSTOM_Internal_CalcMinMaxWidth);

    RegisterInternalCall("QuarnEngine.GUIStyleState::Init", &GUIStyleState_CUSTOM_Init);
    RegisterInternalCall("QuarnEngine.GUIStyleState::Cleanup", &GUIStyleState_CUSTOM_Cleanup);
    RegisterInternalCall("QuarnEngine.GUIStyleState::GetBackgroundInternal", &GUIStyleState_CUSTOM_GetBackgroundInternal);
    RegisterInternalCall("QuarnEngine.GUIStyleState::INTERNAL_set_textColor", &GUIStyleState_CUSTOM_INTERNAL_set_textColor);

    RegisterInternalCall("QuarnEngine.RectOffset::Init", &RectOffset_CUSTOM_Init);
    RegisterInternalCall("QuarnEngine.RectOffset::Cleanup", &RectOffset_CUSTOM_Cleanup);
    // The eight side accessors from here to set_bottom are defined by the QUARN_RECT_OFFSET_FIELD
    // macro, so a text search for their full names finds no definition.
    RegisterInternalCall("QuarnEngine.RectOffset::get_left", &RectOffset_Get_Custom_PropLeft);
    RegisterInternalCall("QuarnEngine.RectOffset::set_left", &RectOffset_Set_Custom_PropLeft);
    RegisterInternalCall("QuarnEngine.RectOffset::get_right", &RectOffset_Get_Custom_PropRight);
    RegisterInternalCall("QuarnEngine.RectOffset::set_right", &RectOffset_Set_Custom_PropRight);
    RegisterInternalCall("QuarnEngine.RectOffset::get_top", &RectOffset_Get_Custom_PropTop);
    RegisterInternalCall("QuarnEngine.RectOffset::set_top", &RectOffset_Set_Custom_PropTop);
    RegisterInternalCall("QuarnEngine.RectOffset::get_bottom", &RectOffset_Get_Custom_PropBottom);
    RegisterInternalCall("QuarnEngine.RectOffset::set_bottom", &RectOffset_Set_Custom_PropBottom);
    RegisterInternalCall("QuarnEngine.RectOffset::get_horizontal", &RectOffset_Get_Custom_PropHorizontal);
    RegisterInternalCall("QuarnEngine.RectOffset::get_vertical", &RectOffset_Get_Custom_PropVertical);
    RegisterInternalCall("QuarnEngine.RectOffset::INTERNAL_CALL_Add", &RectOffset_CUSTOM_INTERNAL_CALL_Add);
    RegisterInternalCall("QuarnEngine.RectOffset::INTERNAL_CALL_Remove", &RectOffset_CUSTOM_INTERNAL_CALL_Remove);
}
