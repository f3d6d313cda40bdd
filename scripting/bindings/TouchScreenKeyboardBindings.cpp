// Natives of QuarnEngine.TouchScreenKeyboard: a record per managed keyboard over the shell's one
// on-screen keyboard (platform/host/HostKeyboard.h). No native prints the keyboard's text.
#include <new>

#include "foundation/Memory.h"
#include "platform/host/HostKeyboard.h"
#include "scripting/InternalCalls.h"
#include "scripting/bindings/TouchScreenKeyboardRecord.h"
#include "scripting/detail/Mono.h"

// Finds the managed field by name in the object's class and adds its offset to the object's
// address. Mono's field offsets count from the start of the object, header included, so no further
// adjustment is needed. Besides a null handle, a class without the field also gives null, so
// callers test the result before reading through it.
TouchScreenKeyboardRecord** TouchScreenKeyboardRecordField(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    MonoObject* object = ToMono(handle);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), "keyboardHandle");
    if (field == nullptr)
        return nullptr;
    // The result points into the managed object itself, which is what lets the constructor helper
    // and Destroy replace the record and not just read it.
    return reinterpret_cast<TouchScreenKeyboardRecord**>(reinterpret_cast<char*>(object) + mono_field_get_offset(field));
}

namespace
{
// The managed argument record, five 32-bit values.
struct KeyboardArguments
{
    // The flags are ints, not bools, to keep the managed layout: five fields of 4 bytes, 20 in
    // all, with secure at offset 12. A one-byte bool would move the fields after it.
    int keyboardType;
    int autocorrection;
    int multiline;
    int secure;
    int alert;
};

// Folds three cases into null: a null handle, a class without the field, and a keyboard whose
// record is gone or was never made. The property natives rely on this to go quiet after Destroy.
TouchScreenKeyboardRecord* KeyboardRecordOf(ScriptingObjectPtr self)
{
    TouchScreenKeyboardRecord** field = TouchScreenKeyboardRecordField(self);
    return field != nullptr ? *field : nullptr;
}

// Creates the record and opens the keyboard at once. Only the layout, flags and placeholder are
// kept in the record; the initial text goes to the keyboard alone.
void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, KeyboardArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr placeholder)
{
    TouchScreenKeyboardRecord** field = TouchScreenKeyboardRecordField(self);
    if (field == nullptr || arguments == nullptr)
        return;
    void* memory = QUARN_MALLOC(kMemDefault, sizeof(TouchScreenKeyboardRecord));
    // The allocator gives raw bytes, so the record is constructed in place; its string member must
    // be constructed before the placeholder is assigned below. Destroy undoes the two steps in
    // reverse.
    TouchScreenKeyboardRecord* record = new (memory) TouchScreenKeyboardRecord();
    record->keyboardType = arguments->keyboardType;
    record->autocorrection = arguments->autocorrection != 0;
    record->multiline = arguments->multiline != 0;
    record->secure = arguments->secure != 0;
    record->alert = arguments->alert != 0;
    record->placeholder = ScriptingStringToUTF8(placeholder);
    *field = record;
    // Held in a local so that the converted text outlives the call that reads its characters.
    const EngineString initial = ScriptingStringToUTF8(text);
    KeyboardShow(record->keyboardType, record->autocorrection, record->multiline, record->secure, record->alert,
                 initial.c_str(), record->placeholder.c_str());
}

// Frees the record once: the field is cleared, so the finalizer after an explicit call does
// nothing.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    TouchScreenKeyboardRecord** field = TouchScreenKeyboardRecordField(self);
    if (field == nullptr || *field == nullptr)
        return;
    // The pointer is saved before the field is cleared, as the field is the only other place that
    // holds it.
    TouchScreenKeyboardRecord* record = *field;
    *field = nullptr;
    // Memory from QUARN_MALLOC must not go through delete. The destructor is run by hand first, to
    // release the placeholder string, and the block then goes back under the label it was
    // allocated with. The on-screen keyboard is not hidden by this.
    record->~TouchScreenKeyboardRecord();
    QUARN_FREE(kMemDefault, record);
}

// The text belongs to the one shared keyboard and not to the record, so two managed keyboards that
// both have a record read the same text. Without a record the result is an empty string, not null.
ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptingObjectPtr self)
{
    if (KeyboardRecordOf(self) == nullptr)
        return CreateScriptingString("");
    // The keyboard keeps its text valid UTF-8 (bad typed bytes became U+FFFD).
    return CreateScriptingString(KeyboardGetText().c_str());
}

// Ignored once the record is gone, so a destroyed keyboard object cannot change text that another
// one is editing.
void TouchScreenKeyboard_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (KeyboardRecordOf(self) == nullptr)
        return;
    KeyboardSetText(ScriptingStringToUTF8(value).c_str());
}

// Takes no handle: the setting applies to the shared keyboard and needs no record.
void TouchScreenKeyboard_Set_Custom_PropHideInput(bool value)
{
    KeyboardSetInputHidden(value);
}

// The record test only says that this object still takes part; the state itself is the shared
// keyboard's.
bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    return KeyboardRecordOf(self) != nullptr && KeyboardIsActive();
}

// True shows the keyboard again with the record's layout, flags and placeholder and an empty text.
void TouchScreenKeyboard_Set_Custom_PropActive(ScriptingObjectPtr self, bool value)
{
    // The record supplies what is needed to open the keyboard again, so with no record neither
    // showing nor hiding happens.
    TouchScreenKeyboardRecord* record = KeyboardRecordOf(self);
    if (record == nullptr)
        return;
    if (value)
        KeyboardShow(record->keyboardType, record->autocorrection, record->multiline, record->secure, record->alert,
                     "", record->placeholder.c_str());
    else
        KeyboardHide();
}

// Reads false after Destroy, even if the shared keyboard is done, so a script should read it
// before destroying the object.
bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptingObjectPtr self)
{
    return KeyboardRecordOf(self) != nullptr && KeyboardIsDone();
}
}

void RegisterTouchScreenKeyboardBindings()
{
    // The managed method's own name repeats the class name, hence the doubled part; the string has
    // to match the managed declaration.
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                         &TouchScreenKeyboard_InternalConstructorHelper);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_Destroy);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_Get_Custom_PropText);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_Set_Custom_PropText);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::set_hideInput", &TouchScreenKeyboard_Set_Custom_PropHideInput);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_Get_Custom_PropActive);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_Set_Custom_PropActive);
    RegisterInternalCall("QuarnEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_Get_Custom_PropDone);
}
