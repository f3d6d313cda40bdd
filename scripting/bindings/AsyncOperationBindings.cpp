// Natives of QuarnEngine.AsyncOperation, and the handle helpers other bindings use to hand native
// operations to scripts.
#include <cstring>

#include "player/AsyncOperation.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/bindings/AsyncOperationHandle.h"
#include "scripting/detail/Mono.h"

namespace
{
// The address of the handle's native-pointer field ("m_Ptr", declared by AsyncOperation). Found
// from the handle's own class, so finalizers that run while the runtime shuts down, after the
// scripting manager is gone, still find it.
void* PointerFieldAddress(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    // The lookup searches the base classes too.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(ToMono(handle)), "m_Ptr");
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<char*>(ToMono(handle)) + mono_field_get_offset(field);
}

// Gives the handle's reference back. The finalizer calls it, possibly on the collector's thread:
// the reference count changes atomically. The field keeps its value.
void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = GetManagedAsyncOperation(self);
    if (operation == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return;
    }
    operation->Release();
}
}

ScriptingObjectPtr CreateManagedAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingObjectPtr handle =
        manager != nullptr ? CreateScriptingObject(manager->GetCommonClasses().asyncOperation) : nullptr;
    void* field = PointerFieldAddress(handle);
    if (field == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    std::memcpy(field, &operation, sizeof operation);
    return handle;
}

AsyncOperation* GetManagedAsyncOperation(ScriptingObjectPtr handle)
{
    AsyncOperation* operation = nullptr;
    if (void* field = PointerFieldAddress(handle))
        std::memcpy(&operation, field, sizeof operation);
    return operation;
}

void RegisterAsyncOperationBindings()
{
    RegisterInternalCall("QuarnEngine.AsyncOperation::InternalDestroy", &AsyncOperation_CUSTOM_InternalDestroy);
}
