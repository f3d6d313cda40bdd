/*
 * Checks the text form of a GUID through both GUIDToString overloads, and the version and variant
 * bits of newly created ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "foundation/GUID.h"

// Each 32-bit word gives eight digits, lowest first: 0x0000000a becomes "a0000000".
TEST(GUID, TextWritesEachWordLeastSignificantDigitFirst)
{
    struct Case
    {
        GUID guid;
        const char* text;
    } cases[] = {
        {{{1, 0, 0, 0}}, "10000000000000000000000000000000"},
        {{{0, 0, 0, 255}}, "000000000000000000000000ff000000"},
        {{{0x12345678, 0, 0, 0}}, "87654321000000000000000000000000"},
        {{{0xdeadbeef, 0x0000000a, 0xa0000000, 0xffffffff}}, "feebdaeda00000000000000affffffff"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GUIDToString(c.guid).c_str(), c.text);
        // 32 digits and the terminating null.
        char buffer[33];
        GUIDToString(c.guid, buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(GUID, CreatedGUIDsAreRandomVersion4UUIDs)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        GUID guid;
        CreateGUID(guid);
        unsigned char bytes[16];
        memcpy(bytes, guid.data, 16);
        // A version 4 UUID has 4 in the upper half of byte 6 and binary 10 in the top two bits of
        // byte 8.
        EXPECT_EQ(bytes[6] >> 4, 4);
        EXPECT_EQ(bytes[8] >> 6, 2);
        seen.insert(GUIDToString(guid).c_str());
    }
    EXPECT_EQ(seen.size(), 200u);
}
