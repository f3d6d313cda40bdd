/*
 * Computes a SHA-1 digest incrementally. Update cuts the input into 64-byte blocks for
 * ProcessBlock, which folds each into the five state words, and keeps a tail of under 64 bytes in
 * m_Buffer. Finish sends the padding through Update too, so the last block takes the same path.
 */
#include "foundation/SHA1.h"

#include <cstring>

namespace
{
inline uint32_t Rotl(uint32_t x, int n)
{
    // n must stay within 1 to 31, because a shift by 32 is undefined; the callers pass 1, 5 and
    // 30.
    return (x << n) | (x >> (32 - n));
}
}

SHA1::SHA1() : m_State{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}, m_Length(0), m_Buffered(0)
{
}

void SHA1::ProcessBlock(const uint8_t* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = ((uint32_t)block[4 * i] << 24) | ((uint32_t)block[4 * i + 1] << 16) | ((uint32_t)block[4 * i + 2] << 8) |
               (uint32_t)block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3], e = m_State[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        }
        else if (i < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    // Adding to the previous state, not replacing it, chains each block to those before it.
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
    m_State[4] += e;
}

void SHA1::Update(const void* data, size_t length)
{
    const uint8_t* bytes = (const uint8_t*)data;
    m_Length += length;
    if (m_Buffered)
    {
        // With 60 bytes buffered and 10 fed, take is 4: that completes the block, and the other 6
        // are buffered below.
        size_t take = 64 - m_Buffered < length ? 64 - m_Buffered : length;
        std::memcpy(m_Buffer + m_Buffered, bytes, take);
        m_Buffered += take;
        bytes += take;
        length -= take;
        if (m_Buffered < 64)
            return;
        ProcessBlock(m_Buffer);
        m_Buffered = 0;
    }
    for (; length >= 64; bytes += 64, length -= 64)
        ProcessBlock(bytes);
    if (length)
    {
        std::memcpy(m_Buffer, bytes, length);
        m_Buffered = length;
    }
}

void SHA1::Finish(uint8_t digest[kSHA1DigestSize])
{
    // Read before the padding goes through Update, which adds to m_Length.
    uint64_t bits = m_Length * 8;
    uint8_t pad[72] = {0x80};
    // Pads to 56 bytes modulo 64, leaving 8 for the big-endian bit count. With 3 buffered, 53 + 8
    // bytes fill one block; with 56 buffered, 64 + 8 fill two, the largest case and the size of
    // pad.
    size_t padLength = (m_Buffered < 56 ? 56 : 120) - m_Buffered;
    for (int i = 0; i < 8; ++i)
        pad[padLength + i] = (uint8_t)(bits >> (56 - 8 * i));
    Update(pad, padLength + 8);
    for (int i = 0; i < 5; ++i)
    {
        digest[4 * i] = (uint8_t)(m_State[i] >> 24);
        digest[4 * i + 1] = (uint8_t)(m_State[i] >> 16);
        digest[4 * i + 2] = (uint8_t)(m_State[i] >> 8);
        digest[4 * i + 3] = (uint8_t)m_State[i];
    }
}

void ComputeSHA1(const void* data, size_t length, uint8_t digest[kSHA1DigestSize])
{
    SHA1 sha;
    sha.Update(data, length);
    sha.Finish(digest);
}
