// Natives of QuarnEngine.WWW: the script's handle on a web request (player/WWW.h). The managed
// object keeps the request's address in its "nativeRequest" field and holds one reference.
#include <cstring>
#include <set>
#include <vector>

#include "player/WWW.h"
#include "scripting/Coroutine.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/detail/Mono.h"

namespace
{
// Creates a web request for a managed object, stores its pointer in that object's field, and reads
// the field again to report an error, start a coroutine's wait or drop the reference. Before
// InitWWW and after DestroyWWW the field is null, so the error text is empty and a yield finds no
// download. A wait runs from ResolveDownload through RequestDownload to a heap-allocated Wait, and
// g_Waited links its start with its cleanup.
void* RequestFieldAddress(ScriptingObjectPtr self)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(ToMono(self)), "nativeRequest");
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<char*>(ToMono(self)) + mono_field_get_offset(field);
}

// Null covers a null object, a class without the field, and a request not yet created or already
// destroyed.
WWW* GetNativeRequest(ScriptingObjectPtr managed)
{
    void* field = managed != nullptr ? RequestFieldAddress(managed) : nullptr;
    WWW* request = nullptr;
    if (field != nullptr)
        std::memcpy(&request, field, sizeof request);
    return request;
}

// A coroutine that yields a WWW waits through the request's CallWhenDone; one coroutine per
// request at a time.
std::set<WWW*> g_Waited;

// Carries the coroutine's callback, cleanup and data through one userData pointer. It is
// brace-initialised by position, so the field order matters.
struct Wait
{
    WWW* request;
    void* userData;
    CoroutineCleanup cleanup;
    CoroutineCallback callback;
};

// Leaves the Wait allocated; WaitCleanup deletes it.
void WaitDone(Object* object, void* userData)
{
    Wait* wait = static_cast<Wait*>(userData);
    wait->callback(object, wait->userData);
}

void WaitCleanup(void* userData)
{
    Wait* wait = static_cast<Wait*>(userData);
    // The set is keyed by address, so a leftover entry would refuse later waits on this request,
    // or on a new one at the same address.
    g_Waited.erase(wait->request);
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    delete wait;
}

class RequestDownload : public ICoroutineDownload
{
public:
    WWW* request = nullptr;
    bool CallWhenDone(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup) override
    {
        // On a repeated request the insert fails and nothing is allocated or registered; the
        // caller's callback and cleanup are not called here.
        if (!g_Waited.insert(request).second)
            return false;
        WWW::CallWhenDone(request, WaitDone, object, new Wait{request, userData, cleanup, callback}, WaitCleanup);
        return true;
    }
};

ICoroutineDownload* ResolveDownload(ScriptingObjectPtr managed)
{
    // One shared instance: the next call overwrites its request. A started wait is unaffected,
    // because its Wait holds its own copy.
    static RequestDownload download;
    download.request = GetNativeRequest(managed);
    return download.request != nullptr ? &download : nullptr;
}

void WWW_CUSTOM_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData,
                        ScriptingArrayPtr headers)
{
    if (self == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return;
    }
    std::vector<EngineString> flat;
    const size_t headerCount = headers != nullptr ? GetScriptingArraySize(headers) : 0;
    for (size_t i = 0; i < headerCount; ++i)
    {
        ScriptingObjectPtr text = GetScriptingArrayElement(headers, i);
        flat.push_back(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(text)));
    }
    const uint8_t* data = nullptr;
    // Without an array, length stays -1 with null data; an empty array gives 0 and null, and three
    // bytes give 3 and the first element's address.
    int length = -1;
    if (postData != nullptr)
    {
        length = (int)GetScriptingArraySize(postData);
        data = length > 0 ? GetScriptingArrayElementPtr<uint8_t>(postData, 0) : nullptr;
    }
    WWW* request = WWW::Create(ScriptingStringToUTF8(url).c_str(), data, length, MakeHeaderMap(flat), false, 0, 0);
    void* field = RequestFieldAddress(self);
    if (field == nullptr)
    {
        // With no field to hold the reference, it must be dropped here.
        request->Release();
        return;
    }
    std::memcpy(field, &request, sizeof request);
}

ScriptingStringPtr WWW_CUSTOM_GetError(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return nullptr;
    }
    WWW* request = GetNativeRequest(self);
    return CreateScriptingString(request != nullptr ? request->GetError().c_str() : "");
}

void WWW_CUSTOM_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    if (self == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return;
    }
    void* field = RequestFieldAddress(self);
    if (field == nullptr)
        return;
    WWW* request = nullptr;
    std::memcpy(&request, field, sizeof request);
    // Cleared before the release, so a later call finds null and returns without releasing twice.
    WWW* none = nullptr;
    std::memcpy(field, &none, sizeof none);
    if (request == nullptr)
        return;
    // Cancelling comes first, while the reference is still held.
    if (cancel)
        request->Cancel();
    // The finaliser runs on the collector's thread.
    request->ReleaseFromAnyThread();
}
}

void RegisterWWWBindings()
{
    RegisterInternalCall("QuarnEngine.WWW::InitWWW", &WWW_CUSTOM_InitWWW);
    RegisterInternalCall("QuarnEngine.WWW::DestroyWWW", &WWW_CUSTOM_DestroyWWW);
    RegisterInternalCall("QuarnEngine.WWW::GetError", &WWW_CUSTOM_GetError);
    SetCoroutineDownloadResolver(&ResolveDownload, WWW::GetPollCallback());
}
