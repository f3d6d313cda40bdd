// Natives of QuarnEngine.Input: the input manager's frame state (manager slot 1) and the app
// shell's touch table; and of QuarnEngine.iPhoneKeyboard, the handle of the older on-screen
// keyboard.
#include "foundation/Memory.h"
#include "foundation/math/Vector3.h"
#include "player/InputManager.h"
#include "player/TouchInput.h"
#include "scripting/InternalCalls.h"
#include "scripting/bindings/iPhoneKeyboardRecord.h"
#include "scripting/detail/Mono.h"

namespace
{
// Mouse button b is key code 323 + b; buttons whose code would leave 0..569 have no key.
constexpr int kLastMouseButton = kKeyCount - 1 - kMouseButton0;

// The managed two-float vector, read through a pointer; the order of the fields must match the
// managed struct.
struct InputVector2
{
    float x, y;
};

// Codes 1..569 are keys, 0 is no key; anything else raises. False when the call must return.
bool CheckKeyCode(int key)
{
    // With kKeyCount at 570, code 569 passes and 570 raises. 0 passes as well, so the key natives
    // below filter it themselves.
    if (key >= 0 && key < kKeyCount)
        return true;
    RaiseQuarnException("Invalid KeyCode enum.");
    return false;
}

// Every frame has an input manager in the player; hosts without one read no input.
InputManager* Input()
{
    return GetInputManagerPtr();
}

bool Input_CUSTOM_GetKeyInt(int key)
{
    // The check runs before the manager is looked up, so an invalid code raises even where there
    // is no input manager. Code 0 answers false without raising.
    if (!CheckKeyCode(key) || key == 0)
        return false;
    InputManager* input = Input();
    return input != nullptr && input->GetKey(key);
}

bool Input_CUSTOM_GetKeyDownInt(int key)
{
    // CheckKeyCode has to stand first in the condition: it is what keeps a code such as -1 from
    // reaching the manager.
    if (!CheckKeyCode(key) || key == 0)
        return false;
    InputManager* input = Input();
    return input != nullptr && input->GetKeyDown(key);
}

bool Input_CUSTOM_GetKeyUpInt(int key)
{
    if (!CheckKeyCode(key) || key == 0)
        return false;
    InputManager* input = Input();
    return input != nullptr && input->GetKeyUp(key);
}

float Input_CUSTOM_GetAxis(ScriptingStringPtr axisName)
{
    InputManager* input = Input();
    // The name is converted to UTF-8 only when there is a manager to ask; without one the axis
    // rests at 0.
    return input != nullptr ? input->GetAxis(ScriptingStringToUTF8(axisName)) : 0.0f;
}

// A button outside 0..246 answers false instead of reading past the key bits.
bool Input_CUSTOM_GetMouseButton(int button)
{
    InputManager* input = Input();
    // The range is tested before the manager is called: button 246 is key 323 + 246 = 569, the
    // last one, and 247 would be 570.
    return button >= 0 && button <= kLastMouseButton && input != nullptr && input->GetMouseButton(button);
}

bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    InputManager* input = Input();
    // A button out of range answers false quietly, unlike a key code out of range, which raises.
    return button >= 0 && button <= kLastMouseButton && input != nullptr && input->GetMouseButtonDown(button);
}

bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    InputManager* input = Input();
    return button >= 0 && button <= kLastMouseButton && input != nullptr && input->GetMouseButtonUp(button);
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    InputManager* input = Input();
    if (input == nullptr)
        return Vector3f();
    // The script property is a three-component vector but the mouse has two coordinates, so z is
    // fixed at 0.
    return Vector3f(input->m_MousePosition[0], input->m_MousePosition[1], 0.0f);
}

ScriptingStringPtr Input_Get_Custom_PropInputString()
{
    InputManager* input = Input();
    // Without a manager an empty engine string takes the same conversion, so the script does not
    // need a separate case.
    return CreateScriptingStringFromEngineString(input != nullptr ? input->m_InputString : EngineString());
}

Touch Input_CUSTOM_GetTouch(int index)
{
    // Zeroed first, so the paths that raise still return defined contents.
    Touch touch{};
    // The sign is tested before the cast to unsigned. With 2 touches, indexes 0 and 1 pass and 2
    // raises.
    if (index < 0 || (unsigned)index >= GetTouchCount())
    {
        RaiseQuarnException("Index out of bounds.");
        return touch;
    }
    // A failure here concerns an index that passed the count test, so it gets its own message to
    // tell the two cases apart.
    if (!GetTouchAt((unsigned)index, touch))
        RaiseQuarnException("Internal error.");
    return touch;
}

int Input_Get_Custom_PropTouchCount()
{
    // The same count GetTouch checks against, so a loop from 0 to this value stays within its
    // range while the table is unchanged.
    return (int)GetTouchCount();
}

bool Input_Get_Custom_PropMultiTouchEnabled()
{
    return IsMultiTouchEnabled();
}

void Input_Set_Custom_PropImeCompositionMode(int value)
{
    if (InputManager* input = Input())
        input->m_IMECompositionMode = value;
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    InputManager* input = Input();
    return CreateScriptingStringFromEngineString(input != nullptr ? input->m_CompositionString : EngineString());
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const InputVector2* value)
{
    // Both coordinates are copied out during the call, so the script's pointer is not kept.
    if (InputManager* input = Input())
    {
        input->m_CompositionCursorPos[0] = value->x;
        input->m_CompositionCursorPos[1] = value->y;
    }
}
}

// Gives the address of the handle's m_KeyboardWrapper field, so a caller can replace the pointer
// as well as read it. A null handle or a class without the field gives null. It stands outside the
// unnamed namespace, which lets other sources link to it.
iPhoneKeyboardRecord** iPhoneKeyboardRecordField(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    MonoObject* object = ToMono(handle);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), "m_KeyboardWrapper");
    if (field == nullptr)
        return nullptr;
    // Mono counts an instance field's offset from the start of the object, header included, so it
    // is added to the object pointer itself.
    return reinterpret_cast<iPhoneKeyboardRecord**>(reinterpret_cast<char*>(object) + mono_field_get_offset(field));
}

namespace
{
// Frees the handle's record, once: the pointer is cleared, so the finalizer after an explicit call
// does nothing.
void iPhoneKeyboard_Destroy(ScriptingObjectPtr self)
{
    iPhoneKeyboardRecord** field = iPhoneKeyboardRecordField(self);
    if (field == nullptr || *field == nullptr)
        return;
    // The field is cleared before the destructor runs, so the handle never points to a
    // half-destroyed record.
    iPhoneKeyboardRecord* record = *field;
    *field = nullptr;
    // Destruction and release are separate steps because the memory goes back to the engine
    // allocator under kMemDefault; a record put in this field must therefore have been allocated
    // there.
    record->~iPhoneKeyboardRecord();
    QUARN_FREE(kMemDefault, record);
}
}

void RegisterInputBindings()
{
    // Destroy is the one iPhoneKeyboard native registered here; the rest belong to Input.
    RegisterInternalCall("QuarnEngine.iPhoneKeyboard::Destroy", &iPhoneKeyboard_Destroy);
    RegisterInternalCall("QuarnEngine.Input::GetKeyInt", &Input_CUSTOM_GetKeyInt);
    RegisterInternalCall("QuarnEngine.Input::GetKeyUpInt", &Input_CUSTOM_GetKeyUpInt);
    RegisterInternalCall("QuarnEngine.Input::GetKeyDownInt", &Input_CUSTOM_GetKeyDownInt);
    RegisterInternalCall("QuarnEngine.Input::GetAxis", &Input_CUSTOM_GetAxis);
    RegisterInternalCall("QuarnEngine.Input::GetMouseButton", &Input_CUSTOM_GetMouseButton);
    RegisterInternalCall("QuarnEngine.Input::GetMouseButtonDown", &Input_CUSTOM_GetMouseButtonDown);
    RegisterInternalCall("QuarnEngine.Input::GetMouseButtonUp", &Input_CUSTOM_GetMouseButtonUp);
    RegisterInternalCall("QuarnEngine.Input::get_mousePosition", &Input_Get_Custom_PropMousePosition);
    RegisterInternalCall("QuarnEngine.Input::get_inputString", &Input_Get_Custom_PropInputString);
    RegisterInternalCall("QuarnEngine.Input::GetTouch", &Input_CUSTOM_GetTouch);
    RegisterInternalCall("QuarnEngine.Input::get_touchCount", &Input_Get_Custom_PropTouchCount);
    RegisterInternalCall("QuarnEngine.Input::get_multiTouchEnabled", &Input_Get_Custom_PropMultiTouchEnabled);
    RegisterInternalCall("QuarnEngine.Input::set_imeCompositionMode", &Input_Set_Custom_PropImeCompositionMode);
    RegisterInternalCall("QuarnEngine.Input::get_compositionString", &Input_Get_Custom_PropCompositionString);
    RegisterInternalCall("QuarnEngine.Input::INTERNAL_set_compositionCursorPos",
                         &Input_CUSTOM_INTERNAL_set_compositionCursorPos);
}
