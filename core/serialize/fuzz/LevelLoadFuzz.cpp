// Fuzz target of loading a level whose objects refer to each other: the input is one serialized
// file held in memory blocks (game objects with their components, transforms with parents and
// children, as a level holds them). It is loaded as the level loader does: every object read for
// later activation, the objects entered into the map, checked and woken, then every game object
// activated, and at the end deactivated and deleted, as a scene is unloaded. Damage in the file
// must be refused or repaired on the way: never a reference called through to an object of
// another class, a freed one, or an endless walk up a hierarchy.
//
// Inputs of odd length take the player's start path: there a repair of the level's references
// ends the load before anything wakes (the start ends), and the objects, checked but never woken
// or activated, go as the process's end would leave them. Inputs of even length take the path of
// a level loaded later, which plays on with the repairs. On either path a repair counted during the
// checks that names no file is a finding (abort): its line would not say which file is damaged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/Log.h"

namespace
{
int Silent(int, const char*, va_list)
{
    return 0;
}

const char kLevelPath[] = "fuzzlevel";

// False when the load ended after the checks (the start's path and a repair): nothing woke.
bool LoadLevel(PersistentManager& manager, bool startPath)
{
    LoadProgress progress;
    // As scene objects, not tied to the file, as the level loader reads them.
    manager.LoadFileCompletelyThreaded(kLevelPath, nullptr, nullptr, -1, true, progress);
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    manager.ExtractAllThreadedObjects(queue);
    queue.RegisterAllInIDMap();
    ClearConsistencyRepairs();
    queue.CheckConsistencyAll();
    const bool repaired = GetConsistencyRepairCount() != 0;
    if (repaired && GetFilesWithRepairs().empty())
    {
        std::fprintf(stderr, "%u repairs of the level's references named no file.\n", GetConsistencyRepairCount());
        std::abort();
    }
    if (startPath && repaired)
    {
        queue.Clear();
        return false;
    }
    queue.AwakeAll(kDidLoadThreaded);
    queue.Clear();
    return true;
}

// Every live game object, by ID: activating or deactivating one may change the others.
dynamic_array<int32_t> GameObjectIDs()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(Quarn::GameObject::kClassID, &ids, true);
    return ids;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.postInitializeClasses = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    // The loader's messages for bad files are expected here by the thousand.
    SetConsolePrintHook(&Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t blockSize = kSerializedFileMemoryBlockSize;
    const size_t blockCount = size / blockSize + 1;
    std::vector<std::vector<uint8_t>> storage(blockCount, std::vector<uint8_t>(blockSize));
    std::vector<uint8_t*> blocks(blockCount);
    for (size_t i = 0; i < blockCount; ++i)
    {
        const size_t at = i * blockSize;
        if (at < size)
            std::memcpy(storage[i].data(), data + at, size - at < blockSize ? size - at : blockSize);
        blocks[i] = storage[i].data();
    }

    PathNamePersistentManager* manager = new PathNamePersistentManager();
    const bool added = manager->AddStreamedFile(kLevelPath, blocks.data(), 0, size);
    if (added && LoadLevel(*manager, size % 2 == 1))
    {
        for (int32_t id : GameObjectIDs())
            if (Quarn::GameObject* gameObject = static_cast<Quarn::GameObject*>(FindObjectInIDMap(id)))
                gameObject->Activate();
        // The scene's unload: every game object deactivated, then everything deleted.
        for (int32_t id : GameObjectIDs())
            if (Quarn::GameObject* gameObject = static_cast<Quarn::GameObject*>(FindObjectInIDMap(id)))
                if (gameObject->IsActiveInHierarchy())
                    gameObject->Deactivate(Quarn::kNormalDeactivate);
    }
    if (added)
        manager->UnloadFile(kLevelPath);
    ClearConsistencyRepairs();
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(0, &objects, false);
    for (Object* object : objects)
        DeleteObject(object);
    DestroyPersistentManager();
    return 0;
}
