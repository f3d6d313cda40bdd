/*
 * Checks which addresses may be opened and that the accepted ones, and no others, are recorded in
 * order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/HostURLOpener.h"

TEST(HostURLOpener, AcceptsOnlyWebAndStoreAddresses)
{
    struct Case
    {
        // A std::string, because one case holds a zero byte: 20 characters of address, the zero
        // and an "x" make the 22 given there.
        std::string url;
        bool accepted;
    };
    // The scheme is matched whole and in either case, and needs "//" with something after it; a
    // line break or zero byte later on also refuses the address.
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/review?id=1", true},
        {"HTTPS://example.org", true},
        {"itms-apps://itunes.example/app/id123", true},
        {"file:///etc/passwd", false},
        {"javascript://alert(1)", false},
        {"tel://123", false},
        {"/usr/bin/xdg-open", false},
        {"http:example.org", false},
        {"http://", false},
        {"httpx://example.org", false},
        {"ahttp://example.org", false},
        {"", false},
        {"https://example.org/\nsecond line", false},
        {std::string("https://example.org/\0x", 22), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, IsHostOpenableURL(c.url)) << c.url;
}

TEST(HostURLOpener, RecordsAcceptedAddressesInOrderAndNothingElse)
{
    // The record is shared by the process, so it is emptied before and after.
    ClearHostOpenedURLs();
    EXPECT_TRUE(HostOpenURL("https://a.example/"));
    EXPECT_FALSE(HostOpenURL("file:///tmp/x"));
    EXPECT_TRUE(HostOpenURL("itms-apps://store.example/app/id1"));
    const std::vector<std::string> expected = {"https://a.example/", "itms-apps://store.example/app/id1"};
    EXPECT_EQ(expected, GetHostOpenedURLs());
    ClearHostOpenedURLs();
    EXPECT_TRUE(GetHostOpenedURLs().empty());
}
