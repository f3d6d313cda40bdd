#pragma once

#include <cstddef>

// The process-wide list of wind zones that particle systems and terrain trees read. It is an
// intrusive list: each zone owns its node and links it while it is active, so the list allocates
// nothing. No component in this engine links a zone yet, so readers see an empty list (and the
// wind they sum is zero). Main thread only.

class WindZone;  // the wind-zone component; the list only carries pointers to it

class WindZoneList;

// One entry. Unlinks itself when destroyed, so a zone can never leave a dangling node behind.
class WindZoneListNode
{
public:
    explicit WindZoneListNode(WindZone* zone = nullptr) : m_Zone(zone) {}
    ~WindZoneListNode() { RemoveFromList(); }
    WindZoneListNode(const WindZoneListNode&) = delete;
    WindZoneListNode& operator=(const WindZoneListNode&) = delete;

    WindZone* GetZone() const { return m_Zone; }
    bool IsInList() const { return m_List != nullptr; }
    void RemoveFromList();

private:
    friend class WindZoneList;
    WindZone* m_Zone;
    WindZoneList* m_List = nullptr;
    WindZoneListNode* m_Prev = nullptr;
    WindZoneListNode* m_Next = nullptr;
};

class WindZoneList
{
public:
    WindZoneList() = default;
    // Unlinks every node: the nodes outlive the list safely.
    ~WindZoneList() { Clear(); }
    WindZoneList(const WindZoneList&) = delete;
    WindZoneList& operator=(const WindZoneList&) = delete;

    // Appends the node (taking it out of any list it is in first).
    void PushBack(WindZoneListNode& node);
    void Clear();

    bool empty() const { return m_First == nullptr; }
    size_t size() const { return m_Size; }

    class const_iterator
    {
    public:
        explicit const_iterator(const WindZoneListNode* node) : m_Node(node) {}
        WindZone* operator*() const { return m_Node->GetZone(); }
        const_iterator& operator++()
        {
            m_Node = m_Node->m_Next;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_Node != other.m_Node; }
        bool operator==(const const_iterator& other) const { return m_Node == other.m_Node; }

    private:
        const WindZoneListNode* m_Node;
    };
    // Walks the zones in the order they were linked.
    const_iterator begin() const { return const_iterator(m_First); }
    const_iterator end() const { return const_iterator(nullptr); }

private:
    friend class WindZoneListNode;
    void Unlink(WindZoneListNode& node);

    WindZoneListNode* m_First = nullptr;
    WindZoneListNode* m_Last = nullptr;
    size_t m_Size = 0;
};

// The process-wide list: a static object, empty from program load, emptied at exit.
WindZoneList& GetWindZoneList();
