// Natives of QuarnEngine.Event: the native event record behind a managed event (its one field
// holds the record's address) and the GUI pass's filter of its type.
#include <cstring>
#include <new>

#include "foundation/Memory.h"
#include "imgui/IMGUIState.h"
#include "player/NativeEvent.h"
#include "scripting/InternalCalls.h"
#include "scripting/detail/Mono.h"

namespace
{
// Natives read and write this through a raw pointer supplied by the managed side, so it has to
// stay two consecutive floats, x first. An added or reordered field would silently shift the
// values.
struct Vector2Value
{
    float x, y;
};

// The address of the event's record field ("nativeRecord"); its offset is read from the runtime
// once.
NativeEvent** RecordField(ScriptingObjectPtr self)
{
    // -1 means not looked up yet. The first successful lookup fills it, and later calls for any
    // event reuse that offset. A failed lookup leaves -1 in place, so the next call tries again.
    static int offset = -1;
    MonoObject* object = reinterpret_cast<MonoObject*>(self);
    if (offset < 0)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), "nativeRecord");
        if (field == nullptr)
            return nullptr;
        // Mono counts a reference type's field offset from the start of the object, header
        // included. That is why the offset is added to the object pointer itself, in bytes.
        offset = (int)mono_field_get_offset(field);
    }
    return reinterpret_cast<NativeEvent**>(reinterpret_cast<char*>(object) + offset);
}

// The record of a managed event; raises NullReferenceException (empty message) and gives null
// for a null event or one without record.
NativeEvent* Record(ScriptingObjectPtr self)
{
    // The null test must come before RecordField, which reads the object's class through the
    // pointer. After that, two cases remain: the class has no such field (field is null), or the
    // event has no record yet (the stored pointer is null).
    NativeEvent** field = self != nullptr ? RecordField(self) : nullptr;
    if (field == nullptr || *field == nullptr)
    {
        // Callers still have to test the result: getters answer 0 or null, setters leave without
        // writing.
        RaiseNullExceptionNoMessage();
        return nullptr;
    }
    return *field;
}

// Writes the pointer only. The record is not copied, and a pointer already in the field is
// replaced without being released.
void StoreRecord(ScriptingObjectPtr self, NativeEvent* record)
{
    if (NativeEvent** field = self != nullptr ? RecordField(self) : nullptr)
        *field = record;
}

// Builds a record in memory from the default label, as a copy when a source is given and
// default-constructed otherwise. Because of the placement new, it must be ended by an explicit
// destructor call and QUARN_FREE with the same label, as Event_CUSTOM_Cleanup does, and not by
// delete.
NativeEvent* NewRecord(const NativeEvent* source)
{
    void* memory = QUARN_MALLOC(kMemDefault, sizeof(NativeEvent));
    return source != nullptr ? new (memory) NativeEvent(*source) : new (memory) NativeEvent();
}

void Event_CUSTOM_Init(ScriptingObjectPtr self)
{
    StoreRecord(self, NewRecord(nullptr));
}

// The other event is resolved before anything is allocated. When it is null or has no record, the
// exception is raised for it and this event's field stays as it was.
void Event_CUSTOM_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    NativeEvent* source = Record(other);
    if (source == nullptr)
        return;
    StoreRecord(self, NewRecord(source));
}

// Takes over the given address as it is. No copy is made, so the managed event and the holder of
// that address see the same record, and changes through one show in the other.
void Event_CUSTOM_InitPtr(ScriptingObjectPtr self, void* record)
{
    StoreRecord(self, static_cast<NativeEvent*>(record));
}

// The field keeps its value: only the finalizer calls this.
void Event_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    // Does not go through Record, because a finalizer should not raise: a null event or one
    // without a record simply ends here.
    NativeEvent** field = self != nullptr ? RecordField(self) : nullptr;
    if (field == nullptr || *field == nullptr)
        return;
    (*field)->~NativeEvent();
    // Must use the label NewRecord allocated with. The destructor was called by hand first, since
    // freeing the memory does not run it.
    QUARN_FREE(kMemDefault, *field);
}

// The type exactly as stored, without the GUI pass's filter, so it can differ from what get_type
// returns for the same event.
int Event_Get_Custom_PropRawType(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? e->type : 0;
}

// The filtered value is computed on each read and not written back to the record, so the raw type
// stays available.
int Event_Get_Custom_PropType(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? GetIMGUIState().GetFilteredEventType(*e) : 0;
}

// Writes the raw type. A following get_type still passes through the filter and need not return
// the value just set.
void Event_Set_Custom_PropType(ScriptingObjectPtr self, int value)
{
    if (NativeEvent* e = Record(self))
        e->type = value;
}

// Like get_type, but the GUI state also takes the control ID into account, so the same event can
// answer differently for two controls.
int Event_CUSTOM_GetTypeForControl(ScriptingObjectPtr self, int controlID)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? GetIMGUIState().GetTypeForControl(*e, controlID) : 0;
}

// The vector arrives by address and is read only once a record has been found.
void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(ScriptingObjectPtr self, const Vector2Value* value)
{
    if (NativeEvent* e = Record(self))
    {
        e->mousePosition[0] = value->x;
        e->mousePosition[1] = value->y;
    }
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(ScriptingObjectPtr self, const Vector2Value* value)
{
    if (NativeEvent* e = Record(self))
    {
        e->delta[0] = value->x;
        e->delta[1] = value->y;
    }
}

// Without a record the output is not written, so the caller's variable keeps its previous
// contents.
void Event_CUSTOM_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2Value* value)
{
    if (NativeEvent* e = Record(self))
        *value = Vector2Value{e->mousePosition[0], e->mousePosition[1]};
}

void Event_CUSTOM_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2Value* value)
{
    if (NativeEvent* e = Record(self))
        *value = Vector2Value{e->delta[0], e->delta[1]};
}

int Event_Get_Custom_PropButton(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? e->button : 0;
}

void Event_Set_Custom_PropButton(ScriptingObjectPtr self, int value)
{
    if (NativeEvent* e = Record(self))
        e->button = value;
}

int Event_Get_Custom_PropModifiers(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? e->modifiers : 0;
}

void Event_Set_Custom_PropModifiers(ScriptingObjectPtr self, int value)
{
    if (NativeEvent* e = Record(self))
        e->modifiers = value;
}

float Event_Get_Custom_PropPressure(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? e->pressure : 0.0f;
}

void Event_Set_Custom_PropPressure(ScriptingObjectPtr self, float value)
{
    if (NativeEvent* e = Record(self))
        e->pressure = value;
}

int Event_Get_Custom_PropClickCount(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? e->clickCount : 0;
}

void Event_Set_Custom_PropClickCount(ScriptingObjectPtr self, int value)
{
    if (NativeEvent* e = Record(self))
        e->clickCount = value;
}

// One UTF-16 unit, the size of a managed char. A character above U+FFFF needs two units and
// therefore does not fit in one event.
uint16_t Event_Get_Custom_PropCharacter(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? e->character : 0;
}

void Event_Set_Custom_PropCharacter(ScriptingObjectPtr self, uint16_t value)
{
    if (NativeEvent* e = Record(self))
        e->character = value;
}

// Stored in 16 bits, read back zero-extended.
int Event_Get_Custom_PropKeyCode(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? (int)e->keyCode : 0;
}

void Event_Set_Custom_PropKeyCode(ScriptingObjectPtr self, int value)
{
    // The cast keeps the low 16 bits: 65537 is stored as 1, and -1 reads back as 65535.
    if (NativeEvent* e = Record(self))
        e->keyCode = (uint16_t)value;
}

// Creates a new managed string on each read. A missing record gives null, not an empty string.
ScriptingStringPtr Event_Get_Custom_PropCommandName(ScriptingObjectPtr self)
{
    NativeEvent* e = Record(self);
    return e != nullptr ? CreateScriptingString(e->GetCommandName()) : nullptr;
}

void Event_Set_Custom_PropCommandName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    NativeEvent* e = Record(self);
    if (e == nullptr)
        return;
    // The converted text is held in a local so that the pointer from c_str stays valid for the
    // whole SetCommandName call.
    const EngineString text = ScriptingStringToUTF8(value);
    e->SetCommandName(text.c_str());
}

// Receives the address of a record, not a managed event, so Record and its exception are not
// involved. The GUI state is given this very pointer and no copy is made here.
void Event_CUSTOM_Internal_SetNativeEvent(void* record)
{
    GetIMGUIState().SetEventRecord(static_cast<NativeEvent*>(record));
}

// Consumes the event by overwriting its type. The former type is lost, so get_rawType also reports
// kUsed afterwards.
void Event_CUSTOM_Use(ScriptingObjectPtr self)
{
    if (NativeEvent* e = Record(self))
        e->type = NativeEvent::kUsed;
}
}

// Each string has to match the managed class and method exactly, and each function's parameters
// and result have to match the managed declaration, because the runtime binds by name and does not
// check the native signature.
void RegisterEventBindings()
{
    RegisterInternalCall("QuarnEngine.Event::Init", &Event_CUSTOM_Init);
    RegisterInternalCall("QuarnEngine.Event::Cleanup", &Event_CUSTOM_Cleanup);
    RegisterInternalCall("QuarnEngine.Event::InitCopy", &Event_CUSTOM_InitCopy);
    RegisterInternalCall("QuarnEngine.Event::InitPtr", &Event_CUSTOM_InitPtr);
    RegisterInternalCall("QuarnEngine.Event::get_rawType", &Event_Get_Custom_PropRawType);
    RegisterInternalCall("QuarnEngine.Event::get_type", &Event_Get_Custom_PropType);
    RegisterInternalCall("QuarnEngine.Event::set_type", &Event_Set_Custom_PropType);
    RegisterInternalCall("QuarnEngine.Event::GetTypeForControl", &Event_CUSTOM_GetTypeForControl);
    RegisterInternalCall("QuarnEngine.Event::INTERNAL_CALL_Internal_SetMousePosition",
                         &Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition);
    RegisterInternalCall("QuarnEngine.Event::Internal_GetMousePosition", &Event_CUSTOM_Internal_GetMousePosition);
    RegisterInternalCall("QuarnEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta",
                         &Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta);
    RegisterInternalCall("QuarnEngine.Event::Internal_GetMouseDelta", &Event_CUSTOM_Internal_GetMouseDelta);
    RegisterInternalCall("QuarnEngine.Event::get_button", &Event_Get_Custom_PropButton);
    RegisterInternalCall("QuarnEngine.Event::set_button", &Event_Set_Custom_PropButton);
    RegisterInternalCall("QuarnEngine.Event::get_modifiers", &Event_Get_Custom_PropModifiers);
    RegisterInternalCall("QuarnEngine.Event::set_modifiers", &Event_Set_Custom_PropModifiers);
    RegisterInternalCall("QuarnEngine.Event::get_pressure", &Event_Get_Custom_PropPressure);
    RegisterInternalCall("QuarnEngine.Event::set_pressure", &Event_Set_Custom_PropPressure);
    RegisterInternalCall("QuarnEngine.Event::get_clickCount", &Event_Get_Custom_PropClickCount);
    RegisterInternalCall("QuarnEngine.Event::set_clickCount", &Event_Set_Custom_PropClickCount);
    RegisterInternalCall("QuarnEngine.Event::get_character", &Event_Get_Custom_PropCharacter);
    RegisterInternalCall("QuarnEngine.Event::set_character", &Event_Set_Custom_PropCharacter);
    RegisterInternalCall("QuarnEngine.Event::get_commandName", &Event_Get_Custom_PropCommandName);
    RegisterInternalCall("QuarnEngine.Event::set_commandName", &Event_Set_Custom_PropCommandName);
    RegisterInternalCall("QuarnEngine.Event::get_keyCode", &Event_Get_Custom_PropKeyCode);
    RegisterInternalCall("QuarnEngine.Event::set_keyCode", &Event_Set_Custom_PropKeyCode);
    RegisterInternalCall("QuarnEngine.Event::Internal_SetNativeEvent", &Event_CUSTOM_Internal_SetNativeEvent);
    RegisterInternalCall("QuarnEngine.Event::Use", &Event_CUSTOM_Use);
}
