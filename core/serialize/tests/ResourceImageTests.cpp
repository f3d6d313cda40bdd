/*
 * Constructs a ResourceImage in its two modes, loaded into memory or streamed by path, and
 * compares size, data, path and console output; the log capture is created before the image, so it
 * also sees what the constructor reports.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/serialize/ResourceImage.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"

TEST(ResourceImage, LoadsTheWholeFile)
{
    TempDirectory temp;
    EngineString bytes(5000, '\0');
    // The pattern repeats after 2048 bytes instead of 256, so data shifted by 256 bytes would fail
    // the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (char)(i ^ (i >> 3));
    EngineString path = temp.WriteFile("sharedassets0.assets.res", bytes);
    ConsoleCapture log;
    ResourceImage image(path, false);
    ASSERT_EQ(bytes.size(), image.GetSize());
    ASSERT_NE(nullptr, image.GetData());
    EXPECT_EQ(0u, (uintptr_t)image.GetData() % 16);
    EXPECT_EQ(0, std::memcmp(bytes.data(), image.GetData(), bytes.size()));
    EXPECT_EQ("", image.GetPath());
    EXPECT_EQ(0, log.MessageCount());
}

TEST(ResourceImage, StreamedImageKeepsOnlyItsPath)
{
    ConsoleCapture log;
    // The file doesn't exist, so an empty log shows that a streamed image makes no attempt to load
    // it.
    ResourceImage image("/no/such/file.resS", true);
    EXPECT_EQ("/no/such/file.resS", image.GetPath());
    EXPECT_EQ(nullptr, image.GetData());
    EXPECT_EQ(0u, image.GetSize());
    EXPECT_EQ(0, log.MessageCount());
}

TEST(ResourceImage, UnreadableFileIsReported)
{
    TempDirectory temp;
    ConsoleCapture log;
    ResourceImage image(temp / "missing.resG", false);
    EXPECT_TRUE(log.LoggedOnly("Resource image couldn't be loaded completely"));
    EXPECT_EQ(0u, image.GetSize());
}
