#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/HostApplication.h"
#include "platform/app/HostGeometry.h"
#include "platform/app/HostValue.h"

class HostView;
class HostWindow;

// What the engine asks the device about itself, and the small holders the shell fills from
// platform events. Results are computed once and cached for the process unless said otherwise.
// Main thread; the caches are not locked.

// 32 lower-case hex digits of the MD5 of the Wi-Fi link-layer address before system 7.0;
// from 7.0 on (or without an address) the vendor identifier, else the advertising identifier;
// empty without any. Cached.
const char* GetDeviceUniqueIdentifier();
// The advertising identifier, asked again at every call; null when the framework is missing.
const char* GetAdvertisingIdentifier();
// Asked and cached when the framework exists; otherwise the cached (initially false) answer.
bool IsAdvertisingTrackingEnabled();
const char* GetSystemName();
const char* GetSystemVersion();
// The "hw.machine" value, for example "iPhone2,1".
const char* GetDeviceModel();
// The generation number of the model (0 for an unknown family, computed again then).
int GetDeviceGeneration();
int DeviceGenerationFromModel(const char* model);
// 160, or for iPads 163 (generation 15) or 130, times the main screen's scale. Cached.
float GetScreenDPI();
float ScreenDPIFor(const char* model, int generation, float screenScale);
// The initial rendering size for the player settings' target resolution and the main display.
void GetRenderingSizeForTargetResolution(int* width, int* height);
void RenderingSizeForTargetResolution(int targetResolution, int generation, HostSize displaySize, int* width,
                                      int* height);
// The number of the first preferred language (40 when unknown). Cached.
int GetSystemLanguage();
int SystemLanguageFromCode(const std::string& language);
std::string GetDocumentsFolder();
std::string GetLibraryFolder();
std::string GetCachesFolder();
// 0 not reachable, 1 through the cellular network, 2 through a local network.
int GetInternetReachability();
int ReachabilityFromFlags(bool flagsRead, uint32_t flags);
// Marks a file to be left out of device backups (an extended attribute of one byte 1);
// false when the attribute cannot be set.
bool ExcludeFromBackup(const char* path);
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
int QueryProcessorCount();
// Whether the system version is at least `low` and below `high` (numeric comparison).
bool IsSystemVersionInRange(const char* low, const char* high);
// Forwards the rendering size to the screen manager's native size.
void SetScreenManagerSize(int width, int height);
void SetMainWindow(HostWindow* window);
HostWindow* GetMainWindow();
// The first subview of the main window whose layer is a GL layer; null without one.
HostView* FindGLView();

struct LocationFix
{
    double timestamp = 0.0;  // seconds since 1970
    float latitude = 0.0f, longitude = 0.0f, altitude = 0.0f;
    float horizontalAccuracy = 0.0f, verticalAccuracy = 0.0f;
};
struct HeadingFix
{
    float magneticHeading = 0.0f, trueHeading = 0.0f;
    float rawX = 0.0f, rawY = 0.0f, rawZ = 0.0f;
    double timestamp = 0.0;
};
void SetLastLocation(const LocationFix& fix);
const LocationFix& GetLastLocation();
void SetLastHeading(const HeadingFix& fix);
const HeadingFix& GetLastHeading();

void StoreDeviceToken(const std::vector<uint8_t>& token);
const std::vector<uint8_t>& GetDeviceToken();
// Keeps the error's description, "unknown error" without one.
void StoreRegistrationError(const HostError& error);
const std::string& GetRegistrationError();

// A received remote notification: the platform part ("aps") and every other top-level key.
struct RemoteNotification
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badgeNumber = 0;
    std::string soundName;
    std::optional<HostDictionary> userInfo;  // made on the first key outside "aps"
};
RemoteNotification MakeRemoteNotification(const HostValue& dictionary);

struct LocalNotificationHolder
{
    HostLocalNotification notification;  // a copy
};

// The numbering of the platform's calendars (0..6 always, 7..10 from system 4.0 on), made on
// first use.
const std::map<int, std::string>& MakeCalendarNumberToIdentifierMap();
const std::map<std::string, int>& MakeCalendarIdentifierToNumberMap();
