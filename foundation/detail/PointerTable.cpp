#include "foundation/detail/PointerTable.h"

#include <cstring>

#include "foundation/LowLevelAllocator.h"

namespace
{
// Links and bit words are published and read as whole words (see the header), so that a table that
// keeps its arrays can be read without its owner's lock.
template <typename T>
inline T LoadWord(const T& word)
{
    return __atomic_load_n(&word, __ATOMIC_ACQUIRE);
}

template <typename T>
inline void StoreWord(T& word, T value)
{
    __atomic_store_n(&word, value, __ATOMIC_RELEASE);
}
}

PointerTable::PointerTable(bool keepsLevels)
    : m_Root(),
      m_SpareLevel1(nullptr),
      m_SpareLevel2(nullptr),
      m_SpareLevel3(nullptr),
      m_SpareBitmap(nullptr),
      m_OverheadBytes(0),
      m_Count(0),
      m_Pieces(nullptr),
      m_PieceCursor(nullptr),
      m_PieceEnd(nullptr),
      m_FreeBitmaps(nullptr),
      m_FreeLevel3s(nullptr),
      m_KeepsLevels(keepsLevels)
{
}

PointerTable::~PointerTable()
{
    Clear();
    if (m_SpareLevel1)
        DeleteLevel(m_SpareLevel1);
    if (m_SpareLevel2)
        DeleteLevel(m_SpareLevel2);
    if (m_SpareLevel3)
        DeleteLevel(m_SpareLevel3);
    if (m_SpareBitmap)
        DeleteLevel(m_SpareBitmap);
    while (m_Pieces)
    {
        void* next = *(void**)m_Pieces;
        LowLevelAllocator::Free(m_Pieces);
        m_Pieces = next;
    }
}

namespace
{
constexpr size_t kPieceBytes = 16 * 1024;
// The piece's first 16 bytes hold its link; arrays follow at multiples of 16.
constexpr size_t kPieceHeader = 16;
}

template <typename T>
T* PointerTable::AllocateLevel()
{
    if (!m_KeepsLevels || !IsCut<T>())
        return (T*)LowLevelAllocator::Calloc(1, sizeof(T));
    void*& freeList = CutFreeList<T>();
    if (freeList)
    {
        T* level = (T*)freeList;
        freeList = *(void**)level;
        std::memset((void*)level, 0, sizeof(T));
        return level;
    }
    constexpr size_t step = (sizeof(T) + 15) & ~(size_t)15;
    if ((size_t)(m_PieceEnd - m_PieceCursor) < step)
    {
        char* piece = (char*)LowLevelAllocator::Calloc(1, kPieceBytes);
        if (!piece)
            return nullptr;
        *(void**)piece = m_Pieces;
        m_Pieces = piece;
        m_PieceCursor = piece + kPieceHeader;
        m_PieceEnd = piece + kPieceBytes;
    }
    T* level = (T*)m_PieceCursor;
    m_PieceCursor += step;
    return level;
}

template <typename T>
T* PointerTable::NewLevel(T*& spare)
{
    // An empty array kept from an earlier release comes first: it is all zeros already.
    T* level = spare;
    if (level)
    {
        spare = nullptr;
        return level;
    }
    level = AllocateLevel<T>();
    if (level)
        m_OverheadBytes += sizeof(T);
    return level;
}

template <typename T>
void PointerTable::ReleaseLevel(T* level, T*& spare)
{
    // An array whose count returned to zero holds only zeros: keep one of each kind for the next
    // arrival, so a block allocated and freed in a loop does not create and zero arrays each time.
    if (spare == nullptr)
        spare = level;
    else
        DeleteLevel(level);
}

template <typename T>
bool PointerTable::Refill(T*& spare)
{
    if (spare)
        return true;
    spare = AllocateLevel<T>();
    if (!spare)
        return false;
    m_OverheadBytes += sizeof(T);
    return true;
}

bool PointerTable::ReserveSpares()
{
    return Refill(m_SpareLevel1) && Refill(m_SpareLevel2) && Refill(m_SpareLevel3) && Refill(m_SpareBitmap);
}

template <typename T>
void PointerTable::DeleteLevel(T* level)
{
    m_OverheadBytes -= sizeof(T);
    if (m_KeepsLevels && IsCut<T>())
    {
        // Back to its piece's free list; the pieces go with the table.
        void*& freeList = CutFreeList<T>();
        *(void**)level = freeList;
        freeList = level;
        return;
    }
    LowLevelAllocator::Free(level);
}

bool PointerTable::Insert(const void* ptr)
{
    if (!IsTrackable(ptr))
        return false;
    uintptr_t p = (uintptr_t)ptr;

    // Create the missing levels first, so that a failure leaves the table as it was.
    Level1*& l1 = m_Root[Index0(p)];
    Level1* newL1 = nullptr;
    Level2* newL2 = nullptr;
    Level3* newL3 = nullptr;
    Bitmap* newBitmap = nullptr;
    bool ok = true;
    if (!l1)
        ok = (newL1 = NewLevel(m_SpareLevel1)) != nullptr;
    Level1* n1 = l1 ? l1 : newL1;
    Level2* n2 = ok && n1->child[Index1(p)] ? n1->child[Index1(p)] : nullptr;
    if (ok && !n2)
        ok = (n2 = newL2 = NewLevel(m_SpareLevel2)) != nullptr;
    Level3* n3 = ok && n2->child[Index2(p)] ? n2->child[Index2(p)] : nullptr;
    if (ok && !n3)
        ok = (n3 = newL3 = NewLevel(m_SpareLevel3)) != nullptr;
    Bitmap* bm = ok && n3->child[Index3(p)] ? n3->child[Index3(p)] : nullptr;
    if (ok && !bm)
        ok = (bm = newBitmap = NewLevel(m_SpareBitmap)) != nullptr;
    if (!ok)
    {
        if (newL3)
            DeleteLevel(newL3);
        if (newL2)
            DeleteLevel(newL2);
        if (newL1)
            DeleteLevel(newL1);
        return false;
    }
    // Children before parents: a lookup that finds a new link finds a complete (zeroed) array.
    if (newBitmap)
        StoreWord(n3->child[Index3(p)], newBitmap);
    if (newL3)
        StoreWord(n2->child[Index2(p)], newL3);
    if (newL2)
        StoreWord(n1->child[Index1(p)], newL2);
    if (newL1)
        StoreWord(l1, newL1);

    // Blocks are mostly made in address order: the next 8 KiB span's bit words are fetched while
    // this span's are written, so the first insert there does not wait for them.
    const size_t nextSpan = Index3(p) + 1;
    if (nextSpan < 32)
        if (const Bitmap* ahead = n3->child[nextSpan])
        {
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch((const char*)ahead + sizeof(Bitmap) - 1, 1);
        }

    uint32_t& word = bm->bits[WordIndex(p)];
    uint32_t mask = BitMask(p);
    if (word & mask)
        return true;
    StoreWord(word, word | mask);
    ++m_Count;
    // Each level's count is the number of non-empty children below it.
    if (++bm->count == 1 && ++n3->count == 1 && ++n2->count == 1)
        ++n1->count;
    return true;
}

bool PointerTable::Erase(const void* ptr)
{
    if (!IsTrackable(ptr))
        return false;
    uintptr_t p = (uintptr_t)ptr;
    Level1*& l1 = m_Root[Index0(p)];
    if (!l1)
        return false;
    Level2*& l2 = l1->child[Index1(p)];
    if (!l2)
        return false;
    Level3*& l3 = l2->child[Index2(p)];
    if (!l3)
        return false;
    Bitmap*& bm = l3->child[Index3(p)];
    if (!bm)
        return false;
    uint32_t& word = bm->bits[WordIndex(p)];
    uint32_t mask = BitMask(p);
    if (!(word & mask))
        return false;
    StoreWord(word, word & ~mask);
    --m_Count;
    // Each level's count is the number of non-empty children below it.
    if (--bm->count != 0 || m_KeepsLevels)
        return true;
    ReleaseLevel(bm, m_SpareBitmap);
    bm = nullptr;
    if (--l3->count != 0)
        return true;
    ReleaseLevel(l3, m_SpareLevel3);
    l3 = nullptr;
    if (--l2->count != 0)
        return true;
    ReleaseLevel(l2, m_SpareLevel2);
    l2 = nullptr;
    if (--l1->count != 0)
        return true;
    ReleaseLevel(l1, m_SpareLevel1);
    l1 = nullptr;
    return true;
}

const PointerTable::Bitmap* PointerTable::FindBitmap(uintptr_t p) const
{
    const Level1* l1 = LoadWord(m_Root[Index0(p)]);
    if (!l1)
        return nullptr;
    const Level2* l2 = LoadWord(l1->child[Index1(p)]);
    if (!l2)
        return nullptr;
    const Level3* l3 = LoadWord(l2->child[Index2(p)]);
    if (!l3)
        return nullptr;
    return LoadWord(l3->child[Index3(p)]);
}

bool PointerTable::Contains(const void* ptr) const
{
    if (!IsTrackable(ptr))
        return false;
    const uintptr_t p = (uintptr_t)ptr;
    const Bitmap* bm = FindBitmap(p);
    return bm != nullptr && (LoadWord(bm->bits[WordIndex(p)]) & BitMask(p)) != 0;
}

bool PointerTable::ContainsAndRemember(const void* ptr, LookupHint& hint) const
{
    if (!IsTrackable(ptr))
        return false;
    const uintptr_t p = (uintptr_t)ptr;
    const Bitmap* bm = FindBitmap(p);
    if (!bm)
        return false;
    uintptr_t span = (p >> 13) + 1;
    int entry = (int)(span & (LookupHint::kEntries - 1));
    hint.span[entry] = span;
    hint.bitmap[entry] = bm;
    return (LoadWord(bm->bits[WordIndex(p)]) & BitMask(p)) != 0;
}

void PointerTable::Clear()
{
    for (Level1*& l1 : m_Root)
    {
        if (!l1)
            continue;
        for (Level2*& l2 : l1->child)
        {
            if (!l2)
                continue;
            for (Level3*& l3 : l2->child)
            {
                if (!l3)
                    continue;
                for (Bitmap*& bm : l3->child)
                    if (bm)
                        DeleteLevel(bm);
                DeleteLevel(l3);
            }
            DeleteLevel(l2);
        }
        DeleteLevel(l1);
        l1 = nullptr;
    }
    m_Count = 0;
}
