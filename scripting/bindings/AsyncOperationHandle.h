#pragma once

#include "scripting/ScriptingTypes.h"

class AsyncOperation;
class AssetBundleCreateOperation;

// The managed handle of a native asynchronous operation: a QuarnEngine.AsyncOperation whose first
// field holds the operation's address.

// A new handle (no constructor runs) holding the operation; the caller's reference of the operation
// now belongs to the handle, which gives it back when it is finalized. Null for a null operation;
// when the handle cannot be made the reference is released and null returned.
ScriptingObjectPtr CreateManagedAsyncOperation(AsyncOperation* operation);
// The operation a handle holds; null for a null handle or one without an operation.
AsyncOperation* GetManagedAsyncOperation(ScriptingObjectPtr handle);
// The same as a QuarnEngine.AssetBundleCreateRequest.
ScriptingObjectPtr CreateManagedAssetBundleCreateRequest(AssetBundleCreateOperation* operation);
// The creation operation a request holds; null for a null handle, one without an operation, or one
// whose operation is another kind.
AssetBundleCreateOperation* GetManagedAssetBundleCreateOperation(ScriptingObjectPtr handle);
