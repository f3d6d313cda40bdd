// Natives of QuarnEngine.AsyncOperation and QuarnEngine.AssetBundleCreateRequest, and the handle helpers other bindings use to hand native
// operations to scripts.
#include <cstring>

#include "core/ObjectReferences.h"
#include "player/AsyncOperation.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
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

namespace
{
// A new handle of the class holding the operation; see CreateManagedAsyncOperation.
ScriptingObjectPtr CreateHandle(AsyncOperation* operation, ScriptingClassPtr klass)
{
    ScriptingObjectPtr handle = klass != nullptr ? CreateScriptingObject(klass) : nullptr;
    void* field = PointerFieldAddress(handle);
    if (field == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    std::memcpy(field, &operation, sizeof operation);
    return handle;
}

ScriptingClassPtr AsyncOperationClass()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
}
}

ScriptingObjectPtr CreateManagedAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    return CreateHandle(operation, AsyncOperationClass());
}

ScriptingObjectPtr CreateManagedAssetBundleCreateRequest(AssetBundleCreateOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    // The request class lives beside AsyncOperation in the engine assembly.
    ScriptingClassPtr base = AsyncOperationClass();
    ScriptingClassPtr klass =
        base != nullptr ? mono_class_from_name(mono_class_get_image(base), "QuarnEngine", "AssetBundleCreateRequest") : nullptr;
    return CreateHandle(operation, klass);
}

AssetBundleCreateOperation* GetManagedAssetBundleCreateOperation(ScriptingObjectPtr handle)
{
    return dynamic_cast<AssetBundleCreateOperation*>(GetManagedAsyncOperation(handle));
}

AsyncOperation* GetManagedAsyncOperation(ScriptingObjectPtr handle)
{
    AsyncOperation* operation = nullptr;
    if (void* field = PointerFieldAddress(handle))
        std::memcpy(&operation, field, sizeof operation);
    return operation;
}

namespace
{
// The created bundle's wrapper; null while there is none (always, in this engine).
ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    AssetBundleCreateOperation* operation = GetManagedAssetBundleCreateOperation(self);
    if (operation == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return nullptr;
    }
    const int32_t instanceID = operation->GetAssetBundleInstanceID();
    return instanceID != 0 ? GetOrCreateScriptingWrapper(InstanceIDToObjectOrLoad(instanceID)) : nullptr;
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    AssetBundleCreateOperation* operation = GetManagedAssetBundleCreateOperation(self);
    if (operation == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return;
    }
    operation->DisableCompatibilityChecks();
}
}

void RegisterAsyncOperationBindings()
{
    RegisterInternalCall("QuarnEngine.AsyncOperation::InternalDestroy", &AsyncOperation_CUSTOM_InternalDestroy);
    RegisterInternalCall("QuarnEngine.AssetBundleCreateRequest::get_assetBundle",
                         &AssetBundleCreateRequest_get_assetBundle);
    RegisterInternalCall("QuarnEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                         &AssetBundleCreateRequest_DisableCompatibilityChecks);
}
