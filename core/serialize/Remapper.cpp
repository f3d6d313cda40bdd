#include "core/serialize/Remapper.h"

#include <iterator>

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", (int)kNodeBlockSize, 16384, kMemPoolAlloc),
      m_IdentifierToID(std::less<SerializedObjectIdentifier>(),
                       RemapperPoolAllocator<std::pair<const SerializedObjectIdentifier, int32_t>>(&m_Pool)),
      m_IDToIdentifier(std::less<int32_t>(),
                       RemapperPoolAllocator<std::pair<const int32_t, SerializedObjectIdentifier>>(&m_Pool)),
      m_HasHint(false), m_IDSlots(kMemPoolAlloc), m_IDSlotCount(0), m_LastID(0), m_LastIdentifier{-1, 0},
      m_MapsAgree(true), m_HighestInstanceID(0),
      m_PreallocatedFirstID(0), m_PreallocatedLastID(0), m_PreallocatedFileIndex(-1)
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
    // Only the file's own path IDs lie in the range: a reference the file holds to a path ID it
    // does not (damaged data) must not land on an ID handed out before the range or after it.
    if (fileIndex == m_PreallocatedFileIndex && pathID >= 1 &&
        (int64_t)m_PreallocatedFirstID + 2 * (int64_t)pathID <= (int64_t)m_PreallocatedLastID)
        return m_PreallocatedFirstID + 2 * pathID;
    SerializedObjectIdentifier identifier = {fileIndex, pathID};
    if (const int32_t known = FindInDenseIndex(fileIndex, pathID))
    {
        if (m_MapsAgree)
        {
            m_LastID = known;
            m_LastIdentifier = identifier;
        }
        return known;
    }
    IdentifierToID::iterator found;
    bool located = false;
    if (m_HasHint)
    {
        if (m_Hint->first == identifier)
        {
            found = m_Hint;
            located = true;
        }
        else if (m_Hint->first < identifier)
        {
            // The last entry's successor is the end; finding that by stepping walks up the tree.
            IdentifierToID::iterator next =
                m_Hint == std::prev(m_IdentifierToID.end()) ? m_IdentifierToID.end() : std::next(m_Hint);
            if (next == m_IdentifierToID.end() || !(next->first < identifier))
            {
                // The identifier is the next entry, or belongs between the hint and it.
                found = next;
                located = true;
            }
        }
    }
    if (!located)
        found = m_IdentifierToID.empty() ? m_IdentifierToID.end() : m_IdentifierToID.lower_bound(identifier);
    if (found != m_IdentifierToID.end() && found->first == identifier)
    {
        m_Hint = found;
        m_HasHint = true;
        if (m_MapsAgree)
        {
            m_LastID = found->second;
            m_LastIdentifier = identifier;
        }
        return found->second;
    }
    m_HighestInstanceID += 2;
    // The dense index takes the pair when it reaches the path ID (0 there means none, so an ID
    // of 0 stays in the tree).
    if (m_HighestInstanceID == 0 || !SetInDenseIndex(fileIndex, pathID, m_HighestInstanceID))
    {
        m_Hint = m_IdentifierToID.emplace_hint(found, identifier, m_HighestInstanceID);
        m_HasHint = true;
    }
    const bool entered = FindMapped(m_HighestInstanceID) == nullptr;
    if (entered)
    {
        SerializedObjectIdentifier* slot =
            identifier.serializedFileIndex != kEmptySlot ? ReachSlot(m_HighestInstanceID) : nullptr;
        if (slot != nullptr)
        {
            *slot = identifier;
            ++m_IDSlotCount;
        }
        else
        {
            // New IDs only grow, so they usually belong at the end of the ID map.
            m_IDToIdentifier.emplace_hint(m_IDToIdentifier.end(), m_HighestInstanceID, identifier);
        }
    }
    if (entered)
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
    const SerializedObjectIdentifier* found = FindMapped(instanceID);
    if (found == nullptr)
    {
        identifier.serializedFileIndex = -1;
        identifier.localIdentifierInFile = 0;
        return false;
    }
    identifier = *found;
    return true;
}

const SerializedObjectIdentifier* Remapper::FindMapped(int32_t instanceID) const
{
    if (const SerializedObjectIdentifier* slot = FindInSlots(instanceID))
        return slot;
    if (m_IDToIdentifier.empty())
        return nullptr;
    IDToIdentifier::const_iterator found = m_IDToIdentifier.find(instanceID);
    return found != m_IDToIdentifier.end() ? &found->second : nullptr;
}

SerializedObjectIdentifier* Remapper::ReachSlotGrowing(int32_t instanceID)
{
    if (instanceID < 0 || (instanceID & 1) != 0)
        return nullptr;
    const size_t index = (size_t)instanceID >> 1;
    if (index >= m_IDSlots.size())
    {
        const size_t size = m_IDSlots.size();
        if (index >= kIDSlotLimit || index >= (size * 2 > kIDSlotReach ? size * 2 : kIDSlotReach))
            return nullptr;
        size_t grown = size * 2 > index + 1 ? size * 2 : index + 1;
        if (grown < 64)
            grown = 64;
        if (grown > kIDSlotLimit)
            grown = kIDSlotLimit;
        const SerializedObjectIdentifier empty = {kEmptySlot, 0};
        m_IDSlots.resize_initialized(grown, empty);
    }
    return &m_IDSlots[index];
}

void Remapper::Remove(int32_t instanceID)
{
    if (instanceID == m_LastID)
        m_LastID = 0;
    SerializedObjectIdentifier identifier;
    if (const SerializedObjectIdentifier* slot = FindInSlots(instanceID))
    {
        identifier = *slot;
        m_IDSlots[(size_t)instanceID >> 1].serializedFileIndex = kEmptySlot;
        --m_IDSlotCount;
    }
    else
    {
        IDToIdentifier::iterator found =
            m_IDToIdentifier.empty() ? m_IDToIdentifier.end() : m_IDToIdentifier.find(instanceID);
        if (found == m_IDToIdentifier.end())
            return;
        identifier = found->second;
        m_IDToIdentifier.erase(found);
    }
    // The identifier goes too, whichever ID it stands for now.
    if (FindInDenseIndex(identifier.serializedFileIndex, identifier.localIdentifierInFile) != 0)
    {
        SetInDenseIndex(identifier.serializedFileIndex, identifier.localIdentifierInFile, 0);
        return;
    }
    if (m_IdentifierToID.empty())
        return;
    IdentifierToID::iterator entry = m_IdentifierToID.find(identifier);
    if (entry != m_IdentifierToID.end())
    {
        if (m_HasHint && entry == m_Hint)
            m_HasHint = false;
        m_IdentifierToID.erase(entry);
    }
}

bool Remapper::SetInDenseIndexGrowing(int32_t fileIndex, int32_t pathID, int32_t instanceID)
{
    if (fileIndex < 0 || pathID < 0 || pathID >= kDenseIndexLimit)
        return false;
    if ((size_t)fileIndex >= m_DenseIndex.size())
    {
        if (instanceID == 0)
            return false;
        m_DenseIndex.resize((size_t)fileIndex + 1, dynamic_array<int32_t>(kMemPoolAlloc));
    }
    dynamic_array<int32_t>& ids = m_DenseIndex[(size_t)fileIndex];
    if ((size_t)pathID >= ids.size())
    {
        // Grown only step by step, so that a few scattered large path IDs cost no large array.
        if (instanceID == 0 || (size_t)pathID >= (ids.size() * 2 > 4096 ? ids.size() * 2 : 4096))
            return false;
        size_t size = ids.size() * 2 > (size_t)pathID + 1 ? ids.size() * 2 : (size_t)pathID + 1;
        if (size < 64)
            size = 64;
        if (size > (size_t)kDenseIndexLimit)
            size = (size_t)kDenseIndexLimit;
        ids.resize_initialized(size, 0);
    }
    ids[(size_t)pathID] = instanceID;
    return true;
}

void Remapper::SetPreallocatedRange(int32_t fileIndex, int32_t firstID, int32_t lastID)
{
    m_PreallocatedFileIndex = fileIndex;
    m_PreallocatedFirstID = firstID;
    m_PreallocatedLastID = lastID;
}
