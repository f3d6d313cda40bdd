#include "scripting/testhost/TestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <cstring>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "player/TimeManager.h"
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

void RegisterTestSupportBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::BeginLogCapture", &Native_BeginLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::EndLogCapture", &Native_EndLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::UpdateTime", &Native_UpdateTime);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewTransform", &Native_NewTransform);
    RegisterInternalCall("QuarnEngine.Tests.Native::DestroyGameObject", &Native_DestroyGameObject);
    RegisterInternalCall("QuarnEngine.Tests.Native::DestroyObject", &Native_DestroyObject);
    RegisterInternalCall("QuarnEngine.Tests.Native::NewTextAsset", &Native_NewTextAsset);
    RegisterInternalCall("QuarnEngine.Tests.Native::LastCaptureTypes", &Native_LastCaptureTypes);
}
