/*
 * Checks SHA-1 against known digests, then checks that input fed in two pieces hashes the same as
 * in one call.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/SHA1.h"
#include "foundation/StringUtils.h"

TEST(SHA1, StandardTestVectors)
{
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", SHA1Hex("", 0));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", SHA1Hex("abc", 3));
    // At 56 bytes, the 0x80 byte and 8-byte length no longer fit (56 + 9 = 65), so padding spills
    // into a second block.
    const EngineString two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ("84983e441c3bd26ebaae4aa1f95129e5e54670f1", SHA1Hex(two.data(), two.size()));
    const EngineString four =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
        "nopqrstu";
    EXPECT_EQ("a49b2446a02c645bf419f995b67091253a04a259", SHA1Hex(four.data(), four.size()));
    // 1,000,000 is 15,625 whole blocks of 64, so the padding fills a block of its own.
    const EngineString million(1000000, 'a');
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", SHA1Hex(million.data(), million.size()));
}

TEST(SHA1, PiecewiseUpdatesMatchOneShot)
{
    EngineString text;
    for (int i = 0; i < 300; ++i)
        text.push_back((char)(i * 7));
    uint8_t whole[kSHA1DigestSize];
    ComputeSHA1(text.data(), text.size(), whole);
    // Pieces that cross the 64-byte block and the 56-byte padding boundaries.
    for (size_t split : {1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 299u})
    {
        SHA1 sha;
        sha.Update(text.data(), split);
        // For split 65, one byte is left pending and this call must complete its block with 63
        // more.
        sha.Update(text.data() + split, text.size() - split);
        uint8_t pieces[kSHA1DigestSize];
        sha.Finish(pieces);
        EXPECT_EQ(BytesToHexString(whole, kSHA1DigestSize), BytesToHexString(pieces, kSHA1DigestSize)) << split;
    }
}
