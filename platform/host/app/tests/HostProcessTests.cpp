/*
 * Feeds argument lists to HostProcessInfo::ParseOptions and compares the fields of the returned
 * options. The program name, whether a display exists and the executable's path are passed in by
 * hand, so the results do not hang on the machine the tests run on. Besides plain values, the
 * cases fix what a missing, negative or malformed value turns into.
 */
#include <gtest/gtest.h>

#include "platform/host/app/HostProcess.h"

// Either cause is enough: no display (the second argument false) or the flag. The last case has a
// display and is still headless.
TEST(HostProcess, HeadlessWithoutDisplayOrWhenAsked)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn"}, false, exe).headless);
    EXPECT_FALSE(HostProcessInfo::ParseOptions({"Quarn"}, true, exe).headless);
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn", "--headless"}, true, exe).headless);
}

// The default home drops two path parts from the executable: the file name, then the bundle
// folder. A home given by option is kept as written, its trailing slash included.
TEST(HostProcess, HomeDefaultsToTheFolderHoldingTheBundle)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn"}, true, exe).home, "/opt/game/home");
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--home", "/tmp/elsewhere/"}, true, exe).home, "/tmp/elsewhere/");
    // These options also serve as the default case below, since they set no frame output, digest,
    // worker count or render texture choice.
    const HostProcessOptions o = HostProcessInfo::ParseOptions({"Quarn", "--frames", "12", "-batchmode"}, true, exe);
    EXPECT_EQ(o.frameLimit, 12);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--frames", "-3"}, true, exe).frameLimit, 0);
    // Frames out: off by default, every frame unless a positive step is given.
    EXPECT_EQ(o.framesOut, "");
    const HostProcessOptions out =
        HostProcessInfo::ParseOptions({"Quarn", "--frames-out", "/tmp/f", "--frame-every", "30"}, true, exe);
    EXPECT_EQ(out.framesOut, "/tmp/f");
    EXPECT_EQ(out.frameEvery, 30);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--frame-every", "0"}, true, exe).frameEvery, 1);
    // The particle tooling: no digest and the engine's workers by default; 0 workers is inline.
    EXPECT_EQ(o.particleDigest, 0);
    EXPECT_EQ(o.jobWorkers, -1);
    const HostProcessOptions particles =
        HostProcessInfo::ParseOptions({"Quarn", "--particle-digest", "30", "--job-workers", "0"}, true, exe);
    EXPECT_EQ(particles.particleDigest, 30);
    EXPECT_EQ(particles.jobWorkers, 0);
    // Here 0 and negative differ: 0 is kept as a real choice, while -3 falls back to the default
    // -1.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--job-workers", "-3"}, true, exe).jobWorkers, -1);
    // The device keeps its render textures unless told otherwise.
    EXPECT_FALSE(o.noRenderTextures);
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn", "--no-render-textures"}, true, exe).noRenderTextures);
    // A trailing option without its value is ignored.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--home"}, true, exe).home, "/opt/game/home");
}

TEST(HostProcess, AlertButtonTakesOnlyASmallNumber)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    struct Case
    {
        const char* text;
        int button;
    };
    // The whole text must be a number, so "1x" is refused rather than read as 1. A refusal gives
    // -1, the same value as when the option is absent.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"12", 12}, {"-1", -1}, {"1x", -1}, {"", -1}, {"9999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--alert-button", c.text}, true, exe).alertButton, c.button)
            << c.text;
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn"}, true, exe).alertButton, -1);
}
