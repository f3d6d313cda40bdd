#include "foundation/IDPool.h"

IDPool::IDPool() : m_Next(kMemDynamicArray), m_FreeHead(1)
{
    Init();
}

void IDPool::Init()
{
    m_Next.clear();
    m_Next.push_back(2);
    m_FreeHead = 1;
}

int32_t IDPool::Allocate()
{
    // A cleared pool holds no array at all; without this the head would index past its end.
    if (m_Next.empty())
        Init();

    const int32_t id = m_FreeHead;
    if ((size_t)id == m_Next.size())
        m_Next.push_back(id + 1);
    m_FreeHead = m_Next[id];
    return id;
}

void IDPool::Free(int32_t id)
{
    // Index 0 is never an ID, and an ID past the array was never handed out: writing there would
    // corrupt the heap.
    if (id <= 0 || (size_t)id >= m_Next.size())
        return;
    m_Next[id] = m_FreeHead;
    m_FreeHead = id;
}

void IDPool::Clear()
{
    m_Next.clear_dealloc();
}
