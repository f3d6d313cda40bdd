/*
 * Finds assets by path and reads an asset's dependency graph ahead of use. Transfer sorts the
 * dependency records after a read, and VisitDependencies searches them by halving with the same
 * DependencyLess order, so records changed by other means need SortDependencies before the next
 * walk. The installed reader is one pointer shared by the whole process.
 */
#include "player/ResourceManager.h"

#include <algorithm>
#include <set>

#include "core/EngineClasses.h"
#include "core/ObjectReferences.h"
#include "foundation/StringUtils.h"

QUARN_IMPLEMENT_ENGINE_CLASS(ResourceManager, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_SERIALIZE(ResourceManager)

namespace
{
ResourceDependencyReader s_DependencyReader = nullptr;

bool DependencyLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

void VisitDependencies(ResourceManager::Dependencies& records, int32_t instanceID, std::set<int32_t>& visited)
{
    if (visited.count(instanceID) != 0)
        return;
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto record = std::lower_bound(records.begin(), records.end(), key, &DependencyLess);
    // lower_bound gives the first record not below the ID, so a missing one lands on its
    // neighbour: with records 10 and 30, asking for 20 finds 30.
    if (record == records.end() || record->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before the recursion so that cycles end: if A needs B and B needs A, the second visit
    // to A returns at once.
    visited.insert(instanceID);
    // The record may move if a read reaches this manager again: walk a copy of the list.
    const std::vector<PPtr<Object>> dependencies(record->m_Dependencies.begin(), record->m_Dependencies.end());
    for (const PPtr<Object>& dependency : dependencies)
    {
        if (s_DependencyReader != nullptr)
            s_DependencyReader(dependency.GetInstanceID());
        else
            InstanceIDToObjectOrLoad(dependency.GetInstanceID());
        VisitDependencies(records, dependency.GetInstanceID(), visited);
    }
}
}

void ResourceManager::SortDependencies()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), &DependencyLess);
}

ResourceManager::Range ResourceManager::GetPathRange(const EngineString& path)
{
    // Only the query is folded here; the stored keys must already be in lower case to match.
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    std::set<int32_t> visited;
    VisitDependencies(m_DependentAssets, instanceID, visited);
}

void SetResourceDependencyReader(ResourceDependencyReader reader)
{
    s_DependencyReader = reader;
}

ResourceManager* GetResourceManager()
{
    return static_cast<ResourceManager*>(GetManagerAt(kResourceManager));
}
