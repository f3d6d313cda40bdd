#include "foundation/GUID.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

void CreateGUID(GUID& guid)
{
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof(bytes))
    {
        ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            std::memset(&guid, 0, sizeof(guid));
            return;
        }
        got += (size_t)n;
    }
    // Mark the bytes as a random UUID the way a UUID generator lays them out: version 4 in the
    // high nibble of byte 6, the variant bits 10 at the top of byte 8.
    bytes[6] = (unsigned char)((bytes[6] & 0x0f) | 0x40);
    bytes[8] = (unsigned char)((bytes[8] & 0x3f) | 0x80);
    std::memcpy(guid.data, bytes, sizeof(bytes));
}

void GUIDToString(const GUID& guid, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
        for (int digit = 0; digit < 8; ++digit)
            out[word * 8 + digit] = kDigits[(guid.data[word] >> (digit * 4)) & 0xf];
    out[32] = '\0';
}

EngineString GUIDToString(const GUID& guid)
{
    char text[33];
    GUIDToString(guid, text);
    return EngineString(text, 32);
}
