#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class EngineMessage;

// Two-way link lists through which animation assets keep track of their users and tell them of
// changes. Both records begin with the object that owns them. A node is a one-sided link into
// one list; two lists link to each other entry by entry. Every entry is matched by its partner:
// a node's index names the list entry that points at it, and two lists point at each other's
// entries (the back index). Main thread only.

struct CrossReferenceList;

struct CrossReferenceNode
{
    Object* owner = nullptr;
    CrossReferenceList* partner = nullptr;
    int index = -1;  // -1 while unlinked

    explicit CrossReferenceNode(Object* owner = nullptr) : owner(owner) {}
    ~CrossReferenceNode() { Unlink(*this); }
    CrossReferenceNode(const CrossReferenceNode&) = delete;
    CrossReferenceNode& operator=(const CrossReferenceNode&) = delete;

    // Unlinks the node first when it is linked, then appends it to the list.
    static void Link(CrossReferenceList& list, CrossReferenceNode& node);
    static void Unlink(CrossReferenceNode& node);
};

struct CrossReferenceList
{
    struct Entry
    {
        void* partner;  // a CrossReferenceNode (backIndex -1) or a CrossReferenceList
        int backIndex;
    };

    Object* owner = nullptr;
    std::vector<Entry> entries;

    explicit CrossReferenceList(Object* owner = nullptr) : owner(owner) {}
    ~CrossReferenceList() { Clear(*this); }
    CrossReferenceList(const CrossReferenceList&) = delete;
    CrossReferenceList& operator=(const CrossReferenceList&) = delete;

    int GetCount() const { return (int)entries.size(); }
    // The owner of entry i's partner.
    Object* GetPartnerOwner(int i) const;

    static void LinkLists(CrossReferenceList& a, CrossReferenceList& b);
    // Unlinks every partner (nodes become unlinked, lists lose their reverse entry), then empties.
    static void Clear(CrossReferenceList& list);
    static void Reserve(CrossReferenceList& list, int count) { list.entries.reserve((size_t)count); }
    // Sends the message to each partner's owner, last entry first; partners that unlink
    // themselves while receiving it are neither skipped nor visited twice.
    static void SendMessageToAll(CrossReferenceList& list, const EngineMessage& message);
    // Removes entry i, moving the last entry into its place and fixing that partner's index.
    static void RemoveEntry(CrossReferenceList& list, int i);
};
