// Fuzz target of loading a level whose objects refer to each other: the input is one serialized
// file held in memory blocks (game objects with their components, transforms with parents and
// children, as a level holds them). It is loaded as the level loader does: every object read for
// later activation, the objects entered into the map, checked and woken, then every game object
// activated, and at the end deactivated and deleted, as a scene is unloaded. Damage in the file
// must be refused or repaired on the way: never a reference called through to an object of
// another class, a freed one, or an endless walk up a hierarchy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Object.h"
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

void LoadLevel(PersistentManager& manager)
{
    LoadProgress progress;
    // As scene objects, not tied to the file, as the level loader reads them.
    manager.LoadFileCompletelyThreaded(kLevelPath, nullptr, nullptr, -1, true, progress);
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    manager.ExtractAllThreadedObjects(queue);
    queue.RegisterAllInIDMap();
    queue.CheckConsistencyAll();
    queue.AwakeAll(kDidLoadThreaded);
    queue.Clear();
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
    if (manager->AddStreamedFile(kLevelPath, blocks.data(), 0, size))
    {
        LoadLevel(*manager);
        for (int32_t id : GameObjectIDs())
            if (Quarn::GameObject* gameObject = static_cast<Quarn::GameObject*>(FindObjectInIDMap(id)))
                gameObject->Activate();
        // The scene's unload: every game object deactivated, then everything deleted.
        for (int32_t id : GameObjectIDs())
            if (Quarn::GameObject* gameObject = static_cast<Quarn::GameObject*>(FindObjectInIDMap(id)))
                if (gameObject->IsActiveInHierarchy())
                    gameObject->Deactivate(Quarn::kNormalDeactivate);
        manager->UnloadFile(kLevelPath);
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(0, &objects, false);
    for (Object* object : objects)
        DeleteObject(object);
    DestroyPersistentManager();
    return 0;
}
