#pragma once

#include <atomic>
#include <cstdint>

class Object;

// A reference-counted piece of asynchronous work (a level load) that scripts and the engine hold
// while it runs. The creator starts with one reference; whoever drops the last reference deletes
// the operation (the script's managed wrapper, the start-up code or the preload manager). The
// count changes by atomic add with a full barrier, so Retain and Release are safe from any
// thread; everything else runs on the main thread.
//
// A waiting coroutine registers one completion callback: when the work is over the operation
// calls it with the waiting object (looked up again by instance ID, so a destroyed object is not
// called) and then always its clean-up function.
class AsyncOperation
{
public:
    typedef void (*CoroutineCallback)(Object* target, void* userData);
    typedef void (*CoroutineCleanup)(void* userData);

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    // 0 to 1.
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int priority) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) {}

    void Retain();
    // Deletes the operation when this drops the last reference.
    void Release();
    int GetRetainCount() const { return m_RefCount.load(); }

    // Stores the four values (the target as its instance ID, 0 for none); all null detaches.
    void SetCoroutineCallback(CoroutineCallback callback, Object* target, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // With a callback set: calls it when the target still resolves, then always the clean-up, and
    // clears the callback. Nothing happens without a callback.
    void InvokeCoroutine();
    // With a callback set: calls only the clean-up and clears the callback.
    void CleanupCoroutine();

private:
    std::atomic<int32_t> m_RefCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    CoroutineCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int32_t m_CoroutineTarget = 0;
};

// The creation of an asset bundle, the operation behind a script's AssetBundleCreateRequest. This
// engine reads no asset bundles (its data are the player's own serialized files), so nothing ever
// loads into the operation: it is done from the start and its bundle stays none, so scripts read a
// null assetBundle. It keeps what the request's calls set: the bundle reference (instance ID, 0 for
// none) and the compatibility-check flag (on until DisableCompatibilityChecks).
class AssetBundleCreateOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

    int32_t GetAssetBundleInstanceID() const { return m_AssetBundle; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }

private:
    int32_t m_AssetBundle = 0;
    bool m_CompatibilityChecks = true;
};
