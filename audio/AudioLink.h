#pragma once

#include "foundation/IntrusiveListLink.h"

// The intrusive links of the audio manager's registries: each object owns its links, a list head
// is a link without owner pointing at itself when empty. Linking a link that sits in a list
// first unlinks it, linking it into the list that holds it does nothing; destroying a linked link unlinks it. Main thread only.
template <class T>
using AudioLink = IntrusiveListLink<T>;

template <class T>
class AudioList
{
public:
    AudioList() { m_Head.prev = m_Head.next = &m_Head; }
    ~AudioList() { Clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    bool Empty() const { return m_Head.next == &m_Head; }
    void PushBack(AudioLink<T>& link)
    {
        if (link.IsInList())
        {
            if (Contains(link))
                return;
            link.Unlink();
        }
        link.prev = m_Head.prev;
        link.next = &m_Head;
        m_Head.prev->next = &link;
        m_Head.prev = &link;
    }
    bool Contains(const AudioLink<T>& link) const
    {
        for (const AudioLink<T>* at = m_Head.next; at != &m_Head; at = at->next)
            if (at == &link)
                return true;
        return false;
    }
    T* Front() const { return Empty() ? nullptr : m_Head.next->owner; }
    void Clear()
    {
        while (!Empty())
            m_Head.next->Unlink();
    }
    // Calls f(owner) for each entry; the next entry is read first, so f may unlink its own.
    template <class F>
    void ForEach(F&& f)
    {
        for (AudioLink<T>* at = m_Head.next; at != &m_Head;)
        {
            AudioLink<T>* next = at->next;
            f(at->owner);
            at = next;
        }
    }
    int Count() const
    {
        int n = 0;
        for (const AudioLink<T>* at = m_Head.next; at != &m_Head; at = at->next)
            ++n;
        return n;
    }

private:
    AudioLink<T> m_Head;
};
