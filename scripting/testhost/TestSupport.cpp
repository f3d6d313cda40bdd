#include "scripting/testhost/TestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <cstring>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "player/GUIEventSeam.h"
#include "player/InputManager.h"
#include "player/TimeManager.h"
#include "player/TouchInput.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/TextAsset.h"

namespace
{
std::vector<std::string>* g_Captured = nullptr;
// The console type of each captured text (0 error, 2 warning, 3 log, 5 plain print).
std::vector<int>* g_CapturedTypes = nullptr;
std::vector<int>* g_LastCaptureTypes = nullptr;

int CaptureConsole(int type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    g_Captured->push_back(text);
    g_CapturedTypes->push_back(type);
    return 0;
}

// Everything printed from now on (log lines and plain prints) is kept instead of shown.
void Native_BeginLogCapture()
{
    if (g_Captured == nullptr)
    {
        g_Captured = new std::vector<std::string>();
        g_CapturedTypes = new std::vector<int>();
        g_LastCaptureTypes = new std::vector<int>();
    }
    g_Captured->clear();
    g_CapturedTypes->clear();
    SetConsolePrintHook(&CaptureConsole);
}

// Ends the capture; the printed texts in order. A logged message reads
// "<message>\n \n(Filename: <file> Line: <line>)\n\n".
ScriptingArrayPtr Native_EndLogCapture()
{
    SetConsolePrintHook(nullptr);
    const size_t count = g_Captured != nullptr ? g_Captured->size() : 0;
    ScriptingArrayPtr texts = CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, count);
    for (size_t i = 0; i < count; ++i)
        SetScriptingArrayElement(texts, i, AsScriptingObject(CreateScriptingString((*g_Captured)[i].c_str())));
    if (g_Captured != nullptr)
    {
        g_Captured->clear();
        g_LastCaptureTypes->swap(*g_CapturedTypes);
        g_CapturedTypes->clear();
    }
    return texts;
}

// The console types of the texts the last EndLogCapture gave, in the same order.
ScriptingArrayPtr Native_LastCaptureTypes()
{
    const size_t count = g_LastCaptureTypes != nullptr ? g_LastCaptureTypes->size() : 0;
    ScriptingArrayPtr types = CreateScriptingArray(GetScriptingManager().GetCommonClasses().int32, count);
    for (size_t i = 0; i < count; ++i)
        SetScriptingArrayInt32(types, i, (*g_LastCaptureTypes)[i]);
    return types;
}

// One frame of the frame clock (TimeManager::Update).
void Native_UpdateTime()
{
    GetTimeManager().Update();
}

// A new active game object with a transform, named, under the parent (none for null) at the
// parent's origin. Its transform's managed object.
ScriptingObjectPtr Native_NewTransform(ScriptingStringPtr name, ScriptingObjectPtr parent)
{
    GameObject* gameObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    gameObject->SetName(ScriptingStringToUTF8(name).c_str());
    Quarn::AddComponentByClassID(*gameObject, Transform::kClassID, nullptr, nullptr, 0);
    gameObject->Activate();
    Transform* transform = gameObject->QueryTransform();
    if (Transform* parentTransform = ScriptingObjectToObjectLenient<Transform>(parent))
        transform->SetParent(parentTransform, 0);
    return GetOrCreateScriptingWrapper(transform);
}

// Deletes the game object of the component and all its components.
void Native_DestroyGameObject(ScriptingObjectPtr component)
{
    Quarn::Component* found = ScriptingObjectToObject<Quarn::Component>(component);
    if (found == nullptr)
        return;
    GameObject* gameObject = found->GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        DeleteObject(found);
        return;
    }
    while (gameObject->GetComponentCount() > 0)
    {
        Quarn::Component* c = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
        if (c != nullptr)
            DeleteObject(c);
    }
    DeleteObject(gameObject);
}

// Deletes the engine object (not a game object or component: DestroyGameObject does those).
void Native_DestroyObject(ScriptingObjectPtr object)
{
    if (Object* found = ScriptingObjectToObject<Object>(object))
        DeleteObject(found);
}

// A new text asset holding exactly the bytes.
ScriptingObjectPtr Native_NewTextAsset(ScriptingArrayPtr content)
{
    TextAsset* asset =
        static_cast<TextAsset*>(CreateObjectOfClass(TextAsset::kClassID, 0, kMemTextAsset, kCreateObjectDefault));
    const size_t size = content != nullptr ? GetScriptingArraySize(content) : 0;
    EngineString bytes(size, '\0');
    if (size != 0)
        std::memcpy(bytes.data(), GetScriptingArrayElementAddress(content, 0, 1), size);
    asset->SetScriptDirect(bytes);
    return GetOrCreateScriptingWrapper(asset);
}
}

namespace
{
// Sixteen fingers on one 320 x 480 point view, handed to the touch table the way the app shell
// hands the platform's touches: one changed touch per event, with every finger that is down.
struct TestFinger
{
    int phase = kTouchEnded;
    bool down = false;
    TouchPoint location{0.0f, 0.0f};
    TouchPoint previous{0.0f, 0.0f};
    double timestamp = 0.0;
};
TestFinger g_Fingers[16];
const int g_TestView = 0;

class TestTouchPlatform : public TouchPlatform
{
public:
    int GetPhase(const void* t) const override { return F(t).phase; }
    const void* GetView(const void*) const override { return &g_TestView; }
    int GetTapCount(const void*) const override { return 1; }
    double GetTimestamp(const void* t) const override { return F(t).timestamp; }
    TouchPoint GetLocationInView(const void* t, const void*) const override { return F(t).location; }
    TouchPoint GetPreviousLocationInView(const void* t, const void*) const override { return F(t).previous; }
    TouchPoint GetViewBoundsSize(const void*) const override { return TouchPoint{320.0f, 480.0f}; }
    const void* GetMainView() const override { return &g_TestView; }
    bool IsMultipleTouchEnabled() const override { return true; }
    void StopDeviceOrientationNotifications() override {}

private:
    static const TestFinger& F(const void* t) { return *static_cast<const TestFinger*>(t); }
};

// One touch event of a finger (0 to 15) in a phase at (x, y) points of the view, origin top left.
void Native_Touch(int finger, int phase, float x, float y)
{
    static TestTouchPlatform platform;
    GetTouchInput().SetPlatform(&platform);
    if (finger < 0 || finger >= 16)
        return;
    TestFinger& f = g_Fingers[finger];
    f.previous = phase == kTouchBegan ? TouchPoint{x, y} : f.location;
    f.location = TouchPoint{x, y};
    f.phase = phase;
    f.timestamp += 1.0 / 60.0;
    const void* changed[] = {&f};
    std::vector<const void*> all;
    for (TestFinger& other : g_Fingers)
        if (other.down || &other == &f)
            all.push_back(&other);
    f.down = phase == kTouchBegan || phase == kTouchMoved || phase == kTouchStationary;
    ProcessTouchEvents(changed, 1, all.data(), all.size());
}

// The display-link tick's input step, and the end of the frame the scripts saw.
void Native_InputTick()
{
    InputFrameStep();
}

void Native_EndInputFrame()
{
    GetInputManager().NewFrame();
}

void Native_SetKeyState(int code, bool down)
{
    GetInputManager().SetKeyState(code, down ? 1 : 0);
}

// The GUI pass state the event type filters read.
void Native_SetGUIState(bool enabled, bool passThrough, int hotControl, int keyboardControl)
{
    GUIEventState& state = GetGUIEventState();
    state.enabled = enabled;
    state.passThrough = passThrough;
    state.hotControl = hotControl;
    state.keyboardControl = keyboardControl;
}
}

void RegisterTestSupportBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::Touch", &Native_Touch);
    RegisterInternalCall("QuarnEngine.Tests.Native::InputTick", &Native_InputTick);
    RegisterInternalCall("QuarnEngine.Tests.Native::EndInputFrame", &Native_EndInputFrame);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetKeyState", &Native_SetKeyState);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetGUIState", &Native_SetGUIState);
    RegisterInternalCall("QuarnEngine.Tests.Native::BeginLogCapture", &Native_BeginLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::EndLogCapture", &Native_EndLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::UpdateTime", &Native_UpdateTime);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewTransform", &Native_NewTransform);
    RegisterInternalCall("QuarnEngine.Tests.Native::DestroyGameObject", &Native_DestroyGameObject);
    RegisterInternalCall("QuarnEngine.Tests.Native::DestroyObject", &Native_DestroyObject);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewTextAsset", &Native_NewTextAsset);
    RegisterInternalCall("QuarnEngine.Tests.Native::LastCaptureTypes", &Native_LastCaptureTypes);
}
