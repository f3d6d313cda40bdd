#pragma once

#include <vector>

#include "foundation/EngineString.h"

// The managed runtime as the player reaches it. The scripting host builds on the player, so the
// player cannot call it directly: the host fills this record (InstallPlayerScriptingHooks in
// scripting/PlayerScriptingHooks.h), and the shell and the test hosts call that installer before
// the engine starts. Process-wide; written before start-up, read on the main thread and by the
// preload thread (the thread entries).
struct PlayerScriptingHooks
{
    // Starts the runtime over the assembly folders (the first is its root) with the configuration
    // folder; false when it would not start. StartEngine fails without it.
    bool (*startRuntime)(const std::vector<EngineString>& assemblyFolders, const EngineString& configFolder) = nullptr;
    // Ends the runtime at shutdown; skipped when null.
    void (*stopRuntime)() = nullptr;
    // Runs the runtime's own first uses ahead (WarmClassLibraryFirstUses in scripting/MonoManager.h);
    // StartEngine calls it before the graphics device, where a headless start waits for the GL
    // driver to finish loading. Skipped when null.
    void (*warmRuntime)() = nullptr;
    // The current domain (null before the runtime starts), and attaching the calling thread to it
    // for the thread's whole life, then detaching it when the thread ends. The preload thread uses
    // them: loading may build managed objects.
    void* (*getDomain)() = nullptr;
    void (*attachThread)(void* domain) = nullptr;
    void (*detachThread)() = nullptr;
    // True when an assembly of the script set that is in the bundle did not load (it was named
    // when it failed); start-up then ends. Skipped when null.
    bool (*scriptAssembliesFailed)() = nullptr;
    // The bytes the managed heap's objects take (with `collectFirst` after a full collection, which
    // the call runs: the live objects'; without it as the heap stands, uncollected garbage
    // included) and the bytes the collector holds from the system; skipped when null.
    long long (*managedHeapUsedBytes)(bool collectFirst) = nullptr;
    long long (*managedHeapSizeBytes)() = nullptr;
};
PlayerScriptingHooks& GetPlayerScriptingHooks();
