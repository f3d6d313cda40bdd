#include "core/serialize/PathNamePersistentManager.h"

#include "foundation/StringUtils.h"

PathNamePersistentManager::PathNamePersistentManager() : PersistentManager(0, 2)
{
}

PathNamePersistentManager::~PathNamePersistentManager()
{
    m_Paths.clear();
    m_PathToIndex.clear();
}

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create)
{
    return InsertPathNameInternal(identifier.pathName, create);
}

int PathNamePersistentManager::InsertPathNameInternal(const EngineString& path, bool create)
{
    EngineString key = ToLower(path);
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    int index = (int)m_Paths.size();
    m_PathToIndex.emplace(std::move(key), index);
    m_Paths.push_back(path);
    AddFileSlot();
    return index;
}

EngineString PathNamePersistentManager::PathIDToPathNameInternal(int fileIndex)
{
    return m_Paths[(size_t)fileIndex];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int fileIndex)
{
    FileIdentifier identifier;
    identifier.pathName = m_Paths[(size_t)fileIndex];
    identifier.type = 0;
    return identifier;
}
