/*
 * Checks DynamicBitset through two views of the same data: single bits read with Test, and the raw
 * 32-bit words. The resize test is driven by a table in which each case runs a list of resize
 * steps on one bitset, so the bits left by one step are the input of the next. The other tests pin
 * the word layout and the empty state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DynamicBitset.h"

namespace
{
// The bits as a text of '0' and '1', bit 0 first.
std::string Bits(const DynamicBitset& bits)
{
    std::string text;
    for (size_t i = 0; i < bits.GetBitCount(); ++i)
        text += bits.Test(i) ? '1' : '0';
    return text;
}

// The unused bits of the last word must be 0: whole-word users (hashes, comparisons, counts)
// read them.
void ExpectUnusedBitsClear(const DynamicBitset& bits)
{
    // With 40 bits, used is 8 and the second word shifted right by 8 must give 0. A remainder of 0
    // means the last word is full and has no unused bits.
    size_t used = bits.GetBitCount() & 31;
    if (bits.GetWordCount() == 0 || used == 0)
        return;
    uint32_t last = bits.GetWords()[bits.GetWordCount() - 1];
    EXPECT_EQ(0u, last >> used) << "unused bits of the last word are set";
}

struct ResizeStep
{
    size_t bitCount;
    bool fill;
    // Indices must be below this step's bitCount, since they are set right after the resize.
    std::vector<size_t> setAfter;  // bits set after this step
};

struct ResizeCase
{
    const char* name;
    std::vector<ResizeStep> steps;
    std::string expected;
    size_t expectedWords;
};
}

TEST(DynamicBitset, ResizeKeepsBitsFillsNewOnesAndClearsTheTail)
{
    // The fill value applies only to bits that a step adds. In the shrink case 40 ones are cut to
    // 3 and grown to 40 with 0, so bits 3 to 39 must read 0 although they were 1 before.
    const ResizeCase cases[] = {
        {"grow from empty with 1", {{5, true, {}}}, "11111", 1},
        {"grow from empty with 0", {{3, false, {}}}, "000", 1},
        {"grow inside one word keeps bits, fills the rest",
         {{3, false, {1}}, {6, true, {}}},
         "010111",
         1},
        {"grow across words fills the old last word's tail and new words",
         {{5, false, {0, 4}}, {40, true, {}}},
         "10001" + std::string(35, '1'),
         2},
        {"shrink then grow with 0 does not bring back old ones",
         {{40, true, {}}, {3, false, {}}, {40, false, {}}},
         "111" + std::string(37, '0'),
         2},
        {"shrink to a word boundary drops the words past it",
         {{70, true, {}}, {32, false, {}}},
         std::string(32, '1'),
         1},
        {"same size keeps everything", {{10, false, {2, 9}}, {10, true, {}}}, "0010000001", 1},
    };

    for (const ResizeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicBitset bits;
        for (const ResizeStep& step : c.steps)
        {
            bits.Resize(step.bitCount, step.fill);
            for (size_t i : step.setAfter)
                bits.Set(i);
            // Checked after each step, because a later resize could cover up bits left over from a
            // shrink.
            ExpectUnusedBitsClear(bits);
        }
        EXPECT_EQ(c.expected, Bits(bits));
        EXPECT_EQ(c.expectedWords, bits.GetWordCount());
    }
}

TEST(DynamicBitset, BitIIsBitIMod32OfWordIDiv32)
{
    DynamicBitset bits;
    bits.Resize(64);
    bits.Set(0);
    bits.Set(31);
    bits.Set(33);
    // Bits 0 and 31 are the lowest and highest of word 0; bit 33 is bit 33 - 32 = 1 of word 1,
    // which gives 0x2.
    EXPECT_EQ(0x80000001u, bits.GetWords()[0]);
    EXPECT_EQ(0x2u, bits.GetWords()[1]);
    bits.Reset(31);
    EXPECT_EQ(0x1u, bits.GetWords()[0]);
}

TEST(DynamicBitset, ResizeToZeroFreesTheWords)
{
    DynamicBitset bits;
    bits.Resize(100, true);
    // The fill value has nothing to act on when the new size is 0.
    bits.Resize(0, true);
    EXPECT_EQ(0u, bits.GetBitCount());
    EXPECT_EQ(0u, bits.GetWordCount());
    EXPECT_EQ(nullptr, bits.GetWords());
    bits.Resize(4, false);
    EXPECT_EQ("0000", Bits(bits));
}
