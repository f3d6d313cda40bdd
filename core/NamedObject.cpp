/*
 * Sets and releases an asset's name, skipping assignments that would change nothing.
 */
#include "core/NamedObject.h"

#include <cstring>

#include "core/EngineClasses.h"

QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(NamedObject, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_SERIALIZE(NamedObject)

NamedObject::~NamedObject()
{
    m_Name.Reset();
}

void NamedObject::SetName(const char* name)
{
    // Null clears the name, since strcmp needs real text.
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}
