#include "managed/testhost/TestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <cstring>
#include <new>

#include "animation/AnimationClip.h"
#include "core/DelayedCallManager.h"
#include "gfx/screen/ScreenManager.h"
#include "gfx/image/TextureFormat.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"
#include "player/ResourceManager.h"
#include "render/camera/Camera.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "platform/host/HostURLOpener.h"
#include "player/ApplicationServices.h"
#include "player/AsyncOperation.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "player/TouchInput.h"
#include "player/UserAuthorizationManager.h"
#include "player/WWW.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "core/TextAsset.h"
#include "scripting/bindings/AsyncOperationHandle.h"
#include "scripting/bindings/DisplayBindings.h"
#include "scripting/bindings/GUIBindingSupport.h"
#include "scripting/bindings/iPhoneKeyboardRecord.h"
#include "scripting/bindings/TouchScreenKeyboardRecord.h"
#include "platform/host/HostKeyboard.h"
#include "scripting/ScriptingInvocation.h"

namespace
{
std::vector<std::string>* g_Captured = nullptr;
// The console type of each captured text (0 error, 2 warning, 3 log, 5 plain print).
std::vector<int>* g_CapturedTypes = nullptr;
std::vector<int>* g_LastCaptureTypes = nullptr;
// The context instance ID of each managed exception entry logged while capturing (0 for none).
std::vector<int> g_CapturedExceptionContexts;
std::vector<int> g_LastExceptionContexts;

void CaptureExceptionContext(int32_t context)
{
    g_CapturedExceptionContexts.push_back(context);
}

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

// The display link's frame interval as the last target frame rate set it (the host has no display
// link: the player's hook records what the shell's would apply); 0 before any rate was set.
int g_DisplayLinkFrameInterval = 0;

void RecordDisplayLinkFrameRate(int framesPerSecond)
{
    g_DisplayLinkFrameInterval = FrameIntervalForTargetFrameRate(framesPerSecond);
}

int Native_DisplayLinkFrameInterval()
{
    return g_DisplayLinkFrameInterval;
}

bool Native_QuitRequested()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetShouldQuit();
}

// The addresses the platform layer recorded as opened, oldest first; then forgets them.
ScriptingArrayPtr Native_TakeOpenedURLs()
{
    const std::vector<std::string> urls = GetHostOpenedURLs();
    ClearHostOpenedURLs();
    ScriptingArrayPtr texts = CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, urls.size());
    for (size_t i = 0; i < urls.size(); ++i)
        SetScriptingArrayElement(texts, i, AsScriptingObject(CreateScriptingString(urls[i].c_str())));
    return texts;
}

// The pending screenshot request as "<size factor>:<path>" and clears it; null when none.
ScriptingStringPtr Native_TakeScreenshotRequest()
{
    ScreenshotRequest request;
    if (!TakeScreenshotRequest(request))
        return nullptr;
    const std::string text = std::to_string(request.superSize) + ":" + request.path.c_str();
    return CreateScriptingString(text.c_str());
}

// The references held on the open user-authorization request's operation; 0 without a request.
int Native_PendingAuthorizationRetainCount()
{
    AsyncOperation* pending = GetUserAuthorizationManager().GetPendingOperation();
    return pending != nullptr ? pending->GetRetainCount() : 0;
}

// The folder level files are resolved against (the host's --data folder).
ScriptingStringPtr Native_LevelDataFolder()
{
    return CreateScriptingStringFromEngineString(GetBaseDirectory());
}

// References held on the native operation of a handle; 0 for a handle without one.
int Native_AsyncOperationRetainCount(ScriptingObjectPtr handle)
{
    AsyncOperation* operation = GetManagedAsyncOperation(handle);
    return operation != nullptr ? operation->GetRetainCount() : 0;
}

// Gives the keyboard handle a native record holding the text (the on-screen keyboard would).
void Native_AttachKeyboardRecord(ScriptingObjectPtr keyboard, ScriptingStringPtr text)
{
    iPhoneKeyboardRecord** field = iPhoneKeyboardRecordField(keyboard);
    if (field == nullptr || *field != nullptr)
        return;
    void* memory = QUARN_MALLOC(kMemDefault, sizeof(iPhoneKeyboardRecord));
    iPhoneKeyboardRecord* record = new (memory) iPhoneKeyboardRecord();
    record->text = ScriptingStringToEngineString(text);
    *field = record;
}

// Whether the keyboard handle holds a native record.
bool Native_HasKeyboardRecord(ScriptingObjectPtr keyboard)
{
    iPhoneKeyboardRecord** field = iPhoneKeyboardRecordField(keyboard);
    return field != nullptr && *field != nullptr;
}

// The on-screen keyboard record of a handle as "<type><flags>|placeholder" (the four flags
// autocorrection, multiline, secure, alert as 0 or 1); "" without a record.
ScriptingStringPtr Native_TouchKeyboardRecord(ScriptingObjectPtr keyboard)
{
    TouchScreenKeyboardRecord** field = TouchScreenKeyboardRecordField(keyboard);
    if (field == nullptr || *field == nullptr)
        return CreateScriptingString("");
    const TouchScreenKeyboardRecord& r = **field;
    std::string text = std::to_string(r.keyboardType) + (r.autocorrection ? "1" : "0") + (r.multiline ? "1" : "0") +
                       (r.secure ? "1" : "0") + (r.alert ? "1" : "0") + "|" + r.placeholder.c_str();
    return CreateScriptingString(text.c_str());
}

// The player types into the on-screen keyboard: text, or a key name (Return, Escape, Backspace).
void Native_KeyboardType(ScriptingStringPtr text)
{
    HostKeyboard::Instance().TypeText(ScriptingStringToEngineString(text).c_str());
}

// The bytes as typed text, not necessarily UTF-8.
void Native_KeyboardTypeBytes(ScriptingArrayPtr bytes)
{
    const size_t count = GetScriptingArraySize(bytes);
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back((char)*GetScriptingArrayElementPtr<uint8_t>(bytes, i));
    HostKeyboard::Instance().TypeText(text);
}

void Native_KeyboardKey(ScriptingStringPtr name)
{
    HostKeyboard::Instance().TypeKey(ScriptingStringToEngineString(name).c_str());
}

// Whether the on-screen keyboard is multi-line, and the input-hidden state.
bool Native_KeyboardIsMultiline()
{
    return HostKeyboard::Instance().IsMultiline();
}

bool Native_KeyboardIsInputHidden()
{
    return HostKeyboard::Instance().IsInputHidden();
}

void Native_ResetKeyboard()
{
    HostKeyboard::Instance().ResetForTests();
}

// A new asset-bundle creation request as the engine would hand it to a script.
ScriptingObjectPtr Native_NewAssetBundleCreateRequest()
{
    return CreateManagedAssetBundleCreateRequest(new AssetBundleCreateOperation());
}

// The request's compatibility-check flag; false for a handle without a creation operation.
bool Native_AssetBundleCompatibilityChecks(ScriptingObjectPtr handle)
{
    AssetBundleCreateOperation* operation = GetManagedAssetBundleCreateOperation(handle);
    return operation != nullptr && operation->GetCompatibilityChecks();
}

// A reference of the test's own on a script's web request, so its state can be read after the
// script object let go of it.
void Native_RetainRequest(void* request)
{
    static_cast<WWW*>(request)->Retain();
}

// "<done>:<error>" of a request held by RetainRequest ("0:" when running and without error),
// and drops that reference.
ScriptingStringPtr Native_ReleaseRequest(void* request)
{
    WWW* www = static_cast<WWW*>(request);
    const std::string text = std::string(www->IsDone() ? "1:" : "0:") + www->GetError().c_str();
    www->Release();
    return CreateScriptingString(text.c_str());
}

// Stops the preload manager: queued operations lose the queue's reference unperformed.
void Native_StopPreloadManager()
{
    StopPreloadManager();
}

// Closes any open request unanswered and grants both capabilities again, as at start.
void Native_ResetUserAuthorization()
{
    GetUserAuthorizationManager().Reset();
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
    g_CapturedExceptionContexts.clear();
    SetConsolePrintHook(&CaptureConsole);
    SetScriptingExceptionContextHook(&CaptureExceptionContext);
}

// Ends the capture; the printed texts in order. A logged message reads
// "<message>\n \n(Filename: <file> Line: <line>)\n\n".
ScriptingArrayPtr Native_EndLogCapture()
{
    SetConsolePrintHook(nullptr);
    SetScriptingExceptionContextHook(nullptr);
    g_LastExceptionContexts.swap(g_CapturedExceptionContexts);
    g_CapturedExceptionContexts.clear();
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

// The context instance IDs (0 for none) of the managed exceptions the last capture logged, in order.
ScriptingArrayPtr Native_LastCaptureExceptionContexts()
{
    ScriptingArrayPtr contexts =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().int32, g_LastExceptionContexts.size());
    for (size_t i = 0; i < g_LastExceptionContexts.size(); ++i)
        SetScriptingArrayInt32(contexts, i, g_LastExceptionContexts[i]);
    return contexts;
}

// One frame of the frame clock (TimeManager::Update).
void Native_UpdateTime()
{
    GetTimeManager().Update();
}

// One pass of the delayed calls that run after the frame's Update (delayed destruction, coroutine
// continuations).
void Native_RunDelayedCalls()
{
    GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
}

// A display manager double for the display calls: screen N is 10N by 10N + 1 pixels, its colour
// and depth buffers are the handles N + 1 and N + 2, and the last resolution request is kept.
int g_LastResolutionRequest[3];

void FakeSystemExtents(void* screen, int* width, int* height)
{
    const int n = (int)(intptr_t)screen;
    *width = 10 * n;
    *height = 10 * n + 1;
}

void FakeRenderingBuffers(void* screen, void** color, void** depth)
{
    *color = (char*)screen + 1;
    *depth = (char*)screen + 2;
}

void FakeSetRenderingResolution(void* screen, int width, int height)
{
    g_LastResolutionRequest[0] = (int)(intptr_t)screen;
    g_LastResolutionRequest[1] = width;
    g_LastResolutionRequest[2] = height;
}

// The screen, width and height of the last rendering-resolution request.
ScriptingArrayPtr Native_LastResolutionRequest()
{
    ScriptingArrayPtr values = CreateScriptingArray(GetScriptingManager().GetCommonClasses().int32, 3);
    for (size_t i = 0; i < 3; ++i)
        SetScriptingArrayInt32(values, i, g_LastResolutionRequest[i]);
    return values;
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

// Fires the clip's events of the window (from, to] to the receiver's game object.
void Native_FireClipEvents(ScriptingObjectPtr clipHandle, ScriptingObjectPtr receiverHandle, float from, float to)
{
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(clipHandle);
    Quarn::Component* receiver = ScriptingObjectToObject<Quarn::Component>(receiverHandle);
    if (clip != nullptr && receiver != nullptr)
        clip->FireEvents(from, to, *receiver);
}

// Delivers event `index` of the clip to the receiver's game object; what the delivery answered.
int Native_FireClipEvent(ScriptingObjectPtr clipHandle, int index, ScriptingObjectPtr receiverHandle)
{
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(clipHandle);
    Quarn::Component* receiver = ScriptingObjectToObject<Quarn::Component>(receiverHandle);
    if (clip == nullptr || receiver == nullptr || index < 0 || index >= (int)clip->GetEvents().size())
        return -1;
    AnimationEvent delivered = clip->GetEvents()[(size_t)index];
    return FireAnimationEvent(delivered, nullptr, *receiver);
}

// A new text asset holding exactly the bytes.
// A new render texture of that size (not yet created on the device) as the camera's target.
void Native_SetCameraTarget(ScriptingObjectPtr cameraHandle, int width, int height)
{
    Camera* camera = ScriptingObjectToObject<Camera>(cameraHandle);
    if (camera == nullptr)
        return;
    RenderTexture* texture = static_cast<RenderTexture*>(
        CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ChangeWidth(width);
    texture->ChangeHeight(height);
    camera->SetTargetTexture(texture);
}

// The texture's format and its number of mip levels in its data.
ScriptingArrayPtr Native_TextureFormatAndMips(ScriptingObjectPtr handle)
{
    ScriptingArrayPtr values = CreateScriptingArray(GetScriptingManager().GetCommonClasses().int32, 2);
    const Texture2D* texture = ScriptingObjectToObject<Texture2D>(handle);
    const int out[2] = {texture ? texture->GetTextureFormat() : -1, texture ? texture->CountDataMipmaps() : 0};
    std::memcpy(GetScriptingArrayElementAddress(values, 0, 4), out, sizeof(out));
    return values;
}

// The bytes of one mip level of the texture's data as stored (empty outside its levels).
ScriptingArrayPtr Native_TextureLevelBytes(ScriptingObjectPtr handle, int level)
{
    const Texture2D* texture = ScriptingObjectToObject<Texture2D>(handle);
    ScriptingClassPtr byteClass = GetScriptingManager().GetCommonClasses().byteClass;
    if (texture == nullptr || texture->GetRawImageData() == nullptr || level < 0 ||
        level >= texture->CountDataMipmaps())
        return CreateScriptingArray(byteClass, 0);
    const int w = texture->PixelDataWidth(), h = texture->PixelDataHeight(), format = texture->GetTextureFormat();
    const int start = MipLevelByteOffset(w, h, format, level);
    const int size = MipLevelByteOffset(w, h, format, level + 1) - start;
    ScriptingArrayPtr bytes = CreateScriptingArray(byteClass, size);
    if (size > 0)
        std::memcpy(GetScriptingArrayElementAddress(bytes, 0, 1), texture->GetRawImageData() + start, size);
    return bytes;
}

// Stores the object in the resource container under the path exactly as given (the host makes
// the container on first use).
void Native_AddResource(ScriptingStringPtr path, ScriptingObjectPtr object)
{
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
    {
        resources = static_cast<ResourceManager*>(
            CreateObjectOfClass(ResourceManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        SetManagerAt(kManagerResource, resources);
    }
    resources->m_Container.insert(
        std::make_pair(ScriptingStringToUTF8(path), PPtr<Object>(ScriptingObjectToObjectLenient<Object>(object))));
}

// The screen manager's pending request: width, height, full screen (-1 none) and refresh rate.
ScriptingArrayPtr Native_ScreenRequest()
{
    const ScreenManager& screen = GetScreenManager();
    const int values[4] = {screen.GetRequestedWidth(), screen.GetRequestedHeight(), screen.GetRequestedFullscreen(),
                           screen.GetRequestedRefreshRate()};
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().int32, 4);
    std::memcpy(GetScriptingArrayElementAddress(array, 0, 4), values, sizeof(values));
    return array;
}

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

// The GUI pass state the event type filters read (the mouse-inside flag of the top clip).
void Native_SetGUIState(bool enabled, bool mouseInside, int hotControl, int keyboardControl)
{
    IMGUIState& state = GetIMGUIState();
    state.enabled = enabled;
    state.clipStack.SetMouseInside(mouseInside);
    state.shared->hotControl = hotControl;
    state.keyboardControl = keyboardControl;
}

// One input event through the GUI manager's queue and dispatch.
void Native_SendGUIEvent(int type, float x, float y, int character, int modifiers)
{
    NativeEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.character = (uint16_t)character;
    event.modifiers = modifiers;
    GetIMGUIManager().PushInputEvent(event);
    GetIMGUIManager().DispatchQueuedEvents();
}

int Native_LiveControlIDTables()
{
    return ControlIDTable::LiveCount();
}

void Native_GUIRepaint()
{
    GetIMGUIManager().RunRepaint();
}

// A scroll-wheel event at (x, y) with the wheel's delta, through the queue and dispatch.
void Native_SendGUIScrollWheel(float x, float y, float dx, float dy)
{
    NativeEvent event;
    event.type = NativeEvent::kScrollWheel;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.delta[0] = dx;
    event.delta[1] = dy;
    GetIMGUIManager().PushInputEvent(event);
    GetIMGUIManager().DispatchQueuedEvents();
}

// Scripts only read a style's fixed size (skins set it from data); tests set it here.
void Native_SetStyleFixedSize(ScriptingObjectPtr style, float width, float height)
{
    if (GUIStyle* s = GUIStyleOfScript(style))
    {
        s->m_FixedWidth = width;
        s->m_FixedHeight = height;
    }
}
}

void RegisterTestSupportBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::Touch", &Native_Touch);
    RegisterInternalCall("QuarnEngine.Tests.Native::InputTick", &Native_InputTick);
    RegisterInternalCall("QuarnEngine.Tests.Native::EndInputFrame", &Native_EndInputFrame);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetKeyState", &Native_SetKeyState);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetGUIState", &Native_SetGUIState);
    RegisterInternalCall("QuarnEngine.Tests.Native::SendGUIEvent", &Native_SendGUIEvent);
    RegisterInternalCall("QuarnEngine.Tests.Native::GUIRepaint", &Native_GUIRepaint);
    RegisterInternalCall("QuarnEngine.Tests.Native::LiveControlIDTables", &Native_LiveControlIDTables);
    RegisterInternalCall("QuarnEngine.Tests.Native::SendGUIScrollWheel", &Native_SendGUIScrollWheel);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetStyleFixedSize", &Native_SetStyleFixedSize);
    RegisterInternalCall("QuarnEngine.Tests.Native::BeginLogCapture", &Native_BeginLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::EndLogCapture", &Native_EndLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::UpdateTime", &Native_UpdateTime);
    RegisterInternalCall("QuarnEngine.Tests.Native::RunDelayedCalls", &Native_RunDelayedCalls);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewTransform", &Native_NewTransform);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetCameraTarget", &Native_SetCameraTarget);
    RegisterInternalCall("QuarnEngine.Tests.Native::TextureFormatAndMips", &Native_TextureFormatAndMips);
    RegisterInternalCall("QuarnEngine.Tests.Native::TextureLevelBytes", &Native_TextureLevelBytes);
    RegisterInternalCall("QuarnEngine.Tests.Native::AddResource", &Native_AddResource);
    RegisterInternalCall("QuarnEngine.Tests.Native::ScreenRequest", &Native_ScreenRequest);
    RegisterInternalCall("QuarnEngine.Tests.Native::DestroyGameObject", &Native_DestroyGameObject);
    RegisterInternalCall("QuarnEngine.Tests.Native::DestroyObject", &Native_DestroyObject);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewTextAsset", &Native_NewTextAsset);
    RegisterInternalCall("QuarnEngine.Tests.Native::FireClipEvents", &Native_FireClipEvents);
    RegisterInternalCall("QuarnEngine.Tests.Native::FireClipEvent", &Native_FireClipEvent);
    RegisterInternalCall("QuarnEngine.Tests.Native::LastCaptureTypes", &Native_LastCaptureTypes);
    RegisterInternalCall("QuarnEngine.Tests.Native::LastCaptureExceptionContexts", &Native_LastCaptureExceptionContexts);
    RegisterInternalCall("QuarnEngine.Tests.Native::LastResolutionRequest", &Native_LastResolutionRequest);
    static const DisplayBindingBackend fakeDisplays = {&FakeSystemExtents, &FakeRenderingBuffers,
                                                       &FakeSetRenderingResolution};
    SetDisplayBindingBackend(&fakeDisplays);
    RegisterInternalCall("QuarnEngine.Tests.Native::DisplayLinkFrameInterval", &Native_DisplayLinkFrameInterval);
    RegisterInternalCall("QuarnEngine.Tests.Native::QuitRequested", &Native_QuitRequested);
    RegisterInternalCall("QuarnEngine.Tests.Native::TakeOpenedURLs", &Native_TakeOpenedURLs);
    RegisterInternalCall("QuarnEngine.Tests.Native::TakeScreenshotRequest", &Native_TakeScreenshotRequest);
    RegisterInternalCall("QuarnEngine.Tests.Native::PendingAuthorizationRetainCount",
                         &Native_PendingAuthorizationRetainCount);
    RegisterInternalCall("QuarnEngine.Tests.Native::ResetUserAuthorization", &Native_ResetUserAuthorization);
    RegisterInternalCall("QuarnEngine.Tests.Native::LevelDataFolder", &Native_LevelDataFolder);
    RegisterInternalCall("QuarnEngine.Tests.Native::AsyncOperationRetainCount", &Native_AsyncOperationRetainCount);
    RegisterInternalCall("QuarnEngine.Tests.Native::StopPreloadManager", &Native_StopPreloadManager);
    RegisterInternalCall("QuarnEngine.Tests.Native::RetainRequest", &Native_RetainRequest);
    RegisterInternalCall("QuarnEngine.Tests.Native::ReleaseRequest", &Native_ReleaseRequest);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewAssetBundleCreateRequest", &Native_NewAssetBundleCreateRequest);
    RegisterInternalCall("QuarnEngine.Tests.Native::AttachKeyboardRecord", &Native_AttachKeyboardRecord);
    RegisterInternalCall("QuarnEngine.Tests.Native::HasKeyboardRecord", &Native_HasKeyboardRecord);
    RegisterInternalCall("QuarnEngine.Tests.Native::TouchKeyboardRecord", &Native_TouchKeyboardRecord);
    RegisterInternalCall("QuarnEngine.Tests.Native::KeyboardType", &Native_KeyboardType);
    RegisterInternalCall("QuarnEngine.Tests.Native::KeyboardKey", &Native_KeyboardKey);
    RegisterInternalCall("QuarnEngine.Tests.Native::KeyboardTypeBytes", &Native_KeyboardTypeBytes);
    RegisterInternalCall("QuarnEngine.Tests.Native::KeyboardIsMultiline", &Native_KeyboardIsMultiline);
    RegisterInternalCall("QuarnEngine.Tests.Native::KeyboardIsInputHidden", &Native_KeyboardIsInputHidden);
    RegisterInternalCall("QuarnEngine.Tests.Native::ResetKeyboard", &Native_ResetKeyboard);
    RegisterInternalCall("QuarnEngine.Tests.Native::AssetBundleCompatibilityChecks",
                         &Native_AssetBundleCompatibilityChecks);
    GetPlayerServices().setDisplayLinkFrameRate = &RecordDisplayLinkFrameRate;
}
