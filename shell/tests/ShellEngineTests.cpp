// The shell's reading of the bundle's information keys into the engine's settings.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/HostBundle.h"
#include "shell/Classes/ShellEngine.h"
#include "player/WWW.h"

// Each request bound comes from its key when that is a number in range, else keeps its default;
// the whole request's deadline among them.
TEST(ShellEngine, WebRequestBoundsComeFromTheBundlesKeys)
{
    const std::string path = HostBundle::Main().BundlePath();
    const WebRequestLimits defaults;
    struct Case
    {
        const char* what;
        HostDictionary info;
        double requestSeconds;
        double connectSeconds;
    };
    const Case cases[] = {
        {"absent", {}, defaults.requestSeconds, defaults.connectSeconds},
        {"a whole number", {{"QuarnWebRequestTimeout", HostValue(2)}}, 2.0, defaults.connectSeconds},
        {"a fraction", {{"QuarnWebRequestTimeout", HostValue(0.5)}}, 0.5, defaults.connectSeconds},
        {"zero", {{"QuarnWebRequestTimeout", HostValue(0)}}, defaults.requestSeconds, defaults.connectSeconds},
        {"negative", {{"QuarnWebRequestTimeout", HostValue(-5)}}, defaults.requestSeconds, defaults.connectSeconds},
        {"past a day", {{"QuarnWebRequestTimeout", HostValue(1e9)}}, defaults.requestSeconds, defaults.connectSeconds},
        {"text", {{"QuarnWebRequestTimeout", HostValue("60")}}, defaults.requestSeconds, defaults.connectSeconds},
        {"beside the connect time", {{"QuarnWebRequestTimeout", HostValue(90)}, {"QuarnWebConnectTimeout", HostValue(5)}},
         90.0, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostBundle::Main().SetForTesting(path, c.info);
        const WebRequestLimits limits = ReadWebRequestLimits();
        EXPECT_EQ(c.requestSeconds, limits.requestSeconds);
        EXPECT_EQ(c.connectSeconds, limits.connectSeconds);
        EXPECT_EQ(defaults.maxResponseBytes, limits.maxResponseBytes);
    }
    HostBundle::Main().SetForTesting(path, {});
}
