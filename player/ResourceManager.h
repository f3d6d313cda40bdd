#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"
#include "foundation/StlAllocator.h"

// A multimap travels like a map ("map": an "Array" of "pair" elements); equal keys keep the order
// in which they were read.
template <class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    static void Transfer(std::multimap<K, V, C, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<K>::kMightContainPPtr || SerializeTraits<V>::kMightContainPPtr;
};

// The assets a resource depends on, read before the resource is handed out.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>, StlAllocator<PPtr<Object>, kMemManager>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

// The assets scripts load by path (manager slot 12, class ID 147), read with the global managers
// from the main data: a table from lower-case asset paths to objects (several objects may share a
// path) and, per asset, the assets it depends on. Main thread.
class ResourceManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kResourceManagerClassID;

    typedef std::multimap<EngineString, PPtr<Object>, std::less<EngineString>,
                          StlAllocator<std::pair<const EngineString, PPtr<Object>>, kMemManager>>
        Container;
    typedef std::vector<ResourceManager_Dependency, StlAllocator<ResourceManager_Dependency, kMemManager>>
        Dependencies;
    typedef std::pair<Container::iterator, Container::iterator> Range;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    bool HasNoObjectReferences() const override { return true; }
    // The base's fields, m_Container, m_DependentAssets. A read replaces both tables and sorts the
    // dependency records by the instance ID of m_Object.
    QUARN_DECLARE_SERIALIZE(ResourceManager)

    // The entries whose key is the path in lower case (ASCII); empty when none.
    Range GetPathRange(const EngineString& path);
    // Reads, depth first, every asset the asset depends on directly or through others. An asset
    // with a dependency record is walked once; one without is read each time it is reached.
    void PreloadDependencies(int32_t instanceID);

    Container m_Container;
    Dependencies m_DependentAssets;

private:
    void SortDependencies();
};

// How PreloadDependencies reads a dependency: InstanceIDToObjectOrLoad unless another reader is
// installed (tests count reads this way); null restores it.
typedef Object* (*ResourceDependencyReader)(int32_t instanceID);
void SetResourceDependencyReader(ResourceDependencyReader reader);

// The manager in slot 12, or null.
ResourceManager* GetResourceManager();

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading)
        SortDependencies();
}
