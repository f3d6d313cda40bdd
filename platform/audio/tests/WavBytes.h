/*
 * Builds a whole WAV file in memory: a 44-byte header, written field by field with the low byte
 * first, then the samples in the order given, which for stereo means left and right in turn.
 */
#pragma once

// The bytes of a 16-bit PCM WAV file, for tests.
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Wav16(const std::vector<int16_t>& samples, int channels, int rate = 44100)
{
    std::vector<uint8_t> bytes;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back((uint8_t)(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { bytes.push_back((uint8_t)v); bytes.push_back((uint8_t)(v >> 8)); };
    const uint32_t dataBytes = (uint32_t)samples.size() * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the 8 bytes up to its own end, so two samples give 36 + 4 = 40.
    u32(36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32((uint32_t)rate);
    u32((uint32_t)rate * channels * 2);
    u16((uint16_t)(channels * 2));
    u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int16_t s : samples)
        u16((uint16_t)s);
    return bytes;
}
