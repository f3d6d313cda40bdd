#pragma once

#include <cstdint>

#include "foundation/EngineString.h"

// A 128-bit globally unique identifier held as four 32-bit words.
struct GUID
{
    uint32_t data[4];

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

// Fills the GUID with a fresh random (version 4) UUID from the kernel's random source. Never
// fails; should that source be unavailable the GUID is all zeros.
void CreateGUID(GUID& guid);

// 32 lowercase hexadecimal digits: eight per word in word order, each word written least
// significant digit first.
EngineString GUIDToString(const GUID& guid);
// The same into a buffer of at least 33 characters, zero-terminated.
void GUIDToString(const GUID& guid, char* out);
