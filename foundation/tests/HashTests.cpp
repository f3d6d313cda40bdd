/*
 * Compares MurmurHash2 and MurmurHash64A with fixed tables of results. A table row names its input
 * by an index that Input turns into bytes, so both tables share the same eleven inputs, and each
 * lists them once with seed 0 and once with another seed. The last test hashes one input at eight
 * neighbouring addresses, which must not change the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Hash.h"

namespace
{
// Expected values computed with an independent implementation of the published algorithms (in
// another language, from their descriptions), over these inputs.
std::string Input(int which)
{
    // The position in this list is the input number in the tables, so a new text in the middle
    // would shift the rows after it. The lengths vary the bytes left over after whole words: 1 to
    // 3 for the 4-byte words of MurmurHash2, and 1 to 5 and 7 for the 8-byte words of
    // MurmurHash64A.
    static const char* const kTexts[] = {"", "a", "ab", "abc", "abcd", "abcde", "abcdefg", "abcdefgh", "abcdefghi",
                                         "The quick brown fox jumps over the lazy dog"};
    if (which < 10)
        return kTexts[which];
    // Starts with a zero byte, so the length has to come from size() and not from a search for the
    // terminator.
    std::string bytes;  // 0, 1, 2, ... 36
    for (int i = 0; i < 37; ++i)
        bytes.push_back((char)i);
    return bytes;
}

struct Vector32
{
    // Index for Input, 0 to 10.
    int input;
    uint32_t seed;
    uint32_t expected;
};

const Vector32 kMurmur2Vectors[] = {
    {0, 0, 0x0},          {1, 0, 0x803888b},    {2, 0, 0x618515af},   {3, 0, 0x11589f67},
    {4, 0, 0x5c193c47},   {5, 0, 0x3254454d},   {6, 0, 0x362d0a55},   {7, 0, 0x70a13d30},
    {8, 0, 0xc6578446},   {9, 0, 0x53e1b5e5},   {10, 0, 0x5334bc2c},
    {0, 0x9747b28c, 0xe37c4f59}, {1, 0x9747b28c, 0x541bc5c9}, {2, 0x9747b28c, 0x2c0e0366},
    {3, 0x9747b28c, 0x4e0e2aa7}, {4, 0x9747b28c, 0xbfd2bf11}, {5, 0x9747b28c, 0xac0d40a0},
    {6, 0x9747b28c, 0xc046415a}, {7, 0x9747b28c, 0xd5482ae4}, {8, 0x9747b28c, 0x7e97014a},
    {9, 0x9747b28c, 0xe5809c92}, {10, 0x9747b28c, 0x2a54a957},
};

struct Vector64
{
    // Same numbering as in Vector32.
    int input;
    uint64_t seed;
    uint64_t expected;
};

// The collision plane cache's seed: high word 0xDEADBEEF, low word 0x186726FE.
constexpr uint64_t kPlaneCacheSeed = 0xDEADBEEF186726FEull;

const Vector64 kMurmur64Vectors[] = {
    {0, 0, 0x0},
    {1, 0, 0x71717d2d36b6b11ull},
    {2, 0, 0x62be85b2fe53d1f8ull},
    {3, 0, 0x9cc9c33498a95efbull},
    {4, 0, 0xec1044c45cc5097aull},
    {5, 0, 0x1182974836d6dbb7ull},
    {6, 0, 0x241aa52b0a62005dull},
    {7, 0, 0xafdb0257ff41aa98ull},
    {8, 0, 0xc9b9d84356146ac2ull},
    {9, 0, 0x5589ca33042a861bull},
    {10, 0, 0xb0117ec9934b01c2ull},
    {0, kPlaneCacheSeed, 0xe2ef2636501701d7ull},
    {1, kPlaneCacheSeed, 0xe7ae88c30ef19c84ull},
    {2, kPlaneCacheSeed, 0xedbf5745f8ec3e72ull},
    {3, kPlaneCacheSeed, 0x6aa39c2803351390ull},
    {4, kPlaneCacheSeed, 0xc760f81aa96b33a6ull},
    {5, kPlaneCacheSeed, 0xde385b97b4493274ull},
    {6, kPlaneCacheSeed, 0x5e2502b839e939deull},
    {7, kPlaneCacheSeed, 0xb4b68593a0fdf3e4ull},
    {8, kPlaneCacheSeed, 0x2f696ad8e18d4abbull},
    {9, kPlaneCacheSeed, 0xab9988a88519b1e4ull},
    {10, kPlaneCacheSeed, 0xd116f2f888d4580bull},
};
}

TEST(Hash, MurmurHash2MatchesKnownVectors)
{
    for (const Vector32& v : kMurmur2Vectors)
    {
        const std::string input = Input(v.input);
        EXPECT_EQ(MurmurHash2(input.data(), (int)input.size(), v.seed), v.expected)
            << "input " << v.input << " seed " << v.seed;
    }
    // A null pointer is accepted when the length is 0.
    EXPECT_EQ(MurmurHash2(nullptr, 0, 0), 0u);
}

TEST(Hash, MurmurHash64AMatchesKnownVectors)
{
    for (const Vector64& v : kMurmur64Vectors)
    {
        const std::string input = Input(v.input);
        EXPECT_EQ(MurmurHash64A(input.data(), (int)input.size(), v.seed), v.expected)
            << "input " << v.input << " seed " << v.seed;
    }
}

TEST(Hash, ResultsDoNotDependOnAlignment)
{
    const std::string input = Input(9);
    // Eight spare bytes leave room for the input at each offset from 0 to 7.
    std::vector<char> buffer(input.size() + 8);
    for (size_t offset = 0; offset < 8; ++offset)
    {
        std::memcpy(buffer.data() + offset, input.data(), input.size());
        // Both values are the seed 0 rows of input 9 in the tables above. Its 43 bytes hold whole
        // words as well as a remainder for either hash, so both kinds of read are tried at each
        // offset.
        EXPECT_EQ(MurmurHash2(buffer.data() + offset, (int)input.size(), 0), 0x53e1b5e5u);
        EXPECT_EQ(MurmurHash64A(buffer.data() + offset, (int)input.size(), 0), 0x5589ca33042a861bull);
    }
}
