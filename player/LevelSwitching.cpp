/*
 * Replaces or extends the running level and records which one is loaded. ResolveLevel turns a name
 * or index into file paths, and the loaded objects arrive in a queue at LoadLevelReplacing,
 * LoadLevelAdditive or LoadMainData. These register, check and wake the objects, calling into
 * other modules through a table of hooks. The hooks and the level state are shared by the whole
 * flow. A streamed level's name travels in that state from ResolveLevel to LoadLevelReplacing, so
 * the first must run before the second.
 */
#include "player/LevelSwitching.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Object.h"
#include "core/ObjectReferences.h"
#include "core/Transform.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/CallbackArray.h"
#include "foundation/CommandLine.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/StringUtils.h"
#include "player/BuildSettings.h"
#include "player/MemoryFigures.h"
#include "player/PreloadManager.h"
#include "player/QualitySettings.h"
#include "player/TimeManager.h"

namespace
{
// The delayed-call pass that runs after a level load.
constexpr int kLevelLoadDelayedCallPass = 16;

// Destroys a game object's hierarchy below it first, then its components, then itself; a
// component is taken off its game object first. Stands in for the component rules' destroy.
void DefaultDestroyObjectImmediate(Object* object)
{
    if (object == nullptr)
        return;
    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
    {
        gameObject->PrepareDestroy();
        if (Transform* transform = gameObject->QueryTransform())
        {
            // IDs are gathered before anything is destroyed, because a destroyed child leaves this
            // transform's child list. An ID whose object is already gone finds null, which the
            // call ignores.
            dynamic_array<int32_t> children(kMemTempAlloc);
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(i))
                    if (GameObject* childObject = child->GetGameObjectPtr())
                        children.push_back(childObject->GetInstanceID());
            for (int32_t id : children)
                DefaultDestroyObjectImmediate(FindObjectInIDMap(id));
            // Done while the transform still exists, so the parent does not keep a deleted child.
            transform->RemoveFromParent();
        }
        // Taking the last component avoids shifting indices. It is removed before it is deleted,
        // so the game object never lists a freed component.
        while (gameObject->GetComponentCount() > 0)
        {
            const int last = gameObject->GetComponentCount() - 1;
            Quarn::Component* component = gameObject->GetComponentPtrAtIndex(last);
            gameObject->RemoveComponentAtIndex(last);
            DeleteObject(component);
        }
        DeleteObject(gameObject);
        return;
    }
    if (Quarn::Component* component = dynamic_cast<Quarn::Component*>(object))
    {
        if (GameObject* owner = component->GetGameObjectPtr())
        {
            const int index = owner->GetComponentIndex(component);
            if (index >= 0)
                owner->RemoveComponentAtIndex(index);
        }
    }
    DeleteObject(object);
}

LevelSwitchingHooks MakeDefaultHooks()
{
    // Only the destroy hook is given a function here; Run passes over a step hook that is null.
    LevelSwitchingHooks hooks{};
    hooks.destroyObjectImmediate = &DefaultDestroyObjectImmediate;
    return hooks;
}

LevelSwitchingHooks s_Hooks = MakeDefaultHooks();
PlayerLevelState* s_LevelState = nullptr;

void DestroyImmediate(Object* object)
{
    if (s_Hooks.destroyObjectImmediate != nullptr)
        s_Hooks.destroyObjectImmediate(object);
    else
        DefaultDestroyObjectImmediate(object);
}

void Run(void (*step)())
{
    if (step != nullptr)
        step();
}

// Collects an object's instance ID and, once per object, everything it reaches through its strong
// references; a game object's hierarchy (its components and its children's game objects) counts
// as strongly held.
class KeepSetCollector : public GenerateIDFunctor
{
public:
    explicit KeepSetCollector(std::set<int32_t>& ids) : m_IDs(ids) {}

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // A reference is followed only when its field is flagged strong, so a weak one does not
        // keep its target. The ID goes back unchanged, since the transfer serves to visit
        // references, not to remap them.
        if (instanceID != 0 && (metaFlags & kMetaFlagStrongPPtr) != 0)
            Collect(InstanceIDToObjectOrLoad(instanceID));
        return instanceID;
    }

    void Collect(Object* object)
    {
        // Recording the ID before following references ends cycles: a second visit fails the
        // insert and returns.
        if (object == nullptr || !m_IDs.insert(object->GetInstanceID()).second)
            return;
        PPtrRemapTransfer transfer(0, this, false);
        object->SerializeRemap(transfer);
        // A game object leads to its components and a transform to its children's game objects, so
        // keeping A also keeps its child B by way of A's transform.
        if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
        {
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                Collect(gameObject->GetComponentPtrAtIndex(i));
        }
        else if (Transform* transform = dynamic_cast<Transform*>(object))
        {
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(i))
                    Collect(child->GetGameObjectPtr());
        }
    }

private:
    std::set<int32_t>& m_IDs;
};

// Delivers the message to every game object active in the hierarchy (collected first: a receiver
// may destroy others).
void SendMessageToActiveGameObjects(const EngineMessage& message, MessageData& data)
{
    Quarn::GameObjectLists* lists = Quarn::GetGameObjectLists();
    if (lists == nullptr)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Both lists are rings whose head is not an entry, so a walk ends when it comes back to the
    // head.
    for (Quarn::GameObjectListNode* head : {&lists->tagged, &lists->untagged})
        for (Quarn::GameObjectListNode* node = head->next; node != head; node = node->next)
            ids.push_back(node->owner->GetInstanceID());
    for (int32_t id : ids)
    {
        GameObject* gameObject = dynamic_cast<GameObject*>(FindObjectInIDMap(id));
        // Tested at delivery, so an object that an earlier receiver switched off is skipped.
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            // Each receiver gets a copy, so what one writes into the data does not reach the next.
            MessageData copy = data;
            gameObject->SendMessage(message, copy);
        }
    }
}

void AwakeLevelObjects(const EngineString& levelPath, LoadedObjectQueue& loadedObjects)
{
    // A registered path, the mark of a streamed level, keeps its file in the persistent manager.
    // Another level file is unloaded before the objects wake.
    if (PersistentManager* manager = GetPersistentManager())
        if (!manager->IsPathRegistered(levelPath))
            manager->UnloadFile(levelPath);
    loadedObjects.AwakeAll(kDidLoadThreaded);
}

// Shared by a replacing load and LoadMainData. An additive load does not come through here, so it
// does not reapply the quality settings.
void ApplyQualityAndLevelLoadPasses()
{
    Run(s_Hooks.physicsAfterLoad);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
        delayedCalls->Update(kLevelLoadDelayedCallPass);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings();
}

namespace
{
// With the switch -memory-report, one line after each level load (its unused assets unloaded and
// the managed heap collected): the bytes each allocator holds, their sum, the managed heap's live
// bytes and size, and the process's resident set. Over many games in one run the sums after each
// load show whether memory grows.
void ReportMemoryAfterLevelLoad()
{
    // The switch is looked up at the first level load and the answer is kept for the rest of the
    // run.
    static const bool s_Report = HasCommandLineArgument("memory-report");
    if (!s_Report)
        return;
    AllocatorBytes allocators[MemoryManager::kMaxAllocators];
    size_t total = 0;
    const int count = ReadAllocatorBytes(allocators, MemoryManager::kMaxAllocators, total);
    EngineString text;
    for (int i = 0; i < count; ++i)
        text += FormatString(" %s=%zu", allocators[i].name, allocators[i].bytes);
    // The process's resident set, for comparison with what the engine accounts for.
    const long long resident = ReadResidentBytes();
    const long long managedUsed = ReadManagedHeapUsedBytes(true);
    const long long managedSize = ReadManagedHeapSizeBytes();
    PrintConsole("memory after level %d: total=%zu managed=%lld managedHeap=%lld resident=%lld%s\n", GetLoadedLevel(),
                 total, managedUsed, managedSize, resident, text.c_str());
}
}

void FinishLevelLoad()
{
    Run(s_Hooks.unloadUnusedAssets);
    Run(s_Hooks.releaseRenderCaches);
    Run(s_Hooks.invalidateGraphicsState);
    Run(s_Hooks.collectGarbage);
    Run(s_Hooks.updateParticlesAndRenderers);
    ApplyQualityAndLevelLoadPasses();
    // Last, so that the figures show what remains after the hooks above have run.
    ReportMemoryAfterLevelLoad();
}

void IntegrateLevelObjects(const EngineString& levelPath, LoadedObjectQueue& loadedObjects)
{
    // The platform's before-level-load hook does nothing on this platform.
    loadedObjects.RegisterAllInIDMap();
    // Registration comes first so that the checks and the wake-up can find the new objects by
    // instance ID. The manager table is rebuilt before the wake-up because UnloadCurrentScene
    // destroyed the old level's managers.
    loadedObjects.CheckConsistencyAll();
    Run(s_Hooks.afterConsistencyChecks);
    RebuildManagerTable(loadedObjects);
    AwakeLevelObjects(levelPath, loadedObjects);
    FinishLevelLoad();
}

// Takes the first lightmap settings object in the queue, offers it to the merge hook and then
// destroys it, even when no hook is set. Without such an object nothing happens.
void MergeLoadedLightmaps(LoadedObjectQueue& loadedObjects)
{
    Object* settings = nullptr;
    // The outer loop tests settings as well, because the break leaves only the inner loop.
    for (int list = 0; list < LoadedObjectQueue::kGroupCount && settings == nullptr; ++list)
        for (const LoadedObjectQueue::Entry& entry : loadedObjects.GetList(list))
            if (entry.object != nullptr && IsDerivedFrom(entry.object->GetClassID(), kLightmapSettingsClassID))
            {
                settings = entry.object;
                break;
            }
    if (settings == nullptr)
        return;
    if (s_Hooks.mergeLoadedLightmaps != nullptr)
        s_Hooks.mergeLoadedLightmaps(settings, loadedObjects);
    DestroyImmediate(settings);
}
}

// UnloadCurrentScene passes over objects with this flag. LoadLevelReplacing takes away only the
// flags it set itself, so one set here lasts through level changes.
void KeepEngineAssetAcrossLevels(Object* asset)
{
    if (asset != nullptr && (asset->GetHideFlags() & kHideFlagDontUnload) == 0)
        asset->SetHideFlags(asset->GetHideFlags() | kHideFlagDontUnload);
}

LevelSwitchingHooks& GetLevelSwitchingHooks()
{
    return s_Hooks;
}

PlayerLevelState& GetPlayerLevelState()
{
    if (s_LevelState == nullptr)
        s_LevelState = new PlayerLevelState();
    return *s_LevelState;
}

// Emptying the keep list also means that objects marked earlier are no longer carried over by the
// next load.
void ResetLevelState(int levelIndex)
{
    PlayerLevelState& state = GetPlayerLevelState();
    state.keepList.clear();
    state.loadedLevelIndex = levelIndex;
    state.loadedByName = false;
    state.loadedLevelName.clear();
    state.pendingLevelName.clear();
}

bool CanStreamedLevelBeLoaded(const EngineString& name)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr && manager->IsPathRegistered("BuildPlayer-" + name);
}

// Index -1 asks for a lookup by name; with another index the name serves only the error text. A
// streamed level wins over a build level of the same name. On failure both paths are empty and
// outIndex is -1.
bool ResolveLevel(const EngineString& name, int index, EngineString& levelPath, EngineString& sharedAssetsPath,
                  int& outIndex)
{
    levelPath.clear();
    sharedAssetsPath.clear();
    outIndex = -1;
    BuildSettings* settings = TryGetBuildSettings();
    if (index == -1)
    {
        if (CanStreamedLevelBeLoaded(name))
        {
            levelPath = "BuildPlayer-" + name;
            sharedAssetsPath = "BuildPlayer-" + name + ".sharedAssets";
            // outIndex stays -1 here, and LoadLevelReplacing takes a negative index as the sign to
            // use this pending name.
            GetPlayerLevelState().pendingLevelName = name;
            return true;
        }
        index = settings != nullptr ? settings->GetLevelIndex(name) : -1;
    }

    const EngineString path = settings != nullptr ? settings->GetLevelPathName(index) : EngineString();
    if (!path.empty() && IsFileCreated(path))
    {
        // A level whose file, or a file it refers to, is damaged is not loaded: opening them names
        // each damaged file, and the caller sees the failure.
        PersistentManager* persistent = GetPersistentManager();
        // Index 3 gives "sharedassets3.assets". A level without that file is still accepted, as
        // the file is opened only when it exists.
        const EngineString sharedAssets = FormatString("sharedassets%d.assets", index);
        if (persistent != nullptr &&
            (!persistent->OpenFileAndReferences(path) ||
             (IsFileCreated(sharedAssets) && !persistent->OpenFileAndReferences(sharedAssets))))
            return false;
        levelPath = path;
        sharedAssetsPath = sharedAssets;
        outIndex = index;
        return true;
    }
    const EngineString message = FormatString(
        "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level "
        "to the build settings use the menu File->Build Settings...",
        name.c_str(), index);
    LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0);
    return false;
}

bool ReloadLoadedLevelFromDisk()
{
    const int index = GetLoadedLevel();
    BuildSettings* settings = TryGetBuildSettings();
    // A level loaded by name has a negative index, so its path stays empty and it is not reloaded.
    const EngineString path = settings != nullptr && index >= 0 ? settings->GetLevelPathName(index) : EngineString();
    PersistentManager* persistent = GetPersistentManager();
    if (path.empty() || persistent == nullptr)
    {
        PrintConsole("The level was not reloaded: no level of the build is loaded.\n");
        return false;
    }
    // Must come before ResolveLevel, so that the file is opened afresh. If resolving then fails,
    // the running scene has not been touched.
    persistent->UnloadFile(path);
    EngineString levelPath, sharedAssetsPath;
    int resolvedIndex = -1;
    if (!ResolveLevel(EngineString(), index, levelPath, sharedAssetsPath, resolvedIndex))
    {
        PrintConsole("The level '%s' was not reloaded: its file could not be opened.\n", path.c_str());
        return false;
    }
    PrintConsole("Reloading the level '%s' (%d) from its file\n", GetLoadedLevelName().c_str(), index);
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, resolvedIndex, kLoadLevelReplacing, true);
    // The operation is not used after this release. Returning true says the load was requested;
    // its outcome is not checked here.
    operation->Release();
    return true;
}

// A null object adds 0, which the next LoadLevelReplacing drops. Marking an object twice is
// harmless, since the keep set holds an ID once.
void MarkDontDestroyOnLoad(Object* object)
{
    GetPlayerLevelState().keepList.push_back(object != nullptr ? object->GetInstanceID() : 0);
}

bool IsLoadingLevel()
{
    return GetPreloadManager().IsLoading();
}

int GetLoadedLevel()
{
    return GetPlayerLevelState().loadedLevelIndex;
}

// A build level is named by the build settings, a streamed one by the state. With neither loaded
// the answer is the empty text.
EngineString GetLoadedLevelName()
{
    PlayerLevelState& state = GetPlayerLevelState();
    if (state.loadedLevelIndex >= 0)
    {
        BuildSettings* settings = TryGetBuildSettings();
        return settings != nullptr ? settings->GetLevelName(state.loadedLevelIndex) : EngineString();
    }
    if (state.loadedByName)
        return state.loadedLevelName;
    return EngineString();
}

int GetLevelCount()
{
    BuildSettings* settings = TryGetBuildSettings();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

void UnloadCurrentScene()
{
    const auto start = std::chrono::steady_clock::now();

    dynamic_array<int32_t> candidates(kMemTempAlloc);
    Object::FindAllDerivedObjects(GameObject::kClassID, &candidates, false);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (int32_t id : candidates)
    {
        Object* object = FindObjectInIDMap(id);
        // LoadLevelReplacing sets this flag on whatever should survive before it calls here.
        if (object != nullptr && !object->IsPersistent() && (object->GetHideFlags() & kHideFlagDontUnload) == 0)
            ids.push_back(id);
    }

    // Roots first (each takes its hierarchy along), then whatever is left.
    for (int32_t id : ids)
    {
        GameObject* gameObject = dynamic_cast<GameObject*>(FindObjectInIDMap(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->QueryTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyImmediate(gameObject);
    }
    // Reaches what the first pass skipped, such as a child whose parent stays. Objects that went
    // with their root are no longer found.
    for (int32_t id : ids)
        if (Object* object = FindObjectInIDMap(id))
            DestroyImmediate(object);

    DestroyLevelManagers();
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoading].Invoke();

    const uint64_t nanoseconds = (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
    // Nanoseconds to seconds to milliseconds: 2,500,000 becomes 0.0025 and then 2.5.
    const float milliseconds = (float)nanoseconds * 0.000000001f * 1000.0f;
    PrintConsole("UnloadTime: %f ms\n", milliseconds);
}

// The keep set is gathered while the old objects still exist, and its flags protect it during the
// unload. Only then are the state updated, the new objects integrated and the load announced.
void LoadLevelReplacing(int levelIndex, const EngineString& levelPath, LoadedObjectQueue& loadedObjects)
{
    PlayerLevelState& state = GetPlayerLevelState();
    Run(s_Hooks.hideKeyboard);

    // What survives: the kept objects and everything they strongly hold. Dead entries leave the
    // list (the last entry takes their place).
    std::set<int32_t> keep;
    KeepSetCollector collector(keep);
    for (size_t i = 0; i < state.keepList.size();)
    {
        Object* object = state.keepList[i] != 0 ? InstanceIDToObjectOrLoad(state.keepList[i]) : nullptr;
        if (object == nullptr)
        {
            // i does not advance, because the entry moved in has not been tested yet. With 7, 0, 9
            // the 0 gives way to 9, which the next turn examines.
            state.keepList[i] = state.keepList.back();
            state.keepList.pop_back();
            continue;
        }
        collector.Collect(object);
        ++i;
    }
    dynamic_array<int32_t> flagged(kMemTempAlloc);
    for (int32_t id : keep)
    {
        Object* object = FindObjectInIDMap(id);
        // Notes only objects that lacked the flag, so the clearing below leaves alone those that
        // already carried it.
        if (object != nullptr && (object->GetHideFlags() & kHideFlagDontUnload) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | kHideFlagDontUnload);
            flagged.push_back(id);
        }
    }

    Run(s_Hooks.notifyAudioLevelChange);
    UnloadCurrentScene();

    // The protection is for this one unload. Left on, the flag would carry these objects through
    // later loads even after the keep list is emptied.
    for (int32_t id : flagged)
        if (Object* object = FindObjectInIDMap(id))
            object->SetHideFlags(object->GetHideFlags() & ~kHideFlagDontUnload);

    // Set before the new objects wake, so code asking for the loaded level during the wake-up gets
    // the new one.
    state.loadedLevelIndex = levelIndex;
    state.loadedByName = false;
    if (levelIndex < 0)
    {
        state.loadedByName = true;
        state.loadedLevelName = state.pendingLevelName;
        state.pendingLevelName.clear();
    }

    IntegrateLevelObjects(levelPath, loadedObjects);

    MessageData data;
    // The message goes to kept objects as well as new ones. For a level loaded by name the number
    // is negative.
    data.SetInt(levelIndex);
    SendMessageToActiveGameObjects(kLevelWasLoaded, data);
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

// Leaves the running scene, the manager table and the loaded level index as they are, and sends no
// level-loaded message. Merging lightmaps comes last because it destroys an object that the
// earlier steps still go through.
void LoadLevelAdditive(const EngineString& levelPath, LoadedObjectQueue& loadedObjects)
{
    loadedObjects.RegisterAllInIDMap();
    loadedObjects.CheckConsistencyAll();
    Run(s_Hooks.afterConsistencyChecks);
    AwakeLevelObjects(levelPath, loadedObjects);
    MergeLoadedLightmaps(loadedObjects);
}

// Unlike LoadLevelReplacing, this unloads no game objects, runs no cache or garbage hooks and
// leaves the level index alone. The old managers must go before the table is rebuilt from the
// queue.
void LoadMainData(LoadedObjectQueue& loadedObjects)
{
    // The platform's before-level-load hook does nothing on this platform.
    DestroyLevelManagers();
    loadedObjects.RegisterAllInIDMap();
    loadedObjects.CheckConsistencyAll();
    Run(s_Hooks.afterConsistencyChecks);
    RebuildManagerTable(loadedObjects);
    AwakeLevelObjects("mainData", loadedObjects);
    ApplyQualityAndLevelLoadPasses();
}
