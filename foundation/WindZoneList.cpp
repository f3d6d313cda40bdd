#include "foundation/WindZoneList.h"

namespace
{
// Constructed by a static initialiser (constant: it holds only null pointers and a zero count),
// destroyed at exit, which unlinks whatever is still in it.
WindZoneList g_WindZones;
}

WindZoneList& GetWindZoneList()
{
    return g_WindZones;
}

void WindZoneListNode::RemoveFromList()
{
    if (m_List != nullptr)
        m_List->Unlink(*this);
}

void WindZoneList::PushBack(WindZoneListNode& node)
{
    node.RemoveFromList();
    node.m_List = this;
    node.m_Prev = m_Last;
    node.m_Next = nullptr;
    if (m_Last != nullptr)
        m_Last->m_Next = &node;
    else
        m_First = &node;
    m_Last = &node;
    ++m_Size;
}

void WindZoneList::Unlink(WindZoneListNode& node)
{
    if (node.m_Prev != nullptr)
        node.m_Prev->m_Next = node.m_Next;
    else
        m_First = node.m_Next;
    if (node.m_Next != nullptr)
        node.m_Next->m_Prev = node.m_Prev;
    else
        m_Last = node.m_Prev;
    node.m_List = nullptr;
    node.m_Prev = node.m_Next = nullptr;
    --m_Size;
}

void WindZoneList::Clear()
{
    while (m_First != nullptr)
        Unlink(*m_First);
}
