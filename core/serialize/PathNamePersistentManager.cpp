/*
 * Gives each path a stable index through a map from the lower-cased path and a list of the
 * original spellings, with a memo of the last lookup in front of both. A new path also gets a file
 * slot in the base class, which keeps the base's arrays in step with the indices.
 */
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
    // The memo compares the exact spelling; the same path in other letter case falls through to
    // the map.
    if (m_LastIndex >= 0 && path == m_LastPath)
        return m_LastIndex;
    EngineString key = ToLower(path);
    auto found = m_PathToIndex.find(key);
    int index;
    if (found != m_PathToIndex.end())
    {
        index = found->second;
    }
    else
    {
        // A failed lookup leaves the memo alone, so -1 is never remembered.
        if (!create)
            return -1;
        index = (int)m_Paths.size();
        m_PathToIndex.emplace(std::move(key), index);
        m_Paths.push_back(path);
        AddFileSlot();
    }
    m_LastPath = path;
    m_LastIndex = index;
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
