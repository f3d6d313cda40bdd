/*
 * Answers script requests from state kept in this file: a table of device queries filled in from
 * outside, and a single slot for a pending screenshot. The queries fall back to fixed values while
 * their entries are null. A screenshot request is checked and stored by one call and handed over
 * by another, so a capture can happen later than the request. None of this state is locked.
 */
#include "player/ApplicationServices.h"

#include <string>

#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "platform/host/HostURLOpener.h"

namespace
{
ApplicationPlatformQueries g_Queries;

bool g_HasScreenshotRequest = false;
ScreenshotRequest g_ScreenshotRequest;

const char kRefusedScreenshotName[] = "Screenshot not captured: the file name must be a plain name inside the "
                                      "documents folder (no path, no \"..\", no NUL).";
}

ApplicationPlatformQueries& GetApplicationPlatformQueries()
{
    return g_Queries;
}

int GetPlatformSystemLanguage()
{
    return g_Queries.systemLanguage != nullptr ? g_Queries.systemLanguage() : 40;
}

int GetPlatformInternetReachability()
{
    return g_Queries.internetReachability != nullptr ? g_Queries.internetReachability() : 0;
}

int FrameIntervalForTargetFrameRate(int rate)
{
    // Also keeps zero away from the division below.
    if (rate < 1)
        return 1;
    // Rate 30 gives 2 and rate 45 gives 1 (1.33 cut off); rate 120 gives 0, which is raised to 1.
    const int interval = (int)(60.0 / (double)rate);
    return interval < 1 ? 1 : interval;
}

void OpenURLInSystem(const EngineString& url)
{
    const std::string text(url.data(), url.size());
    if (HostOpenURL(text))
        return;
    // The address goes into the log line: control characters would forge further lines.
    std::string shown = text;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and be replaced too. Replacing NUL also keeps the C string passed on from ending
    // early.
    for (char& c : shown)
        if ((unsigned char)c < 0x20 || (unsigned char)c == 0x7F)
            c = '?';
    const std::string message = "Application.OpenURL refused the address '" + shown +
                                "': only http, https and itms-apps addresses are opened.";
    LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0);
}

bool IsPlainDocumentFileName(const EngineString& fileName)
{
    if (fileName.empty() || fileName == ".")
        return false;
    // Refused anywhere in the name, so "shot..png" fails as well.
    if (fileName.find("..") != EngineString::npos)
        return false;
    for (char c : fileName)
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    return true;
}

bool RequestScreenshot(const EngineString& fileName, int superSize)
{
    if (!IsPlainDocumentFileName(fileName))
    {
        LogMessage(kRefusedScreenshotName, 0, "", 0, kLogModeError, 0, 0);
        return false;
    }
    const EngineString documents = GetPersistentDataPath();
    if (documents.empty())
    {
        LogMessage("Failed to store screen shot", 0, "", 0, kLogModeError, 0, 0);
        return false;
    }
    // Written after both checks have passed, which is what leaves an earlier request intact on
    // refusal.
    g_ScreenshotRequest.path = JoinPath(documents, fileName);
    g_ScreenshotRequest.superSize = superSize < 0 ? 0 : superSize > 16 ? 16 : superSize;
    g_HasScreenshotRequest = true;
    return true;
}

bool TakeScreenshotRequest(ScreenshotRequest& out)
{
    if (!g_HasScreenshotRequest)
        return false;
    out = g_ScreenshotRequest;
    g_HasScreenshotRequest = false;
    g_ScreenshotRequest = ScreenshotRequest();
    return true;
}
