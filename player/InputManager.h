#pragma once

#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "foundation/DynamicBitset.h"
#include "foundation/EngineString.h"
#include "foundation/StlAllocator.h"
#include "core/serialize/SerializeMacros.h"
#include "player/KeyCodes.h"

constexpr int kJoystickAxisCount = 20;

// The name of the code, or the empty text for a code without a name.
EngineString KeyToString(int code);
// The code of the name, or 0 for an empty or unknown name.
int StringToKey(const EngineString& name);

class InputManager;

// One configured input axis. Its value moves toward the pressed direction (key axes) or follows
// the mouse movement or a joystick axis, once per frame in Update.
class InputAxis
{
public:
    enum AxisType
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const char* name);
    virtual ~InputAxis() {}

    // One frame's step with the time manager's current delta time.
    virtual void Update(const InputManager& input, float deltaTime);

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString m_Name;
    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int positiveButton;
    int negativeButton;
    int altPositiveButton;
    int altNegativeButton;
    int joyNum;
    int type;
    float value;
    float rawValue;
    int axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

typedef std::vector<InputAxis, StlAllocator<InputAxis, kMemManager>> InputAxes;

// The input state scripts read (manager slot 1, class ID 13): the configured axes (the only
// serialized field), the held / went-down / went-up bits of every key code, the mouse position and
// movement of the frame, the joystick axis positions, and the flags shared with the GUI and the
// application. Feeders write key states and mouse values before the frame; the player loop calls
// ProcessInput while the game plays and NewFrame at the end of the frame. Main thread.
class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kInputManagerClassID;

    InputManager(MemoryLabel label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Clears all input state.
    void CheckConsistency() override;
    // The default axes in place of every axis; empties the composition text.
    void ResetDefaults() override;

    QUARN_DECLARE_SERIALIZE(InputManager)

    // pressed 1: a key not held goes down; otherwise a held key goes up. The held bit becomes
    // `pressed`. Codes outside 0..569 are ignored.
    void SetKeyState(int code, int pressed);
    // Held now or went down this frame.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetMouseButton(int button) const { return GetKey(kMouseButton0 + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kMouseButton0 + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kMouseButton0 + button); }

    // Outside 12 x 20 ignored (set) or 0 (get).
    void SetJoystickPosition(int joystick, int axis, float value);
    float GetJoystickPosition(int joystick, int axis) const;

    // Among the axes of that name, the value of largest magnitude (the earlier on ties); 0 when
    // no axis has the name.
    float GetAxis(const EngineString& name) const;
    float GetAxisRaw(const EngineString& name) const;

    // Rebuilds joystick row 0 from rows 1 to 11 and steps every axis with the time manager's delta.
    void ProcessInput();
    // The same with an explicit delta time.
    void ProcessInput(float deltaTime);
    // End of the frame: clears the went-down and went-up bits, the mouse delta and the typed text.
    void NewFrame();
    // Zeroes every axis, every bit, every joystick position and the mouse delta.
    void ResetInputAxes();

    // The text-field-input flag (the GUI has a text field with keyboard focus).
    bool IsResetRequested() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void QuitApplication() { m_ShouldQuit = true; }
    void CancelQuitApplication() { m_ShouldQuit = false; }

    InputAxes& GetAxes() { return m_Axes; }
    const InputAxes& GetAxes() const { return m_Axes; }

    // Written by the mouse emulation before the frame: movement (x, y, wheel) and position.
    float m_MouseDelta[3];
    float m_MousePosition[2];
    EngineString m_InputString;
    EngineString m_CompositionString;
    float m_CompositionCursorPos[2];
    int m_IMECompositionMode;

    static void MakeDefaultAxes(InputAxes& axes);

private:
    InputAxes m_Axes;
    DynamicBitset m_CurrentKeyState;
    DynamicBitset m_ThisFrameKeyDown;
    DynamicBitset m_ThisFrameKeyUp;
    float m_Joysticks[kJoystickCount][kJoystickAxisCount];
    bool m_TextFieldInput;
    bool m_ShouldQuit;
};

InputManager* GetInputManagerPtr();
InputManager& GetInputManager();

// The class callbacks: build and free the key-name maps.
void InitializeKeyNames();
void CleanupKeyNames();

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Align();
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    transfer.Align();
    // The buttons are stored by name.
    int* const buttons[4] = {&negativeButton, &positiveButton, &altNegativeButton, &altPositiveButton};
    const char* const names[4] = {"negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton"};
    for (int i = 0; i < 4; ++i)
    {
        EngineString keyName;
        if constexpr (!TransferFunction::kIsReading)
            keyName = KeyToString(*buttons[i]);
        transfer.Transfer(keyName, names[i], kMetaFlagSimpleEditor);
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            *buttons[i] = StringToKey(keyName);
    }
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kMetaFlagSimpleEditor);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kMetaFlagSimpleEditor);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", kMetaFlagSimpleEditor);
}
