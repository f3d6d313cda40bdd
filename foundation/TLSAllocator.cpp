#include "foundation/TLSAllocator.h"

#include <atomic>
#include <new>

#include "foundation/Log.h"
#include "foundation/Memory.h"

namespace
{
std::atomic<int> g_TLSAllocatorInstances{0};
}

// Constant-initialised and trivially destructible, so reaching it costs one thread-pointer load.
__thread StackAllocator* memory_detail::t_TempStack = nullptr;

template <class T>
TLSAllocator<T>::TLSAllocator(const char* name) : BaseAllocator(name), m_Threads()
{
    if (g_TLSAllocatorInstances.fetch_add(1, std::memory_order_relaxed) > 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", 19,
                   kLogModeError, 0, 0);
}

template <class T>
TLSAllocator<T>::~TLSAllocator()
{
    g_TLSAllocatorInstances.fetch_sub(1, std::memory_order_relaxed);
}

template <class T>
T* TLSAllocator<T>::GetCurrentThreadAllocator()
{
    return memory_detail::t_TempStack;
}

template <class T>
void* TLSAllocator<T>::Allocate(size_t size, int alignment)
{
    T* stack = memory_detail::t_TempStack;
    return stack ? stack->Allocate(size, alignment) : nullptr;
}

template <class T>
void* TLSAllocator<T>::Reallocate(void* ptr, size_t size, int alignment)
{
    T* stack = memory_detail::t_TempStack;
    if (stack && (stack->IsTop(ptr) || stack->Contains(ptr)))
        return stack->Reallocate(ptr, size, alignment);
    return nullptr;
}

template <class T>
void TLSAllocator<T>::Deallocate(void* ptr)
{
    if (T* stack = memory_detail::t_TempStack)
        stack->Deallocate(ptr);
}

template <class T>
bool TLSAllocator<T>::Contains(const void* ptr)
{
    T* stack = memory_detail::t_TempStack;
    return stack && stack->Contains(ptr);
}

template <class T>
bool TLSAllocator<T>::IsUsableOnCurrentThread()
{
    return memory_detail::t_TempStack != nullptr;
}

template <class T>
bool TLSAllocator<T>::TryDeallocate(void* ptr)
{
    T* stack = memory_detail::t_TempStack;
    if (stack && (stack->IsTop(ptr) || stack->Contains(ptr)))
    {
        stack->Deallocate(ptr);
        return true;
    }
    return false;
}

template <class T>
size_t TLSAllocator<T>::SumOverStacks(size_t (T::*figure)() const) const
{
    Mutex::AutoLock lock(m_TableMutex);
    size_t total = 0;
    for (T* stack : m_Threads)
        if (stack)
            total += (stack->*figure)();
    return total;
}

template <class T>
size_t TLSAllocator<T>::GetAllocatedBytes() const
{
    return SumOverStacks(&T::GetAllocatedBytes);
}

template <class T>
size_t TLSAllocator<T>::GetAllocatedBytesWithOverhead() const
{
    return SumOverStacks(&T::GetAllocatedBytesWithOverhead);
}

template <class T>
size_t TLSAllocator<T>::GetPeakAllocatedBytes() const
{
    return SumOverStacks(&T::GetPeakAllocatedBytes);
}

template <class T>
size_t TLSAllocator<T>::GetReservedBytes() const
{
    return SumOverStacks(&T::GetReservedBytes);
}

template <class T>
size_t TLSAllocator<T>::GetBlockSize(const void* ptr) const
{
    T* stack = memory_detail::t_TempStack;
    return stack ? stack->GetBlockSize(ptr) : 0;
}

template <class T>
void* TLSAllocator<T>::GetBlockStart(const void* ptr) const
{
    return nullptr;
}

template <class T>
void TLSAllocator<T>::OnThreadStart(StackAllocator* stackAllocator)
{
    memory_detail::t_TempStack = stackAllocator;
    Mutex::AutoLock lock(m_TableMutex);
    for (T*& slot : m_Threads)
    {
        if (slot == nullptr)
        {
            slot = stackAllocator;
            return;
        }
    }
}

template <class T>
void TLSAllocator<T>::OnThreadEnd()
{
    T* stack = memory_detail::t_TempStack;
    if (stack == nullptr)
        return;
    memory_detail::t_TempStack = nullptr;
    {
        Mutex::AutoLock lock(m_TableMutex);
        for (T*& slot : m_Threads)
            if (slot == stack)
                slot = nullptr;
    }
    stack->~T();
    FreeWithLabel(stack, kMemManager);
}

template <class T>
void TLSAllocator<T>::OnFrameEnd(bool shutdown) {}

template class TLSAllocator<StackAllocator>;
