#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/Memory.h"

// The engine's growable array: data, label, size and capacity. The capacity's top bit marks
// memory the array does not own (it lies elsewhere and is never freed by the array); growing such
// an array copies the elements into a block of its own. Elements are moved with memcpy when the
// storage grows, so T must be trivially relocatable (every engine type stored here is). When the
// storage cannot grow (the memory manager has reported the exhaustion) std::bad_alloc is thrown
// and the array is left as it was.
template <typename T>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    dynamic_array(size_t size, MemoryLabel label) : dynamic_array(label) { resize_initialized(size); }
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array()
    {
        clear_dealloc();
    }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Points the array at memory it does not own; it is never freed by the array.
    void assign_external(T* begin, T* end)
    {
        clear_dealloc();
        m_Data = begin;
        m_Size = (uint32_t)(end - begin);
        m_Capacity = m_Size | kNotOwned;
    }

    template <typename It>
    void assign(It begin, It end)
    {
        clear();
        reserve((size_t)(end - begin));
        for (It it = begin; it != end; ++it)
            new (m_Data + m_Size++) T(*it);
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kNotOwned; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kNotOwned) == 0; }
    MemoryLabel label() const { return m_Label; }
    void set_label(MemoryLabel label) { m_Label = label; }

    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    // Grows the storage to at least n elements; never shrinks.
    void reserve(size_t n)
    {
        if (capacity() >= n)
            return;
        grow_to(n);
    }
    // The same, the new storage aligned to `alignment` bytes (a power of two). Later growth by
    // the other calls uses the element alignment again.
    void reserve_aligned(size_t n, int alignment)
    {
        if (capacity() >= n)
            return;
        grow_to(n, alignment);
    }
    // Reallocates owned storage to exactly the size (freeing it for size 0); memory the array does
    // not own is left alone.
    void shrink_to_fit()
    {
        if (!owns_data() || m_Capacity == m_Size)
            return;
        if (m_Size == 0)
        {
            clear_dealloc();
            return;
        }
        T* block = (T*)ReallocateWithLabel(m_Data, m_Size * sizeof(T), kAlignment, m_Label, 0, "", __LINE__);
        if (!block)
            return;  // the larger block stays valid
        m_Data = block;
        m_Capacity = m_Size;
    }

    void push_back(const T& value)
    {
        if (m_Size == capacity())
        {
            T copy(value);  // value may live inside the storage that moves
            grow_to(capacity() == 0 ? 1 : capacity() * 2);
            new (m_Data + m_Size++) T(std::move(copy));
            return;
        }
        new (m_Data + m_Size++) T(value);
    }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
            grow_to(capacity() == 0 ? 1 : capacity() * 2);
        return *new (m_Data + m_Size++) T(std::forward<Args>(args)...);
    }
    void pop_back()
    {
        m_Data[--m_Size].~T();
    }

    // Sets the size; new elements are value-initialised.
    void resize_initialized(size_t n, const T& value = T())
    {
        T copy(value);  // value may live inside the storage that moves
        reserve(n);
        for (size_t i = m_Size; i < n; ++i)
            new (m_Data + i) T(copy);
        destroy_range(n, m_Size);
        m_Size = (uint32_t)n;
    }
    // Sets the size; new elements of trivial types are left uninitialised.
    void resize_uninitialized(size_t n)
    {
        static_assert(std::is_trivially_destructible<T>::value, "resize_uninitialized needs a trivial type");
        reserve(n);
        m_Size = (uint32_t)n;
    }

    iterator erase(iterator pos)
    {
        return erase(pos, pos + 1);
    }
    iterator erase(iterator first, iterator last)
    {
        size_t from = first - m_Data, count = last - first;
        for (iterator it = first; it != last; ++it)
            it->~T();
        std::memmove((void*)first, (void*)last, (m_Size - from - count) * sizeof(T));
        m_Size -= (uint32_t)count;
        return m_Data + from;
    }
    iterator insert(iterator pos, const T& value)
    {
        size_t at = pos - m_Data;
        T copy(value);
        if (m_Size == capacity())
            grow_to(capacity() == 0 ? 1 : capacity() * 2);
        std::memmove((void*)(m_Data + at + 1), (void*)(m_Data + at), (m_Size - at) * sizeof(T));
        new (m_Data + at) T(std::move(copy));
        ++m_Size;
        return m_Data + at;
    }

    // Destroys the elements and keeps the storage.
    void clear()
    {
        destroy_range(0, m_Size);
        m_Size = 0;
    }
    // Destroys the elements and frees owned storage.
    void clear_dealloc()
    {
        clear();
        if (owns_data() && m_Data)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Capacity = 0;
    }

    void swap(dynamic_array& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    static constexpr uint32_t kNotOwned = 0x80000000u;
    static constexpr int kAlignment = alignof(T) < 4 ? 4 : (int)alignof(T);

    void destroy_range(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible<T>::value)
            for (size_t i = from; i < to; ++i)
                m_Data[i].~T();
    }

    // Keeps the array unchanged and throws std::bad_alloc when the storage cannot be had (the
    // memory manager has reported it), like the standard containers.
    void grow_to(size_t n, int alignment = kAlignment)
    {
        if (n >= kNotOwned || n > (size_t)-1 / sizeof(T))
            throw std::bad_alloc();
        T* block;
        if (!owns_data())
        {
            block = (T*)AllocateWithLabel(n * sizeof(T), alignment, m_Label, 0, "", __LINE__);
            if (!block)
                throw std::bad_alloc();
            if (m_Size)
                std::memcpy((void*)block, (const void*)m_Data, m_Size * sizeof(T));
        }
        else
        {
            block = (T*)ReallocateWithLabel(m_Data, n * sizeof(T), alignment, m_Label, 0, "", __LINE__);
            if (!block)
                throw std::bad_alloc();
        }
        m_Data = block;
        m_Capacity = (uint32_t)n;
    }

    T* m_Data;
    MemoryLabel m_Label;
    uint32_t m_Size;
    uint32_t m_Capacity;
};
