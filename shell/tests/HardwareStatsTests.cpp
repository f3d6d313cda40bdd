/*
 * Checks the hardware report from its parts to the request on the wire. The first test covers the
 * pure helpers: form escaping, shortening the graphics version and the flags word. The second
 * sends a real report to a loopback server and compares the body byte for byte, with the
 * "StatsDone" preference deciding whether a report may go out; it clears that key before and
 * after.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/PrefBool.h"
#include "foundation/tests/WaitUntil.h"
#include "platform/app/HostMD5.h"
#include "platform/host/url/tests/LoopbackServer.h"
#include "shell/Classes/iPhone/HardwareStats.h"
#include "player/PlayerPrefs.h"
#include "player/WWW.h"

namespace
{
// Some values are picked for what the report does to them: 31.9 is sent as 31, "u&1" and "1.0 b"
// need escaping, and the graphics version ends in the driver's name, which is cut off.
HardwareStatsValues SampleValues()
{
    HardwareStatsValues v;
    v.os = "iPhone OS 7.0";
    v.cpu = "armv7";
    v.gfxName = "PowerVR SGX 535";
    v.gfxVendor = "Imagination Technologies";
    v.gfxVersion = "OpenGL ES 2.0 Drv-7.1";
    v.gfxDriver = "Drv-7.1";
    v.cpuCount = 1;
    v.ram = 256;
    v.vram = 31.9f;
    v.screenWidth = 640;
    v.screenHeight = 960;
    v.appId = "com.example.puzzle";
    v.uuid = "u&1";
    v.model = "iPhone3,1";
    v.adTracking = true;
    v.build = "1.0 b";
    return v;
}

std::string Md5Hex(const std::string& text)
{
    uint8_t digest[16];
    HostComputeMD5(text.data(), text.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest)
        out += {kHex[b >> 4], kHex[b & 15]};
    return out;
}

// The yes/no preferences over the player's preferences, as the runtime's start installs them (the
// same store: it may stay installed).
class PlayerPrefsBools : public PrefStringStore
{
public:
    EngineString GetString(const char* key, const char* defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    void SetString(const char* key, const char* value) override { PlayerPrefs::SetString(key, value); }
};
// A global, because the installed store is still referred to after the test that installs it has
// ended.
PlayerPrefsBools g_Bools;

// Pumps until the request is done (the request's checks fail on their own when it never is).
void Wait(WWW* request)
{
    WaitUntil([request] { return request->IsDone(); }, [] { PumpWebRequests(); });
}
}

TEST(HardwareStats, FormValuesAreEscapedAndTheVersionLosesItsDriver)
{
    // A space becomes "+", so a real plus must become %2b. Hex digits are lower case, and control
    // characters and bytes from 0x7f up are escaped too. The comma stays, as "iPhone3,1" in the
    // report shows.
    EXPECT_EQ(EscapeFormValue("a b&c"), "a+b%26c");
    EXPECT_EQ(EscapeFormValue("@;:<>=?\"'/\\!#%+"), "%40%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b");
    EXPECT_EQ(EscapeFormValue(std::string("\x01\x7f\xc3", 3)), "%01%7f%c3");
    EXPECT_EQ(EscapeFormValue("Plain-Text_1.0~(x)*,$"), "Plain-Text_1.0~(x)*,$");

    struct Case
    {
        const char* version;
        const char* driver;
        const char* shortened;
    };
    // The driver is cut out together with the character before it, and only from position 2 on. In
    // "ES Drv-7.1 tail" it is found at 3, so "ES" and " tail" remain.
    const Case cases[] = {
        {"OpenGL ES 2.0 Drv-7.1", "Drv-7.1", "OpenGL ES 2.0"},
        {"Drv-7.1 OpenGL ES 2.0", "Drv-7.1", "Drv-7.1 OpenGL ES 2.0"},  // begins with it: whole
        {"xDrv-7.1", "Drv-7.1", "xDrv-7.1"},                           // position 1: whole
        {"ES Drv-7.1 tail", "Drv-7.1", "ES tail"},
        {"OpenGL ES 2.0", "Other", "OpenGL ES 2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenGfxVersion(c.version, c.driver), c.shortened) << c.version;

    EXPECT_EQ(HardwareStatsFlags(false, false), 2240u);
    EXPECT_EQ(HardwareStatsFlags(true, false), 2240u + (1u << 24));
    EXPECT_EQ(HardwareStatsFlags(true, true), 2240u + (3u << 24));
}

TEST(HardwareStats, TheReportIsSentOnceToTheConfiguredHostOnly)
{
    // The handler writes to these by reference, so they are declared before the server and outlive
    // it.
    LoopbackServer::Request seen;
    int requests = 0;
    bool statsDoneBeforeRequest = false;
    LoopbackServer server([&](const LoopbackServer::Request& request) {
        seen = request;
        ++requests;
        // Read while the request is being answered, which proves that the preference is stored
        // before the reply arrives.
        statsDoneBeforeRequest = PlayerPrefs::GetString("StatsDone", "") == "yes";
        return LoopbackServer::Answer(200, "OK", "");
    });
    SetPrefStringStore(&g_Bools);
    PlayerPrefs::DeleteKey("StatsDone");
    HardwareStatsSettings settings;
    settings.host = "127.0.0.1:" + std::to_string(server.Port());
    settings.salt = "0123456789012345678901234567";
    const HardwareStatsValues values = SampleValues();

    // A batch-mode run, a disabled build and a build without a host send nothing and leave
    // "StatsDone" alone.
    WWW* request = nullptr;
    for (int variant = 0; variant < 3; ++variant)
    {
        // A fresh copy each time, so that each variant is refused for one reason alone.
        HardwareStatsSettings refused = settings;
        refused.interactive = variant != 0;
        refused.enabled = variant != 1;
        if (variant == 2)
            refused.host.clear();
        EXPECT_FALSE(SendHardwareStatsReport(&request, values, refused));
        EXPECT_EQ(request, nullptr);
        EXPECT_FALSE(PlayerPrefs::HasKey("StatsDone"));
    }

    ASSERT_TRUE(SendHardwareStatsReport(&request, values, settings));
    ASSERT_NE(request, nullptr);
    Wait(request);
    EXPECT_EQ(request->GetError(), "");
    EXPECT_TRUE(statsDoneBeforeRequest);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/HWStats.cgi");
    EXPECT_EQ(seen.headers["content-type"], "application/x-www-form-urlencoded");
    // The shortened version is hashed and sent; every value is escaped ("u&1" included).
    const std::string hash =
        Md5Hex(settings.salt + "u&1" + "iPhone OS 7.0" + "armv7" + "PowerVR SGX 535" + "Imagination Technologies" +
               "OpenGL ES 2.0");
    // The hash is taken over the raw values, so "u&1" enters it unescaped while the body carries
    // u%261. The screen's "640 x 960" has its spaces turned into "+".
    EXPECT_EQ(seen.body, "os=iPhone+OS+7.0&cpu=armv7&gfxname=PowerVR+SGX+535&gfxvendor=Imagination+Technologies"
                         "&gfxversion=OpenGL+ES+2.0&gfxdriver=Drv-7.1&cpucount=1&ram=256&vram=31&screen=640+x+960"
                         "&platform=8&flags=2240&hash=" +
                             hash +
                             "&appId=com.example.puzzle&uuid=u%261&model=iPhone3,1&adtrack=1&quarn=4.3.3f1"
                             "&build=1.0+b");
    // The caller holds the request it was handed and has to release it.
    request->Release();

    // A second start sends nothing.
    WWW* again = nullptr;
    // The same settings were accepted above; the stored "StatsDone" is what refuses them now.
    EXPECT_FALSE(SendHardwareStatsReport(&again, values, settings));
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(requests, 1);
    PlayerPrefs::DeleteKey("StatsDone");
}
