#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/serialize/SerializeTraits.h"

// Persistent pointers: references between objects that survive a serialized file and load their
// target on first use.
//
// PPtr<T> holds the instance ID (0 = none). CachedPPtr<T> holds one pointer-sized word: 0 for
// none, the resolved pointer (even), or an unresolved instance ID + 1 (odd; instance IDs are
// even). Both travel through the transfer visitors as the pair (m_FileID, m_PathID): with option
// kReadWriteFromSerializedFile relative to the file being read or written (m_FileID 0 = that file,
// n = its n-th external reference), otherwise m_FileID carries the instance ID itself and
// m_PathID is 0 (copies between live objects).
//
// Resolution runs on the main thread and takes no lock: the ID map first, then a load through the
// persistent manager for a positive ID. A reference whose object is of another class than T (a
// damaged file) resolves to none.

// Null for IDs of 0 or below (run-time objects cannot be loaded); else the persistent manager's load.
Object* LoadObjectByInstanceID(int32_t instanceID);

// The pair of an instance ID relative to the file on top of the persistent manager's active-file
// stack; (0, 0) for none and for an object no file holds.
void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID);
// The instance ID a pair read from the top file denotes; 0 for path ID 0 or an unknown file ID.
int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID);

// The object of the ID when it is of class `classID` (or derived): the map, else a load.
Object* DereferenceInstanceID(int32_t instanceID, int classID);

// "PPtr<" + the class's registered name + ">", built once on first use (after class registration)
// into static storage.
template <class T>
const char* GetPPtrTypeString()
{
    static char s_Name[96];
    static const bool s_Built = [] {
        std::snprintf(s_Name, sizeof(s_Name), "PPtr<%s>", ClassIDToName(T::kClassID));
        return true;
    }();
    (void)s_Built;
    return s_Name;
}

// The transfer of a pointer that keeps either its object or the object's unresolved instance ID
// (CachedPPtr, CachedObjectRef): it travels as a persistent pointer (m_FileID, m_PathID). Reading
// stores the unresolved ID; a remap stores the new ID only when it writes IDs back.
template <class Pointer, class TransferFunction>
void TransferCachedPointer(Pointer& pointer, TransferFunction& transfer)
{
    int32_t instanceID = pointer.GetInstanceID();
    transfer.TransferPPtr(instanceID);
    if constexpr (TransferFunction::kIsReading)
        pointer.SetInstanceID(instanceID);
    else if constexpr (TransferFunction::kIsRemapping)
    {
        if (transfer.IsWritingPPtr())
            pointer.SetInstanceID(instanceID);
    }
}

template <class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The object or null; may load it.
    T* Dereference() const { return static_cast<T*>(DereferenceInstanceID(m_InstanceID, T::kClassID)); }
    T* operator->() const { return Dereference(); }
    operator T*() const { return Dereference(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    static const char* GetTypeString() { return GetPPtrTypeString<T>(); }
    static constexpr size_t kMinByteSize = 8;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }

private:
    int32_t m_InstanceID;
};

template <class T>
class CachedPPtr
{
public:
    CachedPPtr() : m_Word(0) {}
    CachedPPtr(T* object) : m_Word((uintptr_t)object) {}

    // The word as stored.
    uintptr_t GetWord() const { return m_Word; }
    bool IsNull() const { return m_Word == 0; }
    bool IsResolved() const { return (m_Word & 1) == 0; }

    int32_t GetInstanceID() const
    {
        if (m_Word == 0 || (m_Word & 1) != 0)
            return (int32_t)(intptr_t)(m_Word & ~(uintptr_t)1);
        return reinterpret_cast<const T*>(m_Word)->GetInstanceID();
    }
    void SetInstanceID(int32_t instanceID) { m_Word = (uintptr_t)(intptr_t)instanceID + 1; }
    void SetObject(T* object) { m_Word = (uintptr_t)object; }

    // Resolves an unresolved ID once and keeps the result, also when it is none.
    T* Get()
    {
        if (m_Word & 1)
            m_Word = (uintptr_t) static_cast<T*>(DereferenceInstanceID((int32_t)(intptr_t)(m_Word - 1), T::kClassID));
        return reinterpret_cast<T*>(m_Word);
    }

    static const char* GetTypeString() { return GetPPtrTypeString<T>(); }
    static constexpr size_t kMinByteSize = 8;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCachedPointer(*this, transfer);
    }

private:
    uintptr_t m_Word;
};
