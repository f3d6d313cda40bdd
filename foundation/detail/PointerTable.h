#pragma once

#include <cstddef>
#include <cstdint>

// A set of 16-byte aligned pointers at 16-byte granularity, for exact "is this block mine" answers
// on any pointer, foreign ones included. Covers the 48-bit user address space of x86_64 and
// AArch64 in five fixed levels: 4096 entries for address bits 36–47 (inline), 2048 for bits 25–35,
// 128 for bits 18–24, 32 for bits 13–17, then a bitmap of 16 words × 32 bits for bits 4–12. A
// lookup is five dependent loads; a level array is created zeroed when its first pointer arrives
// and released when its last one leaves (one empty array of each kind is kept for reuse, so a
// block made and freed in a loop costs no array churn). Not thread-safe: the owner locks.
//
// A table made with keepsLevels never releases an array before Clear. Its Contains may then run
// without the owner's lock beside Insert and Erase under it: every array a lookup reaches stays
// valid, and the links and bit words are read and written as single atomic words, so a pointer
// that is neither inserted nor erased meanwhile gets its exact answer. Such a table cuts its two
// smallest kinds of array (one per 8 KiB and per 256 KiB of tracked addresses) from 16 KiB pieces
// of its own: taken one by one from the system heap they would lie between the very blocks the
// table tracks, and, never freed, keep the heap from joining the space those blocks leave, which
// scatters later blocks over the holes.
class PointerTable
{
public:
    explicit PointerTable(bool keepsLevels = false);
    ~PointerTable();
    PointerTable(const PointerTable&) = delete;
    PointerTable& operator=(const PointerTable&) = delete;

    // True when the pointer can be recorded: 16-byte aligned and below 2^48.
    static bool IsTrackable(const void* ptr)
    {
        uintptr_t p = (uintptr_t)ptr;
        return (p & 15) == 0 && (p >> 48) == 0;
    }

    // False when the pointer is not trackable or a level array cannot be had; the table is then
    // unchanged. Inserting a present pointer is a no-op.
    bool Insert(const void* ptr);
    // True when the pointer was present (and is now removed); false, table unchanged, otherwise.
    bool Erase(const void* ptr);
    bool Contains(const void* ptr) const;

    // The last bit-word arrays a caller's lookups reached, by their 8 KiB span, so that lookups near
    // earlier ones skip the walk. Only for a table that keeps its arrays (they then stay valid until
    // Clear); each thread keeps its own hint, zeroed before first use.
    struct LookupHint
    {
        static constexpr int kEntries = 8;
        uintptr_t span[kEntries];
        const void* bitmap[kEntries];
    };
    bool Contains(const void* ptr, LookupHint& hint) const
    {
        uintptr_t p = (uintptr_t)ptr;
        // Span numbers start at 1 here, so a zeroed entry never matches.
        uintptr_t span = (p >> 13) + 1;
        int entry = (int)(span & (LookupHint::kEntries - 1));
        if (hint.span[entry] == span && IsTrackable(ptr))
        {
            const Bitmap* bm = (const Bitmap*)hint.bitmap[entry];
            return (__atomic_load_n(&bm->bits[WordIndex(p)], __ATOMIC_ACQUIRE) & BitMask(p)) != 0;
        }
        return ContainsAndRemember(ptr, hint);
    }

    // Makes sure one spare level array of every kind is at hand, so that the next Insert cannot
    // fail for want of memory. False when a spare cannot be had.
    bool ReserveSpares();

    // Bytes held by the level arrays, spares included.
    size_t GetOverheadBytes() const { return m_OverheadBytes; }
    // Number of pointers recorded.
    size_t GetCount() const { return m_Count; }
    // Forgets every pointer and frees the level arrays in use (kept spares go with the table).
    void Clear();

private:
    struct Bitmap
    {
        uint32_t count;
        uint32_t bits[16];
    };
    struct Level3
    {
        uint32_t count;
        Bitmap* child[32];
    };
    struct Level2
    {
        uint32_t count;
        Level3* child[128];
    };
    struct Level1
    {
        uint32_t count;
        Level2* child[2048];
    };

    static size_t Index0(uintptr_t p) { return (p >> 36) & 4095; }
    static size_t Index1(uintptr_t p) { return (p >> 25) & 2047; }
    static size_t Index2(uintptr_t p) { return (p >> 18) & 127; }
    static size_t Index3(uintptr_t p) { return (p >> 13) & 31; }
    static size_t WordIndex(uintptr_t p) { return (p >> 9) & 15; }
    static uint32_t BitMask(uintptr_t p) { return 1u << ((p >> 4) & 31); }

    // The bit-word array that would hold p's bit, or null where a level is missing.
    const Bitmap* FindBitmap(uintptr_t p) const;
    bool ContainsAndRemember(const void* ptr, LookupHint& hint) const;

    // A zeroed array of a new kind-T level, or null; its bytes are not counted yet.
    template <typename T>
    T* AllocateLevel();
    template <typename T>
    bool Refill(T*& spare);
    template <typename T>
    static constexpr bool IsCut()
    {
        return sizeof(T) <= sizeof(Level3);
    }
    // The free list of the cut arrays of kind T (keepsLevels only): arrays given back before the
    // table goes, linked through their first word.
    template <typename T>
    void*& CutFreeList()
    {
        return sizeof(T) == sizeof(Bitmap) ? m_FreeBitmaps : m_FreeLevel3s;
    }
    template <typename T>
    T* NewLevel(T*& spare);
    template <typename T>
    void DeleteLevel(T* level);
    template <typename T>
    void ReleaseLevel(T* level, T*& spare);

public:
    // The most the kept empty arrays can hold: one of each kind.
    static constexpr size_t kSpareBytes = sizeof(Level1) + sizeof(Level2) + sizeof(Level3) + sizeof(Bitmap);

private:
    Level1* m_Root[4096];
    Level1* m_SpareLevel1;
    Level2* m_SpareLevel2;
    Level3* m_SpareLevel3;
    Bitmap* m_SpareBitmap;
    size_t m_OverheadBytes;
    size_t m_Count;
    // The pieces the cut arrays come from (keepsLevels only), linked through their first word,
    // and the unused rest of the newest.
    void* m_Pieces;
    char* m_PieceCursor;
    char* m_PieceEnd;
    void* m_FreeBitmaps;
    void* m_FreeLevel3s;
    bool m_KeepsLevels;
};
