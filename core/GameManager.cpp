/*
 * Keeps one slot per manager class and fills the slots from a serialized file, from objects
 * already loaded, or by creating defaults. InitManagerClassIDs has to run first, after class
 * registration, because the loaders look up each slot's class ID in the table.
 * PlayerLoadGlobalManagers fills the slots below kFirstLevelManager and then has
 * AssignGlobalManagers check the result against the loaded objects. RebuildManagerTable later
 * refills every slot, level managers included, and a manager's destructor clears the slots that
 * point to it.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "core/ClassRegistry.h"
#include "core/PPtr.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PersistentManager.h"
#include "core/serialize/SerializedFile.h"
#include "foundation/CallbackArray.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"

namespace
{
// Slots 0 to 16 hold the managers a global load must provide; from 17 (SceneSettings) on, an empty
// slot is no error in AssignGlobalManagers.
constexpr int kFirstLevelManager = 17;
constexpr int kPreloadedSlots[] = {kPlayerSettingsManager, kInputManager, kBuildSettingsManager,
                                   kGraphicsSettingsManager, kQualitySettingsManager};

// The position in this array is the slot number, and InitManagerClassIDs finds each class by this
// exact name. Moving an entry moves its manager to another slot.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager",     "TagManager",          "AudioManager",       "ScriptMapper",
    "MonoManager",    "GraphicsSettings", "TimeManager",         "DelayedCallManager", "PhysicsManager",
    "BuildSettings",  "QualitySettings",  "ResourceManager",     "NetworkManager",     "MasterServerInterface",
    "NavMeshLayers",  "Physics2DSettings", "SceneSettings",      "RenderSettings",     "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

ManagerTable g_ManagerTable;

// Bit 0: the application is playing. Set from the start; written on the main thread, read from
// jobs as well.
std::atomic<unsigned char> g_PlayState{1};

bool IsGameManagerClass(int classID)
{
    return IsDerivedFrom(classID, GameManager::kClassID);
}

// A default manager of the class: created, defaults set and awoken. Null when the class cannot be
// made.
GameManager* CreateManagerFromCode(int classID)
{
    if (!IsGameManagerClass(classID))
        return nullptr;
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    // Defaults are set before OnAfterLoad, so the wake-up code runs on filled-in fields, as it
    // would for a manager read from a file.
    object->ResetDefaults();
    object->OnAfterLoad(kDefaultAwakeFromLoad);
    return static_cast<GameManager*>(object);
}

GameManager* AsGameManager(Object* object)
{
    // The class ID is checked before the downcast; null or an object of another class gives null.
    return object != nullptr && IsGameManagerClass(object->GetClassID()) ? static_cast<GameManager*>(object) : nullptr;
}
}

GameManager::~GameManager()
{
    // Looks at every slot without stopping at the first match, so no slot is left pointing to a
    // destroyed manager.
    for (GameManager*& slot : g_ManagerTable.gameManagers)
        if (slot == this)
            slot = nullptr;
}

bool IsApplicationPlaying()
{
    // Relaxed order makes reading the flag itself atomic but orders no other data: a job must not
    // conclude from it that other main-thread writes are visible.
    return (g_PlayState.load(std::memory_order_relaxed) & 1) != 0;
}

void SetApplicationPlaying(bool playing)
{
    // A separate load and store, not one atomic step, so a second writing thread could lose an
    // update. Only bit 0 changes: state 3 with playing false becomes 2.
    const unsigned char state = g_PlayState.load(std::memory_order_relaxed);
    g_PlayState.store(playing ? (unsigned char)(state | 1) : (unsigned char)(state & ~1), std::memory_order_relaxed);
}

GameManager* GetManagerPtrAt(int index)
{
    return index >= 0 && index < kManagerCount ? g_ManagerTable.gameManagers[index] : nullptr;
}

void SetManagerAt(int index, GameManager* manager)
{
    // An index out of range is ignored. The manager previously in the slot is only replaced here,
    // not destroyed.
    if (index >= 0 && index < kManagerCount)
        g_ManagerTable.gameManagers[index] = manager;
}

ManagerTable& GetManagerTable()
{
    return g_ManagerTable;
}

const char* GetManagerClassName(int index)
{
    return index >= 0 && index < kManagerCount ? kManagerClassNames[index] : "";
}

void InitManagerClassIDs()
{
    // -1 marks a slot without a usable class; the loaders leave such slots empty.
    for (int i = 0; i < kManagerCount; ++i)
        g_ManagerTable.managerClassIDs[i] = -1;
    // A class whose code is not part of this player (listed, but registered without a factory)
    // counts as not registered: its slot stays empty instead of failing the global load with
    // " Missing ..." or being made from code, which cannot be done.
    for (int i = 0; i < kManagerCount; ++i)
    {
        const int classID = ClassNameToID(kManagerClassNames[i]);
        const ClassRecord* record = classID >= 0 ? FindObjectClass(classID) : nullptr;
        g_ManagerTable.managerClassIDs[i] = record != nullptr && record->factory != nullptr ? classID : -1;
    }
}

// Appends the file's global managers as class and instance IDs, sorted by class ID because
// FindManagerOfClass searches by halving. Without a persistent manager or a file for the path,
// nothing is added.
void CollectGlobalManagersInFile(const EngineString& path, dynamic_array<ManagerInFile>& managers)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    // The lock covers the use of the file pointer and the ID mapping. Only IDs leave this section;
    // the objects are dereferenced later, after the unlock.
    persistent->Lock();
    if (SerializedFile* file = persistent->GetSerializedFile(path))
    {
        dynamic_array<int32_t> pathIDs(kMemTempAlloc);
        file->GetAllFileIDs(pathIDs);
        for (int32_t pathID : pathIDs)
        {
            const int classID = file->GetClassIDOfPathID(pathID);
            if (IsDerivedFrom(classID, GlobalGameManager::kClassID))
                managers.push_back(ManagerInFile{classID, persistent->GetInstanceIDFromPathAndFileID(path, pathID)});
        }
        // Equal class IDs (a damaged file) by instance ID, so the choice among them is fixed.
        std::sort(managers.begin(), managers.end(), [](const ManagerInFile& a, const ManagerInFile& b) {
            return a.classID != b.classID ? a.classID < b.classID : a.instanceID < b.instanceID;
        });
    }
    persistent->Unlock();
}

Object* FindManagerOfClass(const dynamic_array<ManagerInFile>& managers, int classID)
{
    // Finds the first entry whose class ID is not below the wanted one. With class IDs 5, 5, 9,
    // asking for 5 gives the first 5, the one with the lowest instance ID; asking for 7 lands on 9
    // and gives null. Derived classes do not match here.
    const ManagerInFile* found = std::lower_bound(
        managers.begin(), managers.end(), classID,
        [](const ManagerInFile& entry, int wanted) { return entry.classID < wanted; });
    if (found == managers.end() || found->classID != classID)
        return nullptr;
    Object* object = PPtr<Object>(found->instanceID).Dereference();
    if (object == nullptr || FindObjectClass(object->GetClassID()) == nullptr)
        return nullptr;
    return object;
}

void PreloadGlobalManagers(EngineString& error, const EngineString& path)
{
    error.clear();
    dynamic_array<ManagerInFile> managers(kMemTempAlloc);
    CollectGlobalManagersInFile(path, managers);
    for (int i = 0; i < (int)(sizeof(kPreloadedSlots) / sizeof(kPreloadedSlots[0])); ++i)
    {
        const int slot = kPreloadedSlots[i];
        const int classID = g_ManagerTable.managerClassIDs[slot];
        Object* object = FindManagerOfClass(managers, classID);
        GameManager* manager = AsGameManager(object);
        // Stored before the check, so a failed lookup also clears what the slot held.
        SetManagerAt(slot, manager);
        if (manager == nullptr || !IsDerivedFrom(manager->GetClassID(), classID))
        {
            // The first failure ends the preload and leaves later slots untouched. If
            // kGraphicsSettingsManager fails, the text says i=3 and kQualitySettingsManager is not
            // tried.
            error = FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
            return;
        }
    }
}

void PlayerLoadGlobalManagers(EngineString& error, const EngineString& path)
{
    error.clear();
    dynamic_array<ManagerInFile> managers(kMemTempAlloc);
    CollectGlobalManagersInFile(path, managers);
    for (int slot = 0; slot < kFirstLevelManager; ++slot)
    {
        const int classID = g_ManagerTable.managerClassIDs[slot];
        if (classID == -1)
        {
            SetManagerAt(slot, nullptr);
            continue;
        }
        GameManager* manager = AsGameManager(FindManagerOfClass(managers, classID));
        if (manager == nullptr)
        {
            // A manager absent from the file is no error by itself: a default one takes its place.
            // If that cannot be made either, the slot becomes null and the check below decides.
            manager = CreateManagerFromCode(classID);
            PrintConsole("Loading manager failed, creating from code %d\n", classID);
        }
        SetManagerAt(slot, manager);
    }

    EngineString text;
    // Rewrites all slots from the objects now in memory, so the ones set above last only if
    // exactly one object matches each class.
    AssignGlobalManagers(text);
    if (!text.empty())
    {
        error = FormatString("PlayerLoadGlobalManagers: %s\n", text.c_str());
        return;
    }
    // Reached only when the assignment reported no error.
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->ReserveInitialInstanceIDs();
}

void AssignGlobalManagers(EngineString& error)
{
    // Invoked before the scan, so managers that a callback creates are counted too.
    GetGlobalCallbacks()[kGlobalCallbacksGlobalManagersLoading].Invoke();
    error.clear();
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(GameManager::kClassID, &objects, false);
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        // Cleared first, so a slot with no match or with several stays null.
        SetManagerAt(slot, nullptr);
        const int classID = g_ManagerTable.managerClassIDs[slot];
        if (classID == -1)
            continue;
        int count = 0;
        Object* match = nullptr;
        for (Object* object : objects)
            if (IsDerivedFrom(object->GetClassID(), classID))
            {
                // Objects of derived classes count as well, unlike in RebuildManagerTable, which
                // wants the exact class.
                ++count;
                match = object;
            }
        if (count == 1)
            SetManagerAt(slot, static_cast<GameManager*>(match));
        else if (slot < kFirstLevelManager)
        {
            // Errors add up over the slots instead of stopping at the first: no TagManager and two
            // TimeManagers give " Missing TagManager Too many instances of TimeManager".
            error += count == 0 ? " Missing " : " Too many instances of ";
            error += ClassIDToName(classID);
        }
    }
}

void RebuildManagerTable(LoadedObjectQueue& queue)
{
    // The queued objects are awoken before the list is cleared and before the slots are chosen.
    queue.AwakeList(0, kDidLoadThreaded);
    queue.ClearList(0);

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(GameManager::kClassID, &objects, false);
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SetManagerAt(slot, nullptr);
        const int classID = g_ManagerTable.managerClassIDs[slot];
        if (classID == -1)
            continue;
        // Of several managers of the class the one with the lowest instance ID, so the choice does
        // not depend on where the objects happen to lie in memory.
        int count = 0;
        // With instance IDs 40, 12 and 31 the manager with 12 is chosen. The others are reported
        // once per class and stay loaded.
        Object* chosen = nullptr;
        for (Object* object : objects)
            if (object->GetClassID() == classID)
            {
                ++count;
                if (chosen == nullptr || object->GetInstanceID() < chosen->GetInstanceID())
                    chosen = object;
            }
        if (count > 1)
        {
            const std::string message = std::string("Multiple managers are loaded of type: ") + ClassIDToName(classID);
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0);
        }
        // A class without a loaded manager gets a default one, for level slots as well as global
        // ones.
        SetManagerAt(slot, chosen != nullptr ? static_cast<GameManager*>(chosen) : CreateManagerFromCode(classID));
    }
}

// Appends to the list without clearing it, and passes over managers that do not derive from
// LevelGameManager.
void CollectLevelManagerIDs(dynamic_array<int32_t>& instanceIDs)
{
    for (GameManager* manager : g_ManagerTable.gameManagers)
        if (manager != nullptr && IsDerivedFrom(manager->GetClassID(), LevelGameManager::kClassID))
            instanceIDs.push_back(manager->GetInstanceID());
}

void DestroyLevelManagers()
{
    // The IDs are gathered before anything is deleted, because each destructor writes to the very
    // table being searched. Afterwards these slots are null until something such as
    // RebuildManagerTable fills them.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    CollectLevelManagerIDs(instanceIDs);
    // Managers are neither components nor game objects: destroying one deletes it at once, and its
    // destructor empties its slot.
    for (int32_t instanceID : instanceIDs)
        DeleteObject(FindObjectInIDMap(instanceID));
}
