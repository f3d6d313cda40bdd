#include "core/serialize/Remapper.h"

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", (int)kNodeBlockSize, 16384, kMemPoolAlloc),
      m_IdentifierToID(std::less<SerializedObjectIdentifier>(),
                       RemapperPoolAllocator<std::pair<const SerializedObjectIdentifier, int32_t>>(&m_Pool)),
      m_IDToIdentifier(std::less<int32_t>(),
                       RemapperPoolAllocator<std::pair<const int32_t, SerializedObjectIdentifier>>(&m_Pool)),
      m_LastID(0), m_LastIdentifier{-1, 0}, m_MapsAgree(true), m_HighestInstanceID(0), m_PreallocatedFirstID(0),
      m_PreallocatedLastID(0), m_PreallocatedFileIndex(-1)
{
}

Remapper::~Remapper()
{
    // The maps give their nodes back before the pool frees its bubbles.
    m_IdentifierToID.clear();
    m_IDToIdentifier.clear();
}

int32_t Remapper::GetOrCreateInstanceID(int32_t fileIndex, int32_t pathID)
{
    if (fileIndex == -1)
        return 0;
    if (fileIndex == m_PreallocatedFileIndex)
        return m_PreallocatedFirstID + 2 * pathID;
    SerializedObjectIdentifier identifier = {fileIndex, pathID};
    IdentifierToID::iterator found = m_IdentifierToID.lower_bound(identifier);
    if (found != m_IdentifierToID.end() && found->first == identifier)
    {
        if (m_MapsAgree)
        {
            m_LastID = found->second;
            m_LastIdentifier = identifier;
        }
        return found->second;
    }
    m_HighestInstanceID += 2;
    m_IdentifierToID.emplace_hint(found, identifier, m_HighestInstanceID);
    if (m_IDToIdentifier.emplace(m_HighestInstanceID, identifier).second)
    {
        m_LastID = m_HighestInstanceID;
        m_LastIdentifier = identifier;
    }
    else
    {
        // The ID was handed out before: the ID map keeps the older pair.
        m_MapsAgree = false;
        m_LastID = 0;
    }
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    if (m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedFirstID && instanceID <= m_PreallocatedLastID)
    {
        identifier.serializedFileIndex = m_PreallocatedFileIndex;
        identifier.localIdentifierInFile = (instanceID - m_PreallocatedFirstID) / 2;
        return true;
    }
    if (instanceID == m_LastID && instanceID != 0)
    {
        identifier = m_LastIdentifier;
        return true;
    }
    IDToIdentifier::const_iterator found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
    {
        identifier.serializedFileIndex = -1;
        identifier.localIdentifierInFile = 0;
        return false;
    }
    identifier = found->second;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    if (instanceID == m_LastID)
        m_LastID = 0;
    IDToIdentifier::iterator found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
        return;
    m_IdentifierToID.erase(found->second);
    m_IDToIdentifier.erase(found);
}

void Remapper::SetPreallocatedRange(int32_t fileIndex, int32_t firstID, int32_t lastID)
{
    m_PreallocatedFileIndex = fileIndex;
    m_PreallocatedFirstID = firstID;
    m_PreallocatedLastID = lastID;
}
