/*
 * Checks the device queries against fixed tables and against a simulated device whose facts the
 * tests fill in through HostDevice::Current(). The pure mappings (model, density, size, language,
 * reachability) are called directly with their inputs. The identifier and calendar tests depend on
 * the system version, so each runs in a fresh process and sets its facts before the first query.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "platform/app/HostDevice.h"
#include "platform/app/HostMD5.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/iPhone/DeviceInfo.h"
#include "foundation/tests/FreshProcess.h"

// The whole model string counts, not just its leading number: iPhone5,2 gives 13 but iPhone5,3
// gives 17. A model missing from the table falls back to its family's number, 10001 for iPhone,
// 10002 for iPad and 10003 for iPod, which is why iPhone2,2 gives 10001 although iPhone2,1 is 3. A
// name of no such family, like x86_64, gives 0.
TEST(DeviceInfo, GenerationFollowsTheModelTable)
{
    struct Case
    {
        const char* model;
        int generation;
    };
    const Case cases[] = {
        {"iPhone2,1", 3},   {"iPhone3,1", 8},   {"iPhone3,3", 8},   {"iPhone4,1", 11},  {"iPhone6,2", 18},
        {"iPod1,1", 4},     {"iPod4,1", 9},     {"iPod5,1", 14},    {"iPad1,1", 7},     {"iPhone5,1", 13},
        {"iPhone5,2", 13},  {"iPhone5,3", 17},  {"iPhone5,4", 17},  {"iPad2,1", 10},    {"iPad2,4", 10},
        {"iPad2,5", 15},    {"iPad3,3", 12},    {"iPad3,4", 16},    {"iPad4,1", 19},    {"iPad4,4", 20},
        {"iPhone7,2", 10001}, {"iPad9,1", 10002}, {"iPod9,1", 10003}, {"x86_64", 0},     {"iPhone2,2", 10001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.generation) << c.model;
}

TEST(DeviceInfo, UnknownModelsAreExaminedAgain)
{
    HostDevice::Current().Facts().machine = "Watch1,1";
    EXPECT_EQ(GetDeviceGeneration(), 0);
    EXPECT_EQ(GetDeviceModel(), std::string("Watch1,1"));
    EXPECT_EQ(GetDeviceGeneration(), 0);
}

// Scale alone cannot give the density: 160 at scale 1 and 320 at scale 2 are a plain doubling, but
// the iPad pair 163 and 260 is not.
TEST(DeviceInfo, DensityDependsOnFamilyGenerationAndScale)
{
    EXPECT_FLOAT_EQ(ScreenDPIFor("iPad2,5", 15, 1.0f), 163.0f);
    EXPECT_FLOAT_EQ(ScreenDPIFor("iPad3,4", 16, 2.0f), 260.0f);
    EXPECT_FLOAT_EQ(ScreenDPIFor("iPhone4,1", 11, 2.0f), 320.0f);
    EXPECT_FLOAT_EQ(ScreenDPIFor("iPod4,1", 9, 1.0f), 160.0f);
}

TEST(DeviceInfo, RenderingSizeForTargetResolution)
{
    struct Case
    {
        int target, generation;
        float w, h;
        int width, height;
    };
    // Targets 5, 6 and 7 give a set size, even one larger than the screen: target 6 turns 320 ×
    // 480 into 640 × 960. Targets 3 and 4 scale the screen by a factor that depends on the
    // generation: target 3 on 640 × 960 is 0.6 for generation 8 (384 × 576) but 0.75 for
    // generation 11 (480 × 720). Targets 0 and 1 keep the screen's size, odd numbers included.
    const Case cases[] = {
        {5, 8, 640, 960, 320, 480},  {5, 7, 768, 1024, 320, 480}, {3, 8, 640, 960, 384, 576},
        {3, 7, 768, 1024, 384, 512}, {3, 11, 640, 960, 480, 720}, {4, 8, 640, 960, 512, 768},
        {4, 7, 768, 1024, 576, 768}, {4, 11, 640, 960, 640, 960}, {6, 3, 320, 480, 640, 960},
        {7, 3, 320, 480, 768, 1024}, {0, 8, 640, 960, 640, 960},  {1, 8, 641, 961, 641, 961},
    };
    for (const Case& c : cases)
    {
        int w = 0, h = 0;
        RenderingSizeForTargetResolution(c.target, c.generation, {c.w, c.h}, &w, &h);
        EXPECT_EQ(w, c.width) << c.target << "/" << c.generation;
        EXPECT_EQ(h, c.height) << c.target << "/" << c.generation;
    }
}

TEST(DeviceInfo, LanguageCodesMapToNumbers)
{
    struct Case
    {
        const char* language;
        int number;
    };
    // Case and region do not matter for Portuguese, the old code iw equals he, and Serbian and
    // Croatian share a number. Unknown or too short codes give 40.
    const Case cases[] = {{"PT-br", 28}, {"pt", 28}, {"sr", 31}, {"hr", 31}, {"iw", 17}, {"he", 17},
                          {"nb", 26},    {"en-GB", 10}, {"xx", 40}, {"", 40}, {"e", 40}, {"zh-Hans", 6}};
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromCode(c.language), c.number) << c.language;
}

TEST(DeviceInfo, ReachabilityFlags)
{
    EXPECT_EQ(ReachabilityFromFlags(true, kHostReachabilityReachable), 2);
    EXPECT_EQ(ReachabilityFromFlags(true, kHostReachabilityReachable | kHostReachabilityIsWWAN), 1);
    EXPECT_EQ(ReachabilityFromFlags(true, kHostReachabilityReachable | kHostReachabilityConnectionRequired), 0);
    // A required connection rules out the plain reachable answer 2, but a WWAN link still counts
    // as 1.
    EXPECT_EQ(ReachabilityFromFlags(true, kHostReachabilityReachable | kHostReachabilityConnectionRequired |
                                              kHostReachabilityIsWWAN),
              1);
    EXPECT_EQ(ReachabilityFromFlags(true, 0), 0);
    EXPECT_EQ(ReachabilityFromFlags(false, kHostReachabilityReachable), 0);
}

TEST(DeviceInfo, BeforeSevenTheIdentifierIsTheDigestOfTheWiFiAddress)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostDeviceFacts& facts = HostDevice::Current().Facts();
    facts.systemVersion = "6.1";
    facts.macAddress = std::vector<uint8_t>{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    // A vendor identifier is present too, so it must be version 6.1 that selects the digest, not
    // the lack of another identifier.
    facts.identifierForVendor = "0A1B2C3D-0000-4000-8000-123456789ABC";
    DetectSystemVersion();
    const std::string id = GetDeviceUniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    for (char c : id)
        EXPECT_TRUE(std::isdigit((unsigned char)c) || (c >= 'a' && c <= 'f')) << id;
    uint8_t digest[16];
    // The digest is taken over the address as text, upper case with colons: 6 × 2 digits and 5
    // colons make 17 bytes, without the terminating null.
    HostComputeMD5("00:1A:2B:3C:4D:FE", 17, digest);
    char hex[33];
    // Each step writes two digits and a null, which the next step overwrites; the last null lands
    // at 30 + 2 = 32, the end of hex.
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(id, std::string(hex));
    EXPECT_EQ(std::string(GetDeviceUniqueIdentifier()), id);
}

TEST(DeviceInfo, FromSevenOnTheIdentifierIsTheVendorUUID)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostDeviceFacts& facts = HostDevice::Current().Facts();
    facts.systemVersion = "7.0";
    facts.identifierForVendor = "0A1B2C3D-0000-4000-8000-123456789ABC";
    DetectSystemVersion();
    EXPECT_EQ(std::string(GetDeviceUniqueIdentifier()), "0A1B2C3D-0000-4000-8000-123456789ABC");
}

TEST(DeviceInfo, WithoutAVendorIdentifierTheAdvertisingOneServes)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostDeviceFacts& facts = HostDevice::Current().Facts();
    facts.systemVersion = "7.1";
    facts.respondsToIdentifierForVendor = false;
    facts.hasAdvertisingFramework = true;
    facts.advertisingIdentifier = "ADAD-1";
    facts.advertisingTrackingEnabled = true;
    DetectSystemVersion();
    EXPECT_EQ(std::string(GetDeviceUniqueIdentifier()), "ADAD-1");
    EXPECT_TRUE(IsAdvertisingTrackingEnabled());
    // The framework goes away: the last answer stays.
    facts.hasAdvertisingFramework = false;
    // The identifier is looked up anew and becomes null, while the tracking answer is the one
    // remembered from the call above.
    EXPECT_EQ(GetAdvertisingIdentifier(), nullptr);
    EXPECT_TRUE(IsAdvertisingTrackingEnabled());
}

TEST(DeviceInfo, SystemVersionRange)
{
    HostDevice::Current().Facts().systemVersion = "4.3.2";
    EXPECT_TRUE(IsSystemVersionInRange("4.3", "5.0"));
    EXPECT_FALSE(IsSystemVersionInRange("5.0", "6.0"));
}

TEST(DeviceInfo, RemoteNotificationTakesThePlatformPartAndKeepsTheRest)
{
    const HostValue withDictionary(HostDictionary{
        {"aps", HostValue(HostDictionary{
                    {"alert", HostValue(HostDictionary{{"body", HostValue("Merge!")}, {"show-view", HostValue(false)}})},
                    {"badge", HostValue(3)},
                    {"sound", HostValue("ding.caf")}})},
        {"level", HostValue(7)},
    });
    // The alert may be a dictionary or a plain string. In a dictionary, show-view false takes the
    // action away; the plain string below leaves it on. What stands beside aps becomes userInfo,
    // which has no value when aps is alone.
    const RemoteNotification a = MakeRemoteNotification(withDictionary);
    EXPECT_EQ(a.alertBody, "Merge!");
    EXPECT_FALSE(a.hasAction);
    EXPECT_EQ(a.badgeNumber, 3);
    EXPECT_EQ(a.soundName, "ding.caf");
    // Asserted because the next line dereferences the optional.
    ASSERT_TRUE(a.userInfo.has_value());
    EXPECT_EQ(a.userInfo->at("level").IntValue(), 7);

    const RemoteNotification b =
        MakeRemoteNotification(HostValue(HostDictionary{{"aps", HostValue(HostDictionary{{"alert", HostValue("Hi")}})}}));
    EXPECT_EQ(b.alertBody, "Hi");
    EXPECT_TRUE(b.hasAction);
    EXPECT_EQ(b.badgeNumber, 0);
    EXPECT_FALSE(b.userInfo.has_value());
}

TEST(DeviceInfo, CalendarNumberingGrowsFromSystemFourOn)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostDevice::Current().Facts().systemVersion = "3.2";
    // Version 3.2 knows 7 calendars and 4.0 knows 11; the numbers checked, 6 for japanese and 10
    // for iso8601, are each one below that size.
    EXPECT_EQ(MakeCalendarNumberToIdentifierMap().size(), 7u);
    EXPECT_EQ(MakeCalendarIdentifierToNumberMap().at("japanese"), 6);
}

TEST(DeviceInfo, CalendarNumberingOnLaterSystems)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostDevice::Current().Facts().systemVersion = "4.0";
    EXPECT_EQ(MakeCalendarNumberToIdentifierMap().size(), 11u);
    EXPECT_EQ(MakeCalendarIdentifierToNumberMap().at("iso8601"), 10);
}
