/*
 * Checks the frame interval arithmetic, the test for plain document file names, and the refusal of
 * a screenshot when no documents folder is set.
 */
#include <gtest/gtest.h>

#include "foundation/tests/ConsoleCapture.h"
#include "platform/host/HostFolders.h"
#include "player/ApplicationServices.h"

TEST(ApplicationServices, FrameIntervalIsSixtyOverTheRateAtLeastOne)
{
    // The quotient is cut, not rounded: 25 gives 60 / 25 = 2.4 and so 2, while 120 gives 0, raised
    // to 1.
    const int cases[][2] = {{20, 3}, {0, 1}, {-1, 1}, {30, 2}, {60, 1}, {120, 1}, {25, 2}, {1, 60}, {7, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], FrameIntervalForTargetFrameRate(c[0])) << c[0];
}

TEST(ApplicationServices, OnlyPlainFileNamesStayInTheDocumentsFolder)
{
    const char* plain[] = {"score.png", "scoreShare.jpg", "a b.png", ".hidden", "x.y.z"};
    for (const char* name : plain)
        EXPECT_TRUE(IsPlainDocumentFileName(name)) << name;
    // The explicit length 3 keeps the NUL inside the last string; without it the name would end at
    // "a".
    const EngineString refused[] = {"", ".", "..", "../x.png", "a..b", "/tmp/x.png", "a/b", "a\\b",
                                    EngineString("a\0b", 3)};
    for (const EngineString& name : refused)
        EXPECT_FALSE(IsPlainDocumentFileName(name)) << name.c_str();
}

TEST(ApplicationServices, ScreenshotWithoutADocumentsFolderIsNotRequested)
{
    ScreenshotRequest request;
    TakeScreenshotRequest(request);
    SetHostFolderOverride(HostFolder::kDocuments, "");
    ConsoleCapture log;
    EXPECT_FALSE(RequestScreenshot("score.png", 1));
    EXPECT_TRUE(log.LoggedOnly("Failed to store screen shot"));
    EXPECT_FALSE(TakeScreenshotRequest(request));
    ClearHostFolderOverrides();
}
