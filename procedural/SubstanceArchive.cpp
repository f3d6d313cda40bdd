/*
 * Keeps a package's graph bytes and the linked binaries saved with it by prototype name. The
 * archive owns the linked buffers: SaveLinkedData makes them, GetLinkedData hands out the stored
 * pointer itself, and the destructor frees them, so a receiver must not free that pointer or use
 * it once the archive is gone.
 */
#include "procedural/SubstanceArchive.h"

#include <cstring>

#include "core/ClassRegistry.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"

SubstanceArchive::SubstanceArchive(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

SubstanceArchive::~SubstanceArchive()
{
    for (auto& entry : m_Linked)
        QUARN_FREE(kMemSubstance, entry.second.data);
}

SubstanceArchive* SubstanceArchive::Create(const void* graph, size_t size)
{
    Object* object = ProduceObject<SubstanceArchive>(kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(object);
    SubstanceArchive* archive = static_cast<SubstanceArchive*>(object);
    archive->SetGraph(graph, size);
    return archive;
}

void SubstanceArchive::SetGraph(const void* graph, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(graph);
    // A null graph gives an empty range whatever the size says, so the old bytes are dropped and
    // nothing is read.
    m_Graph.assign(bytes, bytes + (graph ? size : 0));
}

bool SubstanceArchive::HasLinkedData(const std::string& prototype) const
{
    return m_Linked.count(prototype) != 0;
}

void* SubstanceArchive::GetLinkedData(const std::string& prototype, size_t* size) const
{
    auto it = m_Linked.find(prototype);
    if (it == m_Linked.end())
        return nullptr;
    if (size)
        *size = it->second.size;
    return it->second.data;
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototype, const void* data, size_t size)
{
    if (HasLinkedData(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // Empty data still gets one byte, so a null result can only mean a failed allocation; the
    // recorded size stays 0.
    void* copy = QUARN_MALLOC_ALIGNED(kMemSubstance, size ? size : 1, 32);
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    if (size)
        std::memcpy(copy, data, size);
    m_Linked[prototype] = Linked{copy, size};
    return true;
}
