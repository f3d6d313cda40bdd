#pragma once

#include "foundation/EngineString.h"

// The application services scripts reach through the engine's Application class that have no
// other home in the player yet: device queries answered by the app shell, the display link's frame
// interval for a target frame rate, opening addresses and the pending screenshot request. Main
// thread.

// ----- Device queries of the app shell
// The shell installs its answers before the engine starts; a null entry gives the default.
struct ApplicationPlatformQueries
{
    // The language number of the user's first preferred language (40 when unknown).
    int (*systemLanguage)() = nullptr;
    // 0 not reachable, 1 through the carrier's data network, 2 through a local area network.
    int (*internetReachability)() = nullptr;
};
ApplicationPlatformQueries& GetApplicationPlatformQueries();
// The installed answer, else 40.
int GetPlatformSystemLanguage();
// The installed answer, else 0.
int GetPlatformInternetReachability();

// ----- Display link
// The display link's frame interval (in display refreshes) for a target frame rate: the integer
// part of 60 / rate, at least 1; a rate below 1 gives 1.
int FrameIntervalForTargetFrameRate(int rate);

// ----- Opening addresses
// Hands the address to the platform (platform/host/HostURLOpener.h: recorded, never a process).
// An address the platform refuses (only http, https and itms-apps addresses are opened) is logged
// as the error "Application.OpenURL refused the address '<url>': only http, https and itms-apps
// addresses are opened." (control characters of the address shown as '?') and nothing happens.
void OpenURLInSystem(const EngineString& url);

// ----- Screenshots
// A plain file name that stays inside the documents folder: not empty, no "/" or "\", no NUL
// character, no "..", and not ".".
bool IsPlainDocumentFileName(const EngineString& fileName);
// Stores the request for the next presented frame: the file name joined to the documents folder
// and the size factor clamped to 0..16 (a later request replaces an earlier one). A file name that
// is not plain (see above) is refused with the error "Screenshot not captured: the file name must
// be a plain name inside the documents folder (no path, no \"..\", no NUL).", a missing documents
// folder with "Failed to store screen shot"; either way any earlier request stays. True when the
// request was stored.
bool RequestScreenshot(const EngineString& fileName, int superSize);
struct ScreenshotRequest
{
    EngineString path;  // absolute, inside the documents folder
    int superSize = 0;
};
// The pending request, if any, and clears it (the frame capture takes it when presenting).
bool TakeScreenshotRequest(ScreenshotRequest& out);
