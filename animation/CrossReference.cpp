/*
 * Keeps both ends of each link in step while entries are added, moved and removed. An entry's
 * partner is untyped, and a negative backIndex is what marks it as a node rather than a list, so
 * each cast depends on that test.
 */
#include "animation/CrossReference.h"

#include "core/MessageHandler.h"

void CrossReferenceNode::Link(CrossReferenceList& list, CrossReferenceNode& node)
{
    Unlink(node);
    node.partner = &list;
    node.index = list.GetCount();
    list.entries.push_back({&node, -1});
}

void CrossReferenceNode::Unlink(CrossReferenceNode& node)
{
    if (node.partner == nullptr)
        return;
    CrossReferenceList::RemoveEntry(*node.partner, node.index);
    node.partner = nullptr;
    node.index = -1;
}

Object* CrossReferenceList::GetPartnerOwner(int i) const
{
    const Entry& e = entries[(size_t)i];
    return e.backIndex < 0 ? static_cast<CrossReferenceNode*>(e.partner)->owner
                           : static_cast<CrossReferenceList*>(e.partner)->owner;
}

void CrossReferenceList::LinkLists(CrossReferenceList& a, CrossReferenceList& b)
{
    // Taken before the push, which would make it one too high. With 2 entries in a and 5 in b,
    // a[2] gets back index 5 and b[5] gets 2.
    const int aCount = a.GetCount();
    a.entries.push_back({&b, b.GetCount()});
    b.entries.push_back({&a, aCount});
}

// Only this side is removed; the caller must clear or drop the partner's end.
void CrossReferenceList::RemoveEntry(CrossReferenceList& list, int i)
{
    const int last = list.GetCount() - 1;
    if (i < 0 || i > last)
        return;
    if (i != last)
    {
        Entry moved = list.entries[(size_t)last];
        list.entries[(size_t)i] = moved;
        if (moved.backIndex < 0)
            static_cast<CrossReferenceNode*>(moved.partner)->index = i;
        else
            static_cast<CrossReferenceList*>(moved.partner)->entries[(size_t)moved.backIndex].backIndex = i;
    }
    list.entries.pop_back();
}

void CrossReferenceList::Clear(CrossReferenceList& list)
{
    for (const Entry& e : list.entries)
    {
        if (e.backIndex < 0)
        {
            CrossReferenceNode* node = static_cast<CrossReferenceNode*>(e.partner);
            node->partner = nullptr;
            node->index = -1;
        }
        else
        {
            // This may rewrite the backIndex of a later entry in the list being cleared, so the
            // entries must stay until the loop ends.
            RemoveEntry(*static_cast<CrossReferenceList*>(e.partner), e.backIndex);
        }
    }
    list.entries.clear();
    list.entries.shrink_to_fit();
}

void CrossReferenceList::SendMessageToAll(CrossReferenceList& list, const EngineMessage& message)
{
    int i = list.GetCount() - 1;
    while (i >= 0)
    {
        MessageData data;
        SendMessageToObject(list.GetPartnerOwner(i), message, data);
        const int next = i - 1;
        const int lastNow = list.GetCount() - 1;
        // If a receiver removes four of six entries at i = 3, the last index is 1 and the walk
        // goes on there instead of at 2.
        i = next < lastNow ? next : lastNow;
    }
}
