/*
 * Turns raw key, mouse and joystick state into the named axis values that scripts read. Feeders
 * write the state, ProcessInput folds the joysticks together and steps the axes, and the getters
 * answer from the result until NewFrame clears the per-frame parts. Key names and codes live in
 * two maps that are built together, by the class callback or at the first lookup. Code 0 means no
 * key: a failed name lookup gives it, and the key getters refuse it.
 */
#include "player/InputManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/EngineClasses.h"
#include "player/TimeManager.h"

namespace
{
typedef std::map<int, EngineString> CodeToName;
typedef std::map<EngineString, int> NameToCode;
CodeToName* g_CodeToName;
NameToCode* g_NameToCode;

void AddName(CodeToName& map, int code, const char* name)
{
    map[code] = name;
}

void EnsureKeyNames()
{
    if (g_CodeToName == nullptr)
        InitializeKeyNames();
}

void ClearBits(DynamicBitset& bits)
{
    std::memset(bits.GetWords(), 0, bits.GetWordCount() * sizeof(uint32_t));
}

bool ValidCode(int code)
{
    return code >= 0 && code < kKeyCount;
}
}

void InitializeKeyNames()
{
    // Frees the maps of an earlier call, so running this twice neither leaks nor mixes entries.
    CleanupKeyNames();
    g_CodeToName = new CodeToName();
    CodeToName& m = *g_CodeToName;
    AddName(m, kKeyBackspace, "backspace");
    AddName(m, kKeyTab, "tab");
    AddName(m, kKeyClear, "clear");
    AddName(m, kKeyReturn, "return");
    AddName(m, kKeyPause, "pause");
    AddName(m, kKeyEscape, "escape");
    AddName(m, kKeySpace, "space");
    AddName(m, kKeyDelete, "delete");
    // Codes in this range are the characters themselves, so code 97 gets the one-character name
    // "a". Capitals and the percent sign are left without a name.
    for (int c = kKeyExclaim; c <= kKeyZ; ++c)
    {
        if (c == '%' || (c >= 'A' && c <= 'Z'))
            continue;
        const char name[2] = {(char)c, 0};
        AddName(m, c, name);
    }
    char buffer[32];
    for (int i = 0; i < kWorldKeyCount; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), "world %d", i);
        AddName(m, kKeyWorld0 + i, buffer);
    }
    for (int i = 0; i < 10; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), "[%d]", i);
        AddName(m, kKeyKeypad0 + i, buffer);
    }
    const char* const named[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right", "left",
                                 "insert", "home", "end", "page up", "page down"};
    // Names are matched to codes by position, so the build must stop when a code or a name is
    // added on one side only.
    static_assert(sizeof(named) / sizeof(named[0]) == kKeyPageDown - kKeyKeypadPeriod + 1, "one name a key");
    for (int i = 0; i <= kKeyPageDown - kKeyKeypadPeriod; ++i)
        AddName(m, kKeyKeypadPeriod + i, named[i]);
    for (int i = 0; i < kFunctionKeyCount; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), "f%d", i + 1);
        AddName(m, kKeyF1 + i, buffer);
    }
    const char* const modifiers[] = {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl",
                                     "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super",
                                     "right super", "alt gr", "compose", "help", "print screen", "sys req", "break",
                                     "menu", "power", "euro", "undo"};
    static_assert(sizeof(modifiers) / sizeof(modifiers[0]) == kKeyUndo - kKeyNumlock + 1, "one name a key");
    for (int i = 0; i <= kKeyUndo - kKeyNumlock; ++i)
        AddName(m, kKeyNumlock + i, modifiers[i]);
    for (int i = 0; i < kMouseButtonCount; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), "mouse %d", i);
        AddName(m, kMouseButton0 + i, buffer);
    }
    for (int j = 0; j < kJoystickCount; ++j)
        for (int b = 0; b < kButtonsPerJoystick; ++b)
        {
            // Joystick 0 leaves its number out: button 3 is "joystick button 3", while on joystick
            // 2 it is "joystick 2 button 3".
            if (j == 0)
                std::snprintf(buffer, sizeof(buffer), "joystick button %d", b);
            else
                std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", j, b);
            AddName(m, kJoystickButton0 + kButtonsPerJoystick * j + b, buffer);
        }
    // The name map is derived in ascending code order (a name listed twice keeps its first code).
    g_NameToCode = new NameToCode();
    for (const auto& entry : m)
        g_NameToCode->emplace(entry.second, entry.first);
}

// Deleting null does nothing, so this may run before the maps exist. Nulling the pointers lets
// EnsureKeyNames rebuild them at a later lookup.
void CleanupKeyNames()
{
    delete g_CodeToName;
    delete g_NameToCode;
    g_CodeToName = nullptr;
    g_NameToCode = nullptr;
}

EngineString KeyToString(int code)
{
    EnsureKeyNames();
    const auto it = g_CodeToName->find(code);
    return it == g_CodeToName->end() ? EngineString() : it->second;
}

int StringToKey(const EngineString& name)
{
    EnsureKeyNames();
    const auto it = g_NameToCode->find(name);
    return it == g_NameToCode->end() ? 0 : it->second;
}

InputAxis::InputAxis()
    : positiveButton(0),
      negativeButton(0),
      altPositiveButton(0),
      altNegativeButton(0),
      joyNum(0),
      type(0),
      value(0.0f),
      rawValue(0.0f),
      axis(0),
      gravity(0.0f),
      dead(0.001f),
      sensitivity(0.1f),
      snap(false),
      invert(false)
{
}

InputAxis::InputAxis(const char* name) : InputAxis()
{
    m_Name = name;
}

// Key axes glide between -1 and 1, mouse axes scale the movement without a clamp, and joystick
// axes are clamped and rescaled. Only the key case uses dt. rawValue leaves out smoothing,
// sensitivity and dead zone.
void InputAxis::Update(const InputManager& input, float dt)
{
    // value is stored with invert already applied. Flipping it back first lets a key axis continue
    // from where it stopped; otherwise it would swap sides each frame instead of building up.
    if (invert)
        value = -value;
    switch (type)
    {
        case kKeyOrButton:
        {
            const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
            const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
            rawValue = 0.0f;
            // Opposite keys together give a raw 0, but value stays where it was and gravity does
            // not act.
            if (positive && negative)
                break;
            if (positive)
            {
                // With snap, a press against the current direction spends this frame going to 0
                // and climbs from the next; rawValue reads 1 at once.
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    // Without snap, gravity helps a reversal while value is still below 0. From
                    // -0.5 with both rates at 3 and dt 0.1: -0.5 + 0.3 = -0.2, still negative, so
                    // another 0.3 gives 0.1.
                    value += sensitivity * dt;
                    if (value < 0.0f)
                        value += gravity * dt;
                }
                if (value > 1.0f)
                    value = 1.0f;
                rawValue = 1.0f;
            }
            else if (negative)
            {
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= sensitivity * dt;
                    if (value > 0.0f)
                        value -= gravity * dt;
                }
                if (value < -1.0f)
                    value = -1.0f;
                rawValue = -1.0f;
            }
            else if (gravity != 0.0f)
            {
                // Falls toward 0 and stops there instead of crossing it: value 0.2 with step 0.3
                // becomes 0. With gravity 0 the axis keeps its value after release.
                const float step = gravity * dt;
                if (value > 0.0f)
                    value = value - step > 0.0f ? value - step : 0.0f;
                else if (value < 0.0f)
                    value = value + step < 0.0f ? value + step : 0.0f;
            }
            break;
        }
        case kMouseMovement:
            rawValue = axis == 0 ? input.m_MouseDelta[0] : axis == 1 ? input.m_MouseDelta[1] : input.m_MouseDelta[2];
            value = rawValue * sensitivity;
            break;
        case kJoystickAxis:
        {
            rawValue = input.GetJoystickPosition(joyNum, axis);
            // The dead zone is measured after scaling by sensitivity. The range beyond it is
            // stretched to run from 0 to 1, so there is no jump at its edge: dead 0.19 and c 0.595
            // give 0.405 / 0.81 = 0.5.
            const float c = rawValue * sensitivity;
            if (c > 1.0f)
                value = 1.0f;
            else if (c < -1.0f)
                value = -1.0f;
            else if (c > -dead && c < dead)
                value = 0.0f;
            else if (c > 0.0f)
                value = (c - dead) / (1.0f - dead);
            else
                value = -(-c - dead) / (1.0f - dead);
            break;
        }
        default:
            break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_IMECompositionMode(0), m_TextFieldInput(false), m_ShouldQuit(false)
{
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
    m_MousePosition[0] = m_MousePosition[1] = 0.0f;
    m_CompositionCursorPos[0] = m_CompositionCursorPos[1] = 0.0f;
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    MakeDefaultAxes(m_Axes);
    // The key methods check codes against kKeyCount before touching these sets, so the sizes must
    // match it.
    m_CurrentKeyState.Resize(kKeyCount, false);
    m_ThisFrameKeyDown.Resize(kKeyCount, false);
    m_ThisFrameKeyUp.Resize(kKeyCount, false);
}

// Appends to the list. Horizontal, Vertical, Jump and the Fire axes come twice, once for keyboard
// or mouse and once for a joystick; GetAxis picks the row that is pushed further.
void InputManager::MakeDefaultAxes(InputAxes& axes)
{
    struct Row
    {
        const char* name;
        int type;
        const char *positive, *negative, *altPositive, *altNegative;
        float gravity, sensitivity, dead;
        int axis;
        bool snap, invert;
    };
    // Gravity and sensitivity of 1000 make an axis act like a switch: at dt 0.02 the step is 20,
    // cut to 1 in the first frame. With 3, full value takes about a third of a second.
    const Row rows[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 3, 0.001f, 0, true, false},
        {"Vertical", 0, "up", "down", "w", "s", 3, 3, 0.001f, 0, true, false},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 1000, 0.001f, 0, false, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 1000, 0.001f, 0, false, false},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 1000, 0.001f, 0, false, false},
        {"Jump", 0, "space", "", "", "", 1000, 1000, 0.001f, 0, false, false},
        {"Mouse X", 1, "", "", "", "", 0, 0.1f, 0, 0, false, false},
        {"Mouse Y", 1, "", "", "", "", 0, 0.1f, 0, 1, false, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0.1f, 0, 2, false, false},
        {"Horizontal", 2, "", "", "", "", 0, 1, 0.19f, 0, false, false},
        {"Vertical", 2, "", "", "", "", 0, 1, 0.19f, 1, false, true},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 1000, 0.001f, 0, false, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 1000, 0.001f, 0, false, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 1000, 0.001f, 0, false, false},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 1000, 0.001f, 0, false, false},
    };
    for (const Row& row : rows)
    {
        InputAxis a(row.name);
        a.type = row.type;
        // A name without a code becomes 0, for which GetKey answers false, so an unused slot never
        // moves the axis.
        a.positiveButton = StringToKey(row.positive);
        a.negativeButton = StringToKey(row.negative);
        a.altPositiveButton = StringToKey(row.altPositive);
        a.altNegativeButton = StringToKey(row.altNegative);
        a.gravity = row.gravity;
        a.sensitivity = row.sensitivity;
        a.dead = row.dead;
        a.axis = row.axis;
        a.snap = row.snap;
        a.invert = row.invert;
        axes.push_back(a);
    }
}

void InputManager::CheckConsistency()
{
    ResetInputAxes();
}

void InputManager::ResetDefaults()
{
    // MakeDefaultAxes appends, so the old axes must go first.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes(m_Axes);
}

// The held bit is compared first and updated last, so repeating a press sets no second down bit. A
// press and release within one frame leaves both the down and up bits set.
void InputManager::SetKeyState(int code, int pressed)
{
    if (!ValidCode(code))
        return;
    if (pressed == 1)
    {
        if (!m_CurrentKeyState.Test(code))
            m_ThisFrameKeyDown.Set(code);
    }
    else if (m_CurrentKeyState.Test(code))
        m_ThisFrameKeyUp.Set(code);
    m_CurrentKeyState.Set(code, pressed != 0);
}

bool InputManager::GetKey(int code) const
{
    if (code <= 0 || code >= kKeyCount)
        return false;
    // The down bit catches a tap released within the same frame, which the held bit alone would
    // miss.
    return m_CurrentKeyState.Test(code) || m_ThisFrameKeyDown.Test(code);
}

bool InputManager::GetKeyDown(int code) const
{
    return code > 0 && code < kKeyCount && m_ThisFrameKeyDown.Test(code);
}

bool InputManager::GetKeyUp(int code) const
{
    return code > 0 && code < kKeyCount && m_ThisFrameKeyUp.Test(code);
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick >= 0 && joystick < kJoystickCount && axis >= 0 && axis < kJoystickAxisCount)
        m_Joysticks[joystick][axis] = value;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    if (joystick >= 0 && joystick < kJoystickCount && axis >= 0 && axis < kJoystickAxisCount)
        return m_Joysticks[joystick][axis];
    return 0.0f;
}

// Compares magnitudes but returns the signed value: 0.4 from keys and -0.9 from a joystick give
// -0.9.
float InputManager::GetAxis(const EngineString& name) const
{
    float best = 0.0f;
    for (const InputAxis& a : m_Axes)
        if (a.m_Name == name && std::fabs(a.value) > std::fabs(best))
            best = a.value;
    return best;
}

float InputManager::GetAxisRaw(const EngineString& name) const
{
    float best = 0.0f;
    for (const InputAxis& a : m_Axes)
        if (a.m_Name == name && std::fabs(a.rawValue) > std::fabs(best))
            best = a.rawValue;
    return best;
}

void InputManager::ProcessInput()
{
    TimeManager* time = GetTimeManagerPtr();
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 stands for all joysticks and is what an axis with joyNum 0 reads, so it must be filled
    // before the axes step. It is cleared first, or an old tilt would stick. Rows 2 and 5 at 0.3
    // and -0.8 give -0.8.
    for (float& v : m_Joysticks[0])
        v = 0.0f;
    for (int j = 1; j < kJoystickCount; ++j)
        for (int a = 0; a < kJoystickAxisCount; ++a)
            if (std::fabs(m_Joysticks[j][a]) > std::fabs(m_Joysticks[0][a]))
                m_Joysticks[0][a] = m_Joysticks[j][a];
    for (InputAxis& a : m_Axes)
        a.Update(*this, deltaTime);
}

// Held keys, joystick positions and the mouse position carry over. Run it after ProcessInput,
// which reads the bits and movement cleared here.
void InputManager::NewFrame()
{
    ClearBits(m_ThisFrameKeyDown);
    ClearBits(m_ThisFrameKeyUp);
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
    m_InputString.clear();
}

// Keys that were held get no up bit, so they vanish without a GetKeyUp, and a later press report
// counts as going down anew. The mouse position and texts are left alone.
void InputManager::ResetInputAxes()
{
    for (InputAxis& a : m_Axes)
        a.value = a.rawValue = 0.0f;
    ClearBits(m_CurrentKeyState);
    ClearBits(m_ThisFrameKeyDown);
    ClearBits(m_ThisFrameKeyUp);
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrAt(kInputManager));
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

QUARN_IMPLEMENT_SERIALIZE(InputManager)
QUARN_IMPLEMENT_ENGINE_CLASS(InputManager, &InitializeKeyNames, nullptr, &CleanupKeyNames);
