#include "foundation/SharedString.h"

#include <atomic>
#include <cstring>
#include <new>

#include "foundation/DynamicArray.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"

namespace
{
// The head of a heap copy; the characters and their terminating zero follow it. The count is a
// full 32 bits: a 16-bit count would wrap to 0 at 65,536 holders and free a text still in use.
struct HeapHeader
{
    std::atomic<uint32_t> count;
    MemoryLabel label;
};
static_assert(sizeof(HeapHeader) == 8, "the characters start 8 bytes into the block");

const char* const kCommonStrings[] = {"", "TextMesh"};

// The empty text used while the common-string table does not exist (static initialisation and
// after shutdown). Aligned so its address never carries the tag bit.
alignas(8) const char kEmptyText[1] = "";

typedef dynamic_array<const char*> CommonStringTable;
CommonStringTable* g_CommonStrings;

void CreateCommonStrings()
{
    void* memory = AllocateWithLabel(sizeof(CommonStringTable), 16, kMemString, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    CommonStringTable* table = new (memory) CommonStringTable(kMemDynamicArray);
    for (const char* text : kCommonStrings)
    {
        size_t size = std::strlen(text) + 1;
        char* copy = (char*)AllocateWithLabel(size, 16, kMemStaticString, 0, "", __LINE__);
        if (copy == nullptr)
            break;
        std::memcpy(copy, text, size);
        table->push_back(copy);
    }
    g_CommonStrings = table;
}

void DestroyCommonStrings()
{
    CommonStringTable* table = g_CommonStrings;
    if (table == nullptr)
        return;
    g_CommonStrings = nullptr;
    for (const char* text : *table)
        FreeWithLabel((void*)text, kMemStaticString);
    table->~CommonStringTable();
    FreeWithLabel(table, kMemString);
}

const int s_CommonStringsRegistered = RegisterRuntimeCallbacks(0, CreateCommonStrings, DestroyCommonStrings, 0);

uintptr_t EmptyWord()
{
    if (g_CommonStrings != nullptr && !g_CommonStrings->empty())
        return (uintptr_t)(*g_CommonStrings)[0];
    return (uintptr_t)kEmptyText;
}

HeapHeader* HeaderOf(uintptr_t word)
{
    return (HeapHeader*)((word & ~(uintptr_t)1) - sizeof(HeapHeader));
}
}

SharedString::SharedString() : m_Word(EmptyWord())
{
}

SharedString::SharedString(const char* text, MemoryLabel label) : m_Word(EmptyWord())
{
    Assign(text, label);
}

SharedString::SharedString(const SharedString& other) : m_Word(EmptyWord())
{
    CopyFrom(other);
}

SharedString& SharedString::operator=(const SharedString& other)
{
    CopyFrom(other);
    return *this;
}

SharedString::~SharedString()
{
    Release();
}

void SharedString::Release()
{
    if (m_Word & 1)
    {
        HeapHeader* header = HeaderOf(m_Word);
        if (header->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            MemoryLabel label = header->label;
            header->~HeapHeader();
            FreeWithLabel(header, label);
        }
    }
    m_Word = 0;
}

void SharedString::Assign(const char* text, MemoryLabel label)
{
    Release();
    if (text == nullptr)
        text = "";

    if (g_CommonStrings != nullptr)
    {
        for (const char* common : *g_CommonStrings)
        {
            if (std::strcmp(common, text) == 0)
            {
                m_Word = (uintptr_t)common;
                return;
            }
        }
    }
    else if (text[0] == '\0')
    {
        m_Word = EmptyWord();
        return;
    }

    const size_t length = std::strlen(text);
    void* block = AllocateWithLabel(sizeof(HeapHeader) + length + 1, 16, label, 0, "", 79);
    if (block == nullptr)
    {
        m_Word = EmptyWord();
        return;
    }
    HeapHeader* header = new (block) HeapHeader;
    header->count.store(1, std::memory_order_relaxed);
    header->label = label;
    char* characters = (char*)(header + 1);
    std::memcpy(characters, text, length + 1);
    m_Word = (uintptr_t)characters | 1;
}

void SharedString::CopyFrom(const SharedString& other)
{
    // Take the new holder before releasing the old one, so copying a value onto itself (or onto a
    // value sharing its text) never frees the text in between.
    const uintptr_t word = other.m_Word;
    if (word & 1)
        HeaderOf(word)->count.fetch_add(1, std::memory_order_acq_rel);
    Release();
    m_Word = word;
}

void SharedString::Reset()
{
    Release();
    m_Word = EmptyWord();
}
