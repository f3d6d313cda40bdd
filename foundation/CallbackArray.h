#pragma once

// Fixed arrays of argument-less callbacks that engine units hook into global events (a level
// finished loading, the global managers are about to load, engine start-up finished ...).
// Main thread only.
class CallbackArray
{
public:
    typedef void (*Callback)();
    static constexpr int kSlotCount = 6;

    // Stores the callback in the first empty slot; a full array ignores it.
    void Register(Callback callback);
    // Clears every slot that holds the callback.
    void Unregister(Callback callback);
    // Calls every non-empty slot in slot order.
    void Invoke();

    Callback m_Slots[kSlotCount];
};

// The global arrays by number. The ones not named receive no callbacks.
enum GlobalCallbackArray
{
    kGlobalCallbacksLevelLoaded = 0,          // 3D physics components; invoked at the end of loading a level
    kGlobalCallbacksAnimationBindings = 1,    // animation bindings; never invoked
    kGlobalCallbacksLevelLoading = 2,         // the physics manager; invoked while a level loads, before 0
    kGlobalCallbacksGlobalManagersLoading = 4,// the audio manager; invoked when the global managers start loading
    kGlobalCallbacksEngineInitialized = 6,    // invoked during engine initialisation
    kGlobalCallbackArrayCount = 8,
};

struct GlobalCallbacks
{
    CallbackArray arrays[kGlobalCallbackArrayCount];

    CallbackArray& operator[](int index) { return arrays[index]; }
};

// The process-wide arrays, all slots empty before any static initialiser runs.
GlobalCallbacks& GetGlobalCallbacks();
