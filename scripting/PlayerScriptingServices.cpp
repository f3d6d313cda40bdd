#include "scripting/PlayerScriptingServices.h"

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "imgui/IMGUIManager.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"
#include "scripting/ClassLibraries.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/Coroutine.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingThreads.h"
#include "scripting/UnloadUnusedAssets.h"
#include "scripting/detail/Mono.h"

namespace
{
void SendMouseEvents()
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    ScriptingMethod* method = scripting != nullptr ? scripting->GetCommonClasses().doSendMouseEvents : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // Whether the immediate-mode GUI used the mouse in its last event.
    IMGUIManager* gui = GetIMGUIManagerPtr();
    invocation.AddInt(gui != nullptr && gui->GetMouseUsed() ? 1 : 0);
    invocation.AddInt(1);
    invocation.Invoke();
}

bool ScriptAssembliesFailed()
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr)
        return false;
    const std::vector<EngineString>& names = manager->GetAssemblyNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if ((int)i != MonoManager::kEngineAssembly && (int)i < MonoManager::kFirstScriptAssembly)
            continue;
        if (IsFileCreated(JoinPath("Managed", names[i])) && manager->GetAssemblyImage((int)i) == nullptr)
            return true;
    }
    return false;
}
}

void InstallPlayerScriptingServices()
{
    PlayerServices& services = GetPlayerServices();
    // The class libraries are checked around the start: a damaged one is named, not aborted on.
    services.startRuntime = &StartPlayerRuntime;
    services.stopRuntime = &CleanupMono;
    services.warmRuntime = &WarmClassLibraryFirstUses;
    services.getDomain = [] { return (void*)GetScriptingDomain(); };
    services.attachThread = [](void* domain) { AttachCurrentThreadToScripting((ScriptingDomainPtr)domain); };
    services.detachThread = [] { DetachCurrentThreadFromScripting(); };
    // The scripting host's two steps of the frame.
    InstallPlayerLoopStep(PlayerLoopSlot::MouseEvents, "scripting", &SendMouseEvents);
    InstallPlayerLoopStep(PlayerLoopSlot::CoroutineReleases, "scripting", &DrainManagedCoroutineReleases);
    services.scriptAssembliesFailed = &ScriptAssembliesFailed;
    services.managedHeapUsedBytes = [](bool collectFirst) {
        if (collectFirst)
            mono_gc_collect(mono_gc_max_generation());
        return (long long)mono_gc_get_used_size();
    };
    services.managedHeapSizeBytes = [] { return (long long)mono_gc_get_heap_size(); };
    // Every level that replaces the scene frees the assets nothing refers to any more.
    GetLevelSwitchingHooks().unloadUnusedAssets = &UnloadUnusedAssets;
    // Once the new scene is in and the caches are released, a full collection of the managed heap.
    GetLevelSwitchingHooks().collectGarbage = [] { CollectScriptingGarbage(false); };
}
