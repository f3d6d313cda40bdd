#pragma once

#include <cstdint>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/PPtr.h"

// A one-word reference to an engine object of class T: the object pointer once resolved, the
// instance ID + 1 (an odd word, instance IDs being even) before that, 0 for none. Resolving looks
// the ID up (ResolveInstanceIDThreadSafe: the map, else a load through the persistent manager) and
// writes the pointer back; an ID that resolves to nothing, or to an object not derived from T,
// gives null and keeps the ID. Main thread only, like the objects that hold these words.
template <typename T>
class CachedObjectRef
{
public:
    CachedObjectRef() : m_Word(0) {}
    explicit CachedObjectRef(T* object) : m_Word((uintptr_t)object) {}

    static CachedObjectRef FromInstanceID(int32_t instanceID)
    {
        CachedObjectRef ref;
        ref.SetInstanceID(instanceID);
        return ref;
    }

    void Set(T* object) { m_Word = (uintptr_t)object; }
    // ID 0 gives none.
    void SetInstanceID(int32_t instanceID)
    {
        m_Word = instanceID == 0 ? 0 : (uintptr_t)(intptr_t)instanceID + 1;
    }
    bool IsNull() const { return m_Word == 0; }
    bool IsResolved() const { return (m_Word & 1) == 0; }
    // The object's ID for a pointer, the stored ID for an unresolved word, 0 for none.
    int32_t GetInstanceID() const
    {
        if (m_Word == 0)
            return 0;
        if (m_Word & 1)
            return (int32_t)(intptr_t)(m_Word - 1);
        return ((T*)m_Word)->GetInstanceID();
    }
    // The pointer without resolving; null while unresolved.
    T* GetResolvedOrNull() const { return (m_Word & 1) ? nullptr : (T*)m_Word; }

    T* Resolve()
    {
        if ((m_Word & 1) == 0)
            return (T*)m_Word;
        Object* object = ResolveInstanceIDThreadSafe((int32_t)(intptr_t)(m_Word - 1));
        if (object == nullptr || !IsDerivedFrom(object->GetClassID(), T::kClassID))
            return nullptr;
        m_Word = (uintptr_t)object;
        return static_cast<T*>(object);
    }

    bool operator==(const T* object) const { return m_Word == (uintptr_t)object; }

    // Travels as a persistent pointer ("PPtr<T>": m_FileID, m_PathID); reading stores the
    // unresolved word, a remap that writes IDs back stores the new ID.
    static const char* GetTypeString() { return GetPPtrTypeString<T>(); }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCachedPointer(*this, transfer);
    }
    uintptr_t GetWord() const { return m_Word; }

private:
    uintptr_t m_Word;
};
