#pragma once

// A link of an intrusive doubly linked list: two links and the owning object. A link is in at most
// one list at a time; both links null means it is in none. A list head is a link without owner
// whose links point at itself when the list is empty. Destroying a linked link unlinks it, so an
// object deleted while still registered never leaves a dangling entry behind. Not thread-safe:
// the lists that use it belong to one thread.
template <class T>
struct IntrusiveListLink
{
    IntrusiveListLink* prev = nullptr;
    IntrusiveListLink* next = nullptr;
    T* owner = nullptr;

    IntrusiveListLink() = default;
    explicit IntrusiveListLink(T* object) : owner(object) {}
    ~IntrusiveListLink() { Unlink(); }
    IntrusiveListLink(const IntrusiveListLink&) = delete;
    IntrusiveListLink& operator=(const IntrusiveListLink&) = delete;

    bool IsInList() const { return next != nullptr; }
    // Takes the link out of whatever list holds it; nothing when it is in none.
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};
